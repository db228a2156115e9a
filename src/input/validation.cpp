#include "input/validation.h"

#include <cstring>

#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "screen/messages.h"

namespace input {

namespace {

constexpr int kFilingStatusField = 16;  // of the PA-40: "2" is a joint return

constexpr int kMaxText = 127;

int fail(int message) {
  screen::show_message(message);
  return 0;
}

char filing_status() {
  const forms::RecordLayout* layout = forms::record_layout(forms::kPA40);
  return static_cast<char>(forms::pa40_record()[layout->fields[kFilingStatusField].offset]);
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The stored value seen as text, never reaching past the field's storage: an "A"
// field's characters up to its width (and the NUL), a "B" or "Y" field's one
// character, and nothing for the number types.
struct FieldText {
  char text[kMaxText + 1] = {};
  int length = 0;

  explicit FieldText(const forms::FieldDescriptor& f) {
    const int t = f.type & 0x0F;
    int room = 0;
    if (t == forms::kTypeA) room = f.width < kMaxText ? f.width : kMaxText;
    if (t == forms::kTypeB || t == forms::kTypeY) room = 1;
    while (length < room && f.storage[length] != 0) {
      text[length] = static_cast<char>(f.storage[length]);
      ++length;
    }
    text[length] = '\0';
  }
};

// A 16-bit number, read as its type stores it; a one-byte field holds only a byte.
int field_number(const forms::FieldDescriptor& f) {
  const int t = f.type & 0x0F;
  if (t == forms::kTypeB || t == forms::kTypeY) return f.storage[0];
  if (t == forms::kTypeA && f.width == 0) return f.storage[0];
  return forms::get_i16(f.storage);
}

// Characters `at` and `at + 1` (counted from 0) read as a decimal number: an
// optional sign, then digits up to the first other character or the text's end.
int two_digit_number(const FieldText& v, int at) {
  int i = at;
  const int end = at + 2 < v.length ? at + 2 : v.length;
  bool negative = false;
  if (i < end && (v.text[i] == '-' || v.text[i] == '+')) negative = v.text[i++] == '-';
  int value = 0;
  for (; i < end && is_digit(v.text[i]); ++i) value = value * 10 + (v.text[i] - '0');
  return negative ? -value : value;
}

// The date check of "MDY", "DT1" and "DT2": 1 when it passes. "MDY" takes the years
// 1 to 99; "DT1" and "DT2" also year 0 (01-01-00 is a date from 2000 on), which
// their own rule then accepts.
int date_check(const forms::FieldDescriptor& f, const FieldText& v, bool year_zero) {
  if (std::strcmp(v.text, "See Stmt") == 0) return 1;
  // All blanks: the date is simply not given.
  const int width = f.width < kMaxText ? f.width : kMaxText;
  bool all_blank = v.length == width;
  for (int i = 0; i < v.length && all_blank; ++i) all_blank = v.text[i] == ' ';
  if (all_blank) return 1;
  if (std::memchr(v.text, ' ', static_cast<size_t>(v.length)) != nullptr)
    return fail(screen::kMsgBadDate);
  const int month = two_digit_number(v, 0);
  const int day = two_digit_number(v, 3);
  const int year = two_digit_number(v, 6);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < (year_zero ? 0 : 1) || year > 99)
    return fail(screen::kMsgBadDate);
  return 1;
}

// "DT1" and "DT2": the date check, then a year of 0 or from `first_year` on.
int dated_from(const forms::FieldDescriptor& f, int first_year, int message) {
  const FieldText v(f);
  if (!date_check(f, v, true)) return 0;
  const int year = two_digit_number(v, 6);
  if (year == 0 || year >= first_year) return 1;
  return fail(message);
}

int check_ee(const forms::FieldDescriptor& f) {
  const char c = static_cast<char>(f.storage[0]);
  if (c == ' ') {
    f.storage[0] = '1';
    return 1;
  }
  if (c == '1') return 1;
  if (c != '2') return fail(screen::kMsgInvalidValue);
  return filing_status() == '2' ? 1 : fail(screen::kMsgNotJoint);
}

// Upper-cases the one stored character and accepts it when it is one of `allowed`.
int check_upper_char(const forms::FieldDescriptor& f, const char* allowed) {
  const char c = upper(static_cast<char>(f.storage[0]));
  f.storage[0] = static_cast<uint8_t>(c);
  return c != '\0' && std::strchr(allowed, c) != nullptr ? 1 : fail(screen::kMsgInvalidValue);
}

int check_p4(const forms::FieldDescriptor& f) {
  // "SSA205(c)" is compared upper-cased like the value, or it could never match.
  static const char* const kWords[] = {
      "APPLIED    ", "NRA        ", "DECEDENT   ", "REFUSED    ", "TAXEXEMPT  ",
      "EXEMPT     ", "UNABLE     ", "AMISH      ", "MENONITE   ", "SSA205(C)  ",
  };
  // The value is upper-cased where it is stored, then compared.
  const FieldText before(f);
  for (int i = 0; i < before.length; ++i)
    f.storage[i] = static_cast<uint8_t>(upper(before.text[i]));
  const FieldText v(f);
  for (const char* word : kWords)
    if (std::strcmp(v.text, word) == 0) return 1;
  bool leading_blanks = true;
  for (int i = 0; i < 10 && i < v.length; ++i) leading_blanks = leading_blanks && v.text[i] == ' ';
  if (leading_blanks) return 1;
  for (int i = 0; i < v.length; ++i) {
    const char c = v.text[i];
    if (c != ' ' && c != '-' && !is_digit(c)) return fail(screen::kMsgInvalidValue);
  }
  return 1;
}

}  // namespace

int validate_field(int form, int field) {
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) return 1;
  const forms::FieldDescriptor& f = *current;
  if (f.line_label == nullptr) return 1;
  if (f.storage == nullptr) return 1;  // nothing stored, nothing to check
  const char* label = f.line_label;
  auto is = [label](const char* code) { return std::strcmp(label, code) == 0; };

  if (is("EE")) {
    if (!check_ee(f)) return 0;
  } else if (is("mm")) {
    return field_number(f) <= 12 ? 1 : fail(screen::kMsgInvalidValue);
  } else if (is("dd")) {
    return field_number(f) <= 31 ? 1 : fail(screen::kMsgInvalidValue);
  } else if (is("MDY")) {
    return date_check(f, FieldText(f), false);
  } else if (is("X")) {
    return check_upper_char(f, "X _");
  } else if (is("T")) {
    const char c = static_cast<char>(f.storage[0]);
    return c != '\0' && std::strchr(" _123", c) != nullptr ? 1 : fail(screen::kMsgInvalidValue);
  } else if (is("P4")) {
    if (!check_p4(f)) return 0;
  }

  if (is("DT1") && !dated_from(f, 91, screen::kMsgBefore91)) return 0;
  if (is("DT2") && !dated_from(f, 92, screen::kMsgBefore92)) return 0;

  int answer = 1;
  if (form == forms::kPA40 && is("F1")) {
    const char status = filing_status();
    answer = status >= '1' && status <= '5' ? 1 : fail(screen::kMsgInvalidValue);
  }
  if (is("METH") && !check_upper_char(f, "ASPX ")) return 0;
  return answer;
}

}  // namespace input
