// The mouse and pasting in the real program, run headless from key scripts: clicks on
// menu items, list rows, fields, key-bar labels and answers, the wheel, pastes.
#include <gtest/gtest.h>

#include <string>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::attr_at;
using e2e::cols;
using e2e::ProgramImage;
using e2e::screens_of;
using test_support::file_exists;
using test_support::read_file;
using test_support::screen_line;
using test_support::write_file;

namespace {

constexpr int kBar = 0x70;  // the selection bar's attribute in the default colours

// A return file the lists show (a header and the taxpayer's name).
std::string return_file(const std::string& taxpayer) {
  std::string h;
  h += static_cast<char>(41);
  h += '\0';
  h += "H01/02/9209:30";
  std::string name = taxpayer;
  name.resize(25, '\0');
  return h + name + "F...S...";
}

TEST(Mouse, AClickOnAMenuItemChoosesItAndElsewhereNothing) {
  ProgramImage image;
  // Main menu: a blank cell, the frame, then "1  Tax return menu"; in the return menu
  // "1  Start a new tax return".
  auto r = image.run("click 20 5\nclick 4 14\nscreen\nclick 8 25\nscreen\nclick 11 40\nscreen\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 3u);
  EXPECT_NE(screen_line(s[0], 1).find("MAIN MENU"), std::string::npos);
  EXPECT_NE(screen_line(s[1], 1).find("TAX RETURN MENU"), std::string::npos);
  EXPECT_NE(screen_line(s[2], 1).find("PA-40 Individual Income Tax"), std::string::npos);
}

TEST(Mouse, AClickOnAKeyBarLabelIsThatKey) {
  ProgramImage image;
  // F2 is not offered on the main menu: its label is no target. F10 ("Return") quits.
  auto r = image.run("click 25 12\nscreen\nclick 25 76\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(screen_line(screens_of(r.out)[0], 1).find("MAIN MENU"), std::string::npos);
  EXPECT_NE(r.out.find("THANK YOU for using Quorva"), std::string::npos);
}

TEST(Mouse, NoMouseLeavesClicksToTheTerminal) {
  ProgramImage image;
  auto r = image.run("click 8 25\nclick 25 76\nscreen\n", "--no-mouse");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(screen_line(screens_of(r.out)[0], 1).find("MAIN MENU"), std::string::npos);
}

// Setup's "Use the mouse" N leaves clicks to the terminal from then on, and the next
// run starts so from DE91.OPT.
TEST(Mouse, SetupCanLeaveTheMouseToTheTerminal) {
  ProgramImage image;
  auto r = image.run(
      "type 4\ntype 1\nkey End\ntype N\nkey Esc\nkey Esc\n"
      "click 8 25\nscreen\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_FALSE(screens_of(r.out).empty());
  EXPECT_NE(screen_line(screens_of(r.out)[0], 1).find("MAIN MENU"), std::string::npos)
      << "the click on item 1 did nothing";
  EXPECT_NE(test_support::read_file(image.home() + "/DE91.OPT").find("\r\nZN\r\n"),
            std::string::npos);
  r = image.run("click 8 25\nscreen\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(screen_line(screens_of(r.out)[0], 1).find("MAIN MENU"), std::string::npos);
}

TEST(Mouse, AClickInAFieldPutsTheCursorOnItsCharacter) {
  ProgramImage image;
  // First name (columns 20-44 of row 4), then the gap before the SSN (column 67) and a
  // heading: neither is a field. The occupation field (row 5) is left by a click.
  auto r = image.run(std::string("type 1\ntype 1\n") +
                     "click 4 22\ntype X\nclick 4 67\nclick 2 5\ntype Y\n"
                     "click 5 20\ntype COOK\nscreen\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const std::string s = screens_of(r.out).back();
  EXPECT_EQ(cols(s, 4, 22, 3), "XY ");
  EXPECT_EQ(cols(s, 5, 20, 5), "COOK ");
}

TEST(Mouse, AClickAwayFromAFieldChecksItAsTabDoes) {
  ProgramImage image;
  // The extension's due date takes MM-DD-YY: "1231" is refused on leaving, and the
  // cursor stays, so the next characters still go into the date.
  auto r =
      image.run(std::string("type 1\ntype 1\n") + "click 17 49\ntype 1231\nclick 4 20\nscreen\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const std::string s = screens_of(r.out).back();
  EXPECT_NE(screen_line(s, 24).find("Bad date format"), std::string::npos);
  EXPECT_EQ(cols(s, 4, 20, 3), "   ");
  EXPECT_EQ(cols(s, 17, 49, 4), "1231");
}

TEST(Mouse, TheWheelTurnsThePagesOfAForm) {
  ProgramImage image;
  auto r = image.run(std::string("type 1\ntype 1\n") +
                     "wheel down\nscreen\nwheel down 3 3\nscreen\nwheel up\nscreen\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(cols(s[0], 24, 69, 11), "PG  2 of  3");
  EXPECT_EQ(cols(s[1], 24, 69, 11), "PG  3 of  3");
  EXPECT_EQ(cols(s[2], 24, 69, 11), "PG  2 of  3");
}

// The delete list over ADAMS and SMITH: a click moves the bar, a double click is Enter,
// and the question is answered with a click on its answer or on a key-bar label.
class MouseOnLists : public testing::Test {
 protected:
  void SetUp() override {
    write_file(image.home() + "/ADAMS.PA1", return_file("ANN ADAMS"));
    write_file(image.home() + "/SMITH.PA1", return_file("SAM SMITH"));
  }
  ProgramImage image;
};

TEST_F(MouseOnLists, AClickMovesTheBarAndADoubleClickIsEnter) {
  // Rows 5 and 6 hold ADAMS and SMITH; row 12 is below the list.
  auto r = image.run(
      "type 5\ntype 2\nclick 6 10\nclick 12 10\nattrs\ndouble-click 6 30\nscreen\n"
      "click 14 31\nkey Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto s = screens_of(r.out);
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(attr_at(s[0], 6, 8), kBar);
  EXPECT_NE(attr_at(s[0], 5, 8), kBar);
  EXPECT_NE(s[1].find("Are you sure you want to delete SMITH.PA1?"), std::string::npos);
  // "Y  Yes" answered by a click.
  EXPECT_FALSE(file_exists(image.home() + "/SMITH.PA1"));
  EXPECT_TRUE(file_exists(image.home() + "/ADAMS.PA1"));
}

TEST_F(MouseOnLists, NoOnTheKeyBarKeepsTheReturn) {
  auto r = image.run("type 5\ntype 2\ndouble-click 5 10\nclick 25 76\nkey Esc\ntype q\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(file_exists(image.home() + "/ADAMS.PA1"));
}

TEST(Paste, PastedTextIsTypedIntoTheFieldAndNeverReadAsKeys) {
  ProgramImage image;
  // Into the first name: "Q" and "5" would be commands elsewhere, here they are text;
  // the paste stops at its line break. The fiscal year's month takes no letter: the
  // paste stops at "x" and keeps what came before.
  auto r = image.run(std::string("type 1\ntype 1\n") +
                     "paste Q5 ANN\\nLEE\nclick 4 46\npaste ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
                     "click 22 49\npaste 1x2\nscreen\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const std::string s = screens_of(r.out).back();
  EXPECT_EQ(cols(s, 4, 20, 8), "Q5 ANN  ");
  EXPECT_EQ(cols(s, 22, 49, 3), "1  ");
  // Cut at the last name's width of 20.
  EXPECT_EQ(cols(s, 4, 46, 21), "ABCDEFGHIJKLMNOPQRST ");
}

}  // namespace

namespace {

// The copies of a line (Schedule G on PA-40 line 19): a click on the unused place moves
// the bar there, a double click opens it as Enter does.
TEST(Mouse, ClicksInTheCopiesList) {
  ProgramImage image;
  e2e::Script s;
  s.new_return().key("PgDn", 2).key("Tab", 7).key("F6");
  s.type("1").type("Ohio").key("Tab").key("Esc");
  s.key("F6");
  s.text += "click 8 35\nattrs\ndouble-click 8 35\n";
  s.type("2").type("New Jersey").key("Tab").key("Esc");
  s.key("F6").screen().key("Esc");
  auto r = image.run(s.text);
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const auto out = screens_of(r.out);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(attr_at(out[0], 8, 30), kBar);
  EXPECT_NE(attr_at(out[0], 7, 30), kBar);
  EXPECT_EQ(cols(out[1], 8, 30, 20), "New Jersey          ");
}

}  // namespace
