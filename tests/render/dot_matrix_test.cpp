// The Epson and IBM Proprinter interpreters: byte sequences to the text runs, rules
// and images on each sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/page_builder.h"
#include "render/page_model.h"
#include "render/printer_language.h"
#include "text_runs.h"

namespace {

using render::PrinterKind;

// Positions are whole numbers of this unit, so the expected values below are integer arithmetic
// too.
constexpr int32_t kInch = render::kUnitsPerInch;
// Column 1 lies a quarter inch from the paper's edge; the first line's baseline lies
// an eighth of an inch below the top of the form, which is a third of an inch down.
constexpr int32_t kLeft = kInch / 4;
// A baseline for text; bit images are placed from the top of the form instead, at a third of an
// inch.
constexpr int32_t kFirstBaseline = kInch / 3 + kInch / 8;
// Character widths at 10, 12 and 15 characters an inch.
constexpr int32_t kPica = kInch / 10, kElite = kInch / 12, kMicron = kInch / 15;
// Multiplied before dividing, so that the integer division loses nothing early. At 7/120 inch, 137
// characters take just under 8 inches.
constexpr int32_t kCondensed = kInch * 7 / 120, kEliteCondensed = kInch / 20;
// The line spacing in force until a stream changes it: 66 lines make 11 inches.
constexpr int32_t kSixth = kInch / 6;

// Takes ints so that values above 127 can be listed without a cast, and appends byte by byte so
// that zeros survive. Many operands are zero, and a plain string literal would end there.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

using render_test::describe;
using render_test::Run;
using render_test::runs_of;

// One stream and the runs it must leave. A run lists sheet (from 1), x, baseline y, text and
// character width, then the flags for bold, underline and italic, which default to off.
struct Case {
  const char* what;
  PrinterKind kind;
  std::string stream;
  std::vector<Run> expected;
};

// Compares the runs first and stops if they differ. The count of unknown sequences catches a code
// that was skipped without showing in the text.
void check(const Case& c) {
  const auto doc = render::interpret(c.stream, c.kind);
  if (!render_test::expect_runs(c.what, doc, c.expected)) return;
  EXPECT_EQ(doc.stats.unknown_sequences, 0) << c.what;
}

// An int, so it can stand in the lists given to bytes() beside letters and numbers.
constexpr int ESC = 27;

// A run ends where the look changes or the head moves, so each expected x is the sum of the widths
// printed before it. Modes are remembered separately: on the 9-pin Epson, emphasis hides
// condensed, and switching emphasis off brings condensed back. The same letter can differ by
// language: ESC P takes an operand on the IBM and none on the Epson, where the following "1"
// prints.
TEST(DotMatrix, TextTakesTheLookItsCodesGiveMidLine) {
  const int32_t y = kFirstBaseline;
  const Case cases[] = {
      {"plain text on the first line",
       PrinterKind::epson9,
       "Hello",
       {{1, kLeft, y, "Hello", kPica}}},
      {"blanks between words stay in the run; blanks at the end do not",
       PrinterKind::epson9,
       "  A B   \r\n",
       {{1, kLeft + 2 * kPica, y, "A B", kPica}}},
      {"emphasised switched on and off mid-line",
       PrinterKind::epson9,
       "AB" + bytes({ESC, 'E'}) + "CD" + bytes({ESC, 'F'}) + "EF",
       {{1, kLeft, y, "AB", kPica},
        {1, kLeft + 2 * kPica, y, "CD", kPica, true},
        {1, kLeft + 4 * kPica, y, "EF", kPica}}},
      {"double strike looks bold",
       PrinterKind::ibm9,
       bytes({ESC, 'G'}) + "A" + bytes({ESC, 'H'}) + "B",
       {{1, kLeft, y, "A", kPica, true}, {1, kLeft + kPica, y, "B", kPica}}},
      {"condensed mid-line narrows the characters after it",
       PrinterKind::epson24,
       "AB" + bytes({15}) + "CD" + bytes({18}) + "EF",
       {{1, kLeft, y, "AB", kPica},
        {1, kLeft + 2 * kPica, y, "CD", kCondensed},
        {1, kLeft + 2 * kPica + 2 * kCondensed, y, "EF", kPica}}},
      {"a 9-pin Epson prints emphasis instead of condensed",
       PrinterKind::epson9,
       bytes({15}) + "AB" + bytes({ESC, 'E'}) + "CD" + bytes({ESC, 'F'}) + "EF",
       {{1, kLeft, y, "AB", kCondensed},
        {1, kLeft + 2 * kCondensed, y, "CD", kPica, true},
        {1, kLeft + 2 * kCondensed + 2 * kPica, y, "EF", kCondensed}}},
      {"a 24-pin Epson prints both",
       PrinterKind::epson24,
       bytes({15, ESC, 'E'}) + "AB",
       {{1, kLeft, y, "AB", kCondensed, true}}},
      {"Epson pitches: elite, 15 cpi, condensed elite, back to pica",
       PrinterKind::epson9,
       bytes({ESC, 'M'}) + "A" + bytes({ESC, 'g'}) + "B" + bytes({ESC, 'M', 15}) + "C" +
           bytes({18, ESC, 'P'}) + "D",
       {{1, kLeft, y, "A", kElite},
        {1, kLeft + kElite, y, "B", kMicron},
        {1, kLeft + kElite + kMicron, y, "C", kEliteCondensed},
        {1, kLeft + kElite + kMicron + kEliteCondensed, y, "D", kPica}}},
      {"IBM: ESC : is 12 cpi and DC2 returns to 10 cpi",
       PrinterKind::ibm24,
       bytes({ESC, ':'}) + "A" + bytes({18}) + "B",
       {{1, kLeft, y, "A", kElite}, {1, kLeft + kElite, y, "B", kPica}}},
      {"IBM: ESC P takes an operand (proportional), Epson's has none (pica)",
       PrinterKind::ibm9,
       bytes({ESC, 'P', 1}) + "AB",
       {{1, kLeft, y, "AB", kPica}}},
      {"Epson: ESC P has no operand, so the next byte prints",
       PrinterKind::epson9,
       bytes({ESC, 'P'}) + "1AB",
       {{1, kLeft, y, "1AB", kPica}}},
      {"double width, ESC W and the one-line SO that a line feed ends",
       PrinterKind::epson9,
       bytes({ESC, 'W', 1}) + "A" + bytes({ESC, 'W', 0, 14}) + "B\r\nC",
       {{1, kLeft, y, "AB", 2 * kPica}, {1, kLeft, y + kSixth, "C", kPica}}},
      {"ESC ! selects several at once",
       PrinterKind::epson24,
       bytes({ESC, '!', 1 | 8 | 128}) + "A" + bytes({ESC, '!', 0}) + "B",
       {{1, kLeft, y, "A", kElite, true, true}, {1, kLeft + kElite, y, "B", kPica}}},
      {"italic",
       PrinterKind::epson9,
       bytes({ESC, '4'}) + "A" + bytes({ESC, '5'}) + "B",
       {{1, kLeft, y, "A", kPica, false, false, true}, {1, kLeft + kPica, y, "B", kPica}}},
      {"underline goes under blanks but not across a move of the head",
       PrinterKind::epson9,
       bytes({ESC, '-', 1}) + "A B" + bytes({ESC, '$', 60, 0}) + "CD" + bytes({ESC, '-', 0}) + " E",
       {{1, kLeft, y, "A B", kPica, false, true},
        {1, kLeft + kInch, y, "CD", kPica, false, true},
        {1, kLeft + kInch + 3 * kPica, y, "E", kPica}}},
      {"underline across a tab: the tab's space is not underlined",
       PrinterKind::ibm9,
       bytes({ESC, '-', '1'}) + "A\tB",
       {{1, kLeft, y, "A", kPica, false, true},
        {1, kLeft + 8 * kPica, y, "B", kPica, false, true}}},
      {"a carriage return prints over the same line; the underscores join their own run",
       PrinterKind::epson9,
       "AB\r__",
       {{1, kLeft, y, "AB", kPica}, {1, kLeft, y, "__", kPica}}},
      {"backspace steps back one character",
       PrinterKind::epson9,
       "A\bB",
       {{1, kLeft, y, "A", kPica}, {1, kLeft, y, "B", kPica}}},
      {"code page 437 bytes print as themselves",
       PrinterKind::epson9,
       bytes({0xC9, 0xCD, 0xBB, 0xB3}),
       {{1, kLeft, y, bytes({0xC9, 0xCD, 0xBB, 0xB3}), kPica}}},
      {"relative moves: ESC \\ in 1/120 inch on a 9-pin, 1/180 on a 24-pin",
       PrinterKind::epson24,
       "A" + bytes({ESC, '\\', 180, 0}) + "B" + bytes({ESC, '\\', 0x4C, 0xFF}) + "C",
       {{1, kLeft, y, "A", kPica},
        {1, kLeft + kPica + kInch, y, "B", kPica},
        {1, kLeft + 2 * kPica + kInch - kInch, y, "C", kPica}}},
      {"tab stops set by ESC D in columns of the pitch; a tab past the last stays put",
       PrinterKind::epson9,
       bytes({ESC, 'D', 5, 20, 0}) + "\tA\tB\tC",
       {{1, kLeft + 5 * kPica, y, "A", kPica}, {1, kLeft + 20 * kPica, y, "BC", kPica}}},
      {"left margin: a carriage return goes back to it",
       PrinterKind::epson9,
       bytes({ESC, 'l', 10}) + "A\r\nB",
       {{1, kLeft + 10 * kPica, y, "A", kPica}, {1, kLeft + 10 * kPica, y + kSixth, "B", kPica}}},
      {"IBM margins: ESC X left and right columns",
       PrinterKind::ibm9,
       bytes({ESC, 'X', 6, 8}) + "ABCD",
       {{1, kLeft + 5 * kPica, y, "ABC", kPica}, {1, kLeft + 5 * kPica, y + kSixth, "D", kPica}}},
      {"IBM ESC \\ prints control bytes as their glyphs",
       PrinterKind::ibm24,
       bytes({ESC, '\\', 2, 0, 3, 12}) + "A",
       {{1, kLeft, y, bytes({3, 12}) + "A", kPica}}},
  };
  for (const auto& c : cases) check(c);
}

// The same operand gives different distances: ESC 3 with 20 is 20/216 inch on the 9-pin and on
// both IBMs, but 20/180 on the 24-pin Epson. On the IBM, ESC A only stores its value, so the first
// line feed still moves a sixth and the 24/72 inch applies after ESC 2.
TEST(DotMatrix, LinesFollowTheSpacingEachLanguageSets) {
  const int32_t y = kFirstBaseline;
  // ESC J 108 is 108/216, half an inch, and the column is kept. The line is 8 inches wide: 80
  // characters at 10 an inch fill it exactly, and 137 condensed ones take 7.99 inches where 138
  // would take 8.05. The character that does not fit starts the next line.
  const Case cases[] = {
      {"line feed is a sixth of an inch and returns the carriage",
       PrinterKind::epson9,
       "A\nB",
       {{1, kLeft, y, "A", kPica}, {1, kLeft, y + kSixth, "B", kPica}}},
      {"ESC 0 is an eighth",
       PrinterKind::ibm9,
       bytes({ESC, '0'}) + "A\r\nB",
       {{1, kLeft, y, "A", kPica}, {1, kLeft, y + kInch / 8, "B", kPica}}},
      {"ESC 1 is 7/72",
       PrinterKind::epson9,
       bytes({ESC, '1'}) + "A\r\nB",
       {{1, kLeft, y, "A", kPica}, {1, kLeft, y + kInch * 7 / 72, "B", kPica}}},
      {"9-pin ESC 3 counts 1/216 inch",
       PrinterKind::epson9,
       bytes({ESC, '3', 20}) + "A\r\nB",
       {{1, kLeft, y, "A", kPica}, {1, kLeft, y + kInch * 20 / 216, "B", kPica}}},
      {"24-pin ESC 3 counts 1/180 inch",
       PrinterKind::epson24,
       bytes({ESC, '3', 20}) + "A\r\nB",
       {{1, kLeft, y, "A", kPica}, {1, kLeft, y + kInch * 20 / 180, "B", kPica}}},
      {"IBM 24-pin ESC 3 still counts 1/216",
       PrinterKind::ibm24,
       bytes({ESC, '3', 20}) + "A\r\nB",
       {{1, kLeft, y, "A", kPica}, {1, kLeft, y + kInch * 20 / 216, "B", kPica}}},
      {"Epson 24-pin ESC A counts 1/60, ESC + 1/360",
       PrinterKind::epson24,
       bytes({ESC, 'A', 5}) + "A\r\n" + bytes({ESC, '+', 90}) + "B\r\nC",
       {{1, kLeft, y, "A", kPica},
        {1, kLeft, y + kInch * 5 / 60, "B", kPica},
        {1, kLeft, y + kInch * 5 / 60 + kInch / 4, "C", kPica}}},
      {"IBM ESC A waits for ESC 2",
       PrinterKind::ibm9,
       bytes({ESC, 'A', 24}) + "A\r\n" + bytes({ESC, '2'}) + "B\r\nC",
       {{1, kLeft, y, "A", kPica},
        {1, kLeft, y + kSixth, "B", kPica},
        {1, kLeft, y + kSixth + kInch / 3, "C", kPica}}},
      {"ESC J feeds without returning the carriage",
       PrinterKind::epson9,
       "AB" + bytes({ESC, 'J', 108}) + "C",
       {{1, kLeft, y, "AB", kPica}, {1, kLeft + 2 * kPica, y + kInch / 2, "C", kPica}}},
      {"a line longer than the carriage goes on at the start of the next",
       PrinterKind::epson9,
       std::string(80, 'X') + "YZ",
       {{1, kLeft, y, std::string(80, 'X'), kPica}, {1, kLeft, y + kSixth, "YZ", kPica}}},
      {"condensed holds 137 characters on a line",
       PrinterKind::ibm9,
       bytes({15}) + std::string(137, 'X') + "Y",
       {{1, kLeft, y, std::string(137, 'X'), kCondensed}, {1, kLeft, y + kSixth, "Y", kCondensed}}},
      {"vertical tab to a stop set by ESC B",
       PrinterKind::epson9,
       bytes({ESC, 'B', 10, 0}) + "A\vB",
       {{1, kLeft, y, "A", kPica}, {1, kLeft, y + 10 * kSixth, "B", kPica}}},
  };
  for (const auto& c : cases) check(c);
}

// A sheet ends when the paper has moved a full form length, whichever command moved it, and the
// column is kept: ESC J 216 on a one-inch form puts "B" at the top of sheet 2, one character in.
TEST(DotMatrix, SheetsEndAtFormFeedsAndAtTheFormLength) {
  const int32_t y = kFirstBaseline;
  std::string lines;
  // 66 feeds of a sixth of an inch are exactly 11 inches, so "B" must land on the first line of
  // sheet 2, not on a line after it.
  for (int i = 0; i < 66; ++i) lines += "\r\n";
  // ESC C 3 makes a form of three lines, so the third line feed reaches sheet 2. With four lines
  // and ESC N 2 only two are left to print on, so the second feed already does.
  const Case cases[] = {
      {"form feed starts the next sheet at its top",
       PrinterKind::epson9,
       "A\r\n\r\nB\fC",
       {{1, kLeft, y, "A", kPica},
        {1, kLeft, y + 2 * kSixth, "B", kPica},
        {2, kLeft, y, "C", kPica}}},
      {"66 lines fill an 11-inch form",
       PrinterKind::ibm24,
       "A" + lines + "B",
       {{1, kLeft, y, "A", kPica}, {2, kLeft, y, "B", kPica}}},
      {"ESC C n: the form is n lines long",
       PrinterKind::epson9,
       bytes({ESC, 'C', 3}) + "A\r\n\r\n\r\nB\r\nC",
       {{1, kLeft, y, "A", kPica}, {2, kLeft, y, "B", kPica}, {2, kLeft, y + kSixth, "C", kPica}}},
      {"ESC C 0 n: the form is n inches long",
       PrinterKind::ibm9,
       bytes({ESC, 'C', 0, 1}) + "A" + bytes({ESC, 'J', 216}) + "B",
       {{1, kLeft, y, "A", kPica}, {2, kLeft + kPica, y, "B", kPica}}},
      {"skip over perforation: the lines at the bottom are skipped",
       PrinterKind::epson9,
       bytes({ESC, 'C', 4, ESC, 'N', 2}) + "A\r\n\r\nB",
       {{1, kLeft, y, "A", kPica}, {2, kLeft, y, "B", kPica}}},
  };
  for (const auto& c : cases) check(c);
}

// Each form feed puts out a sheet, even a blank one, but a last sheet without marks is not
// counted: "A\f\r\n" is one page, because the line feed after the form feed prints nothing.
TEST(DotMatrix, FormFeedOnAnEmptySheetEjectsABlankOne) {
  struct {
    std::string stream;
    size_t pages;
  } cases[] = {
      {"", 0},      {"\f", 1},  {"A\f", 1},  // the sheet after the last form feed has nothing on it
      {"A\f\f", 2}, {"\fA", 2}, {"A\f\r\n", 1},
  };
  for (const auto& c : cases) {
    const auto doc = render::interpret(c.stream, PrinterKind::epson9);
    EXPECT_EQ(doc.pages.size(), c.pages) << describe(runs_of(doc));
  }
  // The blank sheet in the middle is kept, so "B" stays on the third.
  const auto doc = render::interpret("A\f\fB", PrinterKind::ibm9);
  // Stops the test here if a page is missing, as the next line indexes into the pages.
  ASSERT_EQ(doc.pages.size(), 3u);
  EXPECT_TRUE(doc.pages[1].empty());
}

// An octal escape ends after three digits, so "\0330" is ESC followed by the character 0. A code
// added here must keep that in mind, and one that begins with a hex digit must not follow a \x
// escape directly.
TEST(DotMatrix, EveryCodeOurDriversSendIsKnown) {
  // Codes A to O of each printer's driver, and the printer reset's sequence. The
  // 24-pin Epson's code A also picks draft quality; both IBM printers take one set.
  const std::vector<std::string> epson9 = {
      "\033P", "\033M", "\033-1",           "\033-0", "\0330", "\0332",  "\033t1\0336", "\033G",
      "\033E", "\033F", "\033H\033W0\0335", "\x0f",   "\x12",  "\033W1", "\0334"};
  // The 24-pin list is a copy with only its first code replaced, so a change to the 9-pin list
  // reaches both.
  std::vector<std::string> epson24 = epson9;
  epson24[0] = "\033P\033x0";
  const std::vector<std::string> ibm = {"\x12",           "\033:", "\033-1", "\033-0", "\0330",
                                        "\033A\x0c\0332", "\0336", "\033G",  "\033E",  "\033F",
                                        "\033H\033W0",    "\x0f",  "\x12",   "\033W1"};
  const struct {
    PrinterKind kind;
    std::vector<std::string> codes;
  } drivers[] = {
      {PrinterKind::epson9, epson9},
      {PrinterKind::epson24, epson24},
      {PrinterKind::ibm9, ibm},
      {PrinterKind::ibm24, ibm},
      {PrinterKind::laserjet,
       {"\x1b(10U\x1b(s0p10h12v0s0b3T", "\x1b(s12H", "\x1b&d0D", "\x1b&d@", "\x1b&l8D", "\x1b&l6D",
        "\x1b(10U", "\x1b(s3B", "\x1b(s0B", "\x1b(s0s0B", "\x1b(s16.67H", "\x1b(s10H", "\x1b(s5H",
        "\x1b(s1S", "\x1b&a300V", "\x1b&a+60V"}},
  };
  for (const auto& d : drivers) {
    std::string stream;
    // The "x" after each code is a probe: a code read as too long swallows it, and one read as too
    // short prints some of its own bytes beside it.
    for (const auto& code : d.codes) stream += code + "x";
    const auto doc = render::interpret(stream, d.kind);
    EXPECT_EQ(doc.stats.unknown_sequences, 0) << render::printer_name(d.kind);
    // A recognised sequence is not enough; no control byte may have been passed over either.
    EXPECT_EQ(doc.stats.ignored_controls, 0) << render::printer_name(d.kind);
    std::string printed;
    for (const auto& page : doc.pages)
      for (const auto& run : page.text) printed += run.text;
    // One "x" for each code and nothing else, gathered over all pages and runs because the codes
    // change pitch and position.
    EXPECT_EQ(printed, std::string(d.codes.size(), 'x')) << render::printer_name(d.kind);
  }
}

// In the italic table the high bit is added to the plain byte: 0xC1 is 0x41 ("A") plus 0x80, and
// 0x8D is 0x0D plus 0x80.
TEST(DotMatrix, EpsonItalicCharacterTable) {
  // ESC t 0: 0xC1 prints an italic "A", 0x8D is a carriage return; ESC t 1 back to
  // the graphics table, where 0xC1 is a box corner.
  const auto doc = render::interpret(bytes({ESC, 't', 0, 0xC1, 'B', 0x8D, ESC, 't', 1, 0xC1}),
                                     PrinterKind::epson9);
  const auto runs = runs_of(doc);
  ASSERT_EQ(runs.size(), 3u) << describe(runs);
  EXPECT_EQ(runs[0].text, "A");
  EXPECT_TRUE(runs[0].italic);
  EXPECT_EQ(runs[1].text, "B");
  // The slant belongs to the single byte; it does not switch italic on for the plain "B" after it.
  EXPECT_FALSE(runs[1].italic);
  EXPECT_EQ(runs[2].text, bytes({0xC1}));
  // Back at the left edge, which shows that 0x8D returned the carriage. Had it been ignored, the
  // corner would lie two characters further right.
  EXPECT_EQ(runs[2].x, kLeft);
}

// All four bytes print where the set has them. Elsewhere only 0xC9 does, since 0x81, 0x8D and 0x9C
// fall in the range 128 to 159 and act as controls or are ignored. The selection in force at the
// start differs: the Epson prints the range until ESC 7, the 9-pin IBM does not.
TEST(DotMatrix, Bytes128To159PrintOnlyWhereTheCharacterSetHasThem) {
  const std::string text = bytes({0x81, 0x8D, 0x9C, 0xC9});  // u-umlaut, (CR), pound, box corner
  struct {
    PrinterKind kind;
    std::string before;
    std::string printed;
  } cases[] = {
      {PrinterKind::epson9, "", text},                          // the graphics table
      {PrinterKind::epson9, bytes({ESC, '7'}), bytes({0xC9})},  // 129 and 156 are ignored controls
      {PrinterKind::epson24, bytes({ESC, '7', ESC, '6'}), text},  // printable again
      {PrinterKind::ibm9, "", bytes({0xC9})},                     // character set 1
      {PrinterKind::ibm24, bytes({ESC, '6'}), text},              // character set 2
  };
  for (const auto& c : cases) {
    std::string printed;
    const auto doc = render::interpret(c.before + text, c.kind);
    ASSERT_EQ(doc.pages.size(), 1u);
    for (const auto& run : doc.pages[0].text) printed += run.text;
    // The length of the prefix tells apart the two cases that share a printer.
    EXPECT_EQ(printed, c.printed) << render::printer_name(c.kind) << " " << c.before.size();
  }
}

// Beyond the limit the sheets are still counted, so kept plus dropped equals the sheets put out:
// limit + 1000 form feeds give limit pages and 1000 dropped.
TEST(DotMatrix, SheetsBeyondTheLimitAreCountedNotKept) {
  const int limit = render::PageBuilder::kMaxPages;
  auto doc = render::interpret("A" + std::string(limit + 1000, '\f'), PrinterKind::epson9);
  EXPECT_EQ(static_cast<int>(doc.pages.size()), limit);
  EXPECT_EQ(doc.stats.dropped_pages, 1000);  // every form feed put out one sheet
  // The first sheets are the ones kept, not the last.
  EXPECT_EQ(doc.pages[0].text[0].text, "A");
  // A move of many forms at once: a one-inch form, then 10,000 units of 255/3600 inch
  // down (708 1/3 inches): the character lands a third of an inch into sheet 709.
  doc = render::interpret(
      bytes({ESC, 'C', 0, 1, ESC, '(', 'U', 1, 0, 255, ESC, '(', 'V', 2, 0, 0x10, 0x27}) + "B",
      PrinterKind::epson24);
  // 0x10, 0x27 is 0x2710, or 10,000. That many steps of 255/3600 inch make 708 1/3 inches, so 708
  // one-inch forms go by and the character is on the next.
  ASSERT_EQ(doc.pages.size(), 709u);
  EXPECT_EQ(doc.stats.dropped_pages, 0);
  ASSERT_EQ(doc.pages[708].text.size(), 1u);
  // The remainder after whole forms is the distance down the last sheet, added to the usual first
  // baseline.
  EXPECT_EQ(doc.pages[708].text[0].y, kFirstBaseline + (10000 * (kInch * 255 / 3600)) % kInch);
}

// Each stream ends in "AB", which comes out whole only if the sequence before it was skipped by
// exactly its own length. Commands that are understood but draw nothing must not be counted as
// unknown.
TEST(DotMatrix, UnknownSequencesAreSkippedByTheirLengthAndCounted) {
  struct {
    const char* what;
    PrinterKind kind;
    std::string stream;
    std::string printed;
    int unknown;
  } cases[] = {
      {"an unknown escape letter", PrinterKind::epson9, bytes({ESC, '~'}) + "AB", "AB", 1},
      {"an unknown extended command with its data", PrinterKind::epson24,
       bytes({ESC, '(', 'Z', 3, 0}) + "xyzAB", "AB", 1},
      {"an extended command it knows but does not draw", PrinterKind::epson24,
       bytes({ESC, '(', 't', 3, 0, 1, 2, 0}) + "AB", "AB", 0},
      {"a graphics mode the 9-pin lacks", PrinterKind::epson9,
       bytes({ESC, '*', 39, 2, 0}) + "xyzxyzAB", "AB", 1},
      {"one-operand commands with no mark", PrinterKind::epson9,
       bytes({ESC, 'x', 1, ESC, 'k', 0, ESC, 't', 1}) + "AB", "AB", 0},
      {"user characters are defined, not printed", PrinterKind::epson9,
       bytes({ESC, '&', 0, 'A', 'A'}) + std::string(12, 'q') + "AB", "AB", 0},
      {"24-pin user characters carry their width", PrinterKind::epson24,
       bytes({ESC, '&', 0, 'A', 'A', 0, 2, 0}) + std::string(6, 'q') + "AB", "AB", 0},
      {"IBM ESC [ with its length", PrinterKind::ibm24, bytes({ESC, '[', 'Q', 2, 0}) + "xyAB", "AB",
       1},
      {"IBM code page selection", PrinterKind::ibm9,
       bytes({ESC, '[', 'T', 4, 0, 0, 0, 1, 0xB5}) + "AB", "AB", 0},
      {"control bytes without meaning", PrinterKind::epson9, bytes({1, 2, 0, 7}) + "AB", "AB", 0},
  };
  for (const auto& c : cases) {
    const auto doc = render::interpret(c.stream, c.kind);
    const auto got = runs_of(doc);
    // A single run starting at the left edge shows that the skipped bytes neither printed nor
    // moved the head.
    ASSERT_EQ(got.size(), 1u) << c.what << "\n" << describe(got);
    EXPECT_EQ(got[0].text, c.printed) << c.what;
    EXPECT_EQ(got[0].x, kLeft) << c.what;
    EXPECT_EQ(doc.stats.unknown_sequences, c.unknown) << c.what;
    // Reading too many bytes would run off the end of the stream and set this flag.
    EXPECT_FALSE(doc.stats.truncated) << c.what;
  }
}

TEST(DotMatrix, AStreamEndingInsideASequenceKeepsWhatWasPrinted) {
  const std::vector<std::string> both = {
      bytes({ESC}),
      bytes({ESC, '-'}),
      bytes({ESC, 'C', 0}),
      bytes({ESC, 'K', 10, 0, 1, 2}),
      bytes({ESC, 'D', 4, 8}),
      bytes({ESC, '\\', 5}),
  };
  // The shared tails go to all four printers. ESC * and ESC ( are added for the Epsons only and
  // ESC [ for the IBMs only, as the languages differ there.
  std::vector<std::string> epson = both, ibm = both;
  epson.push_back(bytes({ESC, '*', 39, 5, 0, 1}));
  epson.push_back(bytes({ESC, '(', 'C', 2, 0, 1}));
  ibm.push_back(bytes({ESC, '[', 'g', 9, 0, 8}));
  for (PrinterKind kind :
       {PrinterKind::epson9, PrinterKind::epson24, PrinterKind::ibm9, PrinterKind::ibm24}) {
    const bool is_ibm = kind == PrinterKind::ibm9 || kind == PrinterKind::ibm24;
    for (const auto& tail : is_ibm ? ibm : epson) {
      const auto doc = render::interpret("AB\r\n" + tail, kind);
      EXPECT_TRUE(doc.stats.truncated) << render::printer_name(kind) << " " << tail.size();
      ASSERT_EQ(doc.pages.size(), 1u);
      // Only "AB" is left: the bytes of the unfinished sequence must not be printed as characters.
      ASSERT_EQ(doc.pages[0].text.size(), 1u);
      EXPECT_EQ(doc.pages[0].text[0].text, "AB");
    }
  }
}

// Data arrives column by column, but the image is stored row by row with the leftmost column in
// the high bit, so the checks follow single dots through that turn.
TEST(DotMatrix, BitImagesKeepEveryDotAndMoveTheHead) {
  {
    // ESC K: 60 dots an inch, one byte a column, the top dot in the high bit.
    const auto doc =
        render::interpret(bytes({ESC, 'K', 3, 0, 0x80, 0x01, 0xFF}) + "A", PrinterKind::epson9);
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].images.size(), 1u);
    const auto& img = doc.pages[0].images[0];
    EXPECT_EQ(img.x, kLeft);
    // The top of the form, not the baseline: the first row of dots starts where the line does.
    EXPECT_EQ(img.y, kInch / 3);
    EXPECT_EQ(img.columns, 3);
    EXPECT_EQ(img.rows, 8);
    EXPECT_EQ(img.dot_width, kInch / 60);
    EXPECT_EQ(img.dot_height, kInch / 72);
    // Three columns fit in one byte a row, so bits[r] is the whole of row r. Columns 0 and 2 have
    // their top dot set, which gives binary 101 in the high bits, or 0xA0.
    EXPECT_EQ(img.bits[0], 0xA0);  // row 0: columns 0 and 2
    EXPECT_EQ(img.bits[7], 0x60);  // row 7: columns 1 and 2
    EXPECT_EQ(img.bits[3], 0x20);  // row 3: column 2 only
    ASSERT_EQ(doc.pages[0].text.size(), 1u);
    // Text goes on right after the image, three dots of 1/60 inch along.
    EXPECT_EQ(doc.pages[0].text[0].x, kLeft + 3 * (kInch / 60));
  }
  // One column for each graphics command, with the size its dots must have. ESC ? K 3 makes a
  // later ESC K print at 240 dots an inch. In the IBM's ESC [ g the length 4 counts the mode byte
  // as well as the three data bytes.
  struct {
    PrinterKind kind;
    std::string stream;
    int rows;
    int32_t dot_width, dot_height;
  } modes[] = {
      {PrinterKind::epson9, bytes({ESC, 'L', 1, 0, 0xFF}), 8, kInch / 120, kInch / 72},
      {PrinterKind::epson9, bytes({ESC, 'Z', 1, 0, 0xFF}), 8, kInch / 240, kInch / 72},
      {PrinterKind::epson9, bytes({ESC, '*', 5, 1, 0, 0xFF}), 8, kInch / 72, kInch / 72},
      {PrinterKind::epson24, bytes({ESC, '*', 39, 1, 0, 1, 2, 3}), 24, kInch / 180, kInch / 180},
      {PrinterKind::epson24, bytes({ESC, '*', 40, 1, 0, 1, 2, 3}), 24, kInch / 360, kInch / 180},
      {PrinterKind::epson24, bytes({ESC, 'K', 1, 0, 0xFF}), 8, kInch / 60, kInch / 60},
      {PrinterKind::epson9, bytes({ESC, '?', 'K', 3, ESC, 'K', 1, 0, 0xFF}), 8, kInch / 240,
       kInch / 72},
      {PrinterKind::ibm9, bytes({ESC, 'Y', 1, 0, 0xFF}), 8, kInch / 120, kInch / 72},
      {PrinterKind::ibm24, bytes({ESC, '[', 'g', 4, 0, 11, 1, 2, 3}), 24, kInch / 180, kInch / 180},
  };
  // 24-row modes read three bytes for each column and 8-row modes one; a wrong choice would show
  // in the row count.
  for (const auto& m : modes) {
    const auto doc = render::interpret(m.stream, m.kind);
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].images.size(), 1u) << render::printer_name(m.kind);
    const auto& img = doc.pages[0].images[0];
    EXPECT_EQ(img.rows, m.rows);
    EXPECT_EQ(img.dot_width, m.dot_width);
    EXPECT_EQ(img.dot_height, m.dot_height);
    EXPECT_EQ(doc.stats.unknown_sequences, 0);
  }
  // Dots past the right margin are not printed.
  const auto doc = render::interpret(
      bytes({ESC, 'Q', 1, ESC, 'K', 10, 0}) + std::string(10, '\xff'), PrinterKind::epson9);
  ASSERT_EQ(doc.pages.size(), 1u);
  ASSERT_EQ(doc.pages[0].images.size(), 1u);
  // ESC Q 1 leaves one column of a tenth of an inch, which holds 6 dots at 60 an inch; the other 4
  // of the 10 sent are dropped.
  EXPECT_EQ(doc.pages[0].images[0].columns, 6);
}

// A printer can be picked by its type digit or its name, and printer_from_name takes both
// spellings.
TEST(DotMatrix, PrinterTypesAndNames) {
  const struct {
    char type;
    const char* name;
    PrinterKind kind;
  } table[] = {
      {'1', "epson9", PrinterKind::epson9},     {'2', "epson24", PrinterKind::epson24},
      {'3', "ibm9", PrinterKind::ibm9},         {'4', "ibm24", PrinterKind::ibm24},
      {'5', "laserjet", PrinterKind::laserjet}, {'6', "deskjet", PrinterKind::deskjet},
  };
  for (const auto& t : table) {
    EXPECT_EQ(render::printer_of_type(t.type), t.kind);
    PrinterKind k = PrinterKind::epson9;
    EXPECT_TRUE(render::printer_from_name(t.name, k));
    EXPECT_EQ(k, t.kind);
    // Set back before the second lookup, so a result left over from the first cannot pass for it.
    k = PrinterKind::epson9;
    EXPECT_TRUE(render::printer_from_name(std::string(1, t.type), k));
    EXPECT_EQ(k, t.kind);
    EXPECT_STREQ(render::printer_name(t.kind), t.name);
  }
  // An unknown type digit falls back to the DeskJet, whereas printer_from_name turns down unknown
  // text such as "7".
  EXPECT_EQ(render::printer_of_type('9'), PrinterKind::deskjet);
  PrinterKind k = PrinterKind::epson9;
  // Names match whatever their case.
  EXPECT_TRUE(render::printer_from_name("LaserJet", k));
  EXPECT_EQ(k, PrinterKind::laserjet);
  // The whole text must match: a mere beginning ("epson"), a name with something after it
  // ("epson9x") and digits just outside 1 to 6 are all refused.
  for (const char* bad : {"", "7", "epson", "hp", "0", "epson9x"})
    EXPECT_FALSE(render::printer_from_name(bad, k)) << bad;
}

}  // namespace
