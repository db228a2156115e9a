// The return list: reading, sorting and caching a directory of return files, the
// names read from their headers, and the list screen's keys.
#include "dialogs/return_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/definitions/definitions.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/messages.h"
#include "support/screen_file_drive.h"
#include "support/screen_test.h"
#include "support/test_support.h"

namespace dialogs {
namespace {

using screen_test::ch;
using screen_test::row_text;

// The 41-byte "H" record that begins a return file.
std::string header(const std::string& taxpayer, char type = 'H') {
  std::string h;
  h += static_cast<char>(41);
  h += '\0';
  h += type;
  h += "01/02/92";
  h += "09:30";
  std::string name = taxpayer.substr(0, 25);
  name.resize(25, '\0');
  h += name;
  return h;
}

// Sets a file's last-write time to a local calendar time (noon-ish times keep clear
// of daylight-saving changes).
void set_stamp(const std::string& path, int year, int month, int day, int hour, int minute) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  const time_t when = mktime(&local);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

uint16_t packed_date(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

std::string message(int n) {
  return screen::message_text(n) + 1;
}

// Drive C: on a temporary folder with the program's screen file loaded as form 0, the
// returns in C:\RET and federal files in C:\FED.
class ReturnListTest : public screen_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(test_support::mount_drive_with_screens(tmp_));
    std::filesystem::create_directories(tmp_.file("RET"));
    std::filesystem::create_directories(tmp_.file("FED"));
    std::strcpy(options().ReturnDir, "C:\\RET");
    std::strcpy(options().FederalDataDir, "C:\\FED");
  }

  platform::Disk& disk() { return platform::machine().disk; }
  config::Options& options() { return config::options_state().options; }
  ReturnListState& list() { return dialogs::return_list_state(); }

  std::string ret(const std::string& file) { return tmp_.file("RET/" + file); }

  void add_return(const std::string& name, const std::string& taxpayer = "",
                  std::vector<int> stamp = {1992, 1, 15, 12, 0}) {
    test_support::write_file(ret(name + ".PA1"), header(taxpayer) + "rest of the return");
    set_stamp(ret(name + ".PA1"), stamp[0], stamp[1], stamp[2], stamp[3], stamp[4]);
  }

  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < list().ReturnListCount; ++i) out.push_back(list().ReturnList[i].name);
    return out;
  }

  std::string message_row() {
    std::string s = row_text(24, 3, 53);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  void keys(std::initializer_list<uint16_t> k) { console->keys.insert(console->keys.end(), k); }

  // Reads C:\RET and runs the list screen in `mode` on it.
  int run_list(char mode) {
    const int n = read_return_list(options().ReturnDir, ".PA1");
    EXPECT_GT(n, 0);
    return return_list_screen(n, mode, list().Marks);
  }
  std::string marked() {
    std::string out;
    for (int i = 0; i < list().ReturnListCount; ++i)
      if (list().Marks[i] == '+') out += list().ReturnList[i].name + std::string(" ");
    return out;
  }

  // A list row's fields as drawn: name, date, time and taxpayer columns of row k.
  std::string row_name(int k) { return row_text(5 + k, 8, 15); }

  test_support::TempDir tmp_;
};

TEST(ReturnListFormat, PackedDatesAndTimesShowAsTwoDigitNumbers) {
  struct Case {
    uint16_t date, time;
    const char *date_text, *time_text;
  };
  const Case cases[] = {
      {packed_date(1992, 3, 7), 9 << 11 | 5 << 5, "03-07-92", "09:05"},
      {packed_date(1980, 1, 1), 0, "01-01-80", "00:00"},
      {packed_date(1991, 12, 31), 23 << 11 | 59 << 5 | 29, "12-31-91", "23:59"},
      // Past 1999 the year keeps two digits and the text its nine bytes.
      {packed_date(2005, 6, 30), 12 << 11, "06-30-05", "12:00"},
      {packed_date(2107, 12, 31), 0, "12-31-07", "00:00"},
  };
  for (const Case& c : cases) {
    char date[16], time[16];
    std::memset(date, '#', sizeof date);
    std::memset(time, '#', sizeof time);
    format_file_date(c.date, date);
    format_file_time(c.time, time);
    EXPECT_STREQ(date, c.date_text);
    EXPECT_STREQ(time, c.time_text);
    EXPECT_EQ(date[9], '#') << "only the nine bytes of the date text are written";
    EXPECT_EQ(time[6], '#');
  }
}

TEST(ReturnListPath, JoinsLikeTheProgramAndNeverDoublesABackslash) {
  struct Case {
    const char *dir, *expected;
  };
  const Case cases[] = {
      {"C:\\RET", "C:\\RET\\ADAMS.PA1"},
      {"C:\\", "C:\\ADAMS.PA1"},
      {"C:", "C:ADAMS.PA1"},
      {"", "ADAMS.PA1"},
      // A drive root in a blank-padded field of 25: the blanks make it long enough to
      // take a backslash, which must not be a second one.
      {"C:\\                      ", "C:\\ADAMS.PA1"},
      {"C:\\RET                   ", "C:\\RET\\ADAMS.PA1"},
  };
  for (const Case& c : cases) {
    char path[64];
    ASSERT_TRUE(list_file_path(path, sizeof path, c.dir, "ADAMS", ".PA1"));
    EXPECT_STREQ(path, c.expected) << "[" << c.dir << "]";
  }
  char small[12];
  EXPECT_FALSE(list_file_path(small, sizeof small, "C:\\RET", "ADAMS", ".PA1"));
  EXPECT_STREQ(small, "");
}

TEST_F(ReturnListTest, EachOrderSortsTheList) {
  // "A-B.PA1" comes before "A.PA1" in the directory ("-" is below "."), but the name
  // "A" is before "A-B".
  add_return("STONE", "", {1992, 3, 1, 12, 0});
  add_return("ADAMS", "", {1992, 1, 5, 11, 0});
  add_return("A-B", "", {1991, 12, 24, 12, 30});
  add_return("A", "", {1992, 1, 5, 11, 59});
  add_return("SMITH", "", {1992, 2, 1, 12, 0});
  struct Case {
    char order;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {'1', {"A-B", "A", "ADAMS", "SMITH", "STONE"}},
      {'2', {"A", "A-B", "ADAMS", "SMITH", "STONE"}},
      {'3', {"A-B", "ADAMS", "A", "SMITH", "STONE"}},  // the same day: by time
      {'4', {"STONE", "SMITH", "A", "ADAMS", "A-B"}},
      {'9', {"A-B", "A", "ADAMS", "SMITH", "STONE"}},  // an unknown order leaves it
  };
  for (const Case& c : cases) {
    list().ReturnListStale = true;
    options().ReturnListOrder = c.order;
    EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 5);
    EXPECT_EQ(names(), c.expected) << c.order;
    EXPECT_EQ(list().ReturnListStale, c.order == '1') << c.order;
  }
  EXPECT_EQ(list().ReturnList[0].date, packed_date(1991, 12, 24));
  EXPECT_EQ(list().ReturnList[0].time, 12 << 11 | 30 << 5);
}

TEST_F(ReturnListTest, ListsOnlyOrdinaryFilesOfTheExtension) {
  add_return("ADAMS");
  test_support::write_file(ret("SMITH.BKI"), header("x"));
  test_support::write_file(ret("NOTES.TXT"), "text");
  test_support::write_file(ret("LONGNAME1.PA1"), header("x"));  // no 8.3 name
  std::filesystem::create_directories(ret("FOLDER.PA1"));
  test_support::write_file(ret("NOEXT"), header("x"));
  EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"ADAMS"});
  EXPECT_EQ(read_return_list("C:\\RET", ".BKI"), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"SMITH"});
  EXPECT_EQ(read_return_list("C:\\RET", ""), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"NOEXT"});
}

TEST_F(ReturnListTest, CachedListIsKeptUntilStaleOrItsFirstFileIsGone) {
  options().ReturnListOrder = '2';
  add_return("ADAMS");
  add_return("SMITH");
  ASSERT_EQ(read_return_list("C:\\RET", ".PA1"), 2);
  EXPECT_FALSE(list().ReturnListStale);

  add_return("STONE");
  EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 2) << "same directory and extension: the cache";
  EXPECT_EQ(row_text(24, 3, 22), std::string(20, ' ')) << "no progress text for a cached list";

  list().ReturnListStale = true;
  EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 3);

  add_return("TAYLOR");
  std::filesystem::remove(ret("ADAMS.PA1"));
  EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 3) << "the first entry is gone: read again";
  EXPECT_EQ(names(), (std::vector<std::string>{"SMITH", "STONE", "TAYLOR"}));

  // Another extension or directory always reads afresh.
  test_support::write_file(ret("SMITH.BKI"), header("x"));
  EXPECT_EQ(read_return_list("C:\\RET", ".BKI"), 1);
  test_support::write_file(tmp_.file("FED/JONES.PA1"), header("x"));
  EXPECT_EQ(read_return_list("C:\\FED", ".PA1"), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"JONES"});
  EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 3);
}

TEST_F(ReturnListTest, OrderOneReadsTheDirectoryEveryTime) {
  options().ReturnListOrder = '1';
  add_return("ADAMS");
  ASSERT_EQ(read_return_list("C:\\RET", ".PA1"), 1);
  add_return("SMITH");
  EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 2);
}

TEST_F(ReturnListTest, SixHundredReturnsListFiveHundredWithMessage26) {
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%04d.PA1", i);
    test_support::write_file(ret(name), "");
  }
  EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 500);
  EXPECT_EQ(message_row(), message(26));
  EXPECT_STREQ(list().ReturnList[0].name, "R0000");
  EXPECT_STREQ(list().ReturnList[499].name, "R0499");
}

TEST_F(ReturnListTest, EmptyMissingAndUnreadyDirectoriesGiveTheirMessages) {
  EXPECT_EQ(read_return_list("C:\\RET", ".PA1"), 0);
  EXPECT_EQ(message_row(), message(13));
  EXPECT_EQ(choose_returns("C:\\RET", ".PA1", 'D', list().Marks), 0);
  EXPECT_EQ(console->keys_read, 0) << "no list is shown";

  EXPECT_EQ(read_return_list("C:\\NOWHERE", ".PA1"), 0);
  EXPECT_EQ(message_row(), message(13));

  // A drive whose folder is missing is not ready: a critical error.
  disk().mount('D', tmp_.file("unplugged"));
  EXPECT_EQ(read_return_list("D:\\", ".PA1"), 0);
  EXPECT_EQ(message_row(), message(10));
}

TEST_F(ReturnListTest, NamesComeFromTheHeaderOfEachFile) {
  test_support::write_file(ret("GOOD.PA1"), header("JOHN Q TAXPAYER"));
  test_support::write_file(ret("FULL.PA1"), header("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
  test_support::write_file(ret("OTHER.PA1"), header("NOT A HEADER", 'F'));
  test_support::write_file(ret("SHORT.PA1"), header("CUT SHORT").substr(0, 40));
  test_support::write_file(ret("EMPTY.PA1"), "");
  test_support::write_file(ret("NOPA1.BKI"), header("BACKUP ONLY"));
  test_support::write_file(ret("GOOD.BKI"), header("OLDER NAME"));
  test_support::write_file(tmp_.file("FED/GOOD.R91"), header("FEDERAL NAME"));
  options().ReturnListOrder = '2';

  struct Case {
    const char* ext;
    char mode;
    const char* name;
    std::string expected;
  };
  const std::string blanks(25, ' ');
  const Case cases[] = {
      {".PA1", 'C', "GOOD", "JOHN Q TAXPAYER"},
      {".PA1", 'D', "FULL", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {".PA1", 'O', "OTHER", blanks},
      {".PA1", 'P', "SHORT", blanks},
      {".PA1", 'C', "EMPTY", blanks},
      // The backup list shows the name stored in the backup, also without its return.
      {".BKI", 'R', "GOOD", "OLDER NAME"},
      {".BKI", 'R', "NOPA1", "BACKUP ONLY"},
  };
  for (const Case& c : cases) {
    const int n = read_return_list("C:\\RET", c.ext);
    int index = -1;
    for (int i = 0; i < n; ++i)
      if (std::strcmp(list().ReturnList[i].name, c.name) == 0) index = i;
    ASSERT_GE(index, 0) << c.name;
    std::memset(list().rows[3].taxpayer, '#', sizeof list().rows[3].taxpayer);
    read_list_name(index, 3, c.mode);
    EXPECT_EQ(std::string(list().rows[3].taxpayer), c.expected) << c.name << c.ext;
  }

  // Mode "M" reads the federal file of the same name.
  test_support::write_file(tmp_.file("FED/ZED.R91"), header("FEDERAL NAME"));
  ASSERT_EQ(read_return_list("C:\\FED", ".R91"), 2);
  read_list_name(0, 0, 'M');
  EXPECT_STREQ(list().rows[0].taxpayer, "FEDERAL NAME");
  // Indexes outside the list and rows outside the page are refused.
  read_list_name(2, 0, 'M');
  EXPECT_EQ(std::string(list().rows[0].taxpayer), blanks);
  read_list_name(0, 16, 'M');
  read_list_name(-1, -1, 'M');
}

TEST_F(ReturnListTest, ADiskErrorReadingANameShowsMessage10) {
  add_return("ADAMS", "ANN ADAMS");
  ASSERT_EQ(read_return_list("C:\\RET", ".PA1"), 1);
  disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
    return op == platform::DiskOp::read && path.find("ADAMS") != std::string::npos ? EIO : 0;
  });
  read_list_name(0, 0, 'C');
  disk().set_fault_hook(nullptr);
  EXPECT_EQ(std::string(list().rows[0].taxpayer), std::string(25, ' '));
  EXPECT_EQ(message_row(), message(10));
}

TEST_F(ReturnListTest, RowsShowNameDateTimeAndTaxpayer) {
  add_return("ADAMS", "ANN ADAMS", {1992, 3, 7, 9, 5});
  add_return("SMITH", "", {1991, 12, 31, 23, 59});
  options().ShowNamesInList = 'Y';
  keys({screen_test::kBiosEsc});
  EXPECT_EQ(run_list('D'), 27);
  EXPECT_EQ(row_text(5, 8, 59), "ADAMS     03-07-92  09:05  ANN ADAMS" + std::string(16, ' '));
  EXPECT_EQ(row_text(6, 8, 59), "SMITH     12-31-91  23:59  " + std::string(25, ' '))
      << "a header whose name is all zero bytes gives an empty name";
  EXPECT_EQ(row_text(7, 1, 80), std::string(80, ' ')) << "rows past the last entry are empty";
  EXPECT_EQ(row_text(1, 20, 60).find("DELETE TAX RETURNS") != std::string::npos, true);

  // Without names the taxpayer field holds 25 blanks, which a text field shows as "_".
  options().ShowNamesInList = 'N';
  keys({screen_test::kBiosEsc});
  EXPECT_EQ(run_list('D'), 27);
  EXPECT_EQ(row_text(5, 35, 59), std::string(25, '_'));
}

TEST_F(ReturnListTest, EachModeDrawsItsTitle) {
  add_return("ADAMS");
  const struct {
    char mode;
    const char* title;
  } cases[] = {{'C', "LOAD A TAX RETURN"},    {'M', "PRIME FROM A FEDERAL RETURN"},
               {'O', "COPY TAX RETURNS"},     {'D', "DELETE TAX RETURNS"},
               {'R', "RESTORE FROM BACKUPS"}, {'P', "PRINT SAVED TAX RETURNS"}};
  for (const auto& c : cases) {
    keys({screen_test::kBiosEsc});
    run_list(c.mode);
    EXPECT_NE(row_text(1, 20, 60).find(c.title), std::string::npos) << c.mode;
  }
  EXPECT_EQ(row_text(25, 1, 24), "F1 Help F2  Go  F3NewDir");
  EXPECT_EQ(row_text(25, 73, 80), "F0Return");
}

TEST_F(ReturnListTest, TypedLetterJumpsToTheNextNameBeginningWithIt) {
  add_return("ADAMS");
  add_return("SMITH");
  add_return("STONE");
  options().ReturnListOrder = '2';
  struct Case {
    std::vector<uint16_t> keys;
    const char* chosen;
  };
  using screen_test::kBiosDown;
  const Case cases[] = {
      {{kBiosDown, ch('S')}, "STONE "},
      {{kBiosDown, ch('S'), ch('S')}, "SMITH "},
      {{kBiosDown, ch('s'), ch('s')}, "SMITH "},  // letters count in upper case
      {{kBiosDown, ch('R')}, "SMITH "},           // the first name after "R"
      {{ch('Z')}, "ADAMS "},                      // nothing after "Z": the cursor stays
      {{kBiosDown, kBiosDown, ch('A')}, "ADAMS "},
      {{ch('A')}, "ADAMS "},                        // the cursor's own entry is the only one
      {{kBiosDown, kBiosDown, ch('1')}, "ADAMS "},  // every name begins above "1"
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) console->keys.push_back(k);
    console->keys.push_back(screen_test::kBiosEnter);
    EXPECT_EQ(run_list('C'), 0);
    EXPECT_EQ(marked(), c.chosen);
  }
}

TEST_F(ReturnListTest, ChoosingModesIgnoreMarkKeysAndEnterTakesTheCursorEntry) {
  add_return("ADAMS");
  add_return("SMITH");
  add_return("STONE");
  using namespace screen_test;
  keys({ch(' '), ch('+'), scan(80), ch('-'), ch(' '), ch('+'), kBiosEnter});
  EXPECT_EQ(run_list('C'), 0);
  EXPECT_EQ(marked(), "SMITH ");
  keys({ch('+'), kBiosEnter});
  EXPECT_EQ(run_list('M'), 0);
  EXPECT_EQ(marked(), "ADAMS ");
}

TEST_F(ReturnListTest, MarkingModesMarkAndMoveDown) {
  add_return("ADAMS");
  add_return("BAKER");
  add_return("SMITH");
  add_return("STONE");
  using namespace screen_test;
  struct Case {
    char mode;
    std::vector<uint16_t> keys;
    const char* chosen;
  };
  const Case cases[] = {
      {'D', {ch(' '), ch(' '), kBiosEnter}, "ADAMS BAKER "},
      {'O', {ch('+'), kBiosUp, ch('-'), kBiosEnter}, "BAKER "},   // "-" unmarks, moves on
      {'R', {ch(' '), kBiosUp, ch(' '), kBiosEnter}, "BAKER "},   // Space toggles
      {'P', {kBiosEnd, ch('+'), ch('+'), kBiosEnter}, "STONE "},  // the last stays put
      {'D', {kBiosDown, kBiosEnter}, "BAKER "},                   // none marked: the cursor's
      {'D', {ch('+'), kBiosHome, kBiosEnter}, "ADAMS "},          // a mark: the cursor is not added
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) console->keys.push_back(k);
    EXPECT_EQ(run_list(c.mode), 0);
    EXPECT_EQ(marked(), c.chosen) << c.mode;
  }
  // A mark is shown at once, in the bright highlight.
  keys({ch('+'), kBiosEsc});
  run_list('D');
  EXPECT_EQ(screen::read_char(5, 4), '+');
  EXPECT_EQ(screen::read_attr(5, 4), screen::screen_state().attrs.HighlightBrightAttr);
}

TEST_F(ReturnListTest, EndKeysReturnTheirCodes) {
  add_return("ADAMS");
  using namespace screen_test;
  keys({kBiosEsc});
  EXPECT_EQ(run_list('D'), 27);
  keys({kBiosF10});
  EXPECT_EQ(run_list('D'), 190);
  list().ReturnListStale = false;
  keys({kBiosF3});
  EXPECT_EQ(run_list('D'), 183);
  EXPECT_TRUE(list().ReturnListStale);
  keys({kBiosF2, kBiosRight, ch('!'), kBiosEsc});  // keys without a meaning do nothing
  EXPECT_EQ(run_list('D'), 27);
  EXPECT_EQ(marked(), "");
}

TEST_F(ReturnListTest, PagesOfSixteenRows) {
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%02d", i);
    add_return(name);
  }
  using namespace screen_test;
  struct Case {
    std::vector<uint16_t> keys;
    const char* first_row;  // the name on the page's first row
    const char* chosen;     // the cursor entry
    bool pgup, pgdn;
  };
  const Case cases[] = {
      {{}, "N00", "N00", false, true},
      {{scan(81)}, "N16", "N16", true, true},                       // PgDn
      {{scan(81), scan(81)}, "N32", "N32", true, false},            // to the last page
      {{scan(81), scan(81), scan(81)}, "N32", "N32", true, false},  // no further
      {{scan(81), scan(73)}, "N00", "N00", false, true},            // PgUp
      {{kBiosEnd}, "N39", "N39", true, false},                      // the page starts there
      {{kBiosEnd, scan(73)}, "N23", "N23", true, true},             // PgUp from 39
      {{kBiosEnd, kBiosHome}, "N00", "N00", false, true},
      {{kBiosEnd, kBiosUp}, "N38", "N38", true, false},  // up off the page
      {{kBiosDown, kBiosDown}, "N00", "N02", false, true},
      {{scan(81), kBiosUp}, "N15", "N15", true, true},
      {{ch('N')}, "N00", "N01", false, true},
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) console->keys.push_back(k);
    // Look at the page while the list waits for the last key.
    std::string first, pg;
    console->idle_actions.push_back([&] {
      first = row_name(0);
      pg = row_text(22, 11, 20);
      console->keys.push_back(kBiosEnter);
    });
    EXPECT_EQ(run_list('C'), 0);
    EXPECT_EQ(first, std::string(c.first_row) + "     ");
    EXPECT_EQ(marked(), std::string(c.chosen) + " ");
    EXPECT_EQ(pg.substr(0, 4), c.pgup ? "PGUP" : "    ");
    EXPECT_EQ(pg.substr(6, 4), c.pgdn ? "PGDN" : "    ");
  }
  // The last page shows its eight entries and blank rows after them, not the rows of
  // the page before.
  keys({scan(81), scan(81), kBiosEsc});
  run_list('C');
  EXPECT_EQ(row_name(7), "N39     ");
  EXPECT_EQ(row_text(13, 1, 80), std::string(80, ' '));
}

TEST_F(ReturnListTest, CursorBarAndHelpRedraw) {
  add_return("ADAMS");
  add_return("SMITH");
  using namespace screen_test;
  const auto& a = screen::screen_state().attrs;
  uint8_t bar = 0, left = 0;
  console->idle_actions.push_back([&] {
    bar = screen::read_attr(6, 8);
    left = screen::read_attr(5, 8);
    console->keys.push_back(kBiosF1);
  });
  keys({kBiosDown});
  std::string after_help;
  console->idle_actions.push_back([] {});  // the help screen waits for a key
  console->idle_actions.push_back([&] { console->keys.push_back(kBiosEnter); });
  console->idle_actions.push_back([&] {
    after_help = row_name(1);
    console->keys.push_back(kBiosEsc);
  });
  EXPECT_EQ(run_list('D'), 27);
  EXPECT_EQ(bar, a.SelectionBarAttr);
  EXPECT_EQ(left, a.HighlightBrightAttr);
  EXPECT_EQ(after_help, "SMITH   ");
}

TEST_F(ReturnListTest, ChooseReadsAfreshAfterF3) {
  add_return("ADAMS");
  using namespace screen_test;
  // SMITH arrives while the first list waits; F3 and Enter on the directory it
  // offers (the same) then show it.
  console->idle_actions.push_back([&] {
    add_return("SMITH");
    console->keys.push_back(kBiosF3);
    console->keys.push_back(kBiosEnter);
  });
  console->idle_actions.push_back([&] {
    console->keys.push_back(kBiosEnd);
    console->keys.push_back(kBiosEnter);
  });
  EXPECT_EQ(choose_returns("C:\\RET", ".PA1", 'C', list().Marks), 1);
  EXPECT_EQ(marked(), "SMITH ");

  keys({kBiosF10});
  EXPECT_EQ(choose_returns("C:\\RET", ".PA1", 'C', list().Marks), 27);
  keys({kBiosEsc});
  EXPECT_EQ(choose_returns("C:\\RET", ".PA1", 'C', list().Marks), 27);
}

}  // namespace
}  // namespace dialogs
