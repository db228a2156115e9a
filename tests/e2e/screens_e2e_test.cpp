// The program's own screens as the user meets them, run headless: texts on a panel are
// drawn in the panel's colours, a dialog closed over the form editor leaves the form as
// it was, and every screen names itself on the title row.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::attr_at;
using e2e::ProgramImage;
using e2e::screens_of;
using test_support::screen_line;

namespace {

// The character at a column of a screen row, counting UTF-8 characters.
char32_t char_at(const std::string& dump, int row, int col) {
  const std::string line = screen_line(dump, row);
  int column = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if ((byte & 0xC0) == 0x80) continue;
    if (++column == col) return byte;
  }
  return U' ';
}

}  // namespace

TEST(ScreensE2E, TextsInsideAPanelHaveThePanelBackground) {
  struct Case {
    const char* where;
    const char* keys;  // script items that bring the screen up
    int row;
    int col;      // first character of a text on the panel
    int ref_col;  // a text on the same row known to be in the panel colours
  };
  const Case cases[] = {
      {"colours: the colour's number", "type 4\ntype 2\n", 5, 20, 12},
      {"colours: the list of colours", "type 4\ntype 2\n", 16, 21, 12},
      {"colours: the bright colours", "type 4\ntype 2\n", 17, 29, 12},
      {"directories: the list orders", "type 4\ntype 1\n", 16, 30, 10},
      {"save dialog: Esc", "type 1\ntype 1\nkey F2\n", 16, 38, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ProgramImage image;
    auto r = image.run(std::string(c.keys) + "screen\nattrs\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const auto list = screens_of(r.out);
    ASSERT_GE(list.size(), 2u);
    ASSERT_NE(char_at(list[0], c.row, c.col), U' ') << screen_line(list[0], c.row);
    EXPECT_EQ(attr_at(list[1], c.row, c.col) & 0xF0, attr_at(list[1], c.row, c.ref_col) & 0xF0)
        << screen_line(list[0], c.row);
  }
}

TEST(ScreensE2E, SetupPagesOpenedFromTheEditorLeaveTheFormAroundTheMenu) {
  for (const char* item : {"1", "2", "3"}) {
    SCOPED_TRACE(item);
    ProgramImage image;
    auto r = image.run(std::string("type 1\ntype 1\nkey Alt-S\nscreen\ntype ") + item +
                       "\nkey Esc\nscreen\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const auto list = screens_of(r.out);
    ASSERT_GE(list.size(), 2u);
    for (int row = 2; row <= 23; ++row)
      EXPECT_EQ(screen_line(list[1], row), screen_line(list[0], row)) << "row " << row;
  }
}

TEST(ScreensE2E, FederalProgramScreenNamesItselfOnTheTitleRow) {
  ProgramImage image;
  auto r = image.run("type 6\nscreen\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const auto list = screens_of(r.out);
  ASSERT_GE(list.size(), 1u);
  const std::string title = screen_line(list[0], 1);
  EXPECT_EQ(title.find("MAIN MENU"), std::string::npos) << title;
  EXPECT_NE(title.find("FEDERAL PROGRAM"), std::string::npos) << title;
}

// Without PASCRN3.S91 neither the setup menu nor the federal program screen can be
// shown; the user is told why before the main menu comes back.
TEST(ScreensE2E, MissingThirdScreenFileIsReportedBeforeTheMainMenuReturns) {
  for (const char* item : {"4", "6"}) {
    SCOPED_TRACE(item);
    ProgramImage image;
    std::remove((image.home() + "/PASCRN3.S91").c_str());
    std::remove((image.root() + "/FED91/PASCRN3.S91").c_str());
    auto r = image.run(std::string("type ") + item + "\nscreen\nkey Home\nscreen\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const auto list = screens_of(r.out);
    ASSERT_GE(list.size(), 2u);
    EXPECT_NE(screen_line(list[0], 24).find("Program disk not in B: or not installed"),
              std::string::npos)
        << screen_line(list[0], 24);
    EXPECT_NE(screen_line(list[1], 1).find("MAIN MENU"), std::string::npos);
    EXPECT_EQ(screen_line(list[1], 24).find("Program disk"), std::string::npos);
  }
}

// The help frame's top border stands on row 2, which the help screen does not clear:
// the frame itself blanks the rest of that row, whatever screen it is called over.
TEST(ScreensE2E, HelpFrameLeavesNothingOfTheScreenBeneathOnItsTopRow) {
  ProgramImage image;
  auto r = image.run("type 1\ntype 1\nkey F1\nscreen\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const auto list = screens_of(r.out);
  ASSERT_GE(list.size(), 1u);
  ASSERT_NE(screen_line(list[0], 2).find("Function Key Help"), std::string::npos);
  for (int col : {1, 2, 3, 77, 78, 79, 80})
    EXPECT_EQ(char_at(list[0], 2, col), U' ')
        << "column " << col << ": " << screen_line(list[0], 2);
}
