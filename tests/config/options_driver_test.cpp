// The options load the printer driver: apply_defaults for printer type "1", and
// record V for the type the S record before it gave, in its code mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/options.h"
#include "fixtures/defs/def_builder.h"
#include "print/driver.h"
#include "program_data.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace config {
namespace {

Options& opts() {
  return config::options_state().options;
}
std::string code(int index) {
  return reinterpret_cast<const char*>(print::control_code(index));
}

// Record V with the code mode and code "A" given; every other number two blanks.
std::string record_v(char mode, const std::string& code_a) {
  std::string v = "V";
  v += mode;
  v += code_a;
  v.resize(112, ' ');
  return v;
}

class OptionsDriverTest : public defs_test::DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    config::options_state().StartDrive = 2;
    std::strcpy(config::options_state().ProgramDir, "C:\\PA91");
    config::options_state().driver_loader = print::load_driver;
    put("EPSON9.DRV", "A=\"\x1bP\"\r\nL=\"\x0f\"\r\n");
    put("IBM9.DRV", "A=\"\x12\"\r\nB=\"\x1b:\"\r\nL=\"ibm L\"\r\n");
  }
  void load_text(const std::string& text) {
    put("DE91.OPT", text);
    screen::TextStream stream;
    ASSERT_TRUE(stream.open("DE91.OPT"));
    load_options(stream);
  }
};

TEST_F(OptionsDriverTest, DefaultsLoadTheEpsonNinePinDriver) {
  apply_defaults();
  EXPECT_EQ(opts().PrinterType, '1');
  EXPECT_EQ(code(0), "\x1bP");
  EXPECT_EQ(opts().ManualCodes[0][0], 27);
  EXPECT_EQ(opts().ManualCodes[0][1], 'P');
}

TEST_F(OptionsDriverTest, RecordVLoadsTheDriverOfTheTypeReadBefore) {
  // Mode "D": the driver's codes replace the numbers of record V.
  load_text("S31\r\n" + record_v('D', " 1 2 3") + "\r\n");
  EXPECT_EQ(code(1), "\x1b:");
  EXPECT_EQ(opts().ManualCodes[0][0], 0x12);
  EXPECT_EQ(opts().ManualCodes[0][1], 0);

  // Mode "M": the numbers of record V are codes A to K; L comes from the driver.
  load_text("S31\r\n" + record_v('M', "2769") + "\r\n");
  EXPECT_EQ(code(0),
            "\x1b"
            "E");
  EXPECT_EQ(code(1), "");
  EXPECT_EQ(code(11), "ibm L");

  // An S record after V changes the type but loads nothing.
  load_text("S11\r\n" + record_v('D', "") + "\r\nS31\r\n");
  EXPECT_EQ(opts().PrinterType, '3');
  EXPECT_EQ(code(0), "\x1bP");
}

TEST_F(OptionsDriverTest, SavedOptionsLoadBackWithTheSameCodes) {
  apply_defaults();
  opts().PrinterType = '3';
  opts().CodeMode = 'M';
  const uint8_t a[5] = {27, 120, 49, 0, 0};
  std::memset(opts().ManualCodes, 0, sizeof opts().ManualCodes);
  std::memcpy(opts().ManualCodes[0], a, 5);
  opts().ManualCodes[4][0] = 255;
  ASSERT_EQ(save_options(), 0);

  reset_program_data();
  config::options_state().driver_loader = print::load_driver;
  screen::TextStream stream;
  ASSERT_TRUE(stream.open("DE91.OPT"));
  load_options(stream);
  EXPECT_EQ(opts().CodeMode, 'M');
  EXPECT_EQ(code(0), "\x1bx1");
  EXPECT_EQ(code(4), "\xff");
  EXPECT_EQ(code(11), "ibm L") << "L to O from IBM9.DRV";
}

TEST_F(OptionsDriverTest, WithoutALoaderTheOptionsLoadNoDriver) {
  config::options_state().driver_loader = nullptr;
  apply_defaults();
  EXPECT_EQ(code(0), "");
}

}  // namespace
}  // namespace config
