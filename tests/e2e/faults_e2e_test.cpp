// Faults a careful user or a hostile file could provoke, end to end: the real
// program run headless from key scripts on its own copy of the drive image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::cols;
using e2e::ProgramImage;
using e2e::screens_of;
using e2e::Script;
using test_support::file_exists;
using test_support::read_file;
using test_support::screen_line;
using test_support::write_file;

namespace {

std::string trimmed(std::string s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// The amount column of the tax form pages (fields at column 68, 11 wide).
std::string amount_on_row(const std::string& screen, int row) {
  return trimmed(cols(screen, row, 68, 11));
}

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

class FaultsE2E : public ::testing::Test {
 protected:
  std::vector<std::string> run(const Script& s, int expected_exit = 0,
                               const std::string& args = "") {
    last_ = image_.run(s.text, args);
    EXPECT_EQ(last_.exit_code, expected_exit) << last_.err << "\n" << last_.out;
    return screens_of(last_.out);
  }
  ProgramImage image_;
  test_support::RunResult last_;
};

TEST_F(FaultsE2E, AnAmountBeyond32BitsIsRefusedAndTheCursorStays) {
  Script s;
  s.new_return().key("PgDn").type("99999999").key("Tab").screen();
  // Still in line 1a: the typed digits go, the new amount goes into the same line.
  s.key("Backspace", 8).type("20000").key("Tab").key("F4").screen();
  s.key("Esc").type("Y").type("Q");
  auto screens = run(s);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_TRUE(has(screen_line(screens[0], 24), "Invalid value")) << screens[0];
  EXPECT_EQ(amount_on_row(screens[1], 3), "20000.00") << screens[1];  // line 1a
  EXPECT_EQ(amount_on_row(screens[1], 4), "") << "line 1b got nothing";
  EXPECT_EQ(cols(screens[1], 24, 4, 21), "TAX =          420.00");
}

TEST_F(FaultsE2E, DeletingFormsMarksTheReturnUnsaved) {
  for (const std::string how : {"Alt-D", "menu 2"}) {
    SCOPED_TRACE(how);
    Script s;
    // A Schedule A, then the return saved: leaving now would ask nothing.
    s.new_return().key("F8").key("Down").key("Enter").key("Esc").key("Esc");
    s.save_as(how == "Alt-D" ? "KEEP1" : "KEEP2", "SMITH JOHN");
    if (how == "Alt-D")
      s.key("Alt-D");
    else
      s.key("F5").type("2");
    s.key("Down").type("+").key("Enter").type("Y");
    s.key("Esc").screen().type("Y").type("Q");
    auto screens = run(s);
    ASSERT_GE(screens.size(), 1u);
    EXPECT_TRUE(has(screens[0], "OK to quit without saving tax return?")) << screens[0];
  }
}

}  // namespace

#include "platform/disk.h"

namespace {

// Two programs with one temporary folder would share one work file: the second is
// refused at start-up, naming the folder. The lock goes with the program that held
// it, however it ended.
TEST_F(FaultsE2E, ASecondProgramOnTheSameTemporaryFolderIsRefused) {
  platform::Disk other;  // stands for a first program that holds the folder
  other.mount('C', image_.root());
  const int held = other.lock_file("C:\\PA91\\TEMP!.LCK");
  ASSERT_GE(held, 0);
  Script s;
  s.screen().type("Q");
  auto r = image_.run(s.text);
  EXPECT_EQ(r.exit_code, 8) << r.out;
  EXPECT_NE(r.err.find("C:\\PA91"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("temporary folder"), std::string::npos) << r.err;
  other.release(held);

  r = image_.run(s.text);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(file_exists(image_.home() + "/TEMP!.LCK")) << "a normal end removes the lock";
}

}  // namespace

namespace {

bool well_formed_return(const std::string& file) {
  size_t at = 0;
  bool pa40 = false;
  while (at + 3 <= file.size()) {
    const size_t length = static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
    if (length < 3 || at + length > file.size()) return false;
    if (file[at + 2] == 'F') pa40 = true;
    if (file[at + 2] == 'S') return pa40 && at + length + 136 == file.size();
    at += length;
  }
  return false;
}

// SIGTERM, SIGHUP and SIGINT end the program as quitting does (options written, work file
// and lock gone), and an unsaved return is first written to the first free name
// SAVED01 ... SAVED99 in the return folder, overwriting nothing.
TEST_F(FaultsE2E, ASignalKeepsTheUnsavedReturnAndEndsAsQuittingDoes) {
  const std::string home = image_.home();
  write_file(home + "/SAVED01.PA1", "someone's own file");
  for (const char* sig : {"TERM", "HUP", "INT"}) {
    SCOPED_TRACE(sig);
    std::remove((home + "/DE91.OPT").c_str());
    Script s;
    s.new_return().key("PgDn").type("20000").key("Tab");
    s.text += std::string("signal ") + sig + "\n";
    s.key("F10").type("Q");  // never reached
    run(s, 0);
    EXPECT_TRUE(file_exists(home + "/DE91.OPT")) << "the options are written";
    EXPECT_FALSE(file_exists(home + "/TEMP!.S91")) << "the work file is removed";
    EXPECT_FALSE(file_exists(home + "/TEMP!.LCK"));
  }
  EXPECT_EQ(read_file(home + "/SAVED01.PA1"), "someone's own file");
  for (const char* name : {"SAVED02.PA1", "SAVED03.PA1", "SAVED04.PA1"}) {
    ASSERT_TRUE(file_exists(home + "/" + name)) << name;
    EXPECT_TRUE(well_formed_return(read_file(home + "/" + name))) << name;
    EXPECT_FALSE(file_exists(home + "/" + std::string(name).substr(0, 7) + ".$$$"));
  }
  // The kept return loads like any other: the list's second entry is SAVED02.
  Script load;
  load.type("1").type("2").key("Down").key("Enter").key("PgDn").screen();
  load.key("Esc").type("Q");
  auto screens = run(load);
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(amount_on_row(screens[0], 3), "20000.00") << screens[0];
}

TEST_F(FaultsE2E, ASignalWithoutAReturnOnlyEnds) {
  Script s;
  s.text += "signal TERM\n";
  s.type("1");  // never reached
  run(s, 0);
  EXPECT_FALSE(file_exists(image_.home() + "/SAVED01.PA1"));
  EXPECT_TRUE(file_exists(image_.home() + "/DE91.OPT"));
}

// A key script that runs out leaves no work file behind.
TEST_F(FaultsE2E, AScriptThatRunsOutRemovesTheWorkFile) {
  Script s;
  s.new_return().key("F8").key("Down").key("Enter").type("First Bank");
  run(s, 3);
  EXPECT_FALSE(file_exists(image_.home() + "/TEMP!.S91"));
  EXPECT_FALSE(file_exists(image_.home() + "/SAVED01.PA1")) << "only a signal keeps a return";
}

}  // namespace

namespace {

// A screen file that is there but holds nothing the code needs (empty, two bytes, cut
// short between two records) is no program disk, never a blank menu that Q cannot
// leave: the fatal stop for the main screens; for the setup's screens message 0 and
// back to the menu, which Q leaves as ever.
TEST_F(FaultsE2E, AScreenFileWithoutItsScreensIsTheFatalStop) {
  const std::string home = image_.home();
  const std::string pascrn1 = read_file(home + "/PASCRN1.S91");
  const size_t screen12 = pascrn1.find(std::string("-\x0c", 2));
  ASSERT_NE(screen12, std::string::npos);
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* keys;  // what reaches the file
    int status;
  } cases[] = {
      {"empty PASCRN1", "PASCRN1.S91", "", "", 8},
      {"two-byte PASCRN1", "PASCRN1.S91", std::string("-\0", 2), "", 8},
      {"PASCRN1 cut before screen 12", "PASCRN1.S91", pascrn1.substr(0, screen12), "", 8},
      {"empty PASCRN3", "PASCRN3.S91", "", "type 4\nscreen\n", 0},
      {"two-byte PASCRN3", "PASCRN3.S91", "~~", "type 4\nscreen\n", 0},
  };
  const std::string pascrn3 = read_file(home + "/PASCRN3.S91");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(home + "/PASCRN1.S91", pascrn1);
    write_file(home + "/PASCRN3.S91", pascrn3);
    write_file(home + "/" + c.file, c.bytes);
    Script s;
    s.text = c.keys;
    s.type("Q").type("Q").type("Q");
    auto r = image_.run(s.text);
    EXPECT_EQ(r.exit_code, c.status) << r.out;
    EXPECT_NE(r.out.find("Program disk not in B: or not installed"), std::string::npos) << r.out;
  }
}

}  // namespace

namespace {

// A temporary folder that can hold no lock (it does not exist) stops nothing at
// start-up: only another program's lock refuses the start.
TEST_F(FaultsE2E, ATemporaryFolderThatIsMissingDoesNotStopTheStart) {
  write_file(image_.home() + "/DE91.OPT", "CC:\\NOWHERE\r\n");
  Script s;
  s.screen().type("Q");
  auto screens = run(s, 0);
  ASSERT_GE(screens.size(), 1u);
  EXPECT_TRUE(has(screens[0], "MAIN MENU")) << screens[0];
}

}  // namespace

namespace {

std::string le16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(int32_t v) {
  std::string s;
  for (int b = 0; b < 4; ++b) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  return s;
}
std::string record(char type, const std::string& payload) {
  return le16(static_cast<int>(payload.size()) + 3) + type + payload;
}
std::string federal_copy(int form, int copy) {
  return record('F', std::string{static_cast<char>(form), static_cast<char>(copy)});
}
std::string federal_amount(int field, int32_t cents) {
  return record('D', le16(field) + "$" + '\0' + le32(cents));
}

// Priming changes the return: a saved return primed asks before it is left. A
// federal return with a third expense form is primed all the same; the editor says
// on row 24 which copy it left out.
TEST_F(FaultsE2E, PrimingMarksTheReturnUnsavedAndNamesWhatItLeftOut) {
  std::string payload = "03/01/9209:30JONES MARY";
  payload.resize(38, ' ');
  std::string file = record('H', payload);
  for (int copy = 1; copy <= 3; ++copy) file += federal_copy(15, copy) + federal_amount(2, 100);
  file += federal_copy(1, 1) + federal_amount(97, 4200) + record('S', "") + std::string(4770, '\0');
  write_file(image_.home() + "/JONES.R91", file);
  Script s;
  s.new_return().save_as("KEPT", "SMITH JOHN").key("F3").key("Enter").screen();
  s.key("Esc").screen().type("Y").type("Q");
  auto screens = run(s);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_TRUE(has(screen_line(screens[0], 24), "Not primed: 1 more copy of Schedule UE"))
      << screens[0];
  EXPECT_TRUE(has(screens[1], "OK to quit without saving tax return?")) << screens[1];
}

}  // namespace

namespace {

// The return information screen (Alt-T) on a screen file that cannot give it (empty,
// only its end mark, cut inside its first record, missing) shows message 0 and goes
// back to the form, as the setup does: the program goes on and the return in memory
// can still be saved.
TEST_F(FaultsE2E, TheInfoScreenWithoutItsScreenFileKeepsTheReturn) {
  const std::string home = image_.home();
  const std::string pascrn3 = read_file(home + "/PASCRN3.S91");
  struct Case {
    const char* name;
    bool present;
    std::string bytes;
  } cases[] = {
      {"empty", true, ""},
      {"end mark only", true, "~"},
      {"cut inside a record", true, pascrn3.substr(0, 5)},
      {"missing", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((home + "/KEPT.PA1").c_str());
    std::remove((home + "/PASCRN3.S91").c_str());
    if (c.present) write_file(home + "/PASCRN3.S91", c.bytes);
    Script s;
    s.new_return().type("JOHN").key("Alt-T").screen().key("Enter").screen();
    s.key("F2").key("Enter").type("KEPT").key("F2");
    const auto screens = run(s, 3);
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(cols(screens[0], 24, 3, 39), "Program disk not in B: or not installed") << screens[0];
    EXPECT_TRUE(has(screen_line(screens[1], 1), "PA-40")) << screens[1];
    EXPECT_NE(read_file(home + "/KEPT.PA1").find("JOHN"), std::string::npos);
  }
}

}  // namespace

namespace {

// DE91.S91 cut short: a form whose definition lies past the cut is not added, from
// the forms menu or by F6 on a line it supports. Message 0 says why, the user stays
// where they were, the return keeps only the forms it had, and the return saved then
// loads again.
TEST_F(FaultsE2E, AFormPastTheCutOfItsFileIsNotAdded) {
  const std::string home = image_.home();
  const std::string de91 = read_file(home + "/DE91.S91");
  struct Case {
    const char* name;
    size_t cut;
    std::string keys;
    int row;  // where the user stays: a row of that screen
    const char* text;
    const char* back;  // from there to the form
  } cases[] = {
      // Schedule UE2, the eighth form of the menu, lies past 5000.
      {"forms menu", 5000, "key F8\nkey Down x7\nkey Enter\n", 3, "Tax Forms", "key Esc\n"},
      // Schedule G, on PA-40 line 19, begins at the cut.
      {"F6", 4495, "key PgDn x2\nkey Tab x7\nkey F6\n", 1, "PA-40", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((home + "/KEPT.PA1").c_str());
    write_file(home + "/DE91.S91", de91.substr(0, c.cut));
    Script s;
    s.new_return().type("JOHN");
    s.text += c.keys;
    s.screen().text += c.back;
    s.key("Alt-R").screen().key("Esc");
    s.key("F2").key("Enter").type("KEPT").key("F2").key("Esc");
    s.type("1").type("2").key("Enter").screen();
    const auto screens = run(s, 3);
    ASSERT_GE(screens.size(), 3u);
    EXPECT_TRUE(has(screen_line(screens[0], c.row), c.text)) << screens[0];
    EXPECT_EQ(cols(screens[0], 24, 3, 39), "Program disk not in B: or not installed") << screens[0];
    EXPECT_TRUE(has(screen_line(screens[1], 6), "PA-40")) << screens[1];
    EXPECT_EQ(trimmed(screen_line(screens[1], 7)), "") << screens[1];
    EXPECT_TRUE(has(screen_line(screens[2], 1), "PA-40")) << screens[2];
    EXPECT_TRUE(has(screens[2], "JOHN")) << screens[2];
    EXPECT_FALSE(has(screens[2], "Error loading tax return")) << screens[2];
  }
}

// DE91.S91 empty or cut inside the PA-40: a new return cannot open, and the main menu
// that comes back says why with message 0; the program goes on.
TEST_F(FaultsE2E, ANewReturnWithoutItsDefinitionSaysWhy) {
  const std::string home = image_.home();
  const std::string de91 = read_file(home + "/DE91.S91");
  for (size_t size : {0, 1, 500}) {
    SCOPED_TRACE(size);
    write_file(home + "/DE91.S91", de91.substr(0, size));
    Script s;
    s.new_return().screen().type("Q");
    const auto screens = run(s, 0);
    ASSERT_GE(screens.size(), 1u);
    EXPECT_TRUE(has(screen_line(screens[0], 1), "MAIN MENU")) << screens[0];
    EXPECT_EQ(cols(screens[0], 24, 3, 39), "Program disk not in B: or not installed") << screens[0];
  }
}

}  // namespace

namespace {

// A copy the work file cannot take (no file may grow: RLIMIT_FSIZE 0) is told on row 24
// as soon as the program waits for a key, and the new copy still opens, empty. The
// screens go through a pipe, which the limit does not reach.
TEST_F(FaultsE2E, ACopyTheWorkFileCannotTakeIsToldOnRow24) {
  test_support::TempDir tmp;
  Script s;
  s.new_return().key("PgDn", 2).key("Tab", 7).key("F6");  // PA-40 line 19: Schedule G
  s.type("1").type("Ohio").key("Tab").key("Esc");
  // A second copy: the first is written out to the work file, and cannot be.
  s.key("F6").key("Down").key("Enter").screen();
  s.key("Esc").quit_unsaved();
  write_file(tmp.file("keys.txt"), s.text);
  const std::string command = "{ ulimit -f 0; exec '" + image_.binary() + "' --script='" +
                              tmp.file("keys.txt") + "' </dev/null 2>/dev/null; } | cat >'" +
                              tmp.file("out.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto screens = screens_of(read_file(tmp.file("out.txt")));
  ASSERT_GE(screens.size(), 1u);
  EXPECT_TRUE(has(screen_line(screens[0], 24), "Error with temp storage file")) << screens[0];
  EXPECT_TRUE(has(screens[0], "Schedule G")) << screens[0];
}

}  // namespace
