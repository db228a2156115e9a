// p91dump: a .P91 print file as a print source that compiles to the same bytes.
#include <cctype>
#include <iostream>
#include <string>

#include "common/files.h"
#include "p91/dump.h"
#include "p91/format.h"

namespace {

// A laser form image as a list of its PCL commands, one a line.
std::string pcl_listing(const std::string& pcl) {
  std::string out;
  size_t i = 0;
  while (i < pcl.size()) {
    if (pcl[i] != '\x1b') {
      size_t end = pcl.find('\x1b', i);
      if (end == std::string::npos) end = pcl.size();
      out += "text \"" + pcl.substr(i, end - i) + "\"\n";
      i = end;
      continue;
    }
    // ESC, a parameterised group character and the rest up to an upper-case letter.
    size_t end = i + 1;
    while (end < pcl.size() && !(pcl[end] >= 'A' && pcl[end] <= 'Z') && pcl[end] != '\x1b') ++end;
    if (end < pcl.size() && pcl[end] != '\x1b') ++end;
    std::string cmd = pcl.substr(i + 1, end - i - 1);
    std::string what;
    if (cmd == "&f0S")
      what = "push the cursor";
    else if (cmd == "&f1S")
      what = "pop the cursor";
    else if (cmd.rfind("*p", 0) == 0)
      what = "move to x, y in dots";
    else if (cmd.rfind("*c", 0) == 0)
      what = cmd.back() == 'P' && cmd.find('g') != std::string::npos
                 ? "shaded rectangle: width, height, percent"
                 : "rule: width, height";
    else if (cmd.rfind("(s", 0) == 0)
      what = "font";
    out += "ESC " + cmd + (what.empty() ? "" : "    # " + what) + "\n";
    i = end;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool pcl = argc == 3 && std::string(argv[1]) == "--pcl";
  if (!(argc == 2 || pcl) || (argc == 2 && argv[1][0] == '-')) {
    std::cerr << "usage: p91dump FILE.P91      the print file as a print source\n"
                 "       p91dump --pcl FILE.HP a laser form image, one PCL command a line\n";
    return 2;
  }
  std::string path = argv[pcl ? 2 : 1];
  std::string bytes;
  if (!tools::read_file(path, bytes)) {
    std::cerr << "p91dump: cannot read " << path << "\n";
    return 1;
  }
  if (pcl) {
    std::cout << pcl_listing(bytes);
    return 0;
  }
  // The print name is the file's base name in the letters and digits a source's
  // "print NAME" takes; the bytes do not depend on it.
  std::string base;
  for (char c : path.substr(path.find_last_of('/') + 1)) {
    if (c == '.') break;
    if (std::isalnum(static_cast<unsigned char>(c)))
      base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (base.empty()) base = "DUMP";
  std::cout << p91::dump_print_file(base, p91::read_print_file(bytes));
  return 0;
}
