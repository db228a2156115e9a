#include "print/values.h"

#include <cstring>

#include "config/options.h"
#include "fields/pa40.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "print/print_state.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace print {

namespace {

// PA-40 fields the name lines and symbols use.
constexpr int kFirstName = fields::kPa40FirstName;
constexpr int kLastName = fields::kPa40LastName;
constexpr int kSsn = fields::kPa40Ssn;
constexpr int kSpouseFirstName = fields::kPa40SpouseFirstName;
constexpr int kSpouseLastName = fields::kPa40SpouseLastName;
constexpr int kSpouseSsn = fields::kPa40SpouseSsn;
constexpr int kCity = fields::kPa40City;
constexpr int kState = fields::kPa40State;
constexpr int kZip = fields::kPa40ZipCode;

// What a byte of a stored text prints as: a control byte (below 32) or DEL would be
// a printer command, so it prints as a blank; code page 437 characters above 127 stay.
char printable(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127 ? ' ' : c;
}

// A text of the PA-40 record: up to its NUL, at most its room less the NUL's byte,
// control bytes as blanks. The PA-40 record never leaves memory, so this works
// whatever form is current.
void pa40_text(int field, char* out, int capacity) {
  out[0] = '\0';
  const forms::RecordLayout* layout = forms::record_layout(forms::kPA40);
  if (layout == nullptr || field >= layout->field_count) return;
  const forms::FieldLayout& f = layout->fields[field];
  const uint8_t* p = forms::pa40_record() + f.offset;
  int n = 0;
  while (n + 1 < f.room && n + 1 < capacity && p[n] != 0) {
    out[n] = printable(static_cast<char>(p[n]));
    ++n;
  }
  out[n] = '\0';
}

void trimmed_pa40_text(int field, char* out, int capacity) {
  pa40_text(field, out, capacity);
  screen::trim_trailing_blanks(out);
}

// A field of blanks counts as empty, which is how an unfilled name is recognised.
bool present(const char* text) {
  for (; *text != '\0'; ++text)
    if (*text != ' ') return true;
  return false;
}

// Appends to a bounded NUL-ended text.
class Builder {
 public:
  Builder(char* out, int capacity) : out_(out), capacity_(capacity) { out_[0] = '\0'; }
  // Text that does not fit is dropped and the result stays NUL-ended: a capacity of 53 keeps 52
  // characters. Returning the builder lets calls be chained.
  Builder& add(const char* text) {
    while (*text != '\0' && length_ + 1 < capacity_) out_[length_++] = *text++;
    out_[length_] = '\0';
    return *this;
  }
  int length() const { return length_; }

 private:
  char* out_;
  int capacity_;
  int length_ = 0;
};

constexpr int kNameRoom = 32;

// Reads the four names once, when constructed. They are trimmed so that the comparison of last
// names does not depend on trailing blanks.
struct Names {
  char first[kNameRoom], last[kNameRoom], spouse_first[kNameRoom], spouse_last[kNameRoom];
  Names() {
    trimmed_pa40_text(kFirstName, first, kNameRoom);
    trimmed_pa40_text(kLastName, last, kNameRoom);
    trimmed_pa40_text(kSpouseFirstName, spouse_first, kNameRoom);
    trimmed_pa40_text(kSpouseLastName, spouse_last, kNameRoom);
  }
  bool has_spouse() const { return present(spouse_first); }
  // A blank last name of the spouse counts as the same as the taxpayer's, so it is not printed
  // separately.
  bool spouse_last_differs() const {
    return present(spouse_last) && std::strcmp(spouse_last, last) != 0;
  }
};

void set_text(const char* text) {
  PrintState& s = print_state();
  int n = 0;
  while (text[n] != '\0' && n < kTextBufferSize) {
    s.TextBuffer[n] = printable(text[n]);
    ++n;
  }
  s.TextBuffer[n] = '\0';
  s.text_length = n;
}

// Keeps the first (text) or last (number) TextBuffer characters of a longer value,
// control bytes as blanks.
void set_value(const char* value, int length, bool right_aligned) {
  PrintState& s = print_state();
  const int n = length < kTextBufferSize ? length : kTextBufferSize;
  const int from = right_aligned ? length - n : 0;
  for (int i = 0; i < n; ++i) s.TextBuffer[i] = printable(value[from + i]);
  s.TextBuffer[n] = '\0';
  s.text_length = n;
}

// Makes form 2..11 current for the rest of the page: its first copy, or with
// `first_unprinted` the first copy in ordinal order not yet printed in this set (the
// last when all are); the copy counts as printed. A form the return lacks is
// cleared, so its part of the page prints empty.
void switch_to_schedule(int form, bool first_unprinted) {
  if (forms::load_definition(form) != 1) return;
  const forms::FormEntry& entry = forms::form_entry(form);
  if (entry.copy_count == 0) {
    forms::clear_form(form);
    return;
  }
  int copy = entry.first_copy;
  if (first_unprinted) {
    for (int n = 1; n <= entry.copy_count; ++n) {
      copy = forms::nth_copy(form, n);
      if (copy >= 0 && copy < kPrintCopies && print_state().CopyPrinted[copy] != 'Y') break;
    }
  }
  forms::switch_copy(form, copy);
  if (copy >= 0 && copy < kPrintCopies) print_state().CopyPrinted[copy] = 'Y';
}

}  // namespace

void pa40_field_text(int field, char* out, int capacity) {
  pa40_text(field, out, capacity);
}

int group_thousands(char* text, int capacity) {
  const auto& o = config::options();
  const int length = static_cast<int>(std::strlen(text));
  int n = length;
  if (o.RoundWholeDollars == 'Y' || o.RunFlag4 == 'Y') n = length >= 2 ? length - 2 : 0;
  // Reversed result: at most n characters, a separator for every three digits and
  // the pad.
  char reversed[2 * forms::kFieldBufferSize + 8];
  const int room = static_cast<int>(sizeof reversed);
  int r = 0, digits = 0;
  for (int i = n - 1; i >= 0 && r + 2 < room; --i) {
    const char c = text[i];
    if (c == '.' || c == ' ' || c == '-') {
      digits = 0;
    } else {
      if (digits == 3) {
        reversed[r++] = ',';
        digits = 0;
      }
      ++digits;
    }
    reversed[r++] = c;
  }
  while (r < n + 1 && r < room) reversed[r++] = ' ';
  const int out = r < capacity ? r : capacity - 1;
  // The kept characters are the rightmost ones of the result.
  for (int i = 0; i < out; ++i) text[i] = reversed[out - 1 - i];
  text[out] = '\0';
  return out;
}

void format_field_value(int field) {
  PrintState& s = print_state();
  s.TextBuffer[0] = '\0';
  s.text_length = 0;
  const int form = forms::current_form();
  if (form < forms::kPA40 || form > forms::kStatement) return;
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) return;
  const forms::FieldDescriptor& f = *current;
  const uint8_t* v = f.storage;
  if (v == nullptr) return;
  const int width = f.width;
  char buffer[2 * forms::kFieldBufferSize + 8];
  switch (f.type & 0x0F) {
    case forms::kTypeA: {
      int n = 0;
      while (n < width && v[n] != 0) ++n;
      set_value(reinterpret_cast<const char*>(v), n, false);
      return;
    }
    case forms::kTypeB:
      buffer[0] = static_cast<char>(v[0]);
      set_value(buffer, 1, false);
      return;
    case forms::kTypeY:
      set_text(v[0] == 'Y' ? "YES" : v[0] == 'N' ? "NO" : "  ");
      return;
    case forms::kTypeI:
      forms::format_integer(forms::get_i16(v), buffer, width);
      break;
    case forms::kTypeMoney:
      forms::format_amount(forms::get_i32(v), buffer, width, 2);
      group_thousands(buffer, sizeof buffer);
      break;
    case forms::kTypeZ:
      if (forms::get_i32(v) == 0) {
        // Blanks, then "0." and two blanks in the last four of width + 1.
        const int n = width + 1 > 4 ? width + 1 : 4;
        std::memset(buffer, ' ', static_cast<size_t>(n));
        buffer[n - 4] = '0';
        buffer[n - 3] = '.';
        buffer[n] = '\0';
      } else {
        forms::format_amount(forms::get_i32(v), buffer, width, 2);
        group_thousands(buffer, sizeof buffer);
      }
      break;
    case forms::kTypePercent:
    case forms::kTypeAt:
      forms::format_amount(forms::get_i32(v), buffer, width, 2);
      break;
    case forms::kTypeX: {
      const int32_t cents = forms::get_i32(v);
      forms::format_whole_dollars(cents, buffer, width);
      // The last four characters move one place right; the freed place gets the
      // separator of a value of a thousand dollars or more.
      const int n = static_cast<int>(std::strlen(buffer));
      const int at = n >= 4 ? n - 4 : 0;
      std::memmove(buffer + at + 1, buffer + at, static_cast<size_t>(n - at) + 1);
      buffer[at] = cents >= 100000 || cents <= -100000 ? ',' : ' ';
      break;
    }
    default:
      forms::format_amount(forms::get_i32(v), buffer, width, 0);
      break;
  }
  set_value(buffer, static_cast<int>(std::strlen(buffer)), true);
}

int schedule_of_symbol(const char* name) {
  static const struct {
    const char* symbol;
    int form;
  } kSchedules[] = {{"A", forms::kScheduleA}, {"B", forms::kScheduleB},
                    {"D", forms::kScheduleD}, {"SP", forms::kScheduleSP},
                    {"G", forms::kScheduleG}, {"UE2", forms::kScheduleUE2}};
  for (const auto& s : kSchedules)
    if (std::strcmp(name, s.symbol) == 0) return s.form;
  return 0;
}

void resolve_symbol(const char* name) {
  PrintState& s = print_state();
  char text[kTextBufferSize + 1];
  Builder out(text, sizeof text);
  const auto is = [name](const char* symbol) { return std::strcmp(name, symbol) == 0; };
  const auto field0_is = [&s](char c) {
    format_field_value(0);
    return s.text_length > 0 && s.TextBuffer[0] == c;
  };

  if (is("NAME")) {
    const Names names;
    out.add(names.last).add(", ").add(names.first);
    if (names.has_spouse()) {
      out.add(" & ").add(names.spouse_first);
      if (names.spouse_last_differs()) out.add(" ").add(names.spouse_last);
    }
  } else if (is("CITY")) {
    char city[kNameRoom], st[kNameRoom], zip[kNameRoom];
    trimmed_pa40_text(kCity, city, kNameRoom);
    pa40_text(kState, st, kNameRoom);
    pa40_text(kZip, zip, kNameRoom);
    out.add(city).add(", ").add(st).add("   ").add(zip);
  } else if (is("C1") && field0_is('1')) {
    out.add(s.TaxpayerNameLine);
  } else if (is("C1") && field0_is('2')) {
    out.add(s.SpouseNameLine);
  } else if (is("C2") && field0_is('1')) {
    char ssn[kNameRoom];
    pa40_text(kSsn, ssn, kNameRoom);
    out.add(ssn);
  } else if (is("C2") && field0_is('2')) {
    char ssn[kNameRoom];
    pa40_text(kSpouseSsn, ssn, kNameRoom);
    out.add(ssn);
  } else if (is("SSN") || is("SSSN")) {
    char ssn[kNameRoom];
    pa40_text(is("SSN") ? kSsn : kSpouseSsn, ssn, kNameRoom);
    out.add(ssn);
  } else if (is("WS1")) {
    if (forms::form_entry(forms::kScheduleDContinuation).copy_count != 0) out.add("See Statement");
  } else if (const int schedule = schedule_of_symbol(name); schedule != 0) {
    // Schedules G and UE2 have several copies on their pages in turn.
    switch_to_schedule(schedule, schedule == forms::kScheduleG || schedule == forms::kScheduleUE2);
  } else if (is("P9")) {
    out.add(config::options().PrintedTextP9);
  } else if (is("P10")) {
    out.add(config::options().PrintedTextP10);
  } else {
    out.add("        ");
  }
  set_text(text);
}

void build_name_lines() {
  PrintState& s = print_state();
  const Names names;
  Builder joint(s.JointNameLine, sizeof s.JointNameLine);
  joint.add(names.first);
  if (names.has_spouse()) {
    if (names.spouse_last_differs()) joint.add(" ").add(names.last);
    joint.add(" & ").add(names.spouse_first).add(" ");
    joint.add(present(names.spouse_last) ? names.spouse_last : names.last);
  } else {
    joint.add(" ").add(names.last);
  }
  Builder taxpayer(s.TaxpayerNameLine, sizeof s.TaxpayerNameLine);
  taxpayer.add(names.first).add(" ").add(names.last);
  screen::trim_trailing_blanks(s.TaxpayerNameLine);
  Builder spouse(s.SpouseNameLine, sizeof s.SpouseNameLine);
  if (names.has_spouse()) {
    spouse.add(names.spouse_first).add(" ");
    spouse.add(present(names.spouse_last) ? names.spouse_last : names.last);
  } else {
    spouse.add(" ");
  }
}

}  // namespace print
