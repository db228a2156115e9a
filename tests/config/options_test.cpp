/*
 * Exercises how program settings travel between the live option state and the lettered records of
 * DE91.OPT, and what is derived from them: screen attributes, the work file mode and the federal
 * program's directories. Tests set fields through opts() or feed record text through load_text,
 * then check the live fields or the file that saved() writes and reads back. They work on shared
 * global state and on drives backed by a temporary directory, where fault hooks make chosen disk
 * operations fail. DisplayKind has to be set before apply_defaults, since the default colours
 * depend on it.
 */
#include "config/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/defs/def_builder.h"
#include "program_data.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace config {
namespace {

// Gives a reference into the live state, so a field changed through it is what the next
// save_options writes, and a field read through it is what the last load left.
Options& opts() {
  return config::options_state().options;
}
screen::ScreenAttributes& attrs() {
  return screen::screen_state().attrs;
}

// Splits at CR LF pairs only; a bare LF stays inside its line. A file that ends in CR LF gives no
// extra empty line, so the size of the result is the number of records.
std::vector<std::string> crlf_lines(const std::string& file) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < file.size()) {
    const size_t end = file.find("\r\n", at);
    if (end == std::string::npos) {
      // The marker makes a missing final line end visible: "A1\r\nB2" gives "A1" and "<no line
      // end>B2", which no expected record equals.
      lines.push_back("<no line end>" + file.substr(at));
      break;
    }
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

class OptionsTest : public defs_test::DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    // Drives count from A: as 0, so 2 belongs with the C: of ProgramDir. The two have to agree, as
    // they do in StartedFromDriveA with 0 and "A:\\".
    config::options_state().StartDrive = 2;
    std::strcpy(config::options_state().ProgramDir, "C:\\PA91");
  }
  // Replaces DE91.OPT on the disk as well as the settings in memory, so a later saved() is
  // compared against this text. A failed ASSERT_TRUE leaves only this helper; the calling test
  // would carry on.
  void load_text(const std::string& text) {
    put("DE91.OPT", text);
    screen::TextStream stream;
    ASSERT_TRUE(stream.open("DE91.OPT"));
    load_options(stream);
    // load_options closes the stream it is given; the caller has nothing left to close.
    EXPECT_FALSE(stream.is_open());
  }
  // Reads the file from the host directory behind C:, bypassing the stream code under test. It
  // uses EXPECT_EQ because the ASSERT macros return without a value and do not compile in a
  // function that returns a string.
  std::string saved() {
    EXPECT_EQ(save_options(), 0);
    return test_support::read_file(tmp_.file("PA91/DE91.OPT"));
  }
};

// Settings that differ from every default, texts with trailing blanks.
void fill_every_setting() {
  Options& o = opts();
  std::strcpy(o.FederalDataDir, "C:\\FED91\\DATA  ");
  std::strcpy(o.ReturnDir, "C:\\RETURNS ");
  std::strcpy(o.TempDir, "D:\\");
  // The characters and the pointers below run in the order of record D, so flags[i] lands in
  // column i + 1 of the record: PrintMode gets '4' at column 2. A change of order in one list
  // needs the same change in the other.
  const char flags[] = "24YY2NYNNYY3N";
  char* d[] = {&o.FormChoice,     &o.PrintMode,      &o.PauseEachPage, &o.RunFlag4,
               &o.SubstituteMode, &o.KeptPrintFlag6, &o.UnderlineFlag, &o.KeptPrintFlag8,
               &o.KeptPrintFlag9, &o.PrintToFile,    &o.DataFileFlag,  &o.CopyCount,
               &o.CollateCopies};
  for (int i = 0; i < 13; ++i) *d[i] = flags[i];
  // Two characters per colour, written without separators in record E. The blank in " 5" keeps the
  // width; it reads back as the number 5.
  const char* colours[10] = {"02", "14", "15", "03", "12", "10", "09", "01", "11", " 5"};
  for (int i = 0; i < 10; ++i) std::strcpy(o.ColourScheme[i], colours[i]);
  o.RoundWholeDollars = 'Y';
  o.ReturnListOrder = '3';
  o.ShowNamesInList = 'N';
  o.AutoAdvance = 'N';
  std::strcpy(o.PrinterSetupString, "\\27\\64   ");
  std::strcpy(o.ColumnOffsetText, " -2");
  std::strcpy(o.LineOffsetText, "+3 ");
  o.FreeFlag = 'Q';
  std::strcpy(o.FreeText7, "K text     ");
  std::strcpy(o.PrintedTextP9, "Preparer name  ");
  std::strcpy(o.FreeText2, "M");
  std::strcpy(o.FreeText3, "N text ");
  std::strcpy(o.FreeText5, "O  ");
  std::strcpy(o.FreeText6, "P");
  std::strcpy(o.FreeText8, "Q     ");
  std::strcpy(o.PrintedTextP10, "123-45-6789 ");
  o.PrinterType = '5';
  o.PrinterPort = '2';
  std::strcpy(o.FreeText4, "T ");
  std::strcpy(o.FreeText1, "U text");
  o.CodeMode = 'M';
  // The values are multiples of 3 cut to below 100, so they fit two digits. The one zero falls on
  // the first byte, which is overwritten below; a zero would be saved as blanks.
  for (int i = 0; i < 11; ++i)
    for (int k = 0; k < 5; ++k) o.ManualCodes[i][k] = static_cast<uint8_t>((i * 5 + k) * 3 % 100);
  o.ManualCodes[0][0] = 27;
  o.ManualCodes[0][1] = 120;  // ESC x: does not fit two digits
  o.ManualCodes[10][4] = 255;
  std::strcpy(o.FederalProgramDir, "C:\\FED91");
}

// The letters run from A to V and then X: W has no record. Y and Z are written only when their
// settings leave the default, and fill_every_setting does not touch those two.
TEST_F(OptionsTest, SavedFileHasTwentyThreeRecordsInOrder) {
  fill_every_setting();
  const std::vector<std::string> lines = crlf_lines(saved());
  ASSERT_EQ(lines.size(), 23u);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVX";
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i][0], letters[i]) << lines[i];
  EXPECT_EQ(lines[0], "AC:\\FED91\\DATA  ");
  EXPECT_EQ(lines[3], "D24YY2NYNNYY3N");
  EXPECT_EQ(lines[4], "E021415031210090111 5");
  EXPECT_EQ(lines[5], "FY3NN");
  EXPECT_EQ(lines[7], "H -2");
  EXPECT_EQ(lines[9], "JQ");
  EXPECT_EQ(lines[18], "S52");
  // One letter, one mode character, then 11 codes of 5 bytes at two characters each: 2 + 110 =
  // 112.
  ASSERT_EQ(lines[21].size(), 112u);
  // Code 1 is 27, "C0" (120), 6, 9 and 12.
  EXPECT_EQ(lines[21].substr(0, 12), "VM27C0 6 912");
  // The last byte of the last code is 255. Above 99 the tens become a letter: C is 12 tens, so
  // "C0" is 120, and P is 25 tens, so "P5" is 255.
  EXPECT_EQ(lines[21].substr(110, 2), "P5");
  EXPECT_EQ(lines[22], "XC:\\FED91");
  // Only the finished file is left.
  EXPECT_FALSE(test_support::file_exists(tmp_.file("PA91/DE91OPT.$$$")));
}

// The first file still has blanks after its directories and the second does not, so the two texts
// may differ. The round trip is exact only from the second file on, which is why the final
// comparison uses it.
TEST_F(OptionsTest, SaveThenLoadGivesTheSameSettings) {
  fill_every_setting();
  const std::string first = saved();
  // The reset wipes what the fixture set up, so the start drive has to be given again before the
  // options are loaded.
  reset_program_data();
  config::options_state().StartDrive = 2;
  load_text(first);
  const Options& o = opts();
  // Directories come back without their blanks; every other text as it was.
  EXPECT_STREQ(o.FederalDataDir, "C:\\FED91\\DATA");
  EXPECT_STREQ(o.ReturnDir, "C:\\RETURNS");
  EXPECT_STREQ(o.FreeText7, "K text     ");
  EXPECT_STREQ(o.FreeText8, "Q     ");
  EXPECT_STREQ(o.PrinterSetupString, "\\27\\64   ");
  // fill_every_setting sets only the offset texts; the numbers come from load_options, which
  // parses " -2" to -2 and "+3 " to 3.
  EXPECT_EQ(o.ColumnOffset, -2);
  EXPECT_EQ(o.LineOffset, 3);
  EXPECT_EQ(o.ManualCodes[0][0], 27);
  EXPECT_EQ(o.ManualCodes[0][1], 120);
  EXPECT_EQ(o.ManualCodes[0][2], 6);
  EXPECT_EQ(o.ManualCodes[10][4], 255);
  EXPECT_EQ(o.CopyCount, '3');
  EXPECT_EQ(o.colours[9], 5);
  const std::string second = saved();
  reset_program_data();
  config::options_state().StartDrive = 2;
  load_text(second);
  EXPECT_EQ(saved(), second);
}

TEST_F(OptionsTest, ManualCodesOfZeroAreBlanks) {
  fill_every_setting();
  std::memset(opts().ManualCodes, 0, sizeof opts().ManualCodes);
  const std::vector<std::string> lines = crlf_lines(saved());
  EXPECT_EQ(lines[21], "VM" + std::string(110, ' '));
  // The 9 is set in memory only, while the file on disk still holds blanks. Reading them has to
  // store 0 over it, not leave the old byte in place.
  opts().ManualCodes[3][3] = 9;
  load_text(test_support::read_file(tmp_.file("PA91/DE91.OPT")));
  EXPECT_EQ(opts().ManualCodes[3][3], 0);
}

TEST_F(OptionsTest, DefaultRecords) {
  // 'C' selects the colour defaults and 'M', further down, the monochrome ones. apply_defaults
  // looks at the kind when it is called, so setting it afterwards would not change the colours
  // already chosen.
  screen::screen_state().DisplayKind = 'C';
  apply_defaults();
  std::vector<std::string> lines = crlf_lines(saved());
  EXPECT_EQ(lines[3], "D11NN1YNYYNN1Y");
  EXPECT_EQ(lines[4], "E01071507111104071515");
  EXPECT_EQ(lines[5], "FN2YY");
  EXPECT_EQ(lines[7], "H   ");
  EXPECT_EQ(lines[9], "JX");
  EXPECT_EQ(lines[10], "K" + std::string(11, ' '));
  EXPECT_EQ(lines[18], "S11");
  EXPECT_EQ(attrs().SelectionBarAttr, 0x70);
  // An attribute holds the background in its high four bits and the text colour in the low four.
  // The edit field is the field colour 7 and the panel colour 1 reversed, giving 0x71; on the
  // monochrome panel 0 it is 0x70.
  EXPECT_EQ(attrs().EditFieldAttr, 0x71);
  EXPECT_EQ(attrs().PanelBackground, 0x10);

  screen::screen_state().DisplayKind = 'M';
  apply_defaults();
  lines = crlf_lines(saved());
  EXPECT_EQ(lines[4], "E00071507071500071515");
  EXPECT_EQ(attrs().ClearAttr, 0x00);
  EXPECT_EQ(attrs().TitleAttr, 0x0F);
  EXPECT_EQ(attrs().EditFieldAttr, 0x70);
}

TEST_F(OptionsTest, DerivedAttributesFollowTheRule) {
  screen::screen_state().DisplayKind = 'C';
  apply_defaults();
  // This has to be a copy, not a reference: derive_attributes writes to the same object that
  // attrs() returns, and a reference would compare the new values with themselves.
  const screen::ScreenAttributes defaults = attrs();
  derive_attributes();
  // The rule agrees with the defaults except for the selection bar.
  EXPECT_EQ(attrs().SelectionBarAttr, 0x0F);
  EXPECT_EQ(attrs().PlainTextAttr, defaults.PlainTextAttr);
  EXPECT_EQ(attrs().HighlightAccentAttr, defaults.HighlightAccentAttr);
  EXPECT_EQ(attrs().EditFieldAttr, defaults.EditFieldAttr);

  // Colours 8 to 15 as backgrounds count as the same colour less 8.
  load_text("E09071507111112071515\r\n");
  // No call to derive_attributes is needed here, as load_options derives the attributes itself.
  // Panel colour 09 less 8 is 1, giving 0x10, and highlight colour 12 less 8 is 4, giving 0x40.
  EXPECT_EQ(attrs().PanelBackground, 0x10);
  EXPECT_EQ(attrs().HighlightBackground, 0x40);
  EXPECT_EQ(attrs().ClearAttr, 0x17);
  EXPECT_EQ(attrs().HighlightTextAttr, 0x47);
  // Field colour 15 in reverse: 15 less 8 on the panel colour.
  load_text("E01071515111104071515\r\n");
  // As a text colour 15 is kept whole, hence 0x1F. Only its use as a background takes 8 off: 15
  // becomes 7, with the panel colour 1 as text, hence 0x71.
  EXPECT_EQ(attrs().FieldAttr, 0x1F);
  EXPECT_EQ(attrs().EditFieldAttr, 0x71);
  // Without a highlight background the selection bar is black on grey.
  load_text("E00071507111100071515\r\n");
  EXPECT_EQ(attrs().SelectionBarAttr, 0x70);
}

TEST_F(OptionsTest, LinesThatChangeNothing) {
  screen::screen_state().DisplayKind = 'C';
  apply_defaults();
  const std::string before = saved();
  // In turn: a letter without a record, a lower-case letter, two empty lines, a line starting with
  // a blank, and a record with no line end, which is dropped. load_text has also overwritten
  // DE91.OPT, so the saved text below is written anew from memory.
  load_text("W123\r\nbC:\\LOWER\r\n\r\n\n Z\r\nBC:\\NO LINE END");
  EXPECT_EQ(saved(), before);
  EXPECT_STREQ(opts().ReturnDir, "C:\\PA91");
}

TEST_F(OptionsTest, OverlongAndShortRecords) {
  screen::screen_state().DisplayKind = 'C';
  apply_defaults();
  // The lines end in a bare LF here, which load_options takes like CR LF. Text beyond a field's
  // width is thrown away up to the line end: the 300 characters of record Q leave six and do not
  // spill into record H.
  load_text("A" + std::string(60, 'a') + "\r\n" + "Q" + std::string(300, 'q') + "\n" +
            "H-123456\n"
            "D12Y\n"
            "E0107\n"
            "F\n"
            "SZ\n"
            "VM 1 2\n");
  EXPECT_EQ(std::string(opts().FederalDataDir), std::string(25, 'a'));
  EXPECT_EQ(std::string(opts().FreeText8), "qqqqqq");
  EXPECT_STREQ(opts().ColumnOffsetText, "-12");
  EXPECT_EQ(opts().ColumnOffset, -12);
  EXPECT_EQ(opts().FormChoice, '1');
  EXPECT_EQ(opts().PrintMode, '2');
  EXPECT_EQ(opts().PauseEachPage, 'Y');
  // A record that is too short clears the fields it does not reach; it does not keep their
  // defaults. "D12Y" fills three of the thirteen flags and sets the other ten to '\0'.
  EXPECT_EQ(opts().RunFlag4, '\0');
  EXPECT_EQ(opts().CollateCopies, '\0');
  EXPECT_STREQ(opts().ColourScheme[1], "07");
  EXPECT_STREQ(opts().ColourScheme[2], "");
  EXPECT_EQ(opts().colours[2], 0);
  EXPECT_EQ(opts().AutoAdvance, '\0');
  EXPECT_EQ(opts().PrinterType, 'Z');
  EXPECT_EQ(opts().PrinterPort, '\0');
  EXPECT_EQ(opts().CodeMode, 'M');
  EXPECT_EQ(opts().ManualCodes[0][0], 1);
  EXPECT_EQ(opts().ManualCodes[0][1], 2);
  EXPECT_EQ(opts().ManualCodes[0][2], 0);
  EXPECT_EQ(opts().ManualCodes[10][4], 0);
  // The empty flags are written as blanks, so the file keeps its layout.
  const std::vector<std::string> lines = crlf_lines(saved());
  // Three given flags and ten blanks: the record keeps its full width of 14, so later flags stay
  // in their columns.
  EXPECT_EQ(lines[3], "D12Y          ");
  EXPECT_EQ(lines[18], "SZ ");
}

// "Recalculate as you type" is record Y, written only when it is on: a file without
// it reads as off, and the file of a setup that left it off is the file of today.
TEST_F(OptionsTest, RecalculateAsYouTypeIsRecordYWrittenOnlyWhenOn) {
  screen::screen_state().DisplayKind = 'C';
  apply_defaults();
  EXPECT_EQ(opts().RecalculateAsYouType, 'N');
  const std::string without = saved();
  EXPECT_EQ(crlf_lines(without).size(), 23u);
  // A record letter is the first character after a line end, so "\nY" finds the record and not a Y
  // inside some text.
  EXPECT_EQ(without.find("\nY"), std::string::npos);

  struct Case {
    const char* record;
    char value;
  } cases[] = {
      {"YY\r\n", 'Y'}, {"YN\r\n", 'N'}, {"Y\r\n", 'N'}, {"Yy\r\n", 'N'}, {"YYES\r\n", 'Y'}};
  // Only a capital Y directly after the record letter turns the setting on, and what follows it is
  // ignored. The defaults are applied before each load so that no value carries over from the case
  // before.
  for (const Case& c : cases) {
    apply_defaults();
    load_text(without + c.record);
    EXPECT_EQ(opts().RecalculateAsYouType, c.value) << c.record;
  }
  load_text(without + "YY\r\n");
  const std::string with = saved();
  EXPECT_EQ(with, without + "YY\r\n");
  // Loaded again, a file without the record turns it off.
  apply_defaults();
  load_text(without);
  EXPECT_EQ(opts().RecalculateAsYouType, 'N');
  EXPECT_EQ(saved(), without);
}

// "Use the mouse" is record Z, written only when it is off: a file without it keeps
// the mouse, and the file of a setup that left it on is the file of today.
TEST_F(OptionsTest, UseMouseIsRecordZWrittenOnlyWhenOff) {
  screen::screen_state().DisplayKind = 'C';
  apply_defaults();
  EXPECT_EQ(opts().UseMouse, 'Y');
  const std::string without = saved();
  EXPECT_EQ(without.find("\nZ"), std::string::npos);
  struct Case {
    const char* record;
    char value;
  } cases[] = {{"ZN\r\n", 'N'}, {"ZY\r\n", 'Y'}, {"Z\r\n", 'Y'}, {"Zn\r\n", 'Y'}};
  // The reverse of record Y: only a capital N turns the mouse off, and an empty or lower-case
  // value leaves it on.
  for (const Case& c : cases) {
    apply_defaults();
    load_text(without + c.record);
    EXPECT_EQ(opts().UseMouse, c.value) << c.record;
  }
  load_text(without + "ZN\r\n");
  EXPECT_EQ(saved(), without + "ZN\r\n");
}

// Directories with blanks around them (an options file edited by hand, or the
// federal program's) are taken trimmed: a path made from one never holds "\\".
TEST_F(OptionsTest, DirectoryTextsAreTrimmed) {
  load_text("AC:\\FED91\\DATA  \r\nB  C:\\RET \r\nCC:\\   \r\nXC:\\FED91     \r\n");
  EXPECT_STREQ(opts().FederalDataDir, "C:\\FED91\\DATA");
  EXPECT_STREQ(opts().ReturnDir, "C:\\RET");
  EXPECT_STREQ(opts().TempDir, "C:\\");
  EXPECT_STREQ(opts().FederalProgramDir, "C:\\FED91");
  char path[96];
  screen::join_path(path, opts().TempDir, "TEMP!", ".S91");
  EXPECT_STREQ(path, "C:\\TEMP!.S91");
  // Other texts keep their blanks.
  load_text("GESC  \r\n");
  EXPECT_STREQ(opts().PrinterSetupString, "ESC  ");
}

// A temporary directory chosen for the run (the command-line verbs' own) holds over the
// options read and the defaults, and the options file keeps the one it replaced.
TEST_F(OptionsTest, ATemporaryDirectoryForTheSessionStaysAndIsNotWritten) {
  load_text("CC:\\WORK\r\n");
  // From here on TempDir and record C part ways: the field keeps "Y:\\" while loads and defaults
  // change only the directory that is saved.
  use_temp_directory_for_session("Y:\\");
  EXPECT_STREQ(opts().TempDir, "Y:\\");
  load_text("CC:\\OTHER\r\nBC:\\RET\r\n");
  EXPECT_STREQ(opts().TempDir, "Y:\\");
  EXPECT_STREQ(opts().ReturnDir, "C:\\RET");
  EXPECT_EQ(crlf_lines(saved()).at(2), "CC:\\OTHER");
  apply_defaults();
  EXPECT_STREQ(opts().TempDir, "Y:\\");
  // apply_defaults replaces the remembered "C:\\OTHER" with the default, the program directory,
  // though the field in use is still "Y:\\".
  EXPECT_EQ(crlf_lines(saved()).at(2), "CC:\\PA91");
}

TEST_F(OptionsTest, OffsetTexts) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{" -2", -2}, {"   ", 0}, {"", 0}, {"12 ", 12}, {"+5", 5}, {"- 4", 0}, {"7x9", 7}};
  // The number is read up to the first character that does not fit, so "7x9" gives 7. A sign has
  // to be followed directly by a digit: "- 4" gives 0. The text itself is kept as typed, up to its
  // three characters.
  for (const Case& c : cases) {
    load_text(std::string("H") + c.text + "\r\nI" + c.text + "\r\n");
    EXPECT_EQ(opts().ColumnOffset, c.value) << c.text;
    EXPECT_EQ(opts().LineOffset, c.value) << c.text;
    EXPECT_STREQ(opts().ColumnOffsetText, c.text);
  }
}

TEST_F(OptionsTest, SaveFailsWhenTheFileCannotBeCreated) {
  put("DE91.OPT", "BC:\\OLD\r\n");
  disk().set_fault_hook([](platform::DiskOp op, const std::string&) {
    // The hook returns an errno value to make an operation fail and 0 to let it through. When the
    // new file cannot be created, save_options still returns 0 and the old file stays; a failed
    // write or flush gives a negative result.
    return op == platform::DiskOp::create ? ENOSPC : 0;
  });
  EXPECT_EQ(save_options(), 0);
  EXPECT_EQ(test_support::read_file(tmp_.file("PA91/DE91.OPT")), "BC:\\OLD\r\n");
}

TEST_F(OptionsTest, FailedWriteKeepsTheOldFile) {
  put("DE91.OPT", "BC:\\OLD\r\n");
  int writes = 0;
  disk().set_fault_hook([&writes](platform::DiskOp op, const std::string&) {
    // The counter goes up for writes only, since && skips it for other operations. Just the first
    // write fails, so the removal of the temporary file runs on a working disk.
    return op == platform::DiskOp::write && ++writes == 1 ? ENOSPC : 0;
  });
  EXPECT_LT(save_options(), 0);
  EXPECT_EQ(test_support::read_file(tmp_.file("PA91/DE91.OPT")), "BC:\\OLD\r\n");
  EXPECT_FALSE(test_support::file_exists(tmp_.file("PA91/DE91OPT.$$$")));
  disk().set_fault_hook(nullptr);  // the hook refers to this test's counter
}

// The new options reach stable storage before they take the old file's name; a
// flush that fails keeps the old file.
TEST_F(OptionsTest, TheNewFileIsFlushedBeforeItTakesTheName) {
  put("DE91.OPT", "BC:\\OLD\r\n");
  std::vector<platform::DiskOp> ops;
  bool fail_flush = false;
  disk().set_fault_hook([&](platform::DiskOp op, const std::string&) {
    ops.push_back(op);
    return op == platform::DiskOp::flush && fail_flush ? EIO : 0;
  });
  EXPECT_EQ(save_options(), 0);
  const auto flushed = std::find(ops.begin(), ops.end(), platform::DiskOp::flush);
  const auto renamed = std::find(ops.begin(), ops.end(), platform::DiskOp::rename);
  EXPECT_NE(flushed, ops.end()) << "never flushed";
  EXPECT_LT(flushed, renamed);
  const std::string saved = test_support::read_file(tmp_.file("PA91/DE91.OPT"));
  // One setting has to change before the second save. With equal settings save_options would find
  // the file unchanged and never reach the flush that is meant to fail.
  opts().AutoAdvance = opts().AutoAdvance == 'Y' ? 'N' : 'Y';
  fail_flush = true;
  EXPECT_LT(save_options(), 0);
  EXPECT_EQ(test_support::read_file(tmp_.file("PA91/DE91.OPT")), saved);
  EXPECT_FALSE(test_support::file_exists(tmp_.file("PA91/DE91OPT.$$$")));
  disk().set_fault_hook(nullptr);  // the hook refers to this test's variables
}

TEST_F(OptionsTest, AnUnchangedFileIsNotWrittenAgain) {
  ASSERT_EQ(save_options(), 0);
  const std::string saved = test_support::read_file(tmp_.file("PA91/DE91.OPT"));
  std::vector<platform::DiskOp> ops;
  // Returning 0 lets every operation through; this hook only records their order and kind.
  disk().set_fault_hook([&](platform::DiskOp op, const std::string&) {
    ops.push_back(op);
    return 0;
  });
  // The same settings again: read, compared, and nothing created, flushed or renamed.
  EXPECT_EQ(save_options(), 0);
  for (platform::DiskOp op :
       {platform::DiskOp::create, platform::DiskOp::flush, platform::DiskOp::rename})
    EXPECT_EQ(std::count(ops.begin(), ops.end(), op), 0) << static_cast<int>(op);
  // One setting changed: the file is written as always.
  ops.clear();
  opts().AutoAdvance = opts().AutoAdvance == 'Y' ? 'N' : 'Y';
  EXPECT_EQ(save_options(), 0);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), platform::DiskOp::rename), 1);
  EXPECT_NE(test_support::read_file(tmp_.file("PA91/DE91.OPT")), saved);
  disk().set_fault_hook(nullptr);  // the hook refers to this test's variables
}

TEST_F(OptionsTest, WorkFileMode) {
  std::strcpy(opts().ReturnDir, "C:\\RET");
  std::strcpy(opts().TempDir, "C:\\TMP");
  // Both directories are on C:, so the mode depends on the free space there: 2 when there is
  // enough, 1 when there is not.
  derive_work_file_mode();
  EXPECT_EQ(config::options_state().WorkFileMode, 2);  // plenty of room on C:
  disk().set_fault_hook([](platform::DiskOp op, const std::string&) {
    return op == platform::DiskOp::query ? EIO : 0;
  });
  derive_work_file_mode();
  EXPECT_EQ(config::options_state().WorkFileMode, 1);  // a failed query counts as too little
  std::strcpy(opts().TempDir, "D:\\");
  // The hook still fails every query, yet the mode is 2: with the directories on different drives
  // the outcome does not hang on the free space.
  derive_work_file_mode();
  EXPECT_EQ(config::options_state().WorkFileMode, 2);  // different drives
}

// Adds nothing to the fixture; it groups the tests for the search for the federal program's
// options under a name of their own.
class FederalOptionsTest : public OptionsTest {};

TEST_F(FederalOptionsTest, FoundTwoLevelsDeep) {
  put("README.TXT", "", "QUORVA");
  // The file sits in C:\QUORVA\FED91 under a lower-case name and is still found. Its record X
  // points elsewhere, but FederalProgramDir becomes the directory where the file was found.
  put("fed91.opt",
      "BC:\\FEDRET\r\n"
      "E01021507111104071515\r\n"
      "XC:\\ELSEWHERE\r\n"
      "SZ9\r\n",
      "QUORVA/FED91");
  screen::screen_state().DisplayKind = 'C';
  apply_defaults();
  EXPECT_STREQ(opts().FederalProgramDir, "C:\\QUORVA\\FED91");
  // The federal program's own return directory, its record B, becomes the federal data directory
  // here. This program's ReturnDir stays at its default.
  EXPECT_STREQ(opts().FederalDataDir, "C:\\FEDRET");
  EXPECT_STREQ(opts().ReturnDir, "C:\\PA91");
  EXPECT_STREQ(opts().TempDir, "C:\\PA91");
  EXPECT_STREQ(config::options_state().LaserFormsDir, "C:\\PA91");
  EXPECT_EQ(attrs().PlainTextAttr, 0x12);  // the federal colours are taken over
  EXPECT_EQ(opts().PrinterType, 'Z');
  EXPECT_EQ(config::options_state().WorkFileMode, 2);
}

TEST_F(FederalOptionsTest, NotFound) {
  screen::screen_state().DisplayKind = 'C';
  apply_defaults();
  EXPECT_STREQ(opts().FederalProgramDir, "C:\\PA91");
  EXPECT_STREQ(opts().FederalDataDir, "C:\\PA91");
  EXPECT_STREQ(opts().ReturnDir, "C:\\PA91");
}

TEST_F(FederalOptionsTest, FoundButNotReadable) {
  put("FED91.OPT", "BC:\\FEDRET\r\n", "FED91");
  disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
    // If the name in this test did not match, the file would be read and FederalDataDir would
    // become "C:\\FEDRET". When the open fails, the directory where the file was found serves for
    // both federal directories.
    return op == platform::DiskOp::open && path.find("fed91.opt") != std::string::npos ? EACCES : 0;
  });
  take_federal_options();
  EXPECT_STREQ(opts().FederalProgramDir, "C:\\FED91");
  EXPECT_STREQ(opts().FederalDataDir, "C:\\FED91");
}

TEST_F(FederalOptionsTest, StartedFromDriveA) {
  config::options_state().StartDrive = 0;
  std::strcpy(config::options_state().ProgramDir, "A:\\");
  take_federal_options();
  // With a start from drive A: the returns, temporary files and laser forms go to B:, while the
  // federal program directory is the program's own.
  EXPECT_STREQ(opts().ReturnDir, "B:\\");
  EXPECT_STREQ(opts().TempDir, "B:\\");
  EXPECT_STREQ(config::options_state().LaserFormsDir, "B:\\");
  EXPECT_STREQ(opts().FederalProgramDir, "A:\\");
  EXPECT_EQ(config::options_state().WorkFileMode, 1);  // drive A: cannot be asked
}

TEST_F(FederalOptionsTest, FileInTheRootAndDirectoriesNotSearched) {
  char result[26] = "unchanged";
  put("fed91.opt", "", "");
  // The result is the directory without the file name, and the root keeps its backslash. The
  // return value is 0 when found and -1 when not.
  EXPECT_EQ(find_file_on_drive("C:\\", "FED91.OPT", result), 0);
  EXPECT_STREQ(result, "C:\\");

  std::filesystem::remove(tmp_.file("fed91.opt"));
  put("fed91.opt", "", "LOCKED/INNER");
  namespace fs = std::filesystem;
  // Without the owner's write permission the directory is passed over, and with it everything
  // below. The permission is given back afterwards, and the same search then succeeds.
  fs::permissions(tmp_.file("LOCKED"), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(find_file_on_drive("C:\\", "fed91.opt", result), -1);
  fs::permissions(tmp_.file("LOCKED"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(find_file_on_drive("C:\\", "fed91.opt", result), 0);
  EXPECT_STREQ(result, "C:\\LOCKED\\INNER");
  // A directory named like the file is not the file.
  EXPECT_EQ(find_file_on_drive("C:\\", "INNER", result), -1);
}

TEST_F(FederalOptionsTest, DirectoryTooDeepForTheResultIsNotSearched) {
  put("fed91.opt", "", "ABCDEFGH/ABCDEFGH/ABCDEFGH");  // C:\ABCDEFGH\ABCDEFGH\ABCDEFGH: 29
  char result[26] = "";
  // A buffer of 26 holds 25 characters and the terminator, too few for the 29 of this path. The
  // search reports not found and does not return a shortened directory; the buffer of 40 has room.
  EXPECT_EQ(find_file_on_drive("C:\\", "fed91.opt", result, sizeof result), -1);
  char wide[40] = "";
  EXPECT_EQ(find_file_on_drive("C:\\", "fed91.opt", wide, sizeof wide), 0);
  EXPECT_STREQ(wide, "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH");
}

// The setup pages edit the options by name: each setting's storage is the one that
// DE91.OPT keeps under its letter (a flag at its place in the record), and a text's
// storage holds its whole field.
TEST_F(OptionsTest, EachNamedSettingIsTheOneItsRecordKeeps) {
  const struct {
    Setting setting;
    char letter;
    int column;  // of the flag in its record; 1 for a text
  } cases[] = {
      {Setting::FederalDataDir, 'A', 1},   {Setting::ReturnDir, 'B', 1},
      {Setting::TempDir, 'C', 1},          {Setting::PrintMode, 'D', 2},
      {Setting::PauseEachPage, 'D', 3},    {Setting::SubstituteMode, 'D', 5},
      {Setting::UnderlineFlag, 'D', 7},    {Setting::PrintToFile, 'D', 10},
      {Setting::DataFileFlag, 'D', 11},    {Setting::CopyCount, 'D', 12},
      {Setting::CollateCopies, 'D', 13},   {Setting::RoundWholeDollars, 'F', 1},
      {Setting::ReturnListOrder, 'F', 2},  {Setting::ShowNamesInList, 'F', 3},
      {Setting::AutoAdvance, 'F', 4},      {Setting::PrinterSetupString, 'G', 1},
      {Setting::ColumnOffsetText, 'H', 1}, {Setting::LineOffsetText, 'I', 1},
      {Setting::FreeFlag, 'J', 1},         {Setting::FreeText7, 'K', 1},
      {Setting::PrintedTextP9, 'L', 1},    {Setting::FreeText2, 'M', 1},
      {Setting::FreeText3, 'N', 1},        {Setting::FreeText5, 'O', 1},
      {Setting::FreeText6, 'P', 1},        {Setting::FreeText8, 'Q', 1},
      {Setting::PrintedTextP10, 'R', 1},   {Setting::FreeText4, 'T', 1},
      {Setting::FreeText1, 'U', 1},        {Setting::FederalProgramDir, 'X', 1},
  };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVX";
  for (const auto& c : cases) {
    // Filled again for each case, since the marker of the case before is still in the live
    // options.
    fill_every_setting();
    const std::vector<std::string> before = crlf_lines(saved());
    const SettingStorage storage = setting_storage(c.setting);
    ASSERT_NE(storage.text, nullptr);
    // For a text the size includes the terminator, so the marker is one shorter and fills the
    // whole field: a size of 26 gives 25 letters. A size of 1 means a flag, a single character
    // with no terminator.
    const std::string marker(static_cast<size_t>(storage.size > 1 ? storage.size - 1 : 1), 'Z');
    if (storage.size == 1) {
      *storage.text = 'Z';
    } else {
      std::memcpy(storage.text, marker.c_str(), marker.size() + 1);
    }
    const std::vector<std::string> after = crlf_lines(saved());
    ASSERT_EQ(after.size(), before.size());
    const size_t line = letters.find(c.letter);
    for (size_t i = 0; i < after.size(); ++i) {
      if (i != line) {
        EXPECT_EQ(after[i], before[i]) << c.letter;
        continue;
      }
      if (storage.size == 1) {
        std::string expected = before[i];
        // The record letter is at index 0, so column 1 is the first flag. The other flags of the
        // record have to stay as they were.
        expected[static_cast<size_t>(c.column)] = 'Z';
        EXPECT_EQ(after[i], expected);
      } else {
        EXPECT_EQ(after[i], std::string(1, c.letter) + marker);
      }
    }
  }
}

// The colour page binds colour k to the k-th two characters of record E.
TEST_F(OptionsTest, ColourStorageIsItsPlaceInRecordE) {
  for (int colour = 0; colour < 10; ++colour) {
    fill_every_setting();
    const SettingStorage storage = colour_storage(colour);
    // Two characters and the terminator. Colour k starts at index 1 + 2k of the record, so colour
    // 9 takes indexes 19 and 20.
    ASSERT_EQ(storage.size, 3);
    std::strcpy(storage.text, "ZZ");
    const std::string e = crlf_lines(saved())[4];
    EXPECT_EQ(e.substr(static_cast<size_t>(1 + 2 * colour), 2), "ZZ") << colour;
  }
  // Colours are numbered 0 to 9; a number outside that range gives a null text, which a caller has
  // to check before writing.
  EXPECT_EQ(colour_storage(10).text, nullptr);
  EXPECT_EQ(colour_storage(-1).text, nullptr);
}

}  // namespace
}  // namespace config
