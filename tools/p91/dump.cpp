#include "p91/dump.h"

#include "p91/format.h"
#include "s91/cp437.h"
#include "s91/words.h"

namespace p91 {

namespace {

std::string hex(int b) {
  const char* d = "0123456789ABCDEF";
  return std::string("\\x") + d[(b >> 4) & 15] + d[b & 15];
}

// One byte as a source character inside quotes or as an operand.
std::string quoted_byte(unsigned char b, bool in_text) {
  if (b == '"' || b == '\\' || (in_text && (b == '{' || b == '}')))
    return std::string("\\") + static_cast<char>(b);
  if (b < 32 || b >= 127) {
    if (in_text && is_word_code(b) && !s91::word_of(b).empty())
      return "{" + std::string(s91::word_of(b)) + "}";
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

std::string char_operand(int b) {
  if (b == ' ' || b == '"' || b == '\\' || b < 33 || (b >= 127 && b < 176) || b >= 220)
    return hex(b);
  return s91::utf8_of(s91::cp437_glyph(static_cast<unsigned char>(b)));
}

std::string name_operand(const std::string& n) {
  bool bare = !n.empty();
  for (unsigned char c : n) bare = bare && c > 32 && c < 127 && c != '"' && c != '\\';
  return bare ? n : quoted(n);
}

std::string raw(const std::string& bytes) {
  std::string out = "bytes";
  for (unsigned char b : bytes) out += " " + std::to_string(b);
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
        line = "check " + std::to_string(it.a) + " " + char_operand(it.c) + " skip " +
               char_operand(it.b);
        break;
      case Kind::Symbol:
        line = "symbol " + name_operand(it.bytes);
        break;
      case Kind::PageStart:
        line = "\npage " + char_operand(it.a);
        break;
      case Kind::Repeat:
        line = "repeat " + char_operand(it.a) + " " + std::to_string(it.b + 1);
        break;
      case Kind::Image:
        line = "image " + name_operand(it.bytes);
        break;
    }
    if (!started && it.kind != Kind::Section) line = raw(write_print_file({"", {it}, "", 0}));
    out += line + "\n";
  }
  return out;
}

}  // namespace p91
