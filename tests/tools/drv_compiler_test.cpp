// drvc: the driver sources it refuses, the bytes it writes, its dump, and the five
// shipped drivers as the program loads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drv/drv.h"
#include "fixtures/defs/def_builder.h"
#include "print/driver.h"
#include "program_data.h"
#include "support/test_support.h"

namespace {

// The six codes of the printer reset, and a header.
const char* kReset =
    "driver TEST\n"
    "A = ESC \"P\"\n"
    "M = DC2\n"
    "D = ESC \"-\" \"0\"\n"
    "F = ESC \"2\"\n"
    "J = ESC \"F\"\n"
    "K = ESC \"H\"\n";

// Gives the messages one per line, so an empty string means the source was accepted. The compiled
// driver is dropped.
std::string errors_of(const std::string& source) {
  drv::Driver d;
  std::string out;
  for (const drv::Error& e : drv::compile(source, d)) out += e.message + "\n";
  return out;
}

TEST(DrvCompiler, WritesCodesInLetterOrderAndNumberLines) {
  drv::Driver d;
  // The codes come in the order A, M, D, F, J, K, B, C, so the expected bytes show that the writer
  // sorts them by letter.
  const auto errors = drv::compile(std::string(kReset) +
                                       "B = 27 \"(s12H\"   # twelve pitch\n"
                                       "C = \"\"\n"
                                       "numbers P = 66, -80\n"
                                       "numbers \"#\" =\n",
                                   d);
  ASSERT_TRUE(errors.empty()) << errors.front().message;
  EXPECT_EQ(d.name, "TEST");
  // C was given as empty and is written as C="", while E, which was not given, has no line. A
  // number list keeps a comma after its last number, and an empty list is the bare key. The
  // literals are split after \x1b where a hex digit follows, because "\x1b2" would be read as one
  // longer escape.
  EXPECT_EQ(drv::write_driver(d),
            "A=\"\x1bP\"\r\nB=\"\x1b(s12H\"\r\nC=\"\"\r\nD=\"\x1b-0\"\r\nF=\"\x1b"
            "2\"\r\n"
            "J=\"\x1b"
            "F\"\r\nK=\"\x1bH\"\r\nM=\"\x12\"\r\nP=66,-80,\r\n#=\r\n");
}

// Each case but the last few adds one bad line to a complete driver, so the reset codes cannot be
// what is refused. A case passes when its words appear anywhere in the joined messages.
TEST(DrvCompiler, Refusals) {
  struct Case {
    std::string source;
    const char* says;
  };
  const std::string r = kReset;
  // A code is written between double quotes on a line ended by carriage return and line feed, and
  // is read back as a zero-ended string. That is why those four bytes cannot stand inside one,
  // whether given by name or by number. In the same way 9999 marks the end of a number list and
  // cannot be a member of it.
  const Case cases[] = {
      {r + "B = NUL", "zero byte"},
      {r + "B = 0", "zero byte"},
      {r + "B = LF", "line feed"},
      {r + "B = 10", "line feed"},
      {r + "B = CR", "carriage return"},
      {r + "B = 34", "double quote"},
      {r + "B = 256", "not a byte value"},
      {r + "B = ESC \"\xc3\xa9\"", "printable ASCII only"},
      {r + "B = BOGUS", "unknown byte name"},
      {r + "B = \"open", "not closed"},
      {r + "A = ESC", "given twice"},
      {r + "Z = ESC", "codes A to O"},
      {r + "numbers A = 1", "key character"},
      {r + "numbers P = 1, x", "not a number"},
      {r + "numbers P = 40000", "not a number"},
      {r + "numbers P = 9999", "closes a list"},
      {r + "numbers P = 1\nnumbers P = 2", "given twice"},
      {"A = ESC\n", "must begin with"},
      {"driver test\n", "upper-case"},
      {"driver TEST\nA = ESC\n", "code M is part of the printer reset"},
      {r + "H = \"" + std::string(170, 'x') + "\"\n", "200-byte pool"},
      {"driver HP laser\nA = ESC \"E\" ESC \"(10U\"\nM = 1\nD = 1\nF = 1\nJ = 1\nK = 1\n",
       "must not reset the printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string errors = errors_of(c.source);
    // A wrong wording fails as well as a missing refusal, and the output then shows both the words
    // wanted and the messages found.
    EXPECT_NE(errors.find(c.says), std::string::npos) << c.says << ": " << errors;
  }
  // The same reset code is fine for a dot-matrix driver, which sends A only on request.
  EXPECT_EQ(errors_of("driver EPSON\nA = ESC \"E\"\nM = 1\nD = 1\nF = 1\nJ = 1\nK = 1\n"), "");
}

TEST(DrvCompiler, PoolAndNumberLimitsAreExact) {
  // Fifteen codes: fourteen of 5 bytes (6 each, 84) and one that brings the pool to 200.
  std::string full = "driver FULL\n";
  for (char c = 'A'; c <= 'N'; ++c)
    full += std::string(1, c) + " = \"" + c + c + c + c + c + "\"\n";
  drv::Driver d;
  // Each code costs its length and one byte more: 115 + 1 = 116, and 84 + 116 = 200, which just
  // fits. With 116 characters the sum is 201 and the driver is refused.
  EXPECT_TRUE(drv::compile(full + "O = \"" + std::string(115, 'o') + "\"\n", d).empty());
  EXPECT_EQ(drv::pool_bytes(d), 200);
  EXPECT_NE(errors_of(full + "O = \"" + std::string(116, 'o') + "\"\n").find("pool"),
            std::string::npos);

  // 249 numbers and their 9999 fill the table; one more does not fit.
  std::string numbers = "numbers P = 1";
  // The string already holds one number, so the loop adds 248 to reach 249. The closing 9999 takes
  // place 250.
  for (int i = 1; i < 249; ++i) numbers += ", 1";
  EXPECT_EQ(errors_of(std::string(kReset) + numbers + "\n"), "");
  EXPECT_NE(errors_of(std::string(kReset) + numbers + ", 1\n").find("250"), std::string::npos);
}

// The codes and lists are picked to strain the dump: a byte above 127, a blank, DEL, a digit as a
// list key and a negative number. Bytes are compared, not source text, since the dump may spell
// the same code in another way.
TEST(DrvCompiler, DumpCompilesBackToTheSameBytes) {
  drv::Driver d;
  ASSERT_TRUE(drv::compile(std::string(kReset) + "B = ESC \" (s\" 200 SP DEL\nnumbers 0 = 27, 51\n"
                                                 "numbers \"#\" = -1\n",
                           d)
                  .empty());
  const std::string bytes = drv::write_driver(d);
  const std::string source = drv::dump("TEST", bytes, false);
  drv::Driver again;
  const auto errors = drv::compile(source, again);
  ASSERT_TRUE(errors.empty()) << source << errors.front().message;
  EXPECT_EQ(drv::write_driver(again), bytes) << source;
}

// The shipped drivers, compiled from data/drivers and loaded by the program's reader.
class ShippedDrivers : public defs_test::DriveTest {
 protected:
  // Index 0 is code A. The text is copied up to its first zero byte, so the result stays valid
  // when another driver is loaded.
  std::string code(int index) { return reinterpret_cast<const char*>(print::control_code(index)); }
};

TEST_F(ShippedDrivers, TheProgramLoadsWhatTheSourcesSay) {
  const struct {
    char type;
    const char* name;
  } drivers[] = {{'1', "EPSON9"}, {'2', "EPSON24"}, {'3', "IBM9"}, {'4', "IBM24"}, {'5', "HP"}};
  for (const auto& dr : drivers) {
    SCOPED_TRACE(dr.name);
    const std::string source =
        test_support::read_file(std::string(PA91_SOURCE_DIR) + "/data/drivers/" + dr.name + ".txt");
    drv::Driver d;
    const auto errors = drv::compile(source, d);
    ASSERT_TRUE(errors.empty()) << errors.front().message;
    const std::string shipped =
        test_support::read_file(std::string(PA91_HOME) + "/" + dr.name + ".DRV");
    // This ties the file in the program folder to its source: a driver edited without a rebuild
    // fails here.
    EXPECT_EQ(shipped, drv::write_driver(d)) << "the drive image holds the compiled source";

    put(std::string(dr.name) + ".DRV", shipped);
    // The printer type must be set before load_driver, which picks the driver by it.
    config::options_state().options.PrinterType = dr.type;
    config::options_state().options.CodeMode = 'D';
    ASSERT_EQ(print::load_driver(), 1);
    EXPECT_LE(print::driver_state().pool_used, print::kCodePoolSize);
    EXPECT_FALSE(print::driver_state().pool_cut);
    for (int i = 0; i < drv::kCodeCount; ++i) {
      // From here the program's own reader is held against the compiler: both must give the same
      // bytes for each letter, so a difference in how they read the format shows up.
      EXPECT_EQ(code(i), d.codes[i]) << static_cast<char>('A' + i);
      for (char bad : {'\0', '\n', '\r', '"'})
        EXPECT_EQ(d.codes[i].find(bad), std::string::npos) << static_cast<char>('A' + i);
    }
    // The printer reset: every part of it does something.
    for (char c : {'A', 'M', 'D', 'F', 'J', 'K'}) EXPECT_FALSE(code(c - 'A').empty()) << c;
    // The underline pair, bold pair and condensed pair end what they start.
    for (char c : {'C', 'D', 'I', 'J', 'L', 'M'}) EXPECT_FALSE(code(c - 'A').empty()) << c;
    // Of the five sources, HP alone must carry the laser mark.
    EXPECT_EQ(d.laser, dr.type == '5');
    // The name and the laser mark are handed to the dump beside the bytes. Compiling the dump must
    // lead back to the shipped file, which closes the circle from source to bytes and back.
    const std::string dumped = drv::dump(dr.name, shipped, d.laser);
    drv::Driver again;
    ASSERT_TRUE(drv::compile(dumped, again).empty()) << dumped;
    EXPECT_EQ(drv::write_driver(again), shipped);
  }
}

TEST_F(ShippedDrivers, TheLaserPageStartCodeDoesNotResetThePrinter) {
  put("HP.DRV", test_support::read_file(std::string(PA91_HOME) + "/HP.DRV"));
  // The test above loads HP.DRV as type '5'; here it is loaded as type '6'.
  config::options_state().options.PrinterType = '6';
  ASSERT_EQ(print::load_driver(), 1);
  const std::string a = code(0);
  EXPECT_FALSE(a.empty());
  // The literal is split because E is a hex digit and would otherwise join the escape.
  EXPECT_EQ(a.find("\x1b"
                   "E"),
            std::string::npos);
  // The reset leaves 10 characters per inch, no underline, 6 lines per inch, medium.
  std::string reset;
  // The parts are joined in the order A, M, D, F, J, K, and the wanted sequences are then looked
  // for anywhere in the whole. The test thus does not fix which letter carries which sequence.
  for (char c : {'A', 'M', 'D', 'F', 'J', 'K'}) reset += code(c - 'A');
  for (const char* part : {"\x1b(s10H", "\x1b&d@", "\x1b&l6D", "\x1b(s0B"})
    EXPECT_NE(reset.find(part), std::string::npos) << part;
}

TEST_F(ShippedDrivers, EpsonResetCancelsEveryModeTheOtherCodesTurnOn) {
  put("EPSON9.DRV", test_support::read_file(std::string(PA91_HOME) + "/EPSON9.DRV"));
  config::options_state().options.PrinterType = '1';
  ASSERT_EQ(print::load_driver(), 1);
  std::string reset;
  // Joining the six codes first lets one code hold several of the sequences below, so they can
  // move between letters without breaking the test.
  for (char c : {'A', 'M', 'D', 'F', 'J', 'K'}) reset += code(c - 'A');
  // pica, condensed off, underline off, 1/6 inch, emphasized off, double-strike off,
  // double width off, italic off.
  for (const char* part : {"\x1bP", "\x12", "\x1b-0",
                           "\x1b"
                           "2",
                           "\x1b"
                           "F",
                           "\x1bH", "\x1bW0",
                           "\x1b"
                           "5"})
    EXPECT_NE(reset.find(part), std::string::npos) << part;
}

}  // namespace
