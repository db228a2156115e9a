#pragma once
// Code page 437, the PC character set, as the PC's display drew it: every byte is a
// glyph, the control range 0x01-0x1F and 0x7F included. 0x00 shows as a blank.
#include <cstdint>
#include <string>

namespace platform {

// The Unicode character the PC showed for a cell byte.
char32_t cp437_to_unicode(uint8_t ch);

// The cell byte that shows `cp`, or -1 when code page 437 has no such glyph. The
// blank is 0x20 (never 0x00), and U+007F has no glyph.
int unicode_to_cp437(char32_t cp);

// Appends the UTF-8 form of a cell byte (one to three bytes).
void append_cp437_utf8(std::string& out, uint8_t ch);

// The line-drawing and block glyphs a terminal without UTF-8 still has (the ACS set).
enum class AcsGlyph : uint8_t {
  none,
  hline,
  vline,
  ulcorner,
  urcorner,
  llcorner,
  lrcorner,
  ltee,
  rtee,
  ttee,
  btee,
  plus,
  ckboard,
  block,
};

// How a cell byte is shown where Unicode cannot be: the nearest ACS glyph (double
// box lines become single ones), else a printable ASCII look-alike. `ascii` is always
// set, also for ACS glyphs, for terminals whose ACS set lacks the glyph.
struct Cp437Fallback {
  AcsGlyph acs;
  char ascii;
};
Cp437Fallback cp437_fallback(uint8_t ch);

}  // namespace platform
