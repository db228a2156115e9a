#pragma once
// The form catalogue PAFORMS.S91: twelve lines "name,title,code,max copies,".
#include <string>
#include <string_view>
#include <vector>

#include "s91/diagnostics.h"

namespace s91 {

constexpr int kCatalogueLines = 12;
constexpr int kMaxTitle = 40;  // centred on row 1 between columns 20 and 60
constexpr int kMaxName = 8;    // a DOS base name: it names the print file name + ".P91"

struct CatalogueEntry {
  std::string name, title, code;  // code page 437 bytes
  int max_copies = 0;
  int line = 0;
};

// Reads the catalogue source (comment lines "#" and blank lines dropped) and checks it.
bool parse_catalogue(const std::string& file, std::string_view text,
                     std::vector<CatalogueEntry>& out, Diagnostics& diags);

// The file as the program reads it, with CRLF line ends.
std::string write_catalogue(const std::vector<CatalogueEntry>& entries);

}  // namespace s91
