/*
 * Cuts source text into lines, and a line into tokens, numbers or a picture row, keeping no state
 * between calls. Lines from source_lines and the rest from picture_row are views into the caller's
 * text, which must outlive them, while tokenize copies its tokens. Failure is a return value, and
 * tokenize alone adds a reason.
 */
#include "common/source_text.h"

#include <cctype>

namespace tools {

std::vector<std::string_view> source_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // The <= lets a start just past a final newline yield one more, empty line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, nl == std::string_view::npos ? text.size() - start : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Up to nine digits fit a 32-bit int. V can change even on failure: "12x" leaves 12.
bool parse_int(std::string_view s, int& v, size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return false;
  v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool tokenize(std::string_view line, std::vector<std::string>& out, std::string& why,
              std::string_view blanks) {
  auto blank = [&](char c) { return blanks.find(c) != std::string_view::npos; };
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string tok;
    while (i < line.size() && !blank(line[i])) {
      if (line[i] == '"') {
        tok += line[i++];
        bool closed = false;
        while (i < line.size()) {
          // An escaped pair is copied whole, so \" does not close the text.
          if (line[i] == '\\' && i + 1 < line.size()) {
            tok += line[i++];
            tok += line[i++];
            continue;
          }
          tok += line[i];
          if (line[i++] == '"') {
            closed = true;
            break;
          }
        }
        if (!closed) {
          why = "a quoted text is not closed";
          return false;
        }
        continue;
      }
      tok += line[i++];
    }
    out.push_back(tok);
  }
  return true;
}

bool picture_row(std::string_view line, int& number, std::string_view& rest, size_t max_digits) {
  size_t p = 0;
  while (p < line.size() && line[p] == ' ') ++p;
  size_t d = p;
  while (d < line.size() && std::isdigit(static_cast<unsigned char>(line[d]))) ++d;
  if (d == p || d >= line.size() || line[d] != '|') return false;
  int n = 0;
  // Parsing into N keeps a failure from touching NUMBER; the row still counts.
  if (parse_int(line.substr(p, d - p), n, max_digits)) number = n;
  rest = line.substr(d + 1);
  return true;
}

}  // namespace tools
