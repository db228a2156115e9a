/*
 * Reads the form catalogue from its UTF-8 source into entries and writes entries out as the
 * program's file. Each line is converted to code page 437 before it is split and measured, so the
 * length limits count screen characters. Problems are gathered line by line, and the number of
 * lines is judged last.
 */
#include "s91/catalogue.h"

#include <cctype>
#include <cstring>

#include "s91/cp437.h"

namespace s91 {

namespace {

// The test for 0 is needed because strchr also finds the string's closing null.
bool dos_name_char(unsigned char c) {
  return isalnum(c) || (c != 0 && strchr("_$~!#%&-{}()@'`^", c) != nullptr);
}

}  // namespace

bool parse_catalogue(const std::string& file, std::string_view text,
                     std::vector<CatalogueEntry>& out, Diagnostics& diags) {
  // Success means no new messages since this point, so errors already in `diags` do not count
  // against this file.
  size_t before = diags.size();
  out.clear();
  size_t start = 0;
  int line_no = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, nl == std::string_view::npos ? text.size() - start : nl - start);
    start = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::u32string cps;
    if (!decode_utf8(line, cps)) {
      diags.error(file, line_no, "the line is not valid UTF-8");
      continue;
    }
    std::string bytes;
    bool ok = true;
    for (char32_t c : cps) {
      int b = to_cp437(c);
      if (b <= 0 || b == 0xFF || b == '\r') {
        diags.error(file, line_no, "character " + utf8_of(c) + " is not in code page 437");
        ok = false;
        break;
      }
      bytes += static_cast<char>(b);
    }
    if (!ok) continue;
    std::vector<std::string> parts;
    size_t at = 0;
    // Takes four pieces, each ended by a comma, and leaves `at` just past the last one. "A,B,C,5,"
    // gives four parts with `at` at 8, the line's end; "A,B,C,5" gives three and is refused.
    for (int k = 0; k < 4; ++k) {
      size_t comma = bytes.find(',', at);
      if (comma == std::string::npos) break;
      parts.push_back(bytes.substr(at, comma - at));
      at = comma + 1;
    }
    if (parts.size() != 4) {
      diags.error(file, line_no,
                  "a catalogue line is name,title,code,max copies, (four fields, "
                  "each followed by a comma)");
      continue;
    }
    if (at != bytes.size()) {
      diags.error(file, line_no, "text after the fourth comma (the program ignores it)");
      continue;
    }
    CatalogueEntry e;
    e.name = parts[0];
    e.title = parts[1];
    e.code = parts[2];
    e.line = line_no;
    bool name_ok = !e.name.empty() && e.name.size() <= kMaxName;
    for (char c : e.name) name_ok = name_ok && dos_name_char(static_cast<unsigned char>(c));
    if (!name_ok)
      diags.error(file, line_no,
                  "name \"" + e.name +
                      "\" is not a DOS base name of 1 to 8 "
                      "characters (it names the print file name.P91)");
    else if (!out.empty() && e.name.size() + 3 > kMaxName)
      diags.error(file, line_no,
                  "name \"" + e.name +
                      "\" leaves no room for the prefix DOT of "
                      "the graphic print files (at most 5 characters)");
    if (e.title.empty() || e.title.size() > kMaxTitle)
      diags.error(file, line_no,
                  "title \"" + e.title +
                      "\" must have 1 to 40 characters (it is "
                      "centred on row 1 between columns 20 and 60)");
    if (e.code.empty()) diags.error(file, line_no, "the form code (third field) is empty");
    const std::string& max = parts[3];
    bool digits = !max.empty() && max.size() <= 3;
    for (char c : max) digits = digits && isdigit(static_cast<unsigned char>(c));
    // At most three digits get here, so std::stoi can neither throw nor overflow; 0 stands for a
    // malformed count.
    e.max_copies = digits ? std::stoi(max) : 0;
    if (!digits || e.max_copies < 1 || e.max_copies > 255)
      diags.error(file, line_no, "maximum copies \"" + max + "\" is not 1 to 255");
    // Kept even when a field was refused, so the entries after it keep their places.
    out.push_back(e);
  }
  // Counted only when the lines themselves raised nothing: lines that do not split are skipped
  // above, and the total would mislead.
  if (diags.size() == before && out.size() != kCatalogueLines)
    diags.error(file, 0,
                "the catalogue has " + std::to_string(out.size()) +
                    " lines; it needs one for each form 0 to 11 (12)");
  return diags.size() == before;
}

// The texts go out as code page 437 bytes, so a file with characters beyond ASCII is not a source
// that parse_catalogue can read back.
std::string write_catalogue(const std::vector<CatalogueEntry>& entries) {
  std::string out;
  for (const CatalogueEntry& e : entries)
    out += e.name + "," + e.title + "," + e.code + "," + std::to_string(e.max_copies) + ",\r\n";
  return out;
}

}  // namespace s91
