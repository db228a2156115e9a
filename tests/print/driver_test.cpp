// The printer-driver loader: code lines, number lines and their slots, the hand-set
// codes, where the driver is looked for, and damaged drivers that must never write
// past the 200-byte pool or the 250 numbers.
#include "print/driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/printer_setup.h"
#include "fixtures/defs/def_builder.h"
#include "program_data.h"

namespace print {
namespace {

config::Options& opts() {
  return config::options_state().options;
}
DriverState& driver() {
  return print::driver_state();
}

// The bytes are read as a C string, so the result stops at the first zero and a code with no bytes
// comes back as "".
std::string code(int index) {
  return reinterpret_cast<const char*>(control_code(index));
}

// Copies the filled part of the table, closing 9999s included. Two lists such as "Q=9," and "P=1,"
// therefore read as {9, 9999, 1, 9999}.
std::vector<int> numbers() {
  return {driver().DriverNumbers, driver().DriverNumbers + driver().number_count};
}

// Each screen cell takes two bytes with the character first. Row 24 thus starts at 23 * 160 =
// 3680, and the loop steps over the byte after each character.
std::string row24() {
  std::string line;
  for (int c = 0; c < 80; ++c)
    line += static_cast<char>(screen::screen_state().cells[23 * 160 + c * 2]);
  return line;
}

// The length goes along with the pointer, so the parser has to respect it. A line built here from
// a literal ends at its first zero; lines with a zero inside are passed to parse_driver_line
// directly.
void parse(const std::string& line) {
  parse_driver_line(line.data(), line.size());
}

// Every list a slot points at lies inside the table and is closed by 9999 there.
void expect_tables_sound() {
  const DriverState& d = driver();
  ASSERT_LE(d.pool_used, kCodePoolSize);
  ASSERT_LE(d.number_count, kDriverNumberCount);
  for (int i = 0; i < kControlCodeCount; ++i) {
    const uint8_t* c = control_code(i);
    ASSERT_NE(c, nullptr);
    if (d.code_offset[i] != DriverState::kNoCode) {
      ASSERT_LT(d.code_offset[i], kCodePoolSize);
      // The search covers only what is left of the pool after the offset, so a code whose closing
      // zero is missing shows up as a null result instead of a read past the pool.
      const void* end = std::memchr(d.CodePool + d.code_offset[i], 0,
                                    static_cast<size_t>(kCodePoolSize - d.code_offset[i]));
      EXPECT_NE(end, nullptr) << "code " << static_cast<char>('A' + i) << " runs off the pool";
    }
  }
  if (d.number_count > 0) {
    EXPECT_EQ(d.DriverNumbers[d.number_count - 1], kListEnd);
  }
  for (int s = 0; s < kDriverSlotCount; ++s) {
    // An empty table has no index a slot could hold: even slot value 0 is not below a count of 0,
    // so the check would fail without this exit.
    if (d.number_count == 0) break;
    ASSERT_LT(d.DriverNumberSlots[s], d.number_count) << "slot " << s;
  }
}

class DriverTest : public defs_test::DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    // Mode 'D' takes the codes from the driver, and printer type '1' makes EPSON9.DRV the file
    // load_driver looks for. Cases that need another file or mode change these two.
    opts().CodeMode = 'D';
    opts().PrinterType = '1';
  }
};

TEST_F(DriverTest, CodeLines) {
  struct Case {
    const char* line;
    int index;
    std::string bytes;
  };
  const Case cases[] = {
      {"A=\"\"", 0, ""},
      {"B=\x1b"
       "E",
       1,
       "\x1b"
       "E"},
      {"C=  \"\x1b-1\"  ignored after the quote", 2, "\x1b-1"},
      {"D= \" \x1b"
       "F\"",
       3,
       " \x1b"
       "F"},          // blanks inside the quotes are bytes
      {"E", 4, "E"},  // no "=": the value starts at column 1
      {"F==x", 5, "=x"},
      {"G=\x1b\xb0\xff", 6, "\x1b\xb0\xff"},  // bytes above 127 are kept
      {"O=1234567", 14, "1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Clearing first gives each case an empty pool, so an earlier code can neither use up space
    // nor answer for a line that was not parsed.
    clear_driver();
    parse(c.line);
    EXPECT_EQ(code(c.index), c.bytes);
    expect_tables_sound();
  }
}

TEST_F(DriverTest, EveryCodeTakesAtLeastFiveBytesAndAZero) {
  clear_driver();
  parse(
      "A=\x1b"
      "E");
  // ESC E has two bytes but takes the minimum of five plus the zero, which makes 6. The seven
  // bytes of B exceed the minimum and take 7 + 1 = 8, so the pool stands at 14.
  EXPECT_EQ(driver().pool_used, 6);
  parse("B=1234567");
  EXPECT_EQ(driver().pool_used, 6 + 8);
  EXPECT_EQ(code(0),
            "\x1b"
            "E");
  EXPECT_EQ(code(1), "1234567");
}

TEST_F(DriverTest, NumberLinesAndTheirSlots) {
  struct Case {
    const char* line;
    int slot;
    std::vector<int> numbers;
  };
  // A comma is what completes a number. In "27,51,24" the 24 has none and is dropped, while "x,"
  // has one and counts as 0. The slot column follows the first character of the line: '0' gives
  // 24, 'P' gives 1, '#' gives 31.
  const Case cases[] = {
      {"0=27,51,24,", 24, {27, 51, 24, 9999}},
      {"0=27,51,24", 24, {27, 51, 9999}},  // text after the last comma is ignored
      {"", 0, {9999}},                     // an empty line
      {"P= -5, +7,x,", 1, {-5, 7, 0, 9999}},
      {"#=70000,-70000,", 31, {32767, -32768, 9999}},  // held to 16 bits
      {"*=1,", 0, {1, 9999}},                          // a key without a slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    clear_driver();
    parse("Q=9,");  // a list before, so a slot pointing at 0 would be wrong
    parse(c.line);
    std::vector<int> expected = {9, 9999};
    expected.insert(expected.end(), c.numbers.begin(), c.numbers.end());
    EXPECT_EQ(numbers(), expected);
    // The list of Q takes indexes 0 and 1 (9 and its 9999), so the list under test starts at index
    // 2.
    EXPECT_EQ(driver().DriverNumberSlots[c.slot], 2);
    EXPECT_EQ(driver().DriverNumberSlots[2], 0) << "slot of Q";
  }
}

TEST_F(DriverTest, SlotTable) {
  // The two tables run in parallel: keys[i] belongs to slots[i], 28 of each. The blank is a key
  // without a slot and gives 0, and slots 9, 10, 18 and 26 are not reached from these keys.
  const char* keys = "PQRSTUVW!@Z1%2^6XY79083 5$4#";
  const int slots[] = {1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 16,
                       17, 19, 20, 21, 22, 23, 24, 25, 27, 0,  28, 29, 30, 31};
  for (size_t i = 0; i < std::strlen(keys); ++i)
    EXPECT_EQ(driver_number_slot(keys[i]), slots[i]) << keys[i];
}

TEST_F(DriverTest, CodesOverflowingThePoolAreCutAtAWholeCode) {
  clear_driver();
  // Eleven codes of 17 bytes take 18 each: 198 bytes. The twelfth does not fit, and
  // the driver is cut there: a short code after it is not taken either.
  for (char c = 'A'; c <= 'K'; ++c) {
    std::string line{c, '='};
    parse(line.append(17, c));
  }
  EXPECT_EQ(driver().pool_used, 198);
  parse("L=LLLLLLLLLLLLLLLLL");
  parse("M=");
  EXPECT_EQ(driver().pool_used, 198);
  EXPECT_EQ(code(10), std::string(17, 'K'));
  EXPECT_EQ(code(11), "");
  EXPECT_EQ(code(12), "");
  expect_tables_sound();

  // A code that fills the pool to its last byte is kept whole.
  clear_driver();
  parse("A=" + std::string(199, 'x'));
  EXPECT_EQ(driver().pool_used, 200);
  EXPECT_EQ(code(0), std::string(199, 'x'));
  clear_driver();
  parse("A=" + std::string(200, 'x'));
  EXPECT_EQ(driver().pool_used, 0);
  EXPECT_EQ(code(0), "");
}

TEST_F(DriverTest, NumbersBeyondTheTableAreCutAtAWholeNumberAndTheListIsClosed) {
  clear_driver();
  std::string line = "P=";
  // The line offers 300 numbers for 250 places. The last place is kept for the 9999, so 249
  // numbers remain, the last of them at index 248.
  for (int i = 1; i <= 300; ++i) line += std::to_string(i) + ",";
  parse(line);
  ASSERT_EQ(driver().number_count, kDriverNumberCount);
  EXPECT_EQ(driver().DriverNumbers[248], 249);
  EXPECT_EQ(driver().DriverNumbers[249], 9999);
  // The table is full: a further list is dropped and its slot keeps what it held.
  parse("Q=1,2,");
  EXPECT_EQ(driver().number_count, kDriverNumberCount);
  EXPECT_EQ(driver().DriverNumberSlots[2], 0);
  expect_tables_sound();

  // Many empty lines fill the table with closed lists, one 9999 each.
  clear_driver();
  // An empty line adds just a 9999, so 250 of the 400 fill the table and the other 150 must leave
  // it unchanged.
  for (int i = 0; i < 400; ++i) parse("");
  EXPECT_EQ(driver().number_count, kDriverNumberCount);
  expect_tables_sound();
}

TEST_F(DriverTest, AZeroByteEndsTheLine) {
  clear_driver();
  // The array is passed with its full size of seven bytes. The zero at index 4 must end the line
  // although the size says more follows, so X and Y do not become part of the code.
  const char line[] = {'A', '=', 27, 'E', 0, 'X', 'Y'};
  parse_driver_line(line, sizeof line);
  EXPECT_EQ(code(0),
            "\x1b"
            "E");
  const char numbers_line[] = {'P', '=', '1', ',', 0, '2', ','};
  parse_driver_line(numbers_line, sizeof numbers_line);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 9999}));
}

TEST_F(DriverTest, ControlCodeOutsideTheLettersIsEmpty) {
  // The codes run from index 0 (A) to 14 (O), so 15 is the first one past them. The result is
  // still a pointer to a zero byte, which lets a caller read it without testing for null.
  for (int index : {-1, 15, 1000}) {
    ASSERT_NE(control_code(index), nullptr);
    EXPECT_EQ(control_code(index)[0], 0);
  }
}

TEST_F(DriverTest, DriverFileByPrinterType) {
  // Types '1' to '4' have a file of their own. The others tried here, a zero byte among them, fall
  // to HP.DRV.
  const std::pair<char, const char*> cases[] = {
      {'1', "EPSON9.DRV"}, {'2', "EPSON24.DRV"}, {'3', "IBM9.DRV"}, {'4', "IBM24.DRV"},
      {'5', "HP.DRV"},     {'6', "HP.DRV"},      {'9', "HP.DRV"},   {'\0', "HP.DRV"}};
  for (const auto& [type, name] : cases) EXPECT_STREQ(driver_file_name(type), name) << type;
}

TEST_F(DriverTest, LoadsFromTheCurrentDirectoryFirstThenFromFed91) {
  // IBM9.DRV lies in both folders with different codes, so the text of code A tells which copy was
  // read. IBM24.DRV lies only in FED91 and is found by the second look.
  put("IBM9.DRV", "A=\"here\"\r\nP=1,\r\n");
  put("IBM9.DRV", "A=\"fed91\"\r\n", "FED91");
  put("IBM24.DRV", "A=\"fed91 only\"\n", "FED91");
  opts().PrinterType = '3';
  EXPECT_EQ(load_driver(), 1);
  EXPECT_EQ(code(0), "here");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 9999}));
  opts().PrinterType = '4';
  EXPECT_EQ(load_driver(), 1);
  EXPECT_EQ(code(0), "fed91 only");
  EXPECT_TRUE(numbers().empty()) << "the lists of the driver before are gone";
}

TEST_F(DriverTest, TheLastLineWithoutLineFeedIsNotRead) {
  // B has no line feed after it, so it is lost. A driver file must end its last line with one.
  put("EPSON9.DRV", "A=\"a\"\r\nB=\"b\"");
  ASSERT_EQ(load_driver(), 1);
  EXPECT_EQ(code(0), "a");
  EXPECT_EQ(code(1), "");
}

// The print room only says that none was found; printer setup's loading (the one
// start-up gives the options) shows message 32.
TEST_F(DriverTest, MissingDriverShowsMessage32AndKeepsTheCodesLoadedBefore) {
  EXPECT_EQ(load_driver(), 0);
  EXPECT_EQ(row24().find("Can't find print driver (.DRV)"), std::string::npos) << row24();
  EXPECT_EQ(dialogs::load_printer_driver(), 0);
  EXPECT_NE(row24().find("Can't find print driver (.DRV)"), std::string::npos) << row24();
  EXPECT_EQ(code(0), "") << "no driver loaded yet: every code is empty";

  put("EPSON9.DRV", "A=\"epson\"\r\nB=\"b\"\r\n");
  ASSERT_EQ(load_driver(), 1);
  opts().PrinterType = '5';
  EXPECT_EQ(load_driver(), 0);
  EXPECT_EQ(code(0), "epson");
  EXPECT_EQ(opts().ManualCodes[0][0], 'e') << "CodeMode is applied all the same";
}

TEST_F(DriverTest, CodeModeDGivesTheManualCodesTheFirstFiveBytes) {
  put("EPSON9.DRV", "A=\"1234567\"\r\nB=\"\x1b@\"\r\nL=\"long code L\"\r\n");
  // The 99s make leftovers visible: a byte the load did not write would still be 99, where the
  // checks below expect a code byte or a zero.
  std::memset(opts().ManualCodes, 99, sizeof opts().ManualCodes);
  ASSERT_EQ(load_driver(), 1);
  const uint8_t a[5] = {'1', '2', '3', '4', '5'};
  // A code shorter than five bytes is filled up with zeros.
  const uint8_t b[5] = {27, '@', 0, 0, 0};
  const uint8_t none[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(opts().ManualCodes[0], a, 5), 0);
  EXPECT_EQ(std::memcmp(opts().ManualCodes[1], b, 5), 0);
  // The manual codes are eleven, A to K. C to K are not in this driver and must be zeroed; L, at
  // index 11, has no manual code.
  for (int i = 2; i < 11; ++i) EXPECT_EQ(std::memcmp(opts().ManualCodes[i], none, 5), 0) << i;
  EXPECT_EQ(code(0), "1234567") << "the code itself stays whole";
}

TEST_F(DriverTest, CodeModeMKeepsTheHandSetCodesAndTakesLToOFromTheDriver) {
  put("EPSON24.DRV", "A=\"driver A\"\r\nK=\"driver K\"\r\nL=\"driver L\"\r\nO=\"O\"\r\n");
  opts().PrinterType = '2';
  opts().CodeMode = 'M';
  std::memset(opts().ManualCodes, 0, sizeof opts().ManualCodes);
  const uint8_t a[5] = {27, 'x', 0, 7, 7};  // a zero among the bytes ends the code
  std::memcpy(opts().ManualCodes[0], a, 5);
  // 200 is 0xC8, a byte above 127 that must come through unchanged. The zeros set above end this
  // code after one byte and leave code B empty.
  opts().ManualCodes[10][0] = 200;
  ASSERT_EQ(load_driver(), 1);
  EXPECT_EQ(code(0), "\x1bx");
  EXPECT_EQ(code(10), "\xc8");
  EXPECT_EQ(code(1), "");
  EXPECT_EQ(code(11), "driver L");
  EXPECT_EQ(code(14), "O");
  EXPECT_EQ(opts().ManualCodes[0][3], 7) << "the hand-set bytes are not changed";

  // Back to the driver's codes in mode "D".
  opts().CodeMode = 'D';
  ASSERT_EQ(load_driver(), 1);
  EXPECT_EQ(code(0), "driver A");
  // Mode 'D' writes the driver's codes over the hand-set ones, so the ESC in the first byte is now
  // the 'd' of "driver A".
  EXPECT_EQ(opts().ManualCodes[0][0], 'd');
}

TEST_F(DriverTest, CarriageReturnsAreDroppedByTheLineReader) {
  // Carriage returns go wherever they stand in the line, also between the quotes, so "a\r\rb" is
  // stored as "ab".
  put("EPSON9.DRV", std::string("A=\"a\r\rb\"\r\r\n"));
  ASSERT_EQ(load_driver(), 1);
  EXPECT_EQ(code(0), "ab");
}

}  // namespace
}  // namespace print
