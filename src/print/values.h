#pragma once
// Printed values: a field of the current form formatted by its type, the thousands
// separators, the named symbols of the print files and the name lines of the return.

namespace print {

// Fills TextBuffer with field `field` of the current form as it prints. A field the
// current form does not have gives an empty text. A value longer than TextBuffer
// keeps its first 80 characters (a text) or its last 80 (a number, right-aligned).
void format_field_value(int field);

// Puts separators into a formatted amount, in place: every third digit from the
// point gets a "," before the next; with RoundWholeDollars or RunFlag4 "Y" the two
// cents digits are dropped (the point stays). The result is at least one character
// longer than the part kept, blanks on its left. Writes at most capacity bytes with
// the NUL; returns the new length.
int group_thousands(char* text, int capacity);

// Fills TextBuffer with the value of the symbol `name` (NUL-ended); the schedule
// symbols switch the current form to a schedule that shares the page.
void resolve_symbol(const char* name);

// The schedule a symbol makes the current form ("A", "B", "D", "SP", "G", "UE2": forms
// 2, 3, 4, 6, 5, 8); 0 for any other symbol.
int schedule_of_symbol(const char* name);

// Text field `field` of the PA-40 record (whatever form is current), NUL-ended, cut
// to capacity - 1 characters.
void pa40_field_text(int field, char* out, int capacity);

// JointNameLine, TaxpayerNameLine and SpouseNameLine from the PA-40 record.
void build_name_lines();

}  // namespace print
