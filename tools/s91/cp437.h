#pragma once
// Code page 437: the bytes the program's screens hold, and the Unicode characters
// the sources are written in.
#include <string>
#include <string_view>

namespace s91 {

// Decodes UTF-8; false on a malformed sequence.
bool decode_utf8(std::string_view text, std::u32string& out);

// The code page 437 byte of a character, or -1 when the code page has none. Printable
// ASCII maps to itself; the PC's glyphs (smileys, arrows, box lines) map to theirs.
int to_cp437(char32_t c);

// The character the PC drew for a byte.
char32_t cp437_glyph(unsigned char byte);
// Every byte as its glyph; with `keep_line_ends` CR and LF stay line ends.
std::string cp437_to_utf8(std::string_view bytes, bool keep_line_ends = false);
std::string utf8_of(char32_t c);

}  // namespace s91
