// p91dump: a .P91 print file as a print source that compiles to the same bytes.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "p91/dump.h"
#include "p91/format.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << "usage: p91dump FILE.P91\n";
    return 2;
  }
  std::string path = argv[1];
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::cerr << "p91dump: cannot read " << path << "\n";
    return 1;
  }
  std::ostringstream s;
  s << f.rdbuf();
  std::string base = path.substr(path.find_last_of('/') + 1);
  base = base.substr(0, base.find('.'));
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::cout << p91::dump_print_file(base, p91::read_print_file(s.str()));
  return 0;
}
