/*
 * Converts between UTF-8, Unicode characters and code page 437 bytes. The glyph table itself
 * belongs to the platform library; the code here adds the UTF-8 coding and one exception for NUL,
 * which cp437_to_utf8 inherits because it goes through cp437_glyph.
 */
#include "s91/cp437.h"

#include "platform/cp437.h"

namespace s91 {

namespace {

// The lead byte carries the top bits and each further byte six more: U+00E9 becomes C3 A9, from
// E9h >> 6 = 3 and E9h & 3Fh = 29h.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// On failure, out keeps the characters decoded before the malformed sequence, so callers must go
// by the result.
bool decode_utf8(std::string_view text, std::u32string& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t c;
    if (b < 0x80) {
      c = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // The loop condition keeps i below the size, so the subtraction cannot wrap; the test must
    // precede the reads of text[i + k].
    if (static_cast<size_t>(extra) > text.size() - i - 1) return false;
    for (int k = 1; k <= extra; ++k) {
      auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    out += c;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

int to_cp437(char32_t c) {
  return platform::unicode_to_cp437(c);
}

// The program's table, except that a NUL byte stays NUL in what the tools write (the
// screen shows it as a blank).
char32_t cp437_glyph(unsigned char byte) {
  return byte == 0 ? U'\0' : platform::cp437_to_unicode(byte);
}

// Without keep_line_ends, CR and LF are drawn as glyphs like other bytes.
std::string cp437_to_utf8(std::string_view bytes, bool keep_line_ends) {
  std::string out;
  for (char ch : bytes) {
    if (keep_line_ends && (ch == '\r' || ch == '\n'))
      out += ch;
    else
      append_utf8(out, cp437_glyph(static_cast<unsigned char>(ch)));
  }
  return out;
}

std::string utf8_of(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

}  // namespace s91
