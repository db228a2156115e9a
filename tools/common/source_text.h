#pragma once
// Pieces every source reader of the tools shares: lines, numbers and tokens.
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The lines of TEXT without their line ends ("\n", "\r\n"); a text ending in a line
// end has an empty last line. Line N of the source is element N - 1.
std::vector<std::string_view> source_lines(std::string_view text);

// A number of 1 to MAX_DIGITS decimal digits and nothing else.
bool parse_int(std::string_view s, int& v, size_t max_digits = 6);

// The value of a hexadecimal digit, or -1.
int hex_value(char c);

// Tokens separated by any of BLANKS; a double-quoted part (with backslash escapes) may
// hold blanks and stays in its token with its quotes. False, with WHY, when a quoted
// part is not closed.
bool tokenize(std::string_view line, std::vector<std::string>& out, std::string& why,
              std::string_view blanks);

// A picture row "NN|text" (blanks before the number allowed): the text after the bar,
// and its number when that has at most MAX_DIGITS digits (NUMBER is left alone else).
bool picture_row(std::string_view line, int& number, std::string_view& rest, size_t max_digits = 6);

}  // namespace tools
