// The printer driver at start-up, run by the real program headless: a driver that
// cannot be found is told on the main menu (message 32), and the program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_image.h"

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

}  // namespace
