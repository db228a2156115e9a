#pragma once
// A form definition as the .S91 files hold it: pages of labels and fields, with the
// bytes of every text exactly as stored (code page 437, packed).
#include <string>
#include <vector>

namespace s91 {

// The byte codes of the format.
constexpr unsigned char kPageRecord = 0x2D;  // "-"
constexpr unsigned char kEndRecord = 0x7E;   // "~"
constexpr unsigned char kTextEnd = 0xFF;
constexpr unsigned char kNoSupport = 0xFF;
constexpr int kPlainLabel = 10;
constexpr int kItemLabel = 11;
constexpr int kLastPage = 25;
constexpr int kMaxWidth = 127;

struct Label {
  int row = 0;
  int column = 0;
  int colour_class = 0;  // 0..3
  bool selectable = false;
  std::string text;  // stored bytes, without the FFh
  int line = 0;      // source line; 0 when read from a compiled file
};

struct Field {
  int row = 0;
  int column = 0;
  int type = 0;   // 0..9, the letters "ABYIN$%Z@X"
  int width = 0;  // 1..127
  bool is_protected = false;
  bool alternate = false;
  int support = -1;             // -1: the record ends after the width (FFh); else the byte
  bool has_line_label = false;  // bytes of a line label follow the support byte
  std::string line_label;       // stored bytes, without the FFh
  std::string name;             // the source's name=, for the field-name header; not stored
  int line = 0;
};

struct Page {
  int number = 0;
  std::string name;  // a screen's name= ("ReturnList"), for the page-number header
  std::vector<Label> labels;
  std::vector<Field> fields;
  int line = 0;
};

struct Definition {
  int form = 0;             // 0: a screen file; 1..11 a tax form
  std::string screen_file;  // for form 0: "PASCRN1" and so on
  std::string name;         // a tax form's name= ("Pa40"), for the field-name header
  std::vector<Page> pages;  // in file order
  std::string file;         // where it came from, for messages
  int line = 0;
};

constexpr const char* kTypeLetters = "ABYIN$%Z@X";
// The type code of a letter, or -1.
int type_of_letter(char letter);

// The line label as the program sees it: null for no bytes.
inline bool has_field_string(const Field& f) {
  return f.has_line_label && !f.line_label.empty();
}

// Validation rule codes, compared with the whole line label.
bool is_rule_code(const std::string& text);

}  // namespace s91
