// The program started headless from key scripts: start-up, the main menu, the return
// menu, help, messages and the clean end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::attr_at;
using e2e::cols;
using e2e::first_screen;
using e2e::ProgramImage;
using test_support::file_exists;
using test_support::last_screen;
using test_support::screen_line;

namespace {}  // namespace

TEST(MainMenu, DrawsBarClockAndEndsWithBanner) {
  ProgramImage image;
  auto r = image.run("screen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string menu = first_screen(r.out);
  EXPECT_EQ(screen_line(menu, 25), e2e::kMenuKeyBar);
  EXPECT_EQ(cols(screen_line(menu, 1), 66, 8), "01/02/92");
  EXPECT_EQ(cols(screen_line(menu, 1), 75, 5), "09:30");
  std::string banner = last_screen(r.out);
  EXPECT_EQ(cols(screen_line(banner, 10), 27, 26), "THANK YOU for using Quorva");
  EXPECT_EQ(cols(screen_line(banner, 11), 60, 5), "17101");
}

TEST(MainMenu, EveryQuitKeyEndsTheProgram) {
  for (const char* quit : {"type Q", "type q", "key Esc", "key F10"}) {
    ProgramImage image;
    auto r = image.run(std::string(quit) + "\n");
    EXPECT_EQ(r.exit_code, 0) << quit << ": " << r.err;
    EXPECT_NE(last_screen(r.out).find("THANK YOU for using Quorva"), std::string::npos) << quit;
  }
}

TEST(MainMenu, KeyWithoutItemShowsInvalidValueUntilNextKey) {
  // The menu picker itself ignores a typed key that no item starts with; a start key
  // reaches the menu's own dispatch, where "3" (there is no item 3) is invalid.
  ProgramImage image;
  auto r = image.run("screen\nkey Down\nscreen\n", "3");
  EXPECT_EQ(r.exit_code, 3) << "the script runs out while the menu waits";
  size_t first = r.out.find("--\n");
  ASSERT_NE(first, std::string::npos);
  std::string with_message = r.out.substr(0, first);
  EXPECT_EQ(cols(screen_line(with_message, 24), 3, 13), "Invalid value");
  std::string after = r.out.substr(first + 3);
  EXPECT_EQ(screen_line(after, 24).find("Invalid value"), std::string::npos);
}

TEST(MainMenu, StartKeyThatIsNoItemShowsMessageOnce) {
  ProgramImage image;
  auto r = image.run("screen\n", "x");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(cols(screen_line(first_screen(r.out), 24), 3, 13), "Invalid value");
}

TEST(MainMenu, HelpScreenShowsTheTextsOfTheOfferedKeys) {
  ProgramImage image;
  auto r = image.run("key F1\nscreen\nkey Enter\nscreen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string help = first_screen(r.out);
  EXPECT_EQ(cols(screen_line(help, 3), 17, 32), "Display function key HELP screen");
  EXPECT_EQ(cols(screen_line(help, 12), 17, 29), "Return to the previous screen");
  // Keys F2..F9 are not offered: their help rows hold the one-blank text.
  EXPECT_EQ(cols(screen_line(help, 4), 17, 1), " ");
}

TEST(MainMenu, ClockFollowsTheScript) {
  ProgramImage image;
  auto r = image.run("date 04/15/92\ntime 23:59:10\nscreen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string line = screen_line(first_screen(r.out), 1);
  EXPECT_EQ(cols(line, 66, 8), "04/15/92");
  EXPECT_EQ(cols(line, 75, 5), "23:59");
}

TEST(ReturnMenu, OpensFromItemOneAndEscGoesBack) {
  ProgramImage image;
  auto r = image.run("type 1\nscreen\nkey Esc\nscreen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(screen_line(first_screen(r.out), 25), e2e::kMenuKeyBar);
  EXPECT_NE(last_screen(r.out).find("THANK YOU"), std::string::npos);
}

TEST(StartUp, AMissingOrDamagedDataFileIsAFatalStopThatNamesTheFile) {
  // Message 0 on the screen; on standard error each place the file was looked for,
  // its own folder first.
  struct Case {
    const char* name;
    const char* content;  // null: the file is removed
    const char* why;
    bool federal_too;  // the file was looked for in C:\FED91 as well
  };
  const Case cases[] = {
      {"PASCRN1.S91", nullptr, "it is missing", true},
      {"PASCRN1.S91", "not a screen file", "it is damaged", true},
      // An empty file reads as a definition without screens.
      {"PASCRN1.S91", "", "it is damaged", false},
      {"PAFORMS.S91", nullptr, "it is missing", true},
      {"DE91.S91", nullptr, "it is missing", true},
  };
  for (const Case& c : cases) {
    ProgramImage image;
    const std::string file = image.home() + "/" + c.name;
    if (c.content == nullptr)
      std::remove(file.c_str());
    else
      test_support::write_file(file, c.content);
    auto r = image.run("type Q\n");
    EXPECT_EQ(r.exit_code, 8) << c.name;
    EXPECT_NE(last_screen(r.out).find("Program disk not in B: or not installed"), std::string::npos)
        << c.name;
    const std::string own = std::string("pa91: cannot read the data file C:\\PA91\\") + c.name +
                            " (" + file + "): " + c.why + "\n";
    const std::string second = std::string("pa91: cannot read the data file C:\\FED91\\") + c.name +
                               ": its folder is missing\n";
    EXPECT_EQ(r.err, c.federal_too ? own + second : own)
        << c.name << (c.content ? " damaged" : " missing");
  }
}

TEST(StartUp, ADriveCThatIsNoFolderIsRefusedByName) {
  // A mistyped --drive=C: is named at once, not reported as every data file unreadable;
  // the drive image's own folder around the program still starts.
  ProgramImage image;
  test_support::write_file(image.root() + "/a-file", "not a folder");
  struct Case {
    std::string folder;
    int status;
  };
  const Case cases[] = {
      {image.root() + "/nowhere", 2},
      {image.root() + "/a-file", 2},
      {image.root(), 0},
  };
  for (const Case& c : cases) {
    auto r = image.run("type Q\n", "--drive=C:" + c.folder);
    EXPECT_EQ(r.exit_code, c.status) << c.folder << ": " << r.err;
    if (c.status == 2) {
      EXPECT_EQ(r.err, "pa91: --drive=C:" + c.folder + ": there is no such folder\n");
    }
  }
}

TEST(StartUp, AHeadlessRunSetsUpNoTerminal) {
  // With a key script the program never looks for a terminal description, even with
  // TERM naming one: the headless path does no terminal set-up at all. (A sanitizer
  // build's leak check cannot run under strace.)
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  ProgramImage image;
  const std::string log = image.root() + "/files.log", wrapper = image.root() + "/traced";
  test_support::write_file(
      wrapper,
      "#!/bin/sh\nexec env TERM=xterm-256color ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e "
      "trace=%file -o '" +
          log + "' '" + image.binary() + "' \"$@\"\n");
  ASSERT_EQ(std::system(("chmod +x '" + wrapper + "'").c_str()), 0);
  auto r = test_support::run_program(wrapper, "screen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(screen_line(first_screen(r.out), 25), e2e::kMenuKeyBar);
  const std::string files = test_support::read_file(log);
  ASSERT_NE(files.find("PASCRN1.S91"), std::string::npos) << "the trace saw no file at all";
  EXPECT_EQ(files.find("terminfo"), std::string::npos) << files;
}

TEST(StartUp, NotEnoughMemoryIsAFatalStopWithMessageFour) {
  ProgramImage image;
  auto r = image.run("memory 16\ntype Q\n");
  EXPECT_EQ(r.exit_code, 8);
  EXPECT_NE(last_screen(r.out).find("Not enough memory"), std::string::npos);
  EXPECT_EQ(r.err, "") << "every data file was read";
}

TEST(Shutdown, WritesOptionsInTheProgramsFolder) {
  ProgramImage image;
  auto r = image.run("type Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(file_exists(image.home() + "/DE91.OPT"));
  std::string opt = test_support::read_file(image.home() + "/DE91.OPT");
  EXPECT_NE(opt.find("\r\nD11NN1YNYYNN1Y\r\n"), std::string::npos);
}

namespace {
// Attribute of row r, column c from an `attrs` dump (160 hex digits a row).
}  // namespace

TEST(MainMenu, KeyBarColoursFollowDisplayKindAndOptions) {
  struct Case {
    const char* name;
    const char* args;
    const char* options;  // DE91.OPT contents, or null for none
    int title_attr, edit_field_attr;
  } cases[] = {
      {"colour defaults", "", nullptr, 0x1B, 0x71},
      {"monochrome defaults", "--mono", nullptr, 0x0F, 0x70},
      // Colour 6 (titles) 14, colour 4 (fields) 2 on background 1.
      {"options file", "", "E01071502111404071515\r\n", 0x1E, 0x21},
  };
  for (const auto& c : cases) {
    ProgramImage image;
    if (c.options) test_support::write_file(image.home() + "/DE91.OPT", c.options);
    auto r = image.run("attrs\ntype Q\n", c.args);
    ASSERT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
    std::string dump = first_screen(r.out);
    EXPECT_EQ(attr_at(dump, 25, 1), c.title_attr) << c.name;
    EXPECT_EQ(attr_at(dump, 25, 3), c.edit_field_attr) << c.name;
  }
}

TEST(ReturnMenu, LeavingTheReturnListPutsTheMenusKeysBack) {
  // Save a return so that the load list has something to show, then leave the list
  // with Esc: the return menu's key bar must not keep the list's Go and NewDir.
  ProgramImage image;
  auto r = image.run(
      "type 1\ntype 1\nkey F2\nkey Tab\ntype ADAMS\nkey F2\nkey Esc\n"
      "type 1\ntype 2\nscreen\nkey Esc\nscreen\n");
  EXPECT_EQ(r.exit_code, 3);
  std::string list = first_screen(r.out);
  EXPECT_NE(screen_line(list, 5).find("ADAMS"), std::string::npos);
  EXPECT_EQ(cols(screen_line(list, 25), 1, 24), "F1 Help F2  Go  F3NewDir");
  EXPECT_EQ(screen_line(last_screen(r.out), 25), e2e::kMenuKeyBar);
}

TEST(ReturnMenu, AFailedLoadsMessageIsStillShownOnTheMainMenu) {
  // A return file that breaks off after its header: loading it fails with message 28,
  // the return menu ends, and the main menu's redraw keeps the message until the
  // next key.
  ProgramImage image;
  std::string header(41, ' ');
  header[0] = 'H';
  header[1] = 41;
  header[2] = 0;
  test_support::write_file(image.home() + "/BROKEN.PA1", header + std::string("\x02\x00", 2));
  auto r = image.run("type 1\ntype 2\nkey Enter\nscreen\n");
  EXPECT_EQ(r.exit_code, 3);
  std::string menu = first_screen(r.out);
  EXPECT_EQ(screen_line(menu, 25), e2e::kMenuKeyBar);
  EXPECT_EQ(cols(screen_line(menu, 24), 3, 24), "Error loading tax return");
}

TEST(ReturnMenu, HelpLeavesNothingOfItsFrameBehind) {
  ProgramImage image;
  auto r = image.run("type 1\nkey F1\nscreen\nkey Enter\nscreen\n");
  EXPECT_EQ(r.exit_code, 3);
  std::string help = first_screen(r.out), after = last_screen(r.out);
  EXPECT_NE(help.find("Display function key HELP screen"), std::string::npos);
  EXPECT_EQ(after.find("Display function key HELP screen"), std::string::npos);
  EXPECT_EQ(after.find("Return to the previous screen"), std::string::npos);
  // The main menu stands under the return menu again.
  EXPECT_NE(after.find("Tax return menu"), std::string::npos);
}
