/*
 * Splits one picture row into tokens that carry their printed column, and writes such tokens back
 * as a row. The row is decoded to code points first, so a column counts characters and not UTF-8
 * bytes. Parsing stops at the first fault and leaves the reason in why; tokens found before it
 * stay in out. Separately, a table indexed by byte gives the arms of the line-drawing characters,
 * from which their plain ASCII form is chosen.
 */
#include "p91/row.h"

#include "s91/cp437.h"

namespace p91 {

namespace {

// Arms of B3h..DAh as up, down, left, right.
constexpr unsigned char kArms[][4] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0},  // B3-B7
    {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0},  // B8-BC
    {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1},  // BD-C1
    {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // C2-C6
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},  // C7-CB
    {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // CC-D0
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},  // D1-D5
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // D6-DA
};

}  // namespace

bool box_arms(unsigned char b, Arms& a) {
  if (b < 0xB3 || b > 0xDA) return false;
  // The table starts at B3h, so C4h takes entry 17, {0, 0, 1, 1}: a single horizontal line.
  const unsigned char* t = kArms[b - 0xB3];
  a = {t[0], t[1], t[2], t[3]};
  return true;
}

char box_ascii(unsigned char b) {
  Arms a;
  // A byte outside B3h to DAh comes back unchanged.
  if (!box_arms(b, a)) return static_cast<char>(b);
  bool horizontal = a.left || a.right, vertical = a.up || a.down;
  if (horizontal && vertical) return '+';
  if (vertical) return '|';
  // Without a vertical arm one double arm is enough for "=": CDh is {0, 0, 2, 2}.
  return (a.left == 2 || a.right == 2) ? '=' : '-';
}

bool parse_row(std::string_view utf8, std::vector<RowToken>& out, std::string& why) {
  std::u32string s;
  if (!s91::decode_utf8(utf8, s)) {
    why = "the row is not valid UTF-8";
    return false;
  }
  while (!s.empty() && s.back() == U' ') s.pop_back();
  // Printed column and index part ways at escapes and markup: in "{u}A" the A has index 3 but
  // column 1.
  int column = 1;
  size_t i = 0;
  auto to_byte = [&](char32_t c, unsigned char& b) {
    int v = s91::to_cp437(c);
    if (v < 0) {
      why = "the character " + s91::utf8_of(c) + " is not in code page 437";
      return false;
    }
    b = static_cast<unsigned char>(v);
    return true;
  };
  while (i < s.size()) {
    char32_t c = s[i];
    if (c == U'\t') {
      why = "a tab in a row (columns would be ambiguous)";
      return false;
    }
    // Only these five characters can be escaped; a backslash before anything else is a character
    // of its own and takes a column.
    if (c == U'\\' && i + 1 < s.size() &&
        (s[i + 1] == U'[' || s[i + 1] == U']' || s[i + 1] == U'{' || s[i + 1] == U'}' ||
         s[i + 1] == U'\\')) {
      out.push_back({RowToken::Char, column++, static_cast<unsigned char>(s[i + 1]), {}, 0});
      i += 2;
      continue;
    }
    if (c == U'[' || c == U'{') {
      char32_t close = c == U'[' ? U']' : U'}';
      // The search also stops at another opening bracket, so "[a [b]" is reported as not closed
      // instead of swallowing the second placement.
      size_t j = i + 1;
      while (j < s.size() && s[j] != close && s[j] != U'[' && s[j] != U'{') ++j;
      if (j >= s.size() || s[j] != close) {
        why = c == U'[' ? "a placement \"[\" is not closed by \"]\""
                        : "a markup \"{\" is not closed by \"}\"";
        return false;
      }
      std::string inner;
      for (size_t k = i + 1; k < j; ++k) inner += s91::utf8_of(s[k]);
      RowToken t;
      t.column = column;
      if (c == U'[') {
        t.kind = RowToken::Place;
        // Both brackets count, and so do blanks inside: "[12  ]" has span 6 although its text is
        // trimmed to "12".
        t.span = static_cast<int>(j - i + 1);
        size_t b = inner.find_first_not_of(' ');
        size_t e = inner.find_last_not_of(' ');
        t.text = b == std::string::npos ? std::string() : inner.substr(b, e - b + 1);
        if (t.text.find(' ') != std::string::npos) {
          why = "a placement holds one tag (\"" + t.text + "\" has a blank)";
          return false;
        }
        if (t.text.empty()) {
          why = "an empty placement \"[ ]\"";
          return false;
        }
        column += t.span;
      } else {
        // Markup keeps its text untrimmed and leaves column alone, so the next character takes the
        // column the markup stands at.
        t.kind = RowToken::Zero;
        t.text = inner;
      }
      out.push_back(t);
      i = j + 1;
      continue;
    }
    if (c == U']' || c == U'}') {
      why = "a closing bracket without its opening one (write \\] or \\})";
      return false;
    }
    unsigned char b;
    if (!to_byte(c, b)) return false;
    out.push_back({RowToken::Char, column++, b, {}, 0});
    ++i;
  }
  return true;
}

std::string row_source(const std::vector<RowToken>& tokens) {
  std::string out;
  int column = 1;
  for (const RowToken& t : tokens) {
    // Gaps are filled up to the token's column, so the tokens must come in column order.
    for (; column < t.column; ++column) out += ' ';
    if (t.kind != RowToken::Zero) column = t.column + (t.kind == RowToken::Place ? t.span : 1);
    switch (t.kind) {
      case RowToken::Char:
        if (t.byte == '[' || t.byte == ']' || t.byte == '{' || t.byte == '}' || t.byte == '\\')
          out += '\\';
        out += s91::utf8_of(s91::cp437_glyph(t.byte));
        break;
      case RowToken::Place: {
        // Pads the text until it fills the span with its brackets: "12" with span 6 becomes "[12
        // ]". A longer text is written whole.
        std::string inner = t.text;
        while (static_cast<int>(inner.size()) + 2 < t.span) inner += ' ';
        out += "[" + inner + "]";
        break;
      }
      case RowToken::Zero:
        out += "{" + t.text + "}";
        break;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace p91
