// The printer driver at start-up, run by the real program headless: a driver that
// cannot be found is told on the main menu (message 32) and the program goes on; the
// driver of the saved printer type is the one loaded, and record V of DE91.OPT comes
// back with its codes (or with the hand-set codes).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_image.h"

using e2e::ProgramImage;
using test_support::last_screen;
using test_support::screen_line;

namespace {

std::string first_screen(const std::string& out) {
  const size_t end = out.find("--\n");
  return end == std::string::npos ? "" : out.substr(0, end);
}

TEST(PrinterDriverE2E, MissingDriverAtStartUpShowsMessage32OnTheMainMenu) {
  ProgramImage image;
  std::filesystem::remove(image.home() + "/EPSON9.DRV");
  auto r = image.run("screen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string menu = first_screen(r.out);
  EXPECT_EQ(screen_line(menu, 24).substr(2, 30), "Can't find print driver (.DRV)");
  EXPECT_NE(menu.find("MAIN MENU"), std::string::npos) << menu;
  EXPECT_NE(last_screen(r.out).find("THANK YOU for using Quorva"), std::string::npos);
}

TEST(PrinterDriverE2E, ADriverInFed91IsTakenWithoutAMessage) {
  ProgramImage image;
  std::filesystem::create_directories(image.root() + "/FED91");
  std::filesystem::rename(image.home() + "/EPSON9.DRV", image.root() + "/FED91/EPSON9.DRV");
  auto r = image.run("screen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(screen_line(first_screen(r.out), 24).find("Can't find"), std::string::npos);
}

TEST(PrinterDriverE2E, TheDriverOfTheSavedPrinterTypeIsLoaded) {
  // Printer type 3 (IBM 9-pin) kept in DE91.OPT: only IBM9.DRV is needed.
  ProgramImage image;
  auto first = image.run("type Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  std::string options = test_support::read_file(image.home() + "/DE91.OPT");
  const size_t s = options.find("\r\nS1");
  ASSERT_NE(s, std::string::npos);
  options[s + 3] = '3';
  test_support::write_file(image.home() + "/DE91.OPT", options);
  std::filesystem::remove(image.home() + "/EPSON9.DRV");
  auto r = image.run("screen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(screen_line(first_screen(r.out), 24).find("Can't find"), std::string::npos);
  std::filesystem::remove(image.home() + "/IBM9.DRV");
  r = image.run("screen\ntype Q\n");
  EXPECT_EQ(screen_line(first_screen(r.out), 24).substr(2, 30), "Can't find print driver (.DRV)");
}

// Record V as the program writes it: the code mode, then eleven codes of five
// two-character numbers.
std::string record_v(char mode, const std::vector<std::vector<int>>& codes) {
  std::string v = "V";
  v += mode;
  for (size_t i = 0; i < 11; ++i) {
    for (size_t k = 0; k < 5; ++k) {
      const int n = i < codes.size() && k < codes[i].size() ? codes[i][k] : 0;
      char two[3];
      std::snprintf(two, sizeof two, "%2d", n);
      v += n == 0 ? std::string("  ") : std::string(two);
    }
  }
  return v;
}

std::string option_line(const std::string& file, char letter) {
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    if (file[at] == letter) return file.substr(at, end - at);
    at = end + 2;
  }
  return "";
}

// The options round trip reloads the driver: in mode "D" the codes of the driver of
// the saved printer type are what the program writes back in record V; in mode "M"
// the hand-set codes come back as they were.
TEST(PrinterDriverE2E, RecordVComesBackWithTheDriverOrTheHandSetCodes) {
  struct Case {
    char type;
    char mode;
    std::vector<std::vector<int>> given, saved;
  };
  const Case cases[] = {
      // IBM9.DRV: A DC2, B ESC ":", C ESC "-" "1", D ESC "-" "0", E ESC "3" 18, F ESC "A" FF
      // ESC "2", G ESC "6", H ESC "G", I ESC "E", J ESC "F", K ESC "H" ESC "W" "0".
      {'3',
       'D',
       {{1, 2, 3}, {4}},
       {{18},
        {27, 58},
        {27, 45, 49},
        {27, 45, 48},
        {27, 51, 18},
        {27, 65, 12, 27, 50},
        {27, 54},
        {27, 71},
        {27, 69},
        {27, 70},
        {27, 72, 27, 87, 48}}},
      {'3', 'M', {{27, 69}, {}, {7, 7, 7, 7, 7}}, {{27, 69}, {}, {7, 7, 7, 7, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ProgramImage image;
    auto first = image.run("type Q\n");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const std::string path = image.home() + "/DE91.OPT";
    std::string options = test_support::read_file(path);
    const std::string s = option_line(options, 'S'), v = option_line(options, 'V');
    options.replace(options.find(s), s.size(), std::string("S") + c.type + "1");
    options.replace(options.find(v), v.size(), record_v(c.mode, c.given));
    test_support::write_file(path, options);

    auto r = image.run("type Q\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(option_line(test_support::read_file(path), 'V'), record_v(c.mode, c.saved));
  }
}

}  // namespace
