#pragma once
// The .P91 print-file byte format: section markers, literal bytes, word codes and
// opcodes with their operands; the symbols a print file may name; the control codes
// by letter and purpose; how wide each field type prints.
#include <string>
#include <string_view>

namespace p91 {

constexpr unsigned char kSlash = '/';
constexpr unsigned char kNameEnd = '*';
constexpr unsigned char kFirstWordCode = 127;
constexpr unsigned char kLastWordCode = 175;
constexpr unsigned char kFirstOpcode = 220;

enum Opcode : unsigned char {
  kCarriageReturn = 220,
  kLineEnd = 221,
  kGoto = 223,
  kField = 225,
  kCheck = 226,
  kSymbol = 227,
  kPageStart = 228,
  kUnderlineOn = 238,
  kUnderlineOff = 239,
  kPageEnd = 240,
  kReset = 241,
  kRepeat = 242,
  kFieldAlt = 243,
  kImage = 244,
};

// A literal byte (0-126, 176-219): printed as itself.
inline bool is_literal(unsigned char b) {
  return b < kFirstWordCode || (b > kLastWordCode && b < kFirstOpcode);
}
inline bool is_word_code(unsigned char b) {
  return b >= kFirstWordCode && b <= kLastWordCode;
}
// Opcodes sent to the output as they are, without operands.
inline bool is_passthrough(unsigned char b) {
  return b == 222 || b == 224 || (b >= 245 && b <= 254) || b == 255;
}

// Control codes: opcodes 229 to 237 send codes L, M, I, J, E, F, G, A, B.
// The letter of an opcode 229..237, or 0.
char code_letter(unsigned char opcode);
// The opcode that sends a code letter, or 0 (codes C, D, H, K, N, O have none).
unsigned char code_opcode(char letter);
// The opcode a name stands for: a letter ("E"), a purpose ("bold", "/bold"), or the
// underline pair "u" and "/u"; 0 when unknown.
unsigned char code_by_name(std::string_view name);
// The purpose name of a code opcode (229-239), for dumps.
std::string_view code_purpose(unsigned char opcode);

// Symbols (opcode 227): their maximum printed length; -1 for an unknown name. A
// switch symbol ("A", "B", "D", "G", "SP", "UE2") prints nothing and makes another
// form current; its form number is given by switch_form.
struct NameWidths {  // PA-40 field widths the name symbols are built from
  int first = 25, last = 20, ssn = 11, spouse_first = 25, spouse_last = 20, spouse_ssn = 11;
  int city = 25, state = 2, zip = 10;
};
int symbol_width(std::string_view name, const NameWidths& w);
int switch_form(std::string_view name);  // 0 when not a switch symbol
constexpr const char* kSymbolNames[] = {"NAME", "CITY", "C1", "C2", "SSN", "SSSN", "WS1", "A",
                                        "B",    "D",    "SP", "G",  "UE2", "P9",   "P10"};

// The most characters a field of a type letter and screen width prints (values that
// fit their screen field; amounts gain their thousands separators and one position).
int printed_width(char type, int width);

// A file name as DOS keeps it: the base cut to eight characters, upper case.
std::string dos_base(std::string_view name);

// Page limits: lines of a line-mode page (sections 1 and 2; a laser page holds 57
// lines below the first line's position), steps of a direct-mode page (section 4,
// two steps of 1/12 inch to a line), columns of a line.
constexpr int kPageLines = 57;
constexpr int kPageSteps = 114;
constexpr int kLineColumns = 80;
// Data Only columns are shifted two to the left in Laser mode: the first usable one.
constexpr int kFirstDataColumn = 3;

}  // namespace p91
