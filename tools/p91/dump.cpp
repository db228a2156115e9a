/*
 * Turns the items of a print file back into source text that compiles to the same bytes.
 * dump_print_file walks the items in order and writes a source line for each, leaving it to the
 * small helpers to spell bytes so that they survive as tokens or quoted text. At each page start
 * it also calls page_lines, which runs ahead over the page's items, follows the print column and
 * draws the page; page_picture turns that drawing into comment lines. The picture is only for the
 * reader, while the item lines carry the content.
 */
#include "p91/dump.h"

#include "p91/format.h"
#include "s91/cp437.h"
#include "s91/words.h"

namespace p91 {

namespace {

// Two upper-case digits, taken from the low eight bits: 27 gives \x1B.
std::string hex(int b) {
  const char* d = "0123456789ABCDEF";
  return std::string("\\x") + d[(b >> 4) & 15] + d[b & 15];
}

// One byte as a source character inside quotes or as an operand.
std::string quoted_byte(unsigned char b, bool in_text) {
  // Braces are escaped only inside text, where an unescaped pair encloses the word of a word code.
  if (b == '"' || b == '\\' || (in_text && (b == '{' || b == '}')))
    return std::string("\\") + static_cast<char>(b);
  if (b < 32 || b >= 127) {
    if (in_text && is_word_code(b) && !s91::word_of(b).empty())
      return "{" + std::string(s91::word_of(b)) + "}";
    // Bytes 176 to 219 are written as their glyphs, so 196 becomes a horizontal line; the other
    // bytes outside plain ASCII stay hexadecimal, as 225 becomes \xE1.
    if (b >= 176 && b < 220) return s91::utf8_of(s91::cp437_glyph(b));
    return hex(b);
  }
  return std::string(1, static_cast<char>(b));
}

std::string quoted(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char b : bytes) out += quoted_byte(b, true);
  return out + "\"";
}

// A character operand is a token of its own: "#" would begin a comment there.
std::string char_operand(int b) {
  // A blank would split the token and a quote or backslash would change how it is read, so these
  // go out as hexadecimal: "#" becomes \x23, while "A" stays as it is.
  if (b == ' ' || b == '"' || b == '\\' || b == '#' || b < 33 || (b >= 127 && b < 176) || b >= 220)
    return hex(b);
  return s91::utf8_of(s91::cp437_glyph(static_cast<unsigned char>(b)));
}

std::string name_operand(const std::string& n) {
  // An empty name must be quoted too, or the line would lack its operand.
  bool bare = !n.empty() && n[0] != '#';  // a token beginning with "#" is a comment
  for (unsigned char c : n) bare = bare && c > 32 && c < 127 && c != '"' && c != '\\';
  return bare ? n : quoted(n);
}

std::string raw(const std::string& bytes) {
  std::string out = "bytes";
  for (unsigned char b : bytes) out += " " + std::to_string(b);
  return out;
}

// A byte as the page picture (a comment line) shows it: a control byte as "?", so that
// no line end or other control character gets into the comment.
std::string picture_char(unsigned char b) {
  return b < 32 ? std::string("?") : s91::utf8_of(s91::cp437_glyph(b));
}

}  // namespace

// `from` is the index of the page's start item; drawing begins with the item after it and ends at
// the next page or section, at a page end, or at 130 lines. The result has at least one line, even
// for an empty page.
std::vector<std::string> page_lines(const std::vector<Item>& items, size_t from) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  // Writes at the current column and moves it on by width. The line is decoded first because
  // columns count characters, not UTF-8 bytes. Later characters replace earlier ones: "ABC", a
  // carriage return and "X" give "XBC". Characters from the 200th column on are dropped, though
  // the column still advances.
  auto put = [&](const std::string& utf8, size_t width) {
    std::string& l = lines.back();
    std::u32string u;
    s91::decode_utf8(l, u);
    std::u32string add;
    s91::decode_utf8(utf8, add);
    if (u.size() < column) u.resize(column, U' ');
    for (size_t k = 0; k < add.size() && column + k < 199; ++k) {
      if (column + k < u.size())
        u[column + k] = add[k];
      else
        u.push_back(add[k]);
    }
    column += width;
    l.clear();
    for (char32_t c : u) l += s91::utf8_of(c);
  };
  for (size_t i = from + 1; i < items.size() && lines.size() < 130; ++i) {
    const Item& it = items[i];
    if (it.kind == Kind::PageStart || it.kind == Kind::Section) break;
    switch (it.kind) {
      case Kind::Text:
        for (unsigned char b : it.bytes) {
          std::string_view w = s91::word_of(b);
          if (is_word_code(b) && !w.empty())
            put(std::string(w), w.size());
          else
            put(picture_char(b), 1);
        }
        break;
      case Kind::Repeat:
        // The item holds the count less one, so b = 4 draws five characters; the dump adds the one
        // back for its repeat line.
        for (int k = 0; k <= it.b; ++k) put(picture_char(static_cast<unsigned char>(it.a)), 1);
        break;
      case Kind::Goto:
        // Print columns start at 1 and the drawing's at 0, so goto 15 sets column 14.
        column = it.a > 0 ? static_cast<size_t>(it.a - 1) : 0;
        break;
      case Kind::Field: {
        // The column moves by the length of the marker, 4 for "[12]", not by the field's printed
        // width, so text that follows without a goto may stand elsewhere on paper.
        std::string t = "[" + std::to_string(it.a) + "]";
        put(t, t.size());
        break;
      }
      case Kind::Check:
        put("X", 1);
        break;
      case Kind::Symbol:
        // Symbols that fail this test are not drawn and take no room. The 3 added to the width
        // below are "[$" and "]".
        if (!it.bytes.empty() && it.bytes.size() < 8 && switch_form(it.bytes) == 0) {
          std::string t = "[$";
          for (unsigned char b : it.bytes) t += picture_char(b);
          put(t + "]", it.bytes.size() + 3);
        }
        break;
      case Kind::Opcode:
        if (it.op == kCarriageReturn) column = 0;
        if (it.op == kLineEnd) {
          lines.emplace_back();
          column = 0;
        }
        // A break here would leave only the switch, so the index is moved to the end to stop the
        // loop.
        if (it.op == kPageEnd) i = items.size();
        break;
      default:
        break;
    }
  }
  return lines;
}

namespace {

std::string page_picture(const std::vector<Item>& items, size_t from) {
  std::vector<std::string> lines = page_lines(items, from);
  std::string out;
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string n = std::to_string(k + 1);
    out += "# " + std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n + "|" + lines[k] + "\n";
  }
  return out;
}

}  // namespace

std::string dump_print_file(const std::string& name, const std::vector<Item>& items) {
  std::string out =
      "# Dumped by p91dump: compiling it gives the same bytes.\nprint " + name + "\npack off\n";
  bool started = false;
  for (const Item& it : items) {
    std::string line;
    switch (it.kind) {
      case Kind::Section:
        line = "\nsection " + char_operand(it.a);
        started = true;
        break;
      case Kind::Text:
        line = "text " + quoted(it.bytes);
        break;
      case Kind::Raw:
        line = raw(it.bytes);
        break;
      case Kind::Opcode:
        // Opcodes with words of their own are tested first, then the lettered printer codes, whose
        // purpose follows as a comment. Whatever remains is written as its decimal number, so no
        // opcode is dropped.
        if (it.op == kCarriageReturn)
          line = "cr";
        else if (it.op == kLineEnd)
          line = "eol";
        else if (it.op == kPageEnd)
          line = "end page";
        else if (it.op == kReset)
          line = "reset";
        else if (it.op == kUnderlineOn)
          line = "underline on";
        else if (it.op == kUnderlineOff)
          line = "underline off";
        else if (code_letter(static_cast<unsigned char>(it.op)))
          line = std::string("code ") + code_letter(static_cast<unsigned char>(it.op)) + "    # " +
                 std::string(code_purpose(static_cast<unsigned char>(it.op)));
        else
          line = "byte " + std::to_string(it.op);
        break;
      case Kind::Goto:
        line = "goto " + std::to_string(it.a);
        break;
      case Kind::Field:
        line = "field " + std::to_string(it.a) + (it.op == kFieldAlt ? " alt" : "");
        break;
      case Kind::Check:
        // The source's operand order is a, c, b, which differs from the order of the item's
        // fields.
        line = "check " + std::to_string(it.a) + " " + char_operand(it.c) + " skip " +
               char_operand(it.b);
        break;
      case Kind::Symbol:
        line = "symbol " + name_operand(it.bytes);
        break;
      case Kind::PageStart:
        // The index is worked out from the item's address, so the loop must hold a reference into
        // items; with a copy the subtraction would be meaningless.
        line = "\n" + page_picture(items, static_cast<size_t>(&it - items.data())) + "page " +
               char_operand(it.a);
        break;
      case Kind::Repeat:
        line = "repeat " + char_operand(it.a) + " " + std::to_string(it.b + 1);
        break;
      case Kind::Image:
        line = "image " + name_operand(it.bytes);
        break;
    }
    // Items ahead of the first section are written as plain bytes, whatever their kind: the line
    // built above is replaced by the bytes this one item compiles to.
    if (!started && it.kind != Kind::Section) line = raw(write_print_file({"", {it}, "", 0}));
    out += line + "\n";
  }
  return out;
}

}  // namespace p91
