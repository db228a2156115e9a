#include "print/statements.h"

#include <cstring>

#include "config/options.h"
#include "fields/pa40.h"
#include "fields/statement.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "print/composition.h"
#include "print/output.h"
#include "print/print_state.h"
#include "print/values.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace print {

namespace {

using config::options;

// Positions in LineBuffer.
constexpr int kDescriptionColumn = 5;
constexpr int kAmountColumn = 46;
constexpr int kSsnColumn = 64;
// Statement fields.
constexpr int kHeadingField = fields::kStatementStatementFor;
constexpr int kTotalField = fields::kStatementTotal;
constexpr int kSecondHeadingField = fields::kStatementDescription;
constexpr int kFirstRowField = fields::kStatementItem1;
// LineCounter while no statement page has been started in this pass.
constexpr int kNoStatementPage = 99;

void put_text_at(int column, const char* text) {
  PrintState& s = print_state();
  const int n = static_cast<int>(std::strlen(text));
  const int length = n < kTextBufferSize ? n : kTextBufferSize;
  std::memcpy(s.TextBuffer, text, static_cast<size_t>(length));
  s.TextBuffer[length] = '\0';
  s.text_length = length;
  place_text(column);
}

// Reads the field from the current form, so the wanted Statement copy must have been switched in
// before.
void put_field_at(int column, int field) {
  format_field_value(field);
  place_text(column);
}

// Every statement line ends at position 80.
void print_statement_line() {
  PrintState& s = print_state();
  s.LineBuffer[80] = '\0';
  print_line(s.LineBuffer);
}

// A title line: the text where the items' descriptions stand.
void print_title_line(int field) {
  clear_line();
  put_field_at(kDescriptionColumn, field);
  print_statement_line();
}

bool description_present(int field) {
  format_field_value(field);
  const PrintState& s = print_state();
  for (int i = 0; i < s.text_length; ++i)
    if (s.TextBuffer[i] != ' ' && s.TextBuffer[i] != '\0') return true;
  return false;
}

// An amount that is not zero; a field of another type counts when it prints
// something.
bool amount_present(int field) {
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) return false;
  const forms::FieldDescriptor& f = *current;
  switch (f.type & 0x0F) {
    case forms::kTypeA:
    case forms::kTypeB:
    case forms::kTypeY:
    case forms::kTypeI:
      return description_present(field);
    default:
      return f.storage != nullptr && forms::get_i32(f.storage) != 0;
  }
}

}  // namespace

int print_statements() {
  PrintState& s = print_state();
  if (s.notice.statements_started != nullptr) s.notice.statements_started();
  if (s.output == OutputKind::none) return 1;
  // Statement lines are plain text lines at six lines an inch, never the direct mode
  // of a Graphic page printed before them (whose line end on a laser printer is a
  // 1/12-inch move).
  s.SectionMode = '1';
  if (options().DataFileFlag == 'Y') put_print_byte(12);
  s.LineCounter = kNoStatementPage;
  bool printed = false;
  const int last = forms::last_copy_index();
  for (int c = 0; c <= last && c < kPrintCopies; ++c) {
    if (forms::copy(c).form != forms::kStatement) continue;
    if (s.CopyPrinted[c] != ' ' || s.CopySelected[c] != '+') continue;
    print_statement(c);
    printed = true;
  }
  if (printed && options().DataFileFlag == 'N') put_print_byte(12);
  return 1;
}

void print_statement(int copy) {
  PrintState& s = print_state();
  forms::load_definition(forms::kStatement);
  forms::switch_copy(forms::kStatement, copy);
  if (s.LineCounter > 55) statement_page_header();
  line_end();
  statement_title();
  statement_rows(copy);
  clear_line();
  print_statement_line();
  put_text_at(kDescriptionColumn, "TOTAL");
  put_field_at(kAmountColumn, kTotalField);
  print_statement_line();
  statement_rule();
}

void statement_title() {
  line_end();
  print_title_line(kSecondHeadingField);
  print_title_line(kHeadingField);
}

void statement_rows(int copy) {
  PrintState& s = print_state();
  forms::load_definition(forms::kStatement);
  forms::switch_copy(forms::kStatement, copy);
  if (copy >= 0 && copy < kPrintCopies) s.CopyPrinted[copy] = 'Y';
  const int last_field = forms::form_entry(forms::kStatement).last_field;
  const int fields = forms::loaded_field_count(forms::kStatement);
  for (int d = kFirstRowField; d < last_field && d + 1 < fields;) {
    if (s.LineCounter > 57) {
      statement_page_header();
      if (options().RunFlag4 == 'N') statement_title();
    }
    if (description_present(d) || amount_present(d + 1)) {
      clear_line();
      put_field_at(kDescriptionColumn, d);
      put_field_at(kAmountColumn, d + 1);
      print_statement_line();
    }
    d += 2;
    // Past the heading fields that pages 2 and 3 repeat.
    if (d == 33 || d == 66) d += 3;
  }
}

void statement_page_header() {
  PrintState& s = print_state();
  if (s.LineCounter != kNoStatementPage) put_print_byte(12);
  count_printed_page();
  line_end();
  print_line("(1991) Attaching Statements");
  s.LineCounter = 2;
  line_end();
  clear_line();
  put_text_at(kDescriptionColumn, s.JointNameLine);
  // The taxpayer's social security number, PA-40 field 2, 11 characters.
  char ssn[12];
  pa40_field_text(fields::kPa40Ssn, ssn, sizeof ssn);
  put_text_at(kSsnColumn, ssn);
  print_statement_line();
  statement_rule();
}

void statement_rule() {
  PrintState& s = print_state();
  clear_line();
  print_statement_line();
  std::memset(s.LineBuffer, '=', 80);
  s.LineBuffer[80] = '\0';
  print_line(s.LineBuffer);
}

}  // namespace print
