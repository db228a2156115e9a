#pragma once
// Reading a whole file and writing one in place, for the compilers' command lines.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace tools {

// The file's bytes; false when it cannot be opened.
inline bool read_file(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

// Writes PATH.tmp and renames it to PATH, so that a reader never sees half a file.
inline bool write_file(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace tools
