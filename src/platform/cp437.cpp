/*
 * Translates PC cell bytes to Unicode, to UTF-8 and to what a terminal without Unicode can draw,
 * and turns Unicode characters back into cell bytes. One 256-entry table gives the Unicode
 * character of a byte and is also searched for the reverse, so both directions agree. The fallback
 * uses separate tables split by byte range, and it reduces a box character to the set of arms it
 * draws before picking a line glyph. The tables are constant and no state is kept, so the
 * functions can be called in any order.
 */
#include "platform/cp437.h"

namespace platform {

namespace {

// Agrees with glibc's iconv CP437 for 0x20-0x7E and 0x80-0xFF; 0x01-0x1F and 0x7F are
// the PC's glyphs, where iconv gives control codes.
constexpr char16_t kUnicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Box characters 0xB3-0xDA by the arms they draw (bit 0 up, 1 down, 2 left, 3 right);
// single and double lines alike, since ACS only has single ones.
constexpr uint8_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
// Entry i belongs to byte 0xB3 + i, so the order of the rows matters. The size is fixed at 40:
// dropping a row would still compile, shift the bytes after it and leave a zero at the end, which
// glyph_for_arms turns into plus.
constexpr uint8_t kBoxArms[0xDA - 0xB3 + 1] = {
    kUp | kDown,                   // B3
    kUp | kDown | kLeft,           // B4
    kUp | kDown | kLeft,           // B5
    kUp | kDown | kLeft,           // B6
    kDown | kLeft,                 // B7
    kDown | kLeft,                 // B8
    kUp | kDown | kLeft,           // B9
    kUp | kDown,                   // BA
    kDown | kLeft,                 // BB
    kUp | kLeft,                   // BC
    kUp | kLeft,                   // BD
    kUp | kLeft,                   // BE
    kDown | kLeft,                 // BF
    kUp | kRight,                  // C0
    kUp | kLeft | kRight,          // C1
    kDown | kLeft | kRight,        // C2
    kUp | kDown | kRight,          // C3
    kLeft | kRight,                // C4
    kUp | kDown | kLeft | kRight,  // C5
    kUp | kDown | kRight,          // C6
    kUp | kDown | kRight,          // C7
    kUp | kRight,                  // C8
    kDown | kRight,                // C9
    kUp | kLeft | kRight,          // CA
    kDown | kLeft | kRight,        // CB
    kUp | kDown | kRight,          // CC
    kLeft | kRight,                // CD
    kUp | kDown | kLeft | kRight,  // CE
    kUp | kLeft | kRight,          // CF
    kUp | kLeft | kRight,          // D0
    kDown | kLeft | kRight,        // D1
    kDown | kLeft | kRight,        // D2
    kUp | kRight,                  // D3
    kUp | kRight,                  // D4
    kDown | kRight,                // D5
    kDown | kRight,                // D6
    kUp | kDown | kLeft | kRight,  // D7
    kUp | kDown | kLeft | kRight,  // D8
    kUp | kLeft,                   // D9
    kDown | kRight,                // DA
};

// The arms alone pick the glyph, so 0xB4, 0xB5, 0xB6 and 0xB9 all become rtee, although they mix
// single and double lines differently.
AcsGlyph glyph_for_arms(uint8_t arms) {
  switch (arms) {
    case kUp | kDown:
      return AcsGlyph::vline;
    case kLeft | kRight:
      return AcsGlyph::hline;
    case kDown | kRight:
      return AcsGlyph::ulcorner;
    case kDown | kLeft:
      return AcsGlyph::urcorner;
    case kUp | kRight:
      return AcsGlyph::llcorner;
    case kUp | kLeft:
      return AcsGlyph::lrcorner;
    case kUp | kDown | kRight:
      return AcsGlyph::ltee;
    case kUp | kDown | kLeft:
      return AcsGlyph::rtee;
    case kDown | kLeft | kRight:
      return AcsGlyph::ttee;
    case kUp | kLeft | kRight:
      return AcsGlyph::btee;
    // All four arms together end here, and so would any set without a case of its own, such as a
    // single arm or 0.
    default:
      return AcsGlyph::plus;
  }
}

// ASCII look-alikes for the glyphs outside 0x20-0x7E that are not box or block
// characters: 0x00-0x1F, 0x7F, 0x80-0xAF, 0xDC-0xFF.
constexpr char kLowAscii[] = " oov****#o#o+dd*><|!PS_|^v><L-^v";
constexpr char kHighAscii[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>";
constexpr char kTopAscii[] = "_||-aBGpEsutOOOd8oen=+><()/~o..vn2# ";

// The + 1 counts the terminating null. The strings are indexed by byte minus the start of the
// range, so one character too many or too few would give later bytes the wrong look-alike; a wrong
// length stops the build instead.
static_assert(sizeof kLowAscii == 0x20 + 1 && sizeof kHighAscii == 0x30 + 1 &&
              sizeof kTopAscii == 0x24 + 1);

}  // namespace

char32_t cp437_to_unicode(uint8_t ch) {
  return kUnicode[ch];
}

// Printable ASCII maps to itself; anything else is a linear search for the first matching table
// entry. A space is answered before the search, which leaves out entry 0, so a blank comes back as
// 0x20. A control code such as U+000A matches no entry and gives -1.
int unicode_to_cp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  for (int b = 1; b < 256; ++b) {
    // Jumps over 0x20-0x7E, answered above, and goes on with 0x7F, which shows U+2302.
    if (b == 0x20) b = 0x7F;
    if (kUnicode[b] == cp) return b;
  }
  return -1;
}

// Table entries are 16 bits wide, so three bytes are enough. Byte 0x80 is U+00C7 and appends C3
// 87; byte 0xC4 is U+2500 and appends E2 94 80.
void append_cp437_utf8(std::string& out, uint8_t ch) {
  const char32_t cp = kUnicode[ch];
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// After printable ASCII and the control range, the tests climb through the byte values. Each
// subtraction relies on the tests before it having taken the lower bytes, so reordering them could
// index outside a table.
Cp437Fallback cp437_fallback(uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return {AcsGlyph::none, static_cast<char>(ch)};
  if (ch < 0x20) return {AcsGlyph::none, kLowAscii[ch]};
  if (ch == 0x7F) return {AcsGlyph::none, '^'};
  if (ch < 0xB0) return {AcsGlyph::none, kHighAscii[ch - 0x80]};
  if (ch <= 0xB2) return {AcsGlyph::ckboard, '#'};
  if (ch <= 0xDA) {
    // Byte 0xC9 reads entry 0x16, down and right, and becomes ulcorner with '+' as its ASCII form.
    // Corners, tees and crossings share that '+'.
    const AcsGlyph g = glyph_for_arms(kBoxArms[ch - 0xB3]);
    const char a = g == AcsGlyph::vline ? '|' : (g == AcsGlyph::hline ? '-' : '+');
    return {g, a};
  }
  if (ch == 0xDB) return {AcsGlyph::block, '#'};
  // Only 0xDC-0xFF are left here. Byte 0xE3, the Greek pi, reads index 7 and gives 'p'.
  return {AcsGlyph::none, kTopAscii[ch - 0xDC]};
}

}  // namespace platform
