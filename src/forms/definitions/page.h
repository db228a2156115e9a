#pragma once
// Drawing a page of the current form: labels with word expansion, repeats and box
// directives, and fields formatted by type.
#include <cstdint>

namespace forms {

void draw_page(int form, int page, int with_labels);
void draw_labels(int form, int page);
void draw_double_box(int top, int left, int bottom, int right);
const char* expand_word(uint8_t code);
char* format_amount(int32_t value, char* buffer, int width, int decimals);
char* format_whole_dollars(int32_t value, char* buffer, int width);
char* format_integer(int16_t value, char* buffer, int width);
// Formats field i of the current form as draw_page shows it (no mark).
char* format_field(int field, char* buffer);

// The field formatting buffer holds the widest field, a sign and the terminator.
constexpr int kFieldBufferSize = 130;

}  // namespace forms
