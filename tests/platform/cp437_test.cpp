/*
 * Checks the mapping between PC code page 437 bytes and Unicode in both directions, the UTF-8 made
 * from it, and the fallback for terminals without UTF-8. Fixed tables pin down chosen glyphs,
 * while loops over the byte range check properties such as uniqueness and printable output. One
 * test compares with the system's iconv as an independent source.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "support/test_support.h"

namespace platform {
namespace {

TEST(Cp437, GlyphsThePcDrew) {
  struct G {
    uint8_t ch;
    char32_t cp;
  };
  // Bytes below 0x20 and 0x7F stand for the pictures in the PC's character set here, not for
  // control codes, and 0x00 shows as a blank.
  const G glyphs[] = {
      {0x00, U' '},
      {0x01, U'☺'},
      {0x02, U'☻'},
      {0x03, U'♥'},
      {0x04, U'♦'},
      {0x05, U'♣'},
      {0x06, U'♠'},
      {0x07, U'•'},
      {0x08, U'◘'},
      {0x09, U'○'},
      {0x0A, U'◙'},
      {0x0B, U'♂'},
      {0x0C, U'♀'},
      {0x0D, U'♪'},
      {0x0E, U'♫'},
      {0x0F, U'☼'},
      {0x10, U'►'},
      {0x11, U'◄'},
      {0x12, U'↕'},
      {0x13, U'‼'},
      {0x14, U'¶'},
      {0x15, U'§'},
      {0x16, U'▬'},
      {0x17, U'↨'},
      {0x18, U'↑'},
      {0x19, U'↓'},
      {0x1A, U'→'},
      {0x1B, U'←'},
      {0x1C, U'∟'},
      {0x1D, U'↔'},
      {0x1E, U'▲'},
      {0x1F, U'▼'},
      {0x7F, U'⌂'},
      {0x41, U'A'},
      {0x7E, U'~'},
      // Box lines, shades and blocks the pages and frames use.
      {0xB0, U'░'},
      {0xB1, U'▒'},
      {0xB2, U'▓'},
      {0xB3, U'│'},
      {0xC4, U'─'},
      {0xDA, U'┌'},
      {0xBF, U'┐'},
      {0xC0, U'└'},
      {0xD9, U'┘'},
      {0xC3, U'├'},
      {0xB4, U'┤'},
      {0xC5, U'┼'},
      {0xBA, U'║'},
      {0xCD, U'═'},
      {0xC9, U'╔'},
      {0xBB, U'╗'},
      {0xC8, U'╚'},
      {0xBC, U'╝'},
      {0xCC, U'╠'},
      {0xB9, U'╣'},
      {0xCB, U'╦'},
      {0xCA, U'╩'},
      {0xCE, U'╬'},
      {0xDB, U'█'},
      {0xDC, U'▄'},
      {0xDF, U'▀'},
      {0xFE, U'■'},
      {0x82, U'é'},
      {0x9C, U'£'},
      {0xE1, U'ß'},
      {0xF8, U'°'},
      {0xFF, U'\u00A0'},
  };
  for (const G& g : glyphs)
    EXPECT_EQ(static_cast<uint32_t>(cp437_to_unicode(g.ch)), static_cast<uint32_t>(g.cp))
        << std::hex << int(g.ch);
}

TEST(Cp437, AgreesWithIconvOutsideTheControlRange) {
  // The comparison needs the external tool, so without it the test is skipped, not failed.
  if (std::system("command -v iconv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no iconv";
  test_support::TempDir dir;
  std::string bytes, ours;
  for (int b = 0x20; b < 0x100; ++b) {
    // iconv turns 0x7F, like the bytes below 0x20, into a control character, where this mapping
    // gives a glyph. The two differ there by design.
    if (b == 0x7F) continue;
    bytes += static_cast<char>(b);
    // Each byte goes into the input and through our own encoder in the same pass, so both texts
    // have the same order.
    append_cp437_utf8(ours, static_cast<uint8_t>(b));
  }
  test_support::write_file(dir.file("in"), bytes);
  const std::string cmd =
      "iconv -f CP437 -t UTF-8 '" + dir.file("in") + "' > '" + dir.file("out") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(test_support::read_file(dir.file("out")), ours);
}

TEST(Cp437, ReverseMappingFindsEveryGlyph) {
  std::set<char32_t> seen;
  // Starts at 1 because 0x00 and 0x20 both show a space, which would break the rule that no two
  // bytes share a glyph.
  for (int b = 1; b < 256; ++b) {
    const char32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "two bytes show U+" << std::hex << uint32_t(cp);
    EXPECT_EQ(unicode_to_cp437(cp), b) << std::hex << b;
  }
  // Of the two bytes that show a blank, the reverse mapping picks the real space.
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
  // Byte 0x7F shows a house, U+2302, so the code point U+007F itself has no byte.
  EXPECT_EQ(unicode_to_cp437(0x7F), -1);
  EXPECT_EQ(unicode_to_cp437(U'€'), -1);
  // One past the last Unicode code point must give -1 like any other unknown value.
  EXPECT_EQ(unicode_to_cp437(0x110000), -1);
}

TEST(Cp437, Utf8Encoding) {
  // The string is not cleared between calls, since each one appends. 0xCD becomes U+2550 and so E2
  // 95 90, and 0x00 adds a space, not a null byte.
  std::string s;
  append_cp437_utf8(s, 'A');
  append_cp437_utf8(s, 0x82);  // é, two bytes
  append_cp437_utf8(s, 0xCD);  // ═, three bytes
  append_cp437_utf8(s, 0x00);  // a blank
  EXPECT_EQ(s, "A\xC3\xA9\xE2\x95\x90 ");
}

TEST(Cp437, FallbackUsesSingleLineAcsForBoxes) {
  struct F {
    uint8_t ch;
    AcsGlyph acs;
  };
  // Line drawing has single lines only, so double and mixed forms fold into them: 0xDA, 0xC9 and
  // 0xD5 share one corner. The half block 0xDC has no counterpart there and is left to the ASCII
  // fallback.
  const F cases[] = {
      {0xB3, AcsGlyph::vline},    {0xBA, AcsGlyph::vline},    {0xC4, AcsGlyph::hline},
      {0xCD, AcsGlyph::hline},    {0xDA, AcsGlyph::ulcorner}, {0xC9, AcsGlyph::ulcorner},
      {0xD5, AcsGlyph::ulcorner}, {0xBF, AcsGlyph::urcorner}, {0xBB, AcsGlyph::urcorner},
      {0xC0, AcsGlyph::llcorner}, {0xC8, AcsGlyph::llcorner}, {0xD9, AcsGlyph::lrcorner},
      {0xBC, AcsGlyph::lrcorner}, {0xC3, AcsGlyph::ltee},     {0xCC, AcsGlyph::ltee},
      {0xB4, AcsGlyph::rtee},     {0xB9, AcsGlyph::rtee},     {0xC2, AcsGlyph::ttee},
      {0xCB, AcsGlyph::ttee},     {0xC1, AcsGlyph::btee},     {0xCA, AcsGlyph::btee},
      {0xC5, AcsGlyph::plus},     {0xCE, AcsGlyph::plus},     {0xD8, AcsGlyph::plus},
      {0xB0, AcsGlyph::ckboard},  {0xB2, AcsGlyph::ckboard},  {0xDB, AcsGlyph::block},
      {0x41, AcsGlyph::none},     {0x01, AcsGlyph::none},     {0xDC, AcsGlyph::none},
  };
  for (const F& f : cases)
    EXPECT_EQ(static_cast<int>(cp437_fallback(f.ch).acs), static_cast<int>(f.acs))
        << std::hex << int(f.ch);
}

TEST(Cp437, FallbackAsciiIsPrintableAndLooksAlike) {
  for (int b = 0; b < 256; ++b) {
    const char a = cp437_fallback(static_cast<uint8_t>(b)).ascii;
    // Holds for the whole byte range, so the fallback cannot send a control code or a byte above
    // 0x7E to the terminal.
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << std::hex << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(a, static_cast<char>(b));
    }
  }
  // Accents are dropped, arrows become the nearest sign, and the superscript two at 0xFD becomes a
  // plain 2.
  const std::pair<uint8_t, char> alike[] = {{0x00, ' '}, {0x82, 'e'}, {0x80, 'C'}, {0x9A, 'U'},
                                            {0xA4, 'n'}, {0x10, '>'}, {0x11, '<'}, {0x18, '^'},
                                            {0xC4, '-'}, {0xB3, '|'}, {0xC9, '+'}, {0xF1, '+'},
                                            {0xF6, '/'}, {0xFF, ' '}, {0xFD, '2'}};
  for (const auto& [ch, a] : alike) EXPECT_EQ(cp437_fallback(ch).ascii, a) << std::hex << int(ch);
}

}  // namespace
}  // namespace platform
