#pragma once
// Drawing a page of the current form: labels with word expansion, repeats and box
// directives, and fields formatted by type.
#include <cstdint>

#include "forms/definitions/word_table.h"

namespace forms {

// Pages are 0..25; other numbers draw nothing. Rows and columns that fall off the
// screen are clipped by the screen primitives.
void draw_page(int form, int page, int with_labels);
void draw_labels(int form, int page);
void draw_double_box(int top, int left, int bottom, int right);
// The character the page's labels put at (row, col) when they are drawn, without
// drawing them; a blank where none does.
uint8_t label_char_at(int form, int page, int row, int col);
// The page field `field` of form 0..11 is on, by the form's page index; -1 when it is
// on none.
int field_page(int form, int field);
// The word of a code 7Fh..AFh; an empty text for any other byte.
const char* expand_word(uint8_t code);
// The formats write at most kFieldBufferSize bytes (a wider width counts as the
// buffer less its terminator).
char* format_amount(int32_t value, char* buffer, int width, int decimals);
char* format_whole_dollars(int32_t value, char* buffer, int width);
char* format_integer(int16_t value, char* buffer, int width);
// Formats field i of the current form as draw_page shows it (no mark).
char* format_field(int field, char* buffer);

// The field formatting buffer holds the widest field, a sign and the terminator.
constexpr int kFieldBufferSize = 130;

}  // namespace forms
