#pragma once
// Refusals with the file and line they concern.
#include <string>
#include <vector>

namespace s91 {

struct Diagnostic {
  std::string file;
  int line = 0;  // 0: the file as a whole
  std::string message;
};

class Diagnostics {
 public:
  void error(const std::string& file, int line, const std::string& message) {
    list_.push_back({file, line, message});
  }
  bool empty() const { return list_.empty(); }
  size_t size() const { return list_.size(); }
  const std::vector<Diagnostic>& list() const { return list_; }
  // "file:line: error: message", one per line.
  std::string text() const {
    std::string out;
    for (const auto& d : list_) {
      out += d.file;
      if (d.line > 0) out += ":" + std::to_string(d.line);
      out += ": error: " + d.message + "\n";
    }
    return out;
  }

 private:
  std::vector<Diagnostic> list_;
};

}  // namespace s91
