#pragma once
// A picture row of a print source or layout: the printed characters column by column,
// placements "[...]" that take the columns between and on their brackets, and
// zero-width markup "{...}" (control codes, underline, switch symbols).
#include <string>
#include <string_view>
#include <vector>

namespace p91 {

struct RowToken {
  enum Kind { Char, Place, Zero } kind = Char;
  int column = 0;          // 1-based printed column (a Zero token: the column after it)
  unsigned char byte = 0;  // Char: the code page 437 byte
  std::string text;        // Place: what is between the brackets; Zero: between the braces
  int span = 0;            // Place: columns from "[" to "]"
};

// Splits a row (UTF-8) into tokens. `\[`, `\]`, `\{`, `\}`, `\\` write the character
// itself. False with a reason for a malformed row or a character code page 437 lacks.
bool parse_row(std::string_view utf8, std::vector<RowToken>& out, std::string& why);

// The row as source text again (UTF-8), trailing blanks dropped.
std::string row_source(const std::vector<RowToken>& tokens);

// Line-drawing characters of code page 437 (B3h to DAh): the arms they draw, each 0
// (none), 1 (single) or 2 (double).
struct Arms {
  int up = 0, down = 0, left = 0, right = 0;
};
bool box_arms(unsigned char byte, Arms& arms);
// The plain-text stand-in of a line-drawing character: "-", "=", "|" or "+".
char box_ascii(unsigned char byte);

}  // namespace p91
