#pragma once
// The line editor (all typing into fields goes through it), field navigation and the
// amount text helpers.
#include <cstdint>

namespace input {

// The edit buffer holds the widest field the definitions allow and its NUL; a wider
// field is edited over its first kMaxEditWidth columns.
constexpr int kMaxEditWidth = 127;

// Edits field `field` of the current form. Returns a navigation KeyCode (positive),
// an exit key with its sign reversed (negative), or 9 (Tab) when the field was
// filled and AutoAdvance is "Y". A field index the current form does not have
// returns -27 (Esc) at once; a field without storage is edited on the screen only.
// A click on another field of the page ends the edit as Tab would (the value checked
// the same way) and returns kKeyMouse: clicked_field() is then the field to go to, whose
// edit starts on the clicked character. Pasted text is typed in up to a line break, the
// field's width or the first character the field refuses (which beeps).
int edit_field(int field);
int clicked_field();
// Whether the last edit_field changed the field's text.
bool edit_changed();
// The enterable field of `form`'s page under a cell, or -1.
int field_at(int form, int page, int row, int col);
// Whether the last edit_field showed a message on row 24 (cleared since or not): what
// stood on that row before it is gone.
bool edit_showed_message();
// Whether insert mode is on (Ins turns it over in any field).
bool insert_mode();

// Stores `text` in field `field` of the current form `form` as typing it into the
// line editor and leaving the field would: every character must be one the field's
// type takes, the text no wider than the field, the value within its storage, and the
// field's checks (validate_field) must accept it. A computed field (`computed`: a
// protected field or one carrying a supporting copy, which the editor does not let
// one type into) takes a "-" sign too, a number wider than its columns, and skips the
// checks. What is refused leaves the
// stored value as it was, except after a refusing check, which sees the stored value.
enum class TypedValue { stored, refused_character, too_wide, too_large, refused_by_check };
TypedValue type_field_value(int form, int field, const char* text, bool computed);

// Field navigation over `form`'s loaded field table; protected fields (bit 7 of the
// type byte) are skipped. Each returns a field index; a form without fields gives 0.
int first_field(int form, int page);
int last_field_of_page(int form, int page);
int next_field(int form, int page, int field);
int next_line(int form, int page, int field);
int previous_field(int form, int page, int field);
int next_page(int form, int page);
int previous_page(int form, int page);
int page_of_field(int form, int field);

// Amount text helpers (also used by tests and the calculator). `type` is the type
// code (its low four bits are used); `width` the length of the text, at most
// kMaxEditWidth.
// Normalises the text of an amount field in place: right-justified, two decimals
// (an X value a whole number with a trailing point), stars when it does not fit,
// rounded to whole dollars for "$" and "Z" when RoundWholeDollars is "Y".
void normalise_amount(char* text, int width, uint8_t type);
// Parses an amount text: hundredths for "$", "%", "Z", "@" and X, a whole number for
// the other types. Stars and blanks give 0; a "-" or "(" anywhere makes it negative.
int32_t parse_amount(const char* text, uint8_t type);
// Moves the trailing blanks of the first `width` characters to their front.
void right_justify(char* text, int width);

}  // namespace input
