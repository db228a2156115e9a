#pragma once
// A print file as a list of items, each one section marker, text run or opcode with
// its operands, and the byte writer and reader of the .P91 format.
#include <string>
#include <string_view>
#include <vector>

namespace p91 {

enum class Kind {
  Section,    // "//" then the mode byte (a)
  Text,       // literal bytes and word codes (bytes)
  Opcode,     // an opcode without operands (a): 220, 221, 222, 224, 228.., 245-255
  Goto,       // 223 n (a = n)
  Field,      // 225 or 243 (op) n (a = n)
  Check,      // 226 n x c (a = n, b = x, c = c)
  Symbol,     // 227 name "*" (bytes = name)
  PageStart,  // 228 p (a = p)
  Repeat,     // 242 c n (a = c, b = n): c printed n + 1 times
  Image,      // 244 name "*" (bytes = name)
  Raw,        // bytes as they are (what a reader could not take as a whole item)
};

struct Item {
  Item() = default;
  Item(Kind k) : kind(k) {}  // NOLINT: items are written {Kind::Text}
  Kind kind = Kind::Raw;
  int op = 0;  // the opcode byte
  int a = 0, b = 0, c = 0;
  std::string bytes;
  // Source information, for the checks (0 when read from bytes).
  int line = 0;
  int span = 0;            // columns a placement has in its picture row; 0: not known
  int column = 0;          // its picture column (1-based); 0: not known
  bool at_end = false;     // the placement runs to the last column of the line
  std::string field_name;  // a Field placed by its name, until the checks resolve it
};

struct PrintFile {
  std::string name;  // base name the source gives ("PAABDG", "DOTPAABDG")
  std::vector<Item> items;
  std::string file;  // where it came from, for messages
  int line = 0;
};

// The bytes of the items, in order.
std::string write_print_file(const PrintFile& pf);

// Reads bytes the way page composition does: "//m" a section, "/" before another
// byte a literal "/", word codes and literals as text, opcodes with their operands.
// An opcode cut off by the end of the file ends as a Raw item. Never reads past the
// end, whatever the bytes.
std::vector<Item> read_print_file(std::string_view bytes);

}  // namespace p91
