// The return file menu of the real program, run headless from key scripts: the
// return list in its orders, copying, deleting and restoring returns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::cols;
using e2e::ProgramImage;
using e2e::screens_of;
using test_support::file_exists;
using test_support::read_file;
using test_support::screen_line;
using test_support::write_file;

namespace {

std::string return_file(const std::string& taxpayer, const std::string& body = "F...S...") {
  std::string h;
  h += static_cast<char>(41);
  h += '\0';
  h += "H01/02/9209:30";
  std::string name = taxpayer;
  name.resize(25, '\0');
  return h + name + body;
}

void set_stamp(const std::string& path, int year, int month, int day) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const time_t when = mktime(&local);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A drive image whose return directory (the program's own, C:\PA91, by default)
// holds ADAMS, SMITH and STONE, the newest first by date, each with a backup.
class ReturnFilesE2E : public testing::Test {
 protected:
  void SetUp() override {
    add("SMITH", "SAM SMITH", 1992, 1, 10);
    add("STONE", "SUE STONE", 1992, 2, 20);
    add("ADAMS", "ANN ADAMS", 1991, 12, 30);
    for (const char* name : {"ADAMS", "SMITH", "STONE"})
      write_file(home(std::string(name) + ".BKI"), return_file(std::string(name) + " BACKUP"));
  }
  void add(const std::string& name, const std::string& taxpayer, int y, int m, int d) {
    write_file(home(name + ".PA1"), return_file(taxpayer));
    set_stamp(home(name + ".PA1"), y, m, d);
  }
  std::string home(const std::string& file) const { return image.home() + "/" + file; }

  // Sets the list order and the names flag through the options file the program
  // writes at its end.
  void set_list_options(char order, char names) {
    ASSERT_EQ(image.run("type Q\n").exit_code, 0);
    std::string opt = read_file(home("DE91.OPT"));
    const size_t f = opt.find("\nF");
    ASSERT_NE(f, std::string::npos);
    opt[f + 3] = order;
    opt[f + 4] = names;
    write_file(home("DE91.OPT"), opt);
  }

  ProgramImage image;
};

TEST_F(ReturnFilesE2E, ListByNameWithTaxpayerNamesAndLetterJumps) {
  auto r = image.run(
      "type 5\ntype 2\nscreen\nkey Down\ntype S\nattrs\ntype S\nattrs\ntype R\nattrs\n"
      "key Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 4u);
  EXPECT_NE(screen_line(s[0], 1).find("DELETE TAX RETURNS"), std::string::npos);
  EXPECT_EQ(cols(screen_line(s[0], 5), 8, 36), "ADAMS     12-30-91  12:00  ANN ADAMS");
  EXPECT_EQ(cols(screen_line(s[0], 6), 8, 36), "SMITH     01-10-92  12:00  SAM SMITH");
  EXPECT_EQ(cols(screen_line(s[0], 7), 8, 36), "STONE     02-20-92  12:00  SUE STONE");
  EXPECT_EQ(cols(screen_line(s[0], 25), 1, 24), "F1 Help F2  Go  F3NewDir");
  // The cursor row is the one whose name stands in the selection bar (70h): on SMITH,
  // S goes to STONE, S again back to SMITH, R to SMITH (the first name after R).
  auto cursor_row = [](const std::string& attrs) {
    for (int row = 5; row <= 7; ++row)
      if (screen_line(attrs, row).substr(2 * 7, 2) == "70") return row;
    return 0;
  };
  EXPECT_EQ(cursor_row(s[1]), 7);
  EXPECT_EQ(cursor_row(s[2]), 6);
  EXPECT_EQ(cursor_row(s[3]), 6);
  for (const char* f : {"ADAMS.PA1", "SMITH.PA1", "STONE.PA1"}) EXPECT_TRUE(file_exists(home(f)));
}

TEST_F(ReturnFilesE2E, NewestFirstWithoutNames) {
  set_list_options('4', 'N');
  auto r = image.run("type 5\ntype 2\nscreen\nkey Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 1u);
  EXPECT_EQ(cols(screen_line(s[0], 5), 8, 8), "STONE   ");
  EXPECT_EQ(cols(screen_line(s[0], 6), 8, 8), "SMITH   ");
  EXPECT_EQ(cols(screen_line(s[0], 7), 8, 8), "ADAMS   ");
  EXPECT_EQ(cols(screen_line(s[0], 5), 35, 25), std::string(25, '_'));
}

TEST_F(ReturnFilesE2E, EmptyFolderAndSixHundredReturns) {
  for (const char* name : {"ADAMS", "SMITH", "STONE"})
    std::filesystem::remove(home(std::string(name) + ".PA1"));
  auto r = image.run("type 5\ntype 2\nscreen\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 1u);
  EXPECT_EQ(cols(screen_line(s[0], 24), 3, 26), "No tax returns on diskette");
  EXPECT_NE(screen_line(s[0], 1).find("RETURN FILE MANAGEMENT"), std::string::npos)
      << "no list: the file menu stays";

  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "T%04d.PA1", i);
    write_file(home(name), return_file("MANY"));
  }
  r = image.run("type 5\ntype 2\nscreen\nkey End\nscreen\nkey Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  s = screens_of(r.out);
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(cols(screen_line(s[0], 24), 3, 28), "Max number of returns listed");
  EXPECT_EQ(cols(screen_line(s[1], 5), 8, 8), "T0499   ") << "the first 500 found";
}

TEST_F(ReturnFilesE2E, CopyToTheSameFolderAsksAndAsksAgain) {
  std::filesystem::create_directories(image.root() + "/OUT");
  const std::string adams = read_file(home("ADAMS.PA1"));
  auto r = image.run(
      "type 5\ntype 1\nkey Enter\nscreen\ntype C:\\PA91\nkey Enter\nscreen\ntype Y\nscreen\n"
      "type C:\\OUT\nkey Enter\nscreen\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 4u);
  EXPECT_NE(s[0].find("Copy to"), std::string::npos);
  EXPECT_NE(s[1].find("Cannot copy to same drive or directory. OK?"), std::string::npos);
  EXPECT_NE(s[2].find("Copy to"), std::string::npos) << "the destination is asked again";
  EXPECT_NE(screen_line(s[3], 1).find("RETURN FILE MANAGEMENT"), std::string::npos);
  EXPECT_EQ(read_file(home("ADAMS.PA1")), adams);
  EXPECT_EQ(read_file(image.root() + "/OUT/ADAMS.PA1"), adams);
  EXPECT_FALSE(file_exists(image.root() + "/OUT/SMITH.PA1"));
}

TEST_F(ReturnFilesE2E, DeleteThenRestoreFromTheBackup) {
  auto r = image.run(
      "type 5\ntype 2\nkey Down\ntype +\nkey Enter\nscreen\ntype Y\n"
      "type 3\nscreen\nkey Down\nkey Enter\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 2u);
  EXPECT_NE(s[0].find("Are you sure you want to delete SMITH.PA1?"), std::string::npos);
  EXPECT_NE(screen_line(s[1], 1).find("RESTORE FROM BACKUPS"), std::string::npos);
  // The backup list shows the names stored in the backups, also SMITH's, whose
  // return is gone.
  EXPECT_EQ(cols(screen_line(s[1], 5), 8, 8), "ADAMS   ");
  EXPECT_EQ(cols(screen_line(s[1], 5), 35, 12), "ADAMS BACKUP");
  EXPECT_EQ(cols(screen_line(s[1], 6), 35, 12), "SMITH BACKUP");
  EXPECT_EQ(read_file(home("SMITH.PA1")), return_file("SMITH BACKUP"));
  EXPECT_FALSE(file_exists(home("SMITH.BKI")));
  EXPECT_TRUE(file_exists(home("ADAMS.BKI")));
  EXPECT_EQ(read_file(home("STONE.PA1")), return_file("SUE STONE"));
}

}  // namespace

namespace {

// After the same-folder question the destination dialog comes back on the list as it
// was: nothing of the wider question panel is left around it.
TEST_F(ReturnFilesE2E, SameFolderQuestionLeavesNoTraceAroundTheDialog) {
  auto r = image.run(
      "type 5\ntype 1\nkey Enter\nscreen\ntype C:\\PA91\nkey Enter\ntype Y\nscreen\n"
      "key Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 2u);
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(cols(screen_line(s[1], row), 1, 13), cols(screen_line(s[0], row), 1, 13))
        << "row " << row;
    EXPECT_EQ(cols(screen_line(s[1], row), 67, 14), cols(screen_line(s[0], row), 67, 14))
        << "row " << row;
  }
}

// The federal list opened from the form editor (F3) covers the editor's page: no
// heading of the page is left above the list.
TEST_F(ReturnFilesE2E, FederalListOverTheEditorLeavesNoPageHeading) {
  write_file(home("FED.R91"), return_file("FRED FEDERAL", ""));
  auto r = image.run("type 1\ntype 1\nscreen\nkey F3\nscreen\nkey Esc\nkey Esc\ntype Y\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 2u);
  ASSERT_NE(screen_line(s[0], 2), std::string(80, ' ')) << "the editor's page has a heading";
  EXPECT_NE(screen_line(s[1], 1).find("PRIME FROM A FEDERAL RETURN"), std::string::npos);
  EXPECT_EQ(cols(screen_line(s[1], 5), 8, 8), "FED     ");
  EXPECT_EQ(screen_line(s[1], 2), std::string(80, ' '));
}

// The file menu opened from the form editor (Alt-F) puts the page back as it was
// after a list: the list, which covers line 2 as well, leaves the heading restored.
TEST_F(ReturnFilesE2E, FileMenuOverTheEditorRestoresThePageHeading) {
  auto r = image.run(
      "type 1\ntype 1\nkey Alt-F\nscreen\ntype 2\nkey Esc\nscreen\ntype q\nkey Esc\ntype Y\n"
      "type Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 2u);
  ASSERT_NE(s[0].find("Return Files"), std::string::npos);
  for (int row = 2; row <= 22; ++row)
    EXPECT_EQ(screen_line(s[1], row), screen_line(s[0], row)) << "row " << row;
}

}  // namespace

namespace {

using e2e::Script;

// Row 24 from column 3, without the trailing blanks.
std::string message_row(const std::string& screen) {
  std::string row = cols(screen_line(screen, 24), 3, 51);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Each file action says on row 24 what it did and names the file; the text stays
// until the next key.
TEST_F(ReturnFilesE2E, EachActionSaysWhatItDidUntilTheNextKey) {
  std::filesystem::create_directories(image.root() + "/OUT");
  std::string federal = "03/01/9209:30FRED FEDERAL";
  federal.resize(38, ' ');
  federal = std::string{static_cast<char>(41), '\0', 'H'} + federal;
  federal += std::string{5, '\0', 'F', 1, 1} + std::string{3, '\0', 'S'} + std::string(4770, '\0');
  write_file(home("FED.R91"), federal);
  struct Case {
    const char* action;
    std::string keys;  // up to the action's end; then the screen, a key, the screen
    const char* next_key;
    std::string said;
  } cases[] = {
      {"copy one", "type 5\ntype 1\nkey Enter\ntype C:\\OUT\nkey Enter\n", "Down",
       "Copied ADAMS.PA1 to C:\\OUT"},
      {"copy two", "type 5\ntype 1\ntype +\ntype +\nkey Enter\ntype C:\\OUT\nkey Enter\n", "Down",
       "Copied 2 returns to C:\\OUT"},
      {"delete", "type 5\ntype 2\nkey Down\nkey Enter\ntype Y\n", "Down",
       "Deleted C:\\PA91\\SMITH.PA1"},
      {"delete two", "type 5\ntype 2\ntype +\ntype +\nkey Enter\ntype Y\n", "Down",
       "Deleted 2 returns from C:\\PA91"},
      {"restore", "type 5\ntype 3\nkey Down\nkey Enter\n", "Down",
       "Restored SMITH.PA1 from SMITH.BKI"},
      {"prime", Script().new_return().key("F3").key("Enter").text, "Down",
       "Primed from C:\\PA91\\FED.R91"},
      {"save", Script().new_return().save_as("NEWONE", "NED NEW").text, "Down",
       "Saved C:\\PA91\\NEWONE.PA1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    SetUp();
    auto r = image.run(c.keys + "screen\nkey " + c.next_key + "\nscreen\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    auto s = screens_of(r.out);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(message_row(s[0]), c.said) << s[0];
    EXPECT_EQ(s[1].find(c.said), std::string::npos) << "gone after the next key:\n" << s[1];
  }
  EXPECT_TRUE(file_exists(image.root() + "/OUT/ADAMS.PA1"));
}

// Restoring a backup over a return saved after it asks first and names both dates;
// No keeps the return. The list shows the name the backup itself holds.
TEST_F(ReturnFilesE2E, RestoreAsksBeforeReplacingANewerReturn) {
  set_stamp(home("SMITH.BKI"), 1992, 1, 5);
  const std::string smith = read_file(home("SMITH.PA1"));
  auto r = image.run(
      "type 5\ntype 3\nscreen\nkey Down\nkey Enter\nscreen\ntype N\nscreen\n"
      "type 3\nkey Down\nkey Enter\ntype Y\nscreen\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(cols(screen_line(s[0], 5), 35, 12), "ADAMS BACKUP");
  EXPECT_EQ(cols(screen_line(s[0], 6), 35, 12), "SMITH BACKUP");
  EXPECT_NE(s[1].find("Replace newer SMITH.PA1 01-10-92 by .BKI 01-05-92?"), std::string::npos)
      << s[1];
  EXPECT_EQ(message_row(s[2]), "");
  EXPECT_EQ(message_row(s[3]), "Restored SMITH.PA1 from SMITH.BKI");
  EXPECT_EQ(read_file(home("SMITH.PA1")), return_file("SMITH BACKUP"));
  EXPECT_NE(smith, return_file("SMITH BACKUP"));
}

// An empty "Copy to" is refused: the dialog says so and asks again; nothing is
// copied to the drive's root.
TEST_F(ReturnFilesE2E, CopyToNothingIsRefused) {
  auto r = image.run("type 5\ntype 1\nkey Enter\nkey Enter\nscreen\nkey Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 1u);
  EXPECT_EQ(message_row(s[0]), "Drive and/or path invalid.");
  EXPECT_NE(s[0].find("Copy to"), std::string::npos) << "the destination is asked again";
  EXPECT_FALSE(file_exists(image.root() + "/ADAMS.PA1"));
}

// The delete question names the return (or the first of them) it will delete.
TEST_F(ReturnFilesE2E, TheDeleteQuestionNamesTheReturn) {
  auto r = image.run(
      "type 5\ntype 2\nkey Down\nkey Enter\nscreen\ntype N\n"
      "type 2\ntype +\ntype +\ntype +\nkey Enter\nscreen\ntype N\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 2u);
  EXPECT_NE(s[0].find("Are you sure you want to delete SMITH.PA1?"), std::string::npos) << s[0];
  EXPECT_NE(s[1].find("Are you sure you want to delete ADAMS.PA1 and 2 more?"), std::string::npos)
      << s[1];
  for (const char* f : {"ADAMS.PA1", "SMITH.PA1", "STONE.PA1"}) EXPECT_TRUE(file_exists(home(f)));
}

// F3 on a list asks for another directory (the current one offered), lists it, and
// the lists of the rest of the run stay there.
TEST_F(ReturnFilesE2E, F3ListsAnotherDirectoryForTheRestOfTheRun) {
  std::filesystem::create_directories(image.root() + "/OTHER");
  write_file(image.root() + "/OTHER/ZED.PA1", return_file("ZED ZULU"));
  auto r = image.run(
      "type 5\ntype 2\nkey F3\nkey Esc\nscreen\nkey F3\nscreen\ntype C:\\OTHER\nkey Enter\n"
      "screen\nkey Esc\ntype 1\nscreen\nkey Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(cols(screen_line(s[0], 5), 8, 8), "ADAMS   ") << "Esc keeps the list where it was";
  s.erase(s.begin());
  EXPECT_NE(s[0].find("C:\\PA91"), std::string::npos) << "the current directory is offered\n"
                                                      << s[0];
  EXPECT_NE(s[0].find("Directory"), std::string::npos) << s[0];
  EXPECT_EQ(cols(screen_line(s[1], 5), 8, 8), "ZED     ");
  EXPECT_EQ(cols(screen_line(s[1], 5), 35, 8), "ZED ZULU");
  EXPECT_EQ(cols(screen_line(s[1], 6), 8, 8), "        ") << "only the other directory's returns";
  EXPECT_EQ(cols(screen_line(s[2], 5), 8, 8), "ZED     ") << "the copy list stays there";
  EXPECT_TRUE(file_exists(image.root() + "/OTHER/ZED.PA1"));
  const std::string options = test_support::read_file(image.home() + "/DE91.OPT");
  EXPECT_NE(options.find("\r\nBC:\\PA91\r\n"), std::string::npos)
      << "the next run starts in the return directory of the options again\n"
      << options;
}

// Names saved from the dialog are blank-padded; the lists show them without filler.
TEST_F(ReturnFilesE2E, TaxpayerNamesShowWithoutFiller) {
  auto r = image.run(Script().new_return().save_as("DOE", "John Q Doe").text +
                     "key Esc\ntype 5\ntype 2\nscreen\nkey Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 1u);
  EXPECT_EQ(cols(screen_line(s[0], 6), 8, 8), "DOE     ") << s[0];
  EXPECT_EQ(cols(screen_line(s[0], 6), 35, 25), "John Q Doe               ") << s[0];
}

}  // namespace
