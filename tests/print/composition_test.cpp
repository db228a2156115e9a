// Running print files: sections, literal bytes, words, opcodes, columns and offsets,
// control codes in line and direct mode, pages, laser images, damaged files and Esc.
#include <functional>

#include "print/print_fixture.h"
#include "screen/keyboard.h"

namespace print_test {
namespace {

using returns_test::message;
using returns_test::message_row;

const std::string kEsc = "\x1B";

// One row of the table. PrintsTheExpectedBytes stores mode in PrintMode first and calls set_up
// after it, so set_up can rely on the mode or change other options. It compares expected with the
// whole output, padding and line ends included.
struct ComposeCase {
  const char* name;
  char mode;  // PrintMode of the PA-40
  std::function<void()> set_up;
  PrintFile file;
  std::string expected;
};

class ComposeTest : public PrintTest, public ::testing::WithParamInterface<ComposeCase> {};

// Each section holds a different word, so the output alone tells which section was run. There is
// deliberately no section '3': a run in mode '3' has to fall back on section '2' and print DATA.
PrintFile three_sections() {
  return PrintFile()
      .section('1')
      .text("DRAFT")
      .line_end()
      .section('2')
      .text("DATA")
      .line_end()
      .section('4')
      .text("GRAPHIC")
      .line_end();
}

void nothing() {}

// Lines "L1".."L5" in Data Only, on one page.
PrintFile five_data_lines() {
  PrintFile f;
  f.section('2').page();
  // The numbered texts show which lines survive a LineOffset. With 3 the first three are dropped
  // and L4 and L5 remain; with -2 nothing is dropped and two bare line ends come before L1.
  for (int i = 1; i <= 5; ++i) f.text("L" + std::to_string(i)).line_end();
  return f;
}

// Makes a set_up function out of a change to the options. The change is captured by value, because
// the argument is gone once the table row is built. The options are looked up inside the returned
// function, so they are touched when the case runs and not while the table is being initialized.
auto with(std::function<void(config::Options&)> change) {
  return [change] { change(config::options_state().options); };
}

// In line mode a printed line is 80 columns and a carriage return and line feed, 82 bytes in all,
// which is what line() gives by default. Control codes take no column, so a line holding them is
// longer by their bytes: Esc, A and B make 83, and "<C>" with "<D>" makes 86. Graphic (mode '4')
// sends its bytes directly, so its expected strings have no padding.
const ComposeCase kComposeCases[] = {
    {"DraftRunsSectionOne", '1', nothing, three_sections(), line("DRAFT")},
    {"DataOnlyRunsSectionTwo", '2', nothing, three_sections(), line("DATA")},
    {"LaserRunsTheDataOnlySection", '3', nothing, three_sections(), line("DATA")},
    {"BytesBeforeTheFirstMarkerAreNotRun", '1', nothing,
     PrintFile().text("STRAY").line_end().section('1').text("OK").line_end(), line("OK")},
    {"SlashAndAnotherByteIsALiteralSlash", '1', nothing,
     PrintFile().section('1').text("a/b 1/2").line_end(), line("a/b 1/2")},
    {"ByteAfterALoneSlashIsReadAsAnOpcode", '1', [] { set_pa40_text(0, "JOHN"); },
     PrintFile().section('1').text("/").field(0).line_end(), line("/JOHN")},
    {"WordCodesExpand", '1', nothing,
     PrintFile().section('1').byte(130).text(" ").byte(131).byte(155).line_end(),
     line("the taxOrlith Software")},
    {"ColumnInDraft", '1', nothing, PrintFile().section('1').column(10).text("X").line_end(),
     line(std::string(9, ' ') + "X")},
    {"ColumnInDataOnlyAddsTheOffset", '2', with([](auto& o) { o.ColumnOffset = 2; }),
     PrintFile().section('2').column(10).text("X").line_end(), line(std::string(11, ' ') + "X")},
    {"ColumnInLaserIsTwoLeftOfDataOnly", '3', with([](auto& o) { o.ColumnOffset = 2; }),
     PrintFile().section('2').column(10).text("X").line_end(), line(std::string(9, ' ') + "X")},
    {"NegativeOffsetStopsAtTheLeftEdge", '2', with([](auto& o) { o.ColumnOffset = -20; }),
     PrintFile().section('2').column(10).text("X").line_end(), line("X")},
    {"ColumnZeroInDraftIsTheLeftEdge", '1', nothing,
     PrintFile().section('1').text("abc").column(0).text("X").line_end(), line("Xbc")},
    {"ColumnPastTheLineWritesNothingPrinted", '1', nothing,
     PrintFile().section('1').text("abc").column(255).text("TOO FAR").line_end(), line("abc")},
    {"CarriageReturnInLineModeGoesBackToColumnOne", '1', nothing,
     PrintFile().section('1').text("abcd").op(220).text("XY").line_end(), line("XYcd")},
    {"OpcodeBytesThatSendThemselvesGoOutAtOnce", '1', nothing,
     PrintFile().section('1').text("ab").op(222).text("cd").op(224).op(245).op(254).line_end(),
     "\xDE\xE0\xF5\xFE" + line("abcd")},
    {"OpcodeNothingIsNothing", '1', nothing,
     PrintFile().section('1').text("a").op(255).text("b").line_end(), line("ab")},
    {"RepeatedCharacterIsCountPlusOne", '1', nothing,
     PrintFile().section('1').text(">").repeat('-', 4).text("<").line_end(), line(">-----<")},
    {"RepeatPastTheLineStopsAtItsEnd", '1', nothing,
     PrintFile().section('1').column(190).repeat('=', 255).line_end(), line("")},
    {"CheckMarkWhenTheFieldBeginsWithTheCharacter", '1', nothing,
     PrintFile()
         .section('1')
         .text("[")
         .check(16, '1')
         .text("][")
         .check(16, '2')
         .text("]")
         .line_end(),
     line("[X][]")},
    {"FieldPastTheLastFieldPrintsNothing", '1', nothing,
     PrintFile().section('1').text("a").field(250).op(243, 199).text("b").line_end(), line("ab")},
    {"FieldOpcodes225And243Alike", '1', [] { set_pa40_text(0, "ANN"); },
     PrintFile().section('1').field(0).column(30).op(243, 0).line_end(),
     line("ANN" + std::string(26, ' ') + "ANN")},
    {"ControlCodeInsertedMidLineShiftsTheRest", '1', [] { set_code(11, kEsc + "AB"); },
     PrintFile()
         .section('1')
         .text("abc")
         .column(20)
         .text("t")
         .column(5)
         .op(229)
         .text("de")
         .line_end(),
     line("abc " + kEsc + "ABde" + std::string(13, ' ') + "t", 83)},
    {"ColumnsAfterACodeCountOnlyPrintingColumns", '1', [] { set_code(11, kEsc + "AB"); },
     PrintFile().section('1').op(229).column(3).text("x").line_end(), line(kEsc + "AB  x", 83)},
    {"OpcodesSendTheirCodes", '4',
     [] {
       // Every code gets a marker with its own letter, index 0 being <A> and index 14 <O>, so the
       // output spells out which code each opcode sent and in what order. Opcode 229 sends index
       // 11 and shows as <L>; opcode 236 sends index 0 and shows as <A>.
       const char* letters = "ABCDEFGHIJKLMNO";
       for (int i = 0; i < 15; ++i) set_code(i, std::string("<") + letters[i] + ">");
     },
     PrintFile().section('4').op(229).op(230).op(231).op(232).op(233).op(234).op(235).op(236).op(
         237),
     "<L><M><I><J><E><F><G><A><B>"},
    {"PrinterResetSendsSixCodes", '4',
     [] {
       // The same lettered markers show that the one opcode 241 sends six codes, and in a fixed
       // order that is not alphabetical: indexes 0, 12, 3, 5, 9 and 10.
       const char* letters = "ABCDEFGHIJKLMNO";
       for (int i = 0; i < 15; ++i) set_code(i, std::string("<") + letters[i] + ">");
     },
     PrintFile().section('4').op(241), "<A><M><D><F><J><K>"},
    {"PrinterResetSendsNothingIntoADataFile", '4',
     [] {
       // Code 0 is the first one a reset sends, so its marker would appear before the x if the
       // reset were not held back for a data file.
       set_code(0, "<A>");
       config::options_state().options.DataFileFlag = 'Y';
     },
     PrintFile().section('4').op(241).text("x"), "x"},
    // Without the underline codes an underlined stretch of blanks (a signature or date
    // line) prints as underscores, on every printer.
    {"UnderlineOffSendsNoCodeAndPrintsUnderscores", '1',
     [] {
       // The codes are set to visible markers although none is expected, so one sent by mistake
       // would show. The repeat count is one less than the characters printed: a count of 1 gives
       // two underscores between opcodes 238 and 239, and two plain blanks after 239.
       set_code(2, "<C>");
       set_code(3, "<D>");
     },
     PrintFile().section('1').op(238).repeat(' ', 1).op(239).repeat(' ', 1).text("|").line_end(),
     line("__  |")},
    {"UnderlineOffPrintsUnderscoresOnAnHP", '1',
     [] {
       // The printer type alone does not bring the codes out. As long as UnderlineFlag does not
       // ask for them, the HP types get underscores like the others.
       config::options_state().options.PrinterType = '5';
       set_code(2, "<C>");
       set_code(3, "<D>");
     },
     PrintFile().section('1').op(238).repeat(' ', 1).op(239).text("|").line_end(), line("__|")},
    {"UnderlineOnAnHPUnderlinesTheBlanks", '1',
     [] {
       // With the codes sent, type '5' keeps the blanks as blanks, since the printer draws the
       // line under them itself. Compare UnderlineWhenAskedForMarksBlanks, where the same file
       // gives both the codes and underscores.
       config::options_state().options.PrinterType = '5';
       config::options_state().options.UnderlineFlag = 'Y';
       set_code(2, "<C>");
       set_code(3, "<D>");
     },
     PrintFile().section('1').op(238).repeat(' ', 1).op(239).text("|").line_end(),
     line("<C>  <D>|", 86)},
    {"UnderlinedStretchEndsWithItsForm", '1',
     [] {
       set_code(2, "<C>");
       set_code(3, "<D>");
       // Set by hand to stand for a form that began a stretch with opcode 238 and never reached
       // 239. The next run must start with the stretch closed, so its two blanks stay blanks
       // instead of turning into underscores.
       print::print_state().underlined_stretch = true;
     },
     PrintFile().section('1').repeat(' ', 1).text("|").line_end(), line("  |")},
    {"UnderlineWhenAskedForMarksBlanks", '1',
     [] {
       set_code(2, "<C>");
       set_code(3, "<D>");
       // No printer type is set in this row, so the rule for the HP types does not apply: the
       // codes go out and the blanks between them are printed as underscores as well.
       config::options_state().options.UnderlineFlag = 'Y';
     },
     PrintFile().section('1').op(238).repeat(' ', 1).op(239).text("|").line_end(),
     line("<C>__<D>|", 86)},
    {"UnderlineAlwaysInGraphic", '4',
     [] {
       // UnderlineFlag is left alone here, yet the codes are sent: in mode '4' underlining does
       // not depend on it. The count of 2 gives three underscores.
       set_code(2, "<C>");
       set_code(3, "<D>");
     },
     PrintFile().section('4').op(238).repeat(' ', 2).op(239), "<C>___<D>"},
    {"UnderlinedBlanksStayBlanksOnAnHP", '4',
     [] {
       // The file never ends the stretch, so the output stops after the three blanks with no
       // closing code.
       set_code(2, "<C>");
       config::options_state().options.PrinterType = '5';
     },
     PrintFile().section('4').op(238).repeat(' ', 2), "<C>   "},
    {"DirectModeSendsAtOnceAndDropsByte26", '4', nothing,
     PrintFile()
         .section('4')
         .text("a\x1A"
               "b")
         .byte(130)
         .symbol("NOSUCH")
         .line_end(),
     "abthe        \r\n"},
    {"LineModeKeepsByte26", '1', nothing,
     PrintFile()
         .section('1')
         .text("a\x1A"
               "b")
         .line_end(),
     line("a\x1A"
          "b")},
    {"DirectModeColumnIsReturnAndBlanks", '4', nothing,
     PrintFile().section('4').text("ab").column(4).text("c").op(220), "ab\r   c\r"},
    {"HpGraphicLineEndMovesDown", '4', with([](auto& o) { o.PrinterType = '6'; }),
     PrintFile().section('4').text("a").line_end(), "a\r" + kEsc + "&a+60V"},
    {"HpDraftLineEndIsALineFeed", '1', with([](auto& o) { o.PrinterType = '5'; }),
     PrintFile().section('1').text("a").line_end(), line("a")},
    {"PageEndPrintsThePendingLineAndAFormFeed", '1', nothing,
     PrintFile().section('1').text("a").line_end().text("b").page_end(),
     line("a") + line("b") + "\f"},
    {"PageEndInADataFileIsALineEnd", '1', with([](auto& o) { o.DataFileFlag = 'Y'; }),
     PrintFile().section('1').text("b").page_end(), line("b") + "\r\n"},
    {"PageStartSendsTheSetUpBytes", '1',
     with([](auto& o) { std::strcpy(o.PrinterSetupString, "\\27 E\\15"); }),
     PrintFile().section('1').page().text("x").line_end(),
     "\x1B"
     "E\x0F\r" +
         line("x")},
    {"PageStartSendsNoSetUpBytesIntoADataFile", '1', with([](auto& o) {
       // A backslash and a number in the set-up string stand for one byte and the blank after it
       // is not sent, so this text would give Esc and E, followed by a carriage return, as in the
       // row above. With DataFileFlag 'Y' none of these bytes goes out.
       std::strcpy(o.PrinterSetupString, "\\27 E");
       o.DataFileFlag = 'Y';
     }),
     PrintFile().section('1').page().text("x").line_end(), line("x")},
    {"PageStartOnAnHPSendsCodeAAndTheTopPosition", '1',
     [] {
       config::options_state().options.PrinterType = '5';
       set_code(0, kEsc + "(");
     },
     PrintFile().section('1').page().text("x").line_end(), kEsc + "&a300V" + line(kEsc + "(x", 82)},
    {"PageStartResetsTheColumnState", '1', [] { set_code(11, "<L>"); },
     PrintFile().section('1').op(229).text("ab").page().text("x").line_end(), line("xL>ab")},
    {"LineOffsetDropsTheFirstDataOnlyLinesOfEachPage", '2', with([](auto& o) { o.LineOffset = 3; }),
     five_data_lines(), line("L4") + line("L5")},
    {"NegativeLineOffsetSendsLineEndsFirst", '2', with([](auto& o) { o.LineOffset = -2; }),
     five_data_lines(),
     "\r\n\r\n" + line("L1") + line("L2") + line("L3") + line("L4") + line("L5")},
    {"LineOffsetDoesNotTouchDraft", '1', with([](auto& o) { o.LineOffset = 3; }),
     PrintFile().section('1').page().text("L1").line_end(), line("L1")},
    {"LaserImageNamedInADataFile", '2', with([](auto& o) { o.DataFileFlag = 'Y'; }),
     PrintFile().section('2').image("PA40").text("x").line_end(), "\\\\PA40\r\n" + line("x")},
    {"FileEndingInsideAnOperandPrintsWhatCameBefore", '1', nothing,
     PrintFile().section('1').text("abc").line_end().text("def").byte(223), line("abc")},
    {"FileEndingInsideANamePrintsWhatCameBefore", '1', nothing,
     PrintFile().section('1').text("abc").line_end().byte(227).text("NAM"), line("abc")},
    {"FileEndingAfterASlash", '1', nothing, PrintFile().section('1').text("a").line_end().text("/"),
     line("a")},
    {"SymbolNameLongerThanAnySymbolIsUnknown", '1', [] { set_pa40_text(2, "123-45-6789"); },
     PrintFile().section('1').text("[").symbol("SSN" + std::string(200, 'X')).text("]").line_end(),
     line("[        ]")},
};

// Runs one row: mode, set-up, print file, then copy 0. The result must be "printed" in every row,
// so a file that breaks off inside an operand or a name still counts as a finished run and not as
// a failure.
TEST_P(ComposeTest, PrintsTheExpectedBytes) {
  const ComposeCase& c = GetParam();
  options().PrintMode = c.mode;
  c.set_up();
  // Mode '4' looks for the print file under its name with DOT in front, so the same bytes have to
  // be stored under the name that the mode will open.
  put_print_file(c.mode == '4' ? "DOTPA40" : "PA40", c.file);
  print::RunResult result{};
  const std::string out = print_copy(0, &result);
  EXPECT_EQ(out, c.expected);
  EXPECT_EQ(result, print::RunResult::printed);
}

// The row's name becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Print, ComposeTest, ::testing::ValuesIn(kComposeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Twenty codes of 15 bytes are 300 bytes, more than the 199 positions a line has. Codes normally
// lengthen the printed line beyond its 80 columns, and here that growth has to stop at the end of
// the line.
TEST_F(PrintTest, ManyCodesInOneLineNeverWritePastTheLine) {
  set_code(11, std::string(15, 'c'));
  PrintFile f;
  f.section('1').text("start");
  for (int i = 0; i < 20; ++i) f.op(229);
  f.column(250).text("x").line_end();
  put_print_file("PA40", f);
  const std::string out = print_copy(0);
  // The line is printed to its last position and no further.
  ASSERT_EQ(out.size(), 199u + 2);
  // What was placed before the line filled up must be undamaged: five characters of text and the
  // first code whole.
  EXPECT_EQ(out.substr(0, 5 + 15), "start" + std::string(15, 'c'));
  EXPECT_EQ(out.substr(199), "\r\n");
}

// Both files are present with different texts, so the output shows which one was opened. Neither
// text needs a line end, because direct mode sends bytes as they come.
TEST_F(PrintTest, GraphicOpensTheDotPrintFile) {
  options().PrintMode = '4';
  put_print_file("PA40", PrintFile().section('4').text("plain"));
  put_print_file("DOTPA40", PrintFile().section('4').text("dot"));
  EXPECT_EQ(print_copy(0), "dot");
}

// Checks the print file name for a form and its ordinal among the copies of that form. The ordinal
// matters: the first copy of form 5 uses PAABDG but the second PAG, and form 8 goes from PAUE2SP
// to PAU2.
TEST_F(PrintTest, PrintFileNamesOfCombinedPages) {
  build_return(0);
  struct Expect {
    int form, ordinal;
    const char* draft;
    const char* graphic;
  };
  const Expect expected[] = {
      {1, 1, "PA40", "DOTPA40"},       {2, 1, "PAABDG", "DOTPAABDG"},
      {3, 1, "PAABDG", "DOTPAABDG"},   {4, 1, "PAABDG", "DOTPAABDG"},
      {5, 1, "PAABDG", "DOTPAABDG"},   {5, 2, "PAG", "DOTPAG"},
      {6, 1, "PAUE2SP", "DOTPAUE2SP"}, {8, 1, "PAUE2SP", "DOTPAUE2SP"},
      {8, 2, "PAU2", "DOTPAU2"},       {7, 2, "PAUE", "DOTPAUE"},
      {9, 1, "PADC", "DOTPADC"},       {10, 1, "PASPW", "DOTPASPW"},
  };
  for (const Expect& e : expected) {
    const int copy = forms::nth_copy(e.form, e.ordinal);
    char name[32];
    // No run is started here, so the section key that decides between the plain and the DOT name
    // is set by hand before each call.
    state().SectionKey = '1';
    print::print_file_name(copy, name, sizeof name);
    EXPECT_STREQ(name, e.draft) << e.form << "/" << e.ordinal;
    state().SectionKey = '4';
    print::print_file_name(copy, name, sizeof name);
    EXPECT_STREQ(name, e.graphic) << e.form << "/" << e.ordinal;
  }
}

TEST_F(PrintTest, PrintFileFoundInTheFederalFolder) {
  // The copy in PA91 is taken away so that the one in FED91, with its own text, is the one left to
  // find.
  std::filesystem::remove(root() + "/PA91/PA40.P91");
  std::filesystem::create_directories(root() + "/FED91");
  test_support::write_file(root() + "/FED91/PA40.P91",
                           PrintFile().section('1').text("fed").line_end().bytes());
  EXPECT_EQ(print_copy(0), line("fed"));
}

// In every mode a print file that cannot be found ends the run with nothing printed. The message
// is 40 in modes '1' and '4' and 41 in mode '3', and the path shown is the one in FED91, with the
// DOT name in mode '4'.
TEST_F(PrintTest, MissingPrintFileEndsTheRunWithItsMessage) {
  struct Case {
    char mode;
    int message;
    const char* path;
  };
  for (const Case& c : {Case{'1', 40, "C:\\FED91\\PA40.P91"}, Case{'3', 41, "C:\\FED91\\PA40.P91"},
                        Case{'4', 40, "C:\\FED91\\DOTPA40.P91"}}) {
    // Repeated on every pass without harm: remove returns false, and does not throw, when the file
    // is already gone.
    std::filesystem::remove(root() + "/PA91/PA40.P91");
    std::filesystem::remove(root() + "/PA91/DOTPA40.P91");
    options().PrintMode = c.mode;
    print::RunResult result{};
    EXPECT_EQ(print_copy(0, &result), "");
    EXPECT_EQ(result, print::RunResult::failed);
    EXPECT_EQ(message_row(), message(c.message));
    // The label is padded to fill columns 26 to 39, which puts the path at column 40 whatever its
    // length.
    EXPECT_EQ(screen_test::row_text(13, 26, 39), "Error with    ");
    EXPECT_EQ(screen_test::row_text(13, 40, 39 + std::strlen(c.path)), c.path);
  }
}

TEST_F(PrintTest, LaserImageIsSentWhole) {
  options().PrintMode = '3';
  std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
  // The Esc and the E are separate literals because "\x1BE" would be read as one longer hex
  // number. The length 20 is given because the text begins with a zero byte, which would otherwise
  // end it at once; it counts three control bytes, sixteen characters and the literal's own
  // closing zero. The image must arrive with all of them, byte 26 included.
  const std::string image =
      "\x1B"
      "E" +
      std::string("\0\xFF\x1A rules and boxes", 20);
  put_program_file("PA40IMG.HP", image);
  put_print_file("PA40", PrintFile().section('2').image("PA40IMG").text("v").line_end());
  EXPECT_EQ(print_copy(0), image + line("v"));
}

// Message 41 also appears when the print file itself is not found in laser mode, but there the run
// fails. An image that is not found costs just the image: the text still prints and the result is
// "printed".
TEST_F(PrintTest, MissingLaserImageShowsItsMessageAndGoesOn) {
  options().PrintMode = '3';
  std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
  put_print_file("PA40", PrintFile().section('2').image("NOSUCH").text("v").line_end());
  print::RunResult result{};
  EXPECT_EQ(print_copy(0, &result), line("v"));
  EXPECT_EQ(result, print::RunResult::printed);
  EXPECT_EQ(message_row(), message(41));
}

// In mode '2' the image opcode adds nothing to the output when no data file is being made. With
// DataFileFlag 'Y', the case LaserImageNamedInADataFile expects the image's name on a line of its
// own instead.
TEST_F(PrintTest, LaserImageOnlyInLaserMode) {
  options().PrintMode = '2';
  put_program_file("IMG.HP", "image");
  put_print_file("PA40", PrintFile().section('2').image("IMG").text("v").line_end());
  EXPECT_EQ(print_copy(0), line("v"));
}

// busy_keys holds keys that arrive while the program is working, as opposed to console->keys,
// which holds those it reads when it waits. Both halves print the same file, so the difference
// comes from the key alone.
TEST_F(PrintTest, EscWhilePrintingStopsAtOnceOtherKeysAreDropped) {
  PrintFile f;
  f.section('1');
  for (int i = 0; i < 50; ++i) f.text("line").line_end();
  put_print_file("PA40", f);
  // Another key is read and dropped; the run goes on and reports it.
  console->busy_keys.push_back(screen_test::ch('x'));
  print::RunResult result{};
  std::string out = print_copy(0, &result);
  // Fifty lines of 80 columns and a two-byte line end, 4100 bytes: the dropped key cost no line.
  EXPECT_EQ(out.size(), 50u * 82);
  EXPECT_EQ(result, print::RunResult::printed);
  EXPECT_EQ(state().last_key, 'x');
  // Esc: nothing after it is printed.
  console->busy_keys.push_back(screen_test::kBiosEsc);
  out = print_copy(0, &result);
  EXPECT_EQ(result, print::RunResult::stopped);
  // The Esc is there before the run begins, so it is noticed before the first line goes out and
  // none of the fifty is printed.
  EXPECT_EQ(out, "");
}

// The counterpart of the test above: the same Esc in console->keys is left for whoever waits next.
// The run neither stops on it nor removes it.
TEST_F(PrintTest, KeysTypedForLaterAreNotTakenByPrinting) {
  put_print_file("PA40", PrintFile().section('1').text("a").line_end());
  console->keys.push_back(screen_test::kBiosEsc);
  print::RunResult result{};
  EXPECT_EQ(print_copy(0, &result), line("a"));
  EXPECT_EQ(result, print::RunResult::printed);
  EXPECT_EQ(console->keys.size(), 1u);
  console->keys.clear();
}

TEST_F(PrintTest, PageStartShowsWhatIsPrinted) {
  options().PrintToFile = 'Y';
  put_print_file("PA40", PrintFile().section('1').page('2').text("x").line_end());
  print_copy(0);
  // The name is padded to eight characters, so the 26 columns also show that nothing of a longer
  // name is left behind it.
  EXPECT_EQ(screen_test::row_text(9, 26, 51), "Working on file:  TEST    ");
  const std::string title = forms::form_entry(1).title;
  // The 2 is the operand of the page opcode, not a count of pages printed; this file has a single
  // page. The fixed words take 19 columns from 26 on, so the title ends at column 44 plus its
  // length.
  EXPECT_EQ(screen_test::row_text(11, 26, 44 + title.size()), "Building page 2 of " + title);
}

TEST_F(PrintTest, PauseEachPageWaitsForAKey) {
  options().PauseEachPage = 'Y';
  put_print_file("PA40", PrintFile().section('1').page('1').text("x").line_end());
  // One key for one page. It is queued beforehand, and an empty queue after the run proves that
  // the pause took it.
  console->keys.push_back(screen_test::ch(' '));
  EXPECT_EQ(print_copy(0), line("x"));
  EXPECT_TRUE(console->keys.empty());
  // The screen shown while the pause waited.
  const std::string title = forms::form_entry(1).title;
  // shown() gives the screen as it was during the wait, while row_text() further down reads the
  // screen as it is after the run. The question needs both, since it is wiped once the key has
  // come.
  EXPECT_EQ(shown(11, 26, 50 + title.size()), "Ready to print PAGE 1 of " + title);
  EXPECT_EQ(shown(13, 26, 54), "Strike any when when ready...");
  // Afterwards the question is gone.
  EXPECT_EQ(screen_test::row_text(13, 26, 54), std::string(29, ' '));
}

}  // namespace
}  // namespace print_test

namespace print_test {
namespace {

// A Schedule A page that pulls Schedule B in, then a second page that prints field
// 2 of whatever form is current.
class CombinedPageTest : public PrintTest {
 protected:
  // The second argument of fill_copy marks whose data a field holds: field 2 reads "S1F2" in copy
  // a and "S2F2" in copy b. The first four bytes of a page therefore tell which form was current
  // when it was printed.
  void SetUp() override {
    PrintTest::SetUp();
    a = add_copy(forms::kScheduleA);
    b = add_copy(forms::kScheduleB);
    fill_copy(a, 1, 100);
    fill_copy(b, 2, 100);
    make_current(0);
    PrintFile f;
    // Both sections get the same pages, so any difference between the Draft and the Data Only
    // output comes from the mode and not from the file.
    for (char section : {'1', '2'})
      f.section(section)
          .page('1')
          .symbol("B")
          .field(2)
          .line_end()
          .page_end()
          .page('2')
          .field(2)
          .line_end()
          .page_end();
    put_print_file("PAABDG", f);
  }
  int a = 0, b = 0;
};

TEST_F(CombinedPageTest, DataOnlyPagesGoBackToThePrintedForm) {
  // These pages belong to schedules, and the mode for them is taken from SubstituteMode, not from
  // the PrintMode that the PA40 tests set.
  options().SubstituteMode = '2';
  const std::string out = print_copy(a);
  // Page 1 shows Schedule B's field 2, page 2 (after the line, the page end's line
  // and its form feed) Schedule A's own again.
  EXPECT_EQ(out.substr(0, 4), "S2F2");
  // Page 2 begins at byte 165: 82 for the printed line, 82 for the empty line that the page end
  // prints, and 1 for the form feed.
  EXPECT_EQ(out.substr(165, 4), "S1F2");
}

// The symbol on page 1 makes Schedule B current, and in Draft the next page start does not undo
// that, so field 2 on page 2 is still Schedule B's.
TEST_F(CombinedPageTest, DraftPagesStayOnTheSwitchedForm) {
  options().SubstituteMode = '1';
  const std::string out = print_copy(a);
  EXPECT_EQ(out.substr(0, 4), "S2F2");
  EXPECT_EQ(out.substr(165, 4), "S2F2");
}

TEST_F(PrintTest, PortThatFailsStopsTheRunAfterItsMessage) {
  options().PrintToFile = 'N';
  // The target lies in a folder that does not exist, so the port cannot be written. Opening the
  // output still returns 1; the failure comes out during print_form_copy.
  platform::machine().printer.set_target(1, root() + "/no/such/folder/lpt1");
  put_print_file("PA40", PrintFile().section('1').text("x").line_end().text("y").line_end());
  // This key answers the wait after message 14. The queue being empty at the end shows that the
  // program did stop for it before giving up the run.
  console->keys.push_back(screen_test::ch(' '));
  print::form_copy_wanted(forms::kPA40);
  ASSERT_EQ(print::open_print_output(config::print_settings(), screen_notice()), 1);
  EXPECT_EQ(print::print_form_copy(0), print::RunResult::failed);
  EXPECT_EQ(shown(24, 3, 2 + message(14).size()), message(14));
  EXPECT_TRUE(console->keys.empty());
  EXPECT_EQ(print::close_print_output(), 0);
}

}  // namespace
}  // namespace print_test

namespace print_test {
namespace {

TEST_F(PrintTest, LaserImageNameTooLongIsNotLookedFor) {
  options().PrintMode = '3';
  std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
  // The first 63 characters of the name would name an existing image.
  const std::string kept(63, 'A');
  // DOS names keep eight characters, so a name cut to 63 letters would come down to AAAAAAAA.HP.
  // That file exists, and its text would be in the output if the 64-character name were cut
  // instead of refused.
  put_program_file(kept.substr(0, 8) + ".HP", "image");
  put_print_file("PA40", PrintFile().section('2').image(kept + "B").text("v").line_end());
  EXPECT_EQ(print_copy(0), line("v"));
  EXPECT_EQ(returns_test::message_row(), returns_test::message(41));
}

}  // namespace
}  // namespace print_test

namespace print_test {
namespace {

// Checks that a finished page has left the program before the next pause begins, so that someone
// asked about page 2 already has page 1 in hand. The port is directed to a file, which can be read
// in the middle of the run.
TEST_F(PrintTest, PausedPageFindsThePagesBeforeItPrinted) {
  options().PrintToFile = 'N';
  options().PauseEachPage = 'Y';
  const std::string port = root() + "/lpt1.out";
  platform::machine().printer.set_target(1, port);
  put_print_file(
      "PA40",
      PrintFile().section('1').page('1').text("one").page_end().page('2').text("two").page_end());
  // At the second pause the first page has reached the printer.
  // The key of each pause comes while the program waits.
  std::string at_second_pause;
  print::form_copy_wanted(forms::kPA40);
  ASSERT_EQ(print::open_print_output(config::print_settings(), screen_notice()), 1);
  // Each action runs at one wait, in order: the first answers the pause of page 1, the second that
  // of page 2. The second has to read the port before it adds its key, since page 2 goes out once
  // the key is there.
  console->idle_actions.push_back([&] { console->keys.push_back(screen_test::ch(' ')); });
  console->idle_actions.push_back([&] {
    // If nothing has reached the port there may be no file yet. An empty string then makes the
    // comparison below fail with a readable difference.
    at_second_pause = test_support::file_exists(port) ? test_support::read_file(port) : "";
    console->keys.push_back(screen_test::ch(' '));
  });
  EXPECT_EQ(print::print_form_copy(0), print::RunResult::printed);
  print::close_print_output();
  EXPECT_EQ(at_second_pause, line("one") + "\f");
  EXPECT_EQ(test_support::read_file(port), line("one") + "\f" + line("two") + "\f");
}

}  // namespace
}  // namespace print_test

namespace print_test {
namespace {

// A combined print file's page whose schedules the return lacks is not printed: no
// set-up bytes, no lines, no form feed. A page that shows at least one schedule of
// the return prints whole, in Draft and in Graphic alike.
TEST_F(PrintTest, CombinedPagesOfAbsentSchedulesAreNotPrinted) {
  std::strcpy(options().PrinterSetupString, "\\88");  // "X" and a carriage return
  // Each page names two schedules. The symbols print no text of their own here, so a page shows
  // just "P1/" or "P2", and what matters is whether the return has a schedule they name.
  const auto two_pages = [](char section, const char* first[2], const char* second[2]) {
    PrintFile f;
    f.section(section).page('1').symbol(first[0]).text("P1").symbol(first[1]).text("/").line_end();
    f.page_end().page('2').symbol(second[0]).text("P2").symbol(second[1]).line_end().page_end();
    return f;
  };
  const char* ab[2] = {"A", "B"};
  const char* dg[2] = {"D", "G"};
  const char* sp[2] = {"SP", "SP"};
  const char* ue2[2] = {"UE2", "UE2"};
  for (const char mode : {'1', '4'}) {
    // DOS names keep eight characters: DOTPAABDG is DOTPAABD.
    put_print_file(mode == '4' ? "DOTPAABD" : "PAABDG", two_pages(mode, ab, dg));
    put_print_file(mode == '4' ? "DOTPAUE2" : "PAUE2SP", two_pages(mode, sp, ue2));
  }
  // Which pages print: 1, 2 or both.
  struct Case {
    std::vector<int> forms;  // the return's schedules; the first is printed
    bool first, second;
  };
  // The second row has Schedule B without A, and one of the two is enough to print page 1. In the
  // fourth, the printed copy is Schedule D, named on page 2, yet page 1 prints as well because the
  // return also holds Schedule A.
  const Case cases[] = {
      {{forms::kScheduleA, forms::kScheduleB}, true, false},
      {{forms::kScheduleB}, true, false},
      {{forms::kScheduleG}, false, true},
      {{forms::kScheduleD, forms::kScheduleA}, true, true},
      {{forms::kScheduleSP}, true, false},
      {{forms::kScheduleUE2}, false, true},
      {{forms::kScheduleSP, forms::kScheduleUE2}, true, true},
  };
  for (const Case& c : cases) {
    for (const char mode : {'1', '4'}) {
      SCOPED_TRACE(std::to_string(c.forms[0]) + " " + std::to_string(c.forms.size()) + mode);
      // Each pass starts from a new return, so schedules added for one case cannot make a page
      // print in the next.
      start_new_return();
      set_name("TEST");
      std::vector<int> copies;
      for (const int form : c.forms) copies.push_back(add_copy(form));
      make_current(0);
      options().SubstituteMode = mode;
      std::memset(state().CopyPrinted, ' ', sizeof state().CopyPrinted);
      // The set-up bytes, the page's line, (in Draft the pending empty line), the feed.
      const auto page = [mode](const std::string& text) {
        // In Draft the page end prints the line still pending, which is empty after the line end,
        // and so adds 82 bytes before the form feed. Graphic has no pending line, so "P1/" is
        // followed by its line end and the feed.
        return "X\r" + (mode == '4' ? text + "\r\n" : line(text) + line("")) + "\f";
      };
      // A page that is left out adds nothing at all, not even "X" and its carriage return, so with
      // one page the expected output is that page alone.
      const std::string expected = (c.first ? page("P1/") : "") + (c.second ? page("P2") : "");
      EXPECT_EQ(print_copy(copies[0]), expected);
    }
  }
}

}  // namespace
}  // namespace print_test
