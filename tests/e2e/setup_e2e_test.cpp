// The setup menu (main menu "4") and the federal program (main menu "6") run by the
// real program headless: what the user types lands in DE91.OPT, the colours change
// the next screen, and the federal program is started in place of this one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::attr_at;
using e2e::ProgramImage;
using e2e::screens_of;
using test_support::file_exists;
using test_support::last_screen;
using test_support::read_file;
using test_support::screen_line;
using test_support::write_file;

namespace {

namespace fs = std::filesystem;

// The record of DE91.OPT with this letter, without its line end.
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

// The options file as a first run writes it, with one record replaced.
void write_options_with(const ProgramImage& image, char letter, const std::string& payload) {
  auto first = image.run("type Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::string path = image.home() + "/DE91.OPT";
  std::string options = read_file(path);
  const std::string old = option_line(options, letter);
  ASSERT_FALSE(old.empty());
  options.replace(options.find(old), old.size(), std::string(1, letter) + payload);
  write_file(path, options);
}

}  // namespace

TEST(SetupE2E, DirectoriesTypedInLowerCaseAreSavedInUpperCaseWithTheOthersAsHeld) {
  ProgramImage image;
  fs::create_directories(image.root() + "/RETURNS");
  // A federal data directory held with trailing blanks, as another program may write it.
  write_options_with(image, 'A', "C:\\PA91      ");
  auto r = image.run("type 4\ntype 1\ntype c:\\returns\nkey Esc\nkey Esc\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string options = read_file(image.home() + "/DE91.OPT");
  EXPECT_EQ(option_line(options, 'B'), "BC:\\RETURNS");
  EXPECT_EQ(option_line(options, 'A'), "AC:\\PA91") << "a field not edited is kept, trimmed";
  EXPECT_EQ(option_line(options, 'C'), "CC:\\PA91");
}

TEST(SetupE2E, DirectoryThatDoesNotExistGivesMessage24) {
  ProgramImage image;
  auto r = image.run(
      "type 4\ntype 1\ntype c:\\nowhere\nkey Esc\nscreen\nkey Ctrl-End\ntype c:\nkey Esc\n"
      "key Esc\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto list = screens_of(r.out);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(screen_line(list[0], 24).substr(2, 26), "Drive and/or path invalid.");
  EXPECT_NE(screen_line(list[0], 5).find("c:\\nowhere"), std::string::npos)
      << "the page stays, the text as typed";
  EXPECT_EQ(option_line(read_file(image.home() + "/DE91.OPT"), 'B'), "BC:\\");
}

// Colour 1 is the background of the ordinary screen: the main menu drawn after the
// setup menu clears its screen in it.
TEST(SetupE2E, ColourOneGivesTheBackgroundOfTheNextScreen) {
  struct Case {
    const char* typed;
    int clear_attr;
    const char* saved;
  };
  for (const Case& c :
       {Case{"9", 0x17, "E9 071507111104071515"}, Case{"2", 0x27, "E2 071507111104071515"},
        Case{"12", 0x47, "E12071507111104071515"}}) {
    SCOPED_TRACE(c.typed);
    ProgramImage image;
    auto r = image.run(std::string("type 4\ntype 2\ntype ") + c.typed +
                       "\nkey Esc\nkey Esc\nattrs\ntype Q\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto list = screens_of(r.out);
    ASSERT_GE(list.size(), 1u);
    EXPECT_EQ(attr_at(list[0], 2, 1), c.clear_attr);
    EXPECT_EQ(attr_at(list[0], 23, 80), c.clear_attr);
    EXPECT_EQ(option_line(read_file(image.home() + "/DE91.OPT"), 'E'), c.saved);
  }
}

TEST(SetupE2E, ChangingTheTemporaryDirectoryMovesTheWorkFile) {
  // A return holds the work file; the temporary directory changes from the editor's
  // setup key. The run ends by starting the federal program in its place (a run that
  // ends by itself removes its work file): that program looks where the file is.
  ProgramImage image;
  fs::create_directories(image.root() + "/WORK");
  fs::create_directories(image.root() + "/FED91");
  const std::string r0 = image.root();
  const std::string fed = r0 + "/FED91/FED91.EXE";
  write_file(fed, "#!/bin/sh\n{ test -f '" + r0 + "/WORK/TEMP!.S91' && echo moved\n  test -f '" +
                      r0 + "/PA91/TEMP!.S91' && echo left\n} > '" + r0 + "/RECORD.TXT'\nexit 0\n");
  chmod(fed.c_str(), 0755);
  auto r = image.run(
      "type 1\ntype 1\nkey Alt-S\ntype 1\nkey Tab\nkey Tab\nkey Ctrl-End\ntype c:\\work\n"
      "key Esc\nkey Esc\nkey Esc\ntype Y\ntype 6\nkey Ctrl-End\ntype c:\\fed91\nkey "
      "Enter\nscreen\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(r0 + "/RECORD.TXT"), "moved\n");
}

namespace {

// FED91.EXE in dir: a script that writes what it was given and found into
// RECORD.TXT at the drive's root.
void install_federal_script(const ProgramImage& image, const std::string& dir) {
  const std::string r = image.root();
  const std::string path = r + "/" + dir + "/FED91.EXE";
  write_file(path,
             "#!/bin/sh\n{\n  echo \"arg0=$0\"\n  echo \"argc=$#\"\n"
             "  test -f '" +
                 r +
                 "/PA91/DE91.OPT' && echo options=yes\n"
                 "  test -f '" +
                 r +
                 "/PA91/TEMP!.S91' && echo work=yes\n"
                 "  cp '" +
                 r + "/PA91/DE91.OPT' '" + r +
                 "/OPTSEEN.TXT'\n"
                 "} > '" +
                 r + "/RECORD.TXT'\nexit 0\n");
  chmod(path.c_str(), 0755);
}

}  // namespace

TEST(FederalE2E, StartsTheFederalProgramFromTheDirectoryTyped) {
  ProgramImage image;
  install_federal_script(image, "FED91");
  auto r = image.run("type 6\nkey Ctrl-End\ntype c:\\fed91\nkey Enter\nscreen\n");
  EXPECT_EQ(r.exit_code, 0) << "the script's own status: " << r.err;
  const std::string record = read_file(image.root() + "/RECORD.TXT");
  EXPECT_NE(record.find("arg0=" + image.root() + "/FED91/FED91.EXE\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find("argc=0\n"), std::string::npos) << record;
  EXPECT_NE(record.find("options=yes\n"), std::string::npos) << "saved before the start";
  EXPECT_EQ(option_line(read_file(image.root() + "/OPTSEEN.TXT"), 'X').substr(0, 9), "Xc:\\fed91");
  // The terminal is handed over blank: the federal program does not start over our
  // panels.
  const std::string handed_over = last_screen(r.out);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(screen_line(handed_over, row), std::string(80, ' ')) << "row " << row;
}

TEST(FederalE2E, AFederalProgramThatCannotRunGivesMessage17OverTheScreenAsItWas) {
  ProgramImage image;
  // A file that is no program: the start fails after the terminal was given away.
  write_file(image.root() + "/FED91/FED91.EXE", "not a program\n");
  chmod((image.root() + "/FED91/FED91.EXE").c_str(), 0644);
  auto r = image.run("type 6\nkey Ctrl-End\ntype c:\\fed91\nkey Enter\nscreen\nkey Esc\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto list = screens_of(r.out);
  ASSERT_GE(list.size(), 2u);
  // The blank screen of the hand-over, then the federal screen back with the message.
  EXPECT_EQ(screen_line(list[0], 11), std::string(80, ' '));
  EXPECT_EQ(screen_line(list[1], 24).substr(2, 32), "Quorva federal program not found");
  EXPECT_NE(screen_line(list[1], 11).find("c:\\fed91"), std::string::npos)
      << screen_line(list[1], 11);
  EXPECT_EQ(screen_line(list[1], 25).substr(72, 8), "F0Return");
}

TEST(FederalE2E, TheWorkFileOfTheOpenReturnIsLeftForTheFederalProgram) {
  ProgramImage image;
  install_federal_script(image, "FED91");
  // A new return (its work file is made), back to the main menu, then item 6.
  auto r = image.run(
      "type 1\ntype 1\nkey Esc\ntype 6\nkey Ctrl-End\ntype c:\\fed91\nkey Enter\n"
      "screen\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string record = read_file(image.root() + "/RECORD.TXT");
  EXPECT_NE(record.find("work=yes\n"), std::string::npos) << record;
  EXPECT_TRUE(file_exists(image.home() + "/TEMP!.S91"));
}

TEST(FederalE2E, MissingFederalProgramGivesMessage17AndTheScreenStays) {
  ProgramImage image;
  fs::create_directories(image.root() + "/FED91");
  auto r = image.run("type 6\nkey Ctrl-End\ntype c:\\fed91\nkey Enter\nscreen\nkey Esc\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto list = screens_of(r.out);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(screen_line(list[0], 24).substr(2, 32), "Quorva federal program not found");
  EXPECT_NE(screen_line(list[0], 11).find("c:\\fed91"), std::string::npos)
      << screen_line(list[0], 11);
  EXPECT_NE(last_screen(r.out).find("THANK YOU for using Quorva"), std::string::npos);
  EXPECT_FALSE(file_exists(image.root() + "/RECORD.TXT"));
}

// A setup screen file that reads but holds no screens (empty, or only its end mark)
// sends the setup back with message 0, as an unreadable one does: the return being
// typed stays in memory and can still be saved.
TEST(SetupE2E, ASetupScreenFileWithoutScreensKeepsTheReturnInMemory) {
  for (const char* content : {"", "~"}) {
    ProgramImage image;
    write_file(image.home() + "/PASCRN3.S91", content);
    auto r = image.run(
        "type 11\ntype JOHN\nkey Alt-S\nscreen\nkey Enter\nkey F2\nkey Enter\ntype KEPT\n"
        "key F2\nscreen\n");
    EXPECT_EQ(r.exit_code, 3) << "content \"" << content << "\": " << r.err;
    const auto list = screens_of(r.out);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(screen_line(list[0], 24).substr(2, 39), "Program disk not in B: or not installed");
    EXPECT_NE(read_file(image.home() + "/KEPT.PA1").find("JOHN"), std::string::npos)
        << "content \"" << content << "\"";
  }
}
