// The HP PCL interpreter: cursor positioning, fonts, underline, rectangles, raster
// graphics, pages, and the escape grammar that lets unknown sequences be skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/page_model.h"
#include "render/printer_language.h"
#include "text_runs.h"

namespace {

using render::PrinterKind;

constexpr int32_t kInch = render::kUnitsPerInch;
constexpr int32_t kDecipoint = kInch / 720;
constexpr int32_t kDot = kInch / 300;
// The logical page starts a quarter inch in; vertical positions count from the top
// margin, half an inch down; the first line's baseline is 3/4 of a line below it.
constexpr int32_t kLeft = kInch / 4;
constexpr int32_t kTop = kInch / 2;
constexpr int32_t kLine = kInch / 6;
// Multiplying before dividing keeps the three quarters exact: 10800 + 3600 * 3 / 4 = 13500 units.
constexpr int32_t kFirst = kTop + kLine * 3 / 4;
constexpr int32_t kPica = kInch / 10;

// The escape is kept apart from the text after it because a hex escape takes in every hex digit
// that follows: "\x1b" directly before E or A in one literal would be read as a longer number.
// Being a std::string, it also makes the + chains below concatenate.
const std::string E = "\x1b";

using render_test::Run;

// The expected runs are the whole document in order, not a selection. A Run's trailing flags are
// bold, underline and italic, in that order, and default to false when left out.
struct Case {
  const char* what;
  std::string stream;
  std::vector<Run> expected;
};

// A case passes only if the interpreter also recognised each sequence and the stream ended
// cleanly, so streams with unknown or cut-off sequences need tests of their own. With a wrong
// number of runs the statistics are not looked at.
void check(const Case& c, PrinterKind kind = PrinterKind::laserjet) {
  const auto doc = render::interpret(c.stream, kind);
  if (!render_test::expect_runs(c.what, doc, c.expected)) return;
  EXPECT_EQ(doc.stats.unknown_sequences, 0) << c.what;
  EXPECT_FALSE(doc.stats.truncated) << c.what;
}

TEST(Pcl, CursorPositioningInEveryUnit) {
  // Relative moves count from where the last character left the cursor: A at column 10 leaves it
  // at 11, +5 puts B at 16, which leaves 17, and -3 puts C at 14. Vertical 0 is the top margin,
  // while row 0 is the first baseline, 3/4 of a line lower. The VMI of 12 is 12/48, a quarter
  // inch. The DeskJet check at the end picks its case by index, so a case inserted before it
  // changes what is tested.
  const Case cases[] = {
      {"text starts on the first line at the left margin", "AB", {{1, kLeft, kFirst, "AB", kPica}}},
      {"decipoints from the top margin: the page start of the print files",
       E + "&a300VA",
       {{1, kLeft, kTop + 300 * kDecipoint, "A", kPica}}},
      {"relative moves down: the direct-mode line end",
       "A\r" + E + "&a+60VB\r" + E + "&a+60VC",
       {{1, kLeft, kFirst, "A", kPica},
        {1, kLeft, kFirst + 60 * kDecipoint, "B", kPica},
        {1, kLeft, kFirst + 120 * kDecipoint, "C", kPica}}},
      {"columns, absolute and relative",
       E + "&a10CA" + E + "&a+5CB" + E + "&a-3CC",
       {{1, kLeft + 10 * kPica, kFirst, "A", kPica},
        {1, kLeft + 16 * kPica, kFirst, "B", kPica},
        {1, kLeft + 14 * kPica, kFirst, "C", kPica}}},
      {"rows: row 0 is the first line; the column stays",
       E + "&a0RA" + E + "&a2RB",
       {{1, kLeft, kFirst, "A", kPica}, {1, kLeft + kPica, kFirst + 2 * kLine, "B", kPica}}},
      {"decipoints across, PCL units in both directions",
       E + "&a720HA" + E + "*p600x300YB",
       {{1, kLeft + kInch, kFirst, "A", kPica}, {1, kLeft + 2 * kInch, kTop + kInch, "B", kPica}}},
      {"units of measure change what a PCL unit is",
       E + "&u600D" + E + "*p600X" + E + "*p0YA",
       {{1, kLeft + kInch, kTop, "A", kPica}}},
      {"combined parameters in one sequence",
       E + "*p300x150YA",
       {{1, kLeft + kInch, kTop + kInch / 2, "A", kPica}}},
      {"a move above the page stops at its edge", E + "&a-9999VA", {{1, kLeft, 0, "A", kPica}}},
      {"line feed: the lines-per-inch command and the VMI in 1/48 inch",
       E + "&l8DA\r\nB" + E + "&l12C\r\nC",
       {{1, kLeft, kFirst, "A", kPica},
        {1, kLeft, kFirst + kInch / 8, "B", kPica},
        {1, kLeft, kFirst + kInch / 8 + kInch / 4, "C", kPica}}},
      {"half line feed",
       "A" + E + "=B",
       {{1, kLeft, kFirst, "A", kPica}, {1, kLeft + kPica, kFirst + kLine / 2, "B", kPica}}},
      {"push and pop the cursor",
       E + "&f0SAB" + E + "&f1SX",
       {{1, kLeft, kFirst, "AB", kPica}, {1, kLeft, kFirst, "X", kPica}}},
      {"left margin: the carriage return goes to it; ESC 9 clears it",
       E + "&a5LA\rB\r\n" + E + "9\rC",
       {{1, kLeft, kFirst, "A", kPica},
        {1, kLeft + 5 * kPica, kFirst, "B", kPica},
        {1, kLeft, kFirst + kLine, "C", kPica}}},
      {"tab to the next eighth column",
       "A\tB",
       {{1, kLeft, kFirst, "A", kPica}, {1, kLeft + 8 * kPica, kFirst, "B", kPica}}},
      {"line termination: CR as CR LF",
       E + "&k1GA\rB",
       {{1, kLeft, kFirst, "A", kPica}, {1, kLeft, kFirst + kLine, "B", kPica}}},
  };
  for (const auto& c : cases) check(c);
  // The DeskJet reads the same language.
  check(cases[1], PrinterKind::deskjet);
}

TEST(Pcl, FontsPitchWeightStyleAndUnderline) {
  // 21600 / 16.67 is 1295.7, so the expected 1296 shows that the advance is rounded, not cut off.
  // In a combined sequence a lower-case letter ends one parameter and the upper-case letter ends
  // the sequence: "(s3b1S" sets weight 3, then style 1. The transparent print covers two bytes,
  // given with an explicit length, and the A after them is ordinary text that joins the same run.
  const Case cases[] = {
      {"pitch in characters per inch, fractions included",
       E + "(s12HA" + E + "(s16.67HB",
       {{1, kLeft, kFirst, "A", kInch / 12}, {1, kLeft + kInch / 12, kFirst, "B", 1296}}},
      {"HMI in 1/120 inch and the pitch modes",
       E + "&k10HA" + E + "&k2SB" + E + "&k0SC",
       {{1, kLeft, kFirst, "A", 1800},
        {1, kLeft + 1800, kFirst, "B", 1296},
        {1, kLeft + 1800 + 1296, kFirst, "C", kPica}}},
      {"bold and italic switched mid-line, in one combined sequence",
       "A" + E + "(s3b1SB" + E + "(s0b0SC",
       {{1, kLeft, kFirst, "A", kPica},
        {1, kLeft + kPica, kFirst, "B", kPica, true, false, true},
        {1, kLeft + 2 * kPica, kFirst, "C", kPica}}},
      {"the secondary font by SO, the primary by SI",
       E + ")s3BA" + std::string(1, 14) + "B" + std::string(1, 15) + "C",
       {{1, kLeft, kFirst, "A", kPica},
        {1, kLeft + kPica, kFirst, "B", kPica, true},
        {1, kLeft + 2 * kPica, kFirst, "C", kPica}}},
      {"symbol sets and fonts by number are read and kept",
       E + "(10U" + E + "(8U" + E + "(0N" + E + "(3X" + E + "(s0p10h12v0s0b3TA",
       {{1, kLeft, kFirst, "A", kPica}}},
      {"underline across a column move: the skipped columns are not underlined",
       E + "&dDA B" + E + "&a20CCD" + E + "&d@E",
       {{1, kLeft, kFirst, "A B", kPica, false, true},
        {1, kLeft + 20 * kPica, kFirst, "CD", kPica, false, true},
        {1, kLeft + 22 * kPica, kFirst, "E", kPica}}},
      {"transparent print: control bytes as glyphs",
       E + "&p2X" + std::string("\x0c\x1b", 2) + "A",
       {{1, kLeft, kFirst, std::string("\x0c\x1b", 2) + "A", kPica}}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Pcl, OverlongLinesAreCutAtTheMarginUnlessWrapIsOn) {
  // Eighty characters at ten per inch fill the line exactly, so Y is the first one past the edge.
  // Since check() also wants clean statistics, dropped text must count neither as an unknown
  // sequence nor as truncation.
  const std::string line = std::string(80, 'X') + "YZ";
  check({"without wrap the rest of the line is dropped",
         line,
         {{1, kLeft, kFirst, std::string(80, 'X'), kPica}}});
  check(
      {"with wrap it goes on on the next line",
       E + "&s0C" + line,
       {{1, kLeft, kFirst, std::string(80, 'X'), kPica}, {1, kLeft, kFirst + kLine, "YZ", kPica}}});
}

TEST(Pcl, PagesEndAtFormFeedResetAndTheTextLength) {
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "\r\n";
  const Case cases[] = {
      {"form feed: the next page starts on its first line",
       "A\fB",
       {{1, kLeft, kFirst, "A", kPica}, {2, kLeft, kFirst, "B", kPica}}},
      {"reset ends a page that has something on it",
       "A" + E + "EB",
       {{1, kLeft, kFirst, "A", kPica}, {2, kLeft, kFirst, "B", kPica}}},
      {"reset on an empty page ejects nothing",
       E + "E" + E + "E" + E + "&a300VB",
       {{1, kLeft, kTop + 300 * kDecipoint, "B", kPica}}},
      {"the 61st line is on the next page",
       "A" + sixty + "B",
       {{1, kLeft, kFirst, "A", kPica}, {2, kLeft, kFirst, "B", kPica}}},
      {"without perforation skip the page runs to its bottom",
       E + "&l0LA" + sixty + "B",
       {{1, kLeft, kFirst, "A", kPica}, {1, kLeft, kFirst + 60 * kLine, "B", kPica}}},
      {"page length in lines, combined with the line spacing",
       E + "&l6d12PA" + sixty.substr(0, 12) + "B",
       {{1, kLeft, kFirst, "A", kPica}, {2, kLeft, kFirst, "B", kPica}}},
      {"eject by paper source 0",
       "A" + E + "&l0HB",
       {{1, kLeft, kFirst, "A", kPica}, {2, kLeft, kFirst, "B", kPica}}},
  };
  for (const auto& c : cases) check(c);
  // A form feed ejects even a blank page, but does not leave an empty page behind it at the end of
  // the stream: "A\f" is one page and "A\f\f" two. A reset ejects only a page with something on
  // it.
  struct {
    std::string stream;
    size_t pages;
  } counts[] = {{"", 0}, {"\f", 1}, {"A\f", 1}, {"A\f\f", 2}, {E + "E", 0}, {"A" + E + "E", 1}};
  for (const auto& c : counts)
    EXPECT_EQ(render::interpret(c.stream, PrinterKind::laserjet).pages.size(), c.pages);
}

// Turning the page swaps the letter sheet's width and height and also moves the left edge of the
// text, from a quarter of an inch to a fifth.
TEST(Pcl, LandscapeTurnsThePage) {
  const auto doc = render::interpret(E + "&l1OA", PrinterKind::laserjet);
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.pages[0].width, render::kLetterHeight);
  EXPECT_EQ(doc.pages[0].height, render::kLetterWidth);
  ASSERT_EQ(doc.pages[0].text.size(), 1u);
  EXPECT_EQ(doc.pages[0].text[0].x, kInch / 5);
}

TEST(Pcl, RectanglesTheirSizeFillAndShade) {
  // The expected rule is x, y, width, height and shade in percent. Without a cursor move the
  // rectangle's top is at the first baseline, not at the top margin. Fill 0 is black, 1 white, and
  // 2 takes the shade from the g parameter, where 25 comes out as 30.
  struct {
    const char* what;
    std::string stream;
    render::Rule rule;
  } cases[] = {
      {"black, size in dots",
       E + "*p300x300Y" + E + "*c600a30b0P",
       {kLeft + kInch, kTop + kInch, 600 * kDot, 30 * kDot, 100}},
      {"size in decipoints", E + "*c720h36v0P", {kLeft, kFirst, kInch, 36 * kDecipoint, 100}},
      {"erase is a white fill", E + "*c10a10b1P", {kLeft, kFirst, 10 * kDot, 10 * kDot, 0}},
      {"shading rounds to the printer's levels",
       E + "*c10a10b25g2P",
       {kLeft, kFirst, 10 * kDot, 10 * kDot, 30}},
      {"shading 100 is black", E + "*c10a10b100g2P", {kLeft, kFirst, 10 * kDot, 10 * kDot, 100}},
      {"shading 5 prints as 10", E + "*c10a10b5g2P", {kLeft, kFirst, 10 * kDot, 10 * kDot, 10}},
  };
  for (const auto& c : cases) {
    const auto doc = render::interpret(c.stream, PrinterKind::laserjet);
    // The ASSERTs guard the indexing below; a failure ends the whole test, so the later cases are
    // not run.
    ASSERT_EQ(doc.pages.size(), 1u) << c.what;
    ASSERT_EQ(doc.pages[0].rules.size(), 1u) << c.what;
    const auto& r = doc.pages[0].rules[0];
    EXPECT_EQ(r.x, c.rule.x) << c.what;
    EXPECT_EQ(r.y, c.rule.y) << c.what;
    EXPECT_EQ(r.width, c.rule.width) << c.what;
    EXPECT_EQ(r.height, c.rule.height) << c.what;
    EXPECT_EQ(r.shade, c.rule.shade) << c.what;
  }
  // A rectangle does not move the cursor; the size stays for the next one.
  const auto doc =
      render::interpret(E + "*c100a2b0PA" + E + "*p+0Y" + E + "*c0P", PrinterKind::laserjet);
  // The second fill gives no size, so its 100 dots can only come from the first sequence.
  ASSERT_EQ(doc.pages[0].rules.size(), 2u);
  EXPECT_EQ(doc.pages[0].rules[1].width, 100 * kDot);
  ASSERT_EQ(doc.pages[0].text.size(), 1u);
  EXPECT_EQ(doc.pages[0].text[0].x, kLeft);
}

TEST(Pcl, RasterRowsInEachCompression) {
  // In run length the first byte is the repeat count less one: 02 AA gives three AA. In packbits
  // 01 copies the next two bytes and FE, which is -2, repeats 55 three times. In a delta row 01
  // means replace one byte, one byte in from the left.
  struct {
    const char* what;
    std::string rows;
    std::vector<uint8_t> first_row;
    int rows_count;
  } cases[] = {
      {"unencoded", E + "*b2W\xf0\x0f" + E + "*b1W\x80", {0xF0, 0x0F}, 2},
      {"run length", E + "*b1m2W\x02\xaa", {0xAA, 0xAA, 0xAA}, 1},
      {"packbits", E + "*b2m5W\x01\x12\x34\xfe\x55", {0x12, 0x34, 0x55, 0x55, 0x55}, 1},
      {"delta row on a seed", E + "*b0m2W\x11\x22" + E + "*b3m2W\x01\x99", {0x11, 0x22}, 2},
  };
  for (const auto& c : cases) {
    // The T after the end of the graphics is there to show where the raster left the cursor.
    const auto doc =
        render::interpret(E + "*t300R" + E + "*p300x300Y" + E + "*r1A" + c.rows + E + "*rB" + "T",
                          PrinterKind::laserjet);
    ASSERT_EQ(doc.pages.size(), 1u) << c.what;
    ASSERT_EQ(doc.pages[0].images.size(), 1u) << c.what;
    const auto& img = doc.pages[0].images[0];
    EXPECT_EQ(img.x, kLeft + kInch) << c.what;
    EXPECT_EQ(img.y, kTop + kInch) << c.what;
    EXPECT_EQ(img.dot_width, kDot) << c.what;
    EXPECT_EQ(img.rows, c.rows_count) << c.what;
    // Only the first row's bytes are compared here, and the image may hold more; the row count is
    // checked on its own.
    ASSERT_GE(img.bits.size(), c.first_row.size());
    for (size_t i = 0; i < c.first_row.size(); ++i)
      EXPECT_EQ(img.bits[i], c.first_row[i]) << c.what << " " << i;
    EXPECT_EQ(doc.stats.unknown_sequences, 0) << c.what;
    // The cursor moved down past the rows.
    ASSERT_EQ(doc.pages[0].text.size(), 1u);
    EXPECT_EQ(doc.pages[0].text[0].y, kTop + kInch + c.rows_count * kDot) << c.what;
  }
  // Delta row: the second row is the first with byte 1 changed.
  const auto doc = render::interpret(
      E + "*r0A" + E + "*b0m2W\x11\x22" + E + "*b3m2W\x01\x99" + E + "*rB", PrinterKind::laserjet);
  ASSERT_EQ(doc.pages[0].images.size(), 1u);
  // Rows are two bytes wide, so the second one starts at index 2. Its first byte comes from the
  // seed row and its second from the delta.
  EXPECT_EQ(doc.pages[0].images[0].bits[2], 0x11);
  EXPECT_EQ(doc.pages[0].images[0].bits[3], 0x99);
  EXPECT_EQ(doc.pages[0].images[0].dot_width, kInch / 75);  // the default resolution
}

TEST(Pcl, UnknownSequencesAreReadByTheGrammarAndCounted) {
  // Each stream must leave exactly one run reading AB, so a skipped byte that leaked onto the page
  // would show. The font data is seven visible bytes plus the literal's terminating zero, and
  // holds a cursor move and an AB of its own that must not take effect. HP-GL/2 is skipped as a
  // whole and counted once.
  struct {
    const char* what;
    std::string stream;
    int unknown;
  } cases[] = {
      {"an unknown two-character escape", E + "QAB", 1},
      {"an unknown group", E + "&z5Q" + "AB", 1},
      {"an unknown parameter in a known group", E + "&l5QAB", 1},
      {"binary data of an unknown command is skipped", E + "*x10W0123456789AB", 1},
      {"font data is skipped", E + ")s8W" + std::string("\x1b&a5CAB", 8) + "AB", 0},
      {"a macro is kept, not printed, until it is called",
       E + "&f5y0XAB" + E + "&f1X" + E + "&f5y3X", 0},
      {"HP-GL/2 is skipped up to the return to PCL", E + "%0BIN;PD100,100;" + E + "%0AAB", 1},
      {"the universal exit", E + "%-12345XAB", 0},
      {"a sequence broken by a byte that is no parameter", E + "&a5\x01" + "AB", 1},
      {"a value too long for any number", E + "&a-99999999999999999999999CAB", 0},
  };
  for (const auto& c : cases) {
    const auto doc = render::interpret(c.stream, PrinterKind::laserjet);
    ASSERT_EQ(doc.pages.size(), 1u) << c.what;
    ASSERT_EQ(doc.pages[0].text.size(), 1u) << c.what;
    EXPECT_EQ(doc.pages[0].text[0].text, "AB") << c.what;
    EXPECT_EQ(doc.stats.unknown_sequences, c.unknown) << c.what;
    EXPECT_FALSE(doc.stats.truncated) << c.what;
  }
}

TEST(Pcl, AStreamEndingInsideASequenceKeepsWhatWasPrinted) {
  // The tails stop at each stage of the grammar: after the escape, the group, a number, a finished
  // lower-case parameter, and inside binary or transparent data. The transparent print cut short
  // after two of its five bytes must add no text either.
  for (const std::string& tail : {E, E + "&", E + "&l", E + "&l6", E + "&l6d", E + "*b10W12345",
                                  E + "(s", E + "&p5Xab", E + "*c10a"}) {
    const auto doc = render::interpret("AB\r\n" + tail, PrinterKind::laserjet);
    EXPECT_TRUE(doc.stats.truncated) << tail.size();
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].text.size(), 1u);
    EXPECT_EQ(doc.pages[0].text[0].text, "AB");
  }
}

}  // namespace
