/*
 * Answers lookups about the print-file format: control codes by opcode, letter or purpose, the
 * widths at which symbols and fields print, and file names cut for DOS. The code lookups scan one
 * table and report an unknown key as 0 or an empty view. Nothing here keeps state, so calls may
 * come in any order.
 */
#include "p91/format.h"

#include <algorithm>
#include <cctype>

namespace p91 {

namespace {

struct CodeName {
  unsigned char opcode;
  char letter;
  const char* purpose;
};

// Letters and purposes of the control codes a print file sends (the drivers give
// each letter the bytes of that purpose on their printer).
constexpr CodeName kCodes[] = {
    {229, 'L', "condensed"}, {230, 'M', "/condensed"}, {231, 'I', "bold"},  {232, 'J', "/bold"},
    {233, 'E', "halfline"},  {234, 'F', "/halfline"},  {235, 'G', "boxes"}, {236, 'A', "normal"},
    {237, 'B', "elite"},     {238, 'C', "u"},          {239, 'D', "/u"},
};

}  // namespace

char code_letter(unsigned char opcode) {
  // The table also holds the underline pair, 238 and 239; this range test keeps their letters C
  // and D from being returned.
  if (opcode < 229 || opcode > 237) return 0;
  for (const CodeName& c : kCodes)
    if (c.opcode == opcode) return c.letter;
  return 0;
}

unsigned char code_opcode(char letter) {
  for (const CodeName& c : kCodes)
    if (c.letter == letter && c.opcode <= 237) return c.opcode;
  return 0;
}

unsigned char code_by_name(std::string_view name) {
  // Purposes are tried before letters, so "u" gives 238 here, while "C" goes on to code_opcode and
  // gives 0.
  for (const CodeName& c : kCodes)
    if (name == c.purpose) return c.opcode;
  if (name.size() == 1) return code_opcode(name[0]);
  return 0;
}

std::string_view code_purpose(unsigned char opcode) {
  for (const CodeName& c : kCodes)
    if (c.opcode == opcode) return c.purpose;
  return {};
}

int symbol_width(std::string_view n, const NameWidths& w) {
  if (n == "NAME") return w.last + 2 + w.first + 3 + w.spouse_first + 1 + w.spouse_last;
  if (n == "CITY") return w.city + 2 + w.state + 3 + w.zip;
  if (n == "C1")
    return std::max(w.first + 1 + w.last, w.spouse_first + 1 + std::max(w.spouse_last, w.last));
  if (n == "C2") return std::max(w.ssn, w.spouse_ssn);
  if (n == "SSN") return w.ssn;
  if (n == "SSSN") return w.spouse_ssn;
  if (n == "WS1") return 13;  // "See Statement"
  if (n == "P9") return 30;   // options text L
  if (n == "P10") return 12;  // options text R
  // Asked last, so that a switch symbol gives 0 for its width and -1 is left for unknown names.
  if (switch_form(n) != 0) return 0;
  return -1;
}

int switch_form(std::string_view n) {
  if (n == "A") return 2;
  if (n == "B") return 3;
  if (n == "D") return 4;
  if (n == "G") return 5;
  if (n == "SP") return 6;
  if (n == "UE2") return 8;
  return 0;
}

int printed_width(char type, int width) {
  switch (type) {
    case 'B':
      return 1;
    case 'Y':
      return 3;  // "YES", "NO" or two blanks
    case 'X':
      return width + 1;  // the separator position
    case '$':
    case 'Z': {
      int digits = std::min(width - 3, 8);  // whole-dollar digits of a 32-bit amount
      // At width 11 there are 8 digits and 2 separators, which gives 13; at width 6 the 3 digits
      // need no separator, but one position is still added, which gives 7.
      int separators = digits > 1 ? (digits - 1) / 3 : 0;
      return width + std::max(1, separators);
    }
    default:
      return width;
  }
}

std::string dos_base(std::string_view name) {
  std::string out(name.substr(0, std::min<size_t>(name.size(), 8)));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace p91
