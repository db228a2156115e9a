// The form editor end to end: the real program run headless from key scripts on its
// own copy of the drive image, a new return started from the menus, the screens read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::cols;
using e2e::ProgramImage;
using e2e::screens_of;
using e2e::Script;
using test_support::screen_line;

namespace {

// The amount column of the tax form pages (fields at column 68, 11 wide), trimmed.
std::string amount_on_row(const std::string& screen, int row) {
  std::string a = cols(screen, row, 68, 11);
  const size_t first = a.find_first_not_of(' ');
  // An all-blank field gives "", so a test can expect an empty amount; substr with npos as its
  // start would throw. Trailing blanks stay, so an amount that stops short of the last column
  // fails the comparison.
  return first == std::string::npos ? "" : a.substr(first);
}

// Cuts at the right end alone: leading blanks stay, so a row that has slipped sideways still fails
// an exact comparison.
std::string trimmed(std::string s) {
  const size_t last = s.find_last_not_of(' ');
  return last == std::string::npos ? "" : s.substr(0, last + 1);
}

// GoogleTest builds a new fixture for each test, so a return or option file written by one test
// can't reach the next.
class EditorE2E : public ::testing::Test {
 protected:
  std::vector<std::string> run(const Script& s, int expected_exit = 0) {
    auto r = image_.run(s.text);
    // An EXPECT, because ASSERT macros can't be used in a function that returns a value. After a
    // wrong exit code the screens are still returned, perhaps too few, so callers check the count
    // before they index.
    EXPECT_EQ(r.exit_code, expected_exit) << r.err << "\n" << r.out;
    return screens_of(r.out);
  }
  ProgramImage image_;
};

TEST_F(EditorE2E, NewReturnTypedLinesAndTheResultLine) {
  Script s;
  s.new_return().screen();
  s.key("PgDn").type("20000").key("Tab", 6).type("1000").key("Tab").key("F4").screen();
  s.key("PgDn").type("500").key("Tab").key("F4").screen();
  s.quit_unsaved();
  auto screens = run(s);
  // Three dumps were asked for; the fourth is the closing screen, which the last check reads
  // through back().
  ASSERT_GE(screens.size(), 4u);

  const std::string& first = screens[0];
  EXPECT_NE(screen_line(first, 1).find("PA-40"), std::string::npos);
  EXPECT_EQ(cols(first, 24, 69, 11), "PG  1 of  3");
  // Each label fills eight columns, so full ones such as F4Recalc touch their neighbour, and the
  // tenth key appears as F0.
  EXPECT_EQ(trimmed(screen_line(first, 25)),
            "F1 Help F2 Save F3Prime F4RecalcF5 Menu F6 Supp F7Print F8Forms F9OvrideF0Return");

  // 20,000 + 1,000 taxable: 441.00 tax, all of it due.
  const std::string& income = screens[1];
  EXPECT_EQ(amount_on_row(income, 3), "20000.00");   // line 1a
  EXPECT_EQ(amount_on_row(income, 12), "1000.00");   // line 4
  EXPECT_EQ(amount_on_row(income, 18), "21000.00");  // line 9
  EXPECT_EQ(amount_on_row(income, 19), "441.00");    // line 10
  EXPECT_EQ(cols(income, 24, 4, 21), "TAX =          441.00");
  EXPECT_EQ(cols(income, 24, 25, 26), "  BALANCE DUE =     441.00");
  EXPECT_EQ(cols(income, 24, 69, 11), "PG  2 of  3");

  // 500 withheld: overpaid 59.00.
  const std::string& payments = screens[2];
  EXPECT_EQ(amount_on_row(payments, 3), "500.00");
  EXPECT_EQ(cols(payments, 24, 4, 21), "TAX =          441.00");
  // The same place on row 24 changes its label with the sign of the result: 500.00 withheld less
  // 441.00 tax leaves 59.00 overpaid.
  EXPECT_EQ(cols(payments, 24, 25, 23), "  OVERPAID =      59.00");
  EXPECT_NE(screens.back().find("THANK YOU for using Quorva"), std::string::npos);
}

// The page counter on row 24 stands in the key bar's title colour as a whole: the
// page numbers are drawn in it as well as the words around them.
TEST_F(EditorE2E, PageCounterIsDrawnInOneColour) {
  auto r = image_.run("type 1\ntype 1\nscreen\nattrs\nkey PgDn\nattrs\n");
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const auto list = screens_of(r.out);
  ASSERT_GE(list.size(), 3u);
  ASSERT_EQ(cols(list[0], 24, 69, 11), "PG  1 of  3");
  for (const std::string& dump : {list[1], list[2]}) {
    const int title = e2e::attr_at(dump, 25, 1);  // the "F" of "F1"
    for (int col = 69; col <= 79; ++col) EXPECT_EQ(e2e::attr_at(dump, 24, col), title) << col;
  }
}

TEST_F(EditorE2E, LossesAndNegativeLinesNeverLowerOrRaiseLine9) {
  Script s;
  s.new_return().key("PgDn").type("20000").key("Tab", 6);  // line 4
  s.type("-500").key("Tab").key("F4").screen();
  s.key("Tab", 2).type("LOSS").type("2000").key("Tab").key("F4").screen();  // line 6
  s.key("Tab", 2).type("-1000").key("Tab").key("F4").screen();              // line 8
  s.quit_unsaved();
  auto screens = run(s);
  ASSERT_GE(screens.size(), 3u);

  // A negative line 4 becomes 0 marked LOSS.
  const std::string& negative = screens[0];
  EXPECT_EQ(cols(negative, 12, 58, 4), "LOSS");
  EXPECT_EQ(amount_on_row(negative, 12), "");
  EXPECT_EQ(amount_on_row(negative, 18), "20000.00");
  // 2 000 on line 6 marked LOSS counts as zero: 20 000 at 2.10 % is 420.00.
  const std::string& marked = screens[1];
  EXPECT_EQ(cols(marked, 15, 58, 4), "LOSS");
  EXPECT_EQ(amount_on_row(marked, 15), "2000.00");
  EXPECT_EQ(amount_on_row(marked, 18), "20000.00");
  EXPECT_EQ(amount_on_row(marked, 19), "420.00");
  EXPECT_EQ(cols(marked, 24, 4, 21), "TAX =          420.00");
  // A negative line 8 offsets nothing.
  const std::string& other = screens[2];
  EXPECT_EQ(amount_on_row(other, 17), "");
  EXPECT_EQ(amount_on_row(other, 18), "20000.00");
  EXPECT_EQ(cols(other, 24, 4, 21), "TAX =          420.00");
  EXPECT_EQ(cols(other, 24, 25, 26), "  BALANCE DUE =     420.00");
}

TEST_F(EditorE2E, ScheduleSpEligibilityIncomeOfYouAndYourSpouse) {
  Script s;
  s.new_return().key("Tab", 16).type("2");               // filing jointly
  s.key("PgDn").type("3500").key("Tab");                 // line 9: 3 500.00, tax 73.50
  s.key("F8").key("Home").key("Down", 5).key("Enter");   // Schedule SP
  s.type("NNNNNN").key("Tab", 17).type("4").key("Tab");  // four dependent children
  s.key("F6").type("6").key("Tab", 2);                   // the worksheet: six persons
  s.type("150").key("Tab", 2).type("4800").key("Tab").type("2400").key("Tab");
  s.key("F4").screen().key("Esc").key("PgDn").key("F4").screen();
  s.key("Esc").key("Esc").quit_unsaved();  // the forms menu, the PA-40, out
  auto screens = run(s);
  ASSERT_GE(screens.size(), 2u);

  const std::string& worksheet = screens[0];
  EXPECT_NE(screen_line(worksheet, 1).find("SP Worksheet"), std::string::npos) << worksheet;
  EXPECT_EQ(cols(worksheet, 17, 45, 33), "    8450.00    2400.00   10850.00");  // line 13

  // Line 20: 3 500 + 4 800 + 2 400 + 150 = 10 850.00. With four dependants the base is
  // 6 800 + 4 000 = 10 800.00, so 90 % of the 73.50 tax is forgiven: 66.15, and 7.35 is
  // left to pay.
  const std::string& schedule = screens[1];
  EXPECT_NE(screen_line(schedule, 1).find("Schedule SP"), std::string::npos) << schedule;
  EXPECT_EQ(cols(schedule, 4, 68, 5), "     ") << "the return qualifies";
  EXPECT_EQ(trimmed(amount_on_row(schedule, 13)), "10850.00");
  EXPECT_EQ(trimmed(amount_on_row(schedule, 17)), "90.00");
  EXPECT_EQ(trimmed(amount_on_row(schedule, 18)), "66.15");
  EXPECT_EQ(cols(schedule, 24, 4, 21), "TAX =           73.50");
  EXPECT_EQ(cols(schedule, 24, 25, 26), "  BALANCE DUE =       7.35");
}

TEST_F(EditorE2E, ScheduleAFromTheFormsMenuReachesLine2) {
  Script s;
  s.new_return().key("F8").screen().key("Down").key("Enter").screen();
  s.type("First Bank").key("Tab").type("100").key("Tab").type("Second Bank").key("Tab");
  s.type("50.50").key("Tab").key("F4").screen();
  s.key("Esc").screen().key("Esc").key("PgDn").screen();
  s.quit_unsaved();
  auto screens = run(s);
  ASSERT_GE(screens.size(), 6u);

  EXPECT_NE(screens[0].find("Schedule A"), std::string::npos) << screens[0];
  EXPECT_NE(screen_line(screens[1], 1).find("Schedule A"), std::string::npos);
  const std::string& schedule = screens[2];
  EXPECT_EQ(amount_on_row(schedule, 15), "150.50");           // line 11
  EXPECT_EQ(trimmed(amount_on_row(schedule, 18)), "150.50");  // line 14
  // Back on the forms menu after leaving the schedule, then on the PA-40.
  EXPECT_NE(screens[3].find("Tax Forms"), std::string::npos);
  const std::string& pa40 = screens[4];
  EXPECT_EQ(amount_on_row(pa40, 10), "150.50");  // line 2, field 33
  EXPECT_EQ(cols(pa40, 10, 65, 1), "*") << "the line carries a schedule";
  EXPECT_EQ(cols(pa40, 24, 4, 21), "TAX =            3.16");
}

TEST_F(EditorE2E, StatementOnAScheduleLineTwoLevelsDeep) {
  Script s;
  s.new_return().key("PgDn").key("Tab", 3).key("F6");  // PA-40 line 2: Schedule A
  s.type("First Bank").key("Tab").type("100").key("Tab");
  s.key("Down", 8).key("Tab").key("F6");  // Schedule A line 10: a Statement
  s.type("Rents").key("Tab").type("Elm Street").key("Tab").type("12.5").key("Tab");
  s.type("Oak Street").key("Tab").type("7.25").key("Tab").screen();
  s.key("Esc").screen().key("Esc").screen();
  s.quit_unsaved();
  auto screens = run(s);
  ASSERT_GE(screens.size(), 4u);

  const std::string& statement = screens[0];
  EXPECT_NE(screen_line(statement, 1).find("Statement"), std::string::npos);
  // The heading: the supported form's title, " Line " and the line.
  const std::string heading = trimmed(screen_line(statement, 2));
  EXPECT_NE(heading.find("Schedule A"), std::string::npos) << heading;
  EXPECT_EQ(heading.substr(heading.size() - 8), " Line 10") << heading;
  EXPECT_EQ(amount_on_row(statement, 22), "19.75") << "the total follows every field left";

  const std::string& schedule = screens[1];
  EXPECT_EQ(trimmed(amount_on_row(schedule, 13)), "19.75");  // line 10, from the Statement
  EXPECT_EQ(cols(schedule, 13, 65, 1), "*");
  EXPECT_NE(screen_line(schedule, 13).find("See Statement"), std::string::npos);
  EXPECT_EQ(trimmed(amount_on_row(schedule, 18)), "119.75");  // line 14

  const std::string& pa40 = screens[2];
  EXPECT_EQ(amount_on_row(pa40, 10), "119.75");  // line 2
  EXPECT_EQ(cols(pa40, 24, 4, 21), "TAX =            2.51");
}

TEST_F(EditorE2E, OverrideOnAndOff) {
  Script s;
  s.new_return().key("PgDn").screen().key("F9").screen().key("F9").screen();
  // Line 5a has no mark: F9 changes nothing there.
  s.key("Tab", 8).key("F9").screen();
  s.key("Esc").type("Q");
  auto screens = run(s);
  ASSERT_GE(screens.size(), 4u);
  EXPECT_EQ(cols(screens[0], 3, 65, 1), "C");
  EXPECT_EQ(cols(screens[1], 3, 65, 1), "O");
  EXPECT_EQ(cols(screens[2], 3, 65, 1), "C");
  EXPECT_EQ(cols(screens[3], 14, 65, 1), " ");
  // Whole screens are compared, so a message on row 24 would fail this as well as a changed mark.
  EXPECT_EQ(screens[3], screens[2].substr(0, screens[2].size())) << "nothing on the page changed";
}

TEST_F(EditorE2E, CopiesListWithUnusedPlaces) {
  Script s;
  s.new_return().key("PgDn", 2).key("Tab", 7).key("F6");  // PA-40 line 19: Schedule G
  s.type("1").type("Ohio").key("Tab").key("Esc");
  // With a copy already on the line, F6 brings up the list instead of opening a form directly.
  s.key("F6").screen();  // the copies on the line: Ohio, and one unused place
  s.key("Down").key("Enter").type("2").type("New Jersey").key("Tab").key("Esc");
  s.key("F6").screen().key("Esc");
  s.quit_unsaved();
  auto screens = run(s);
  ASSERT_GE(screens.size(), 2u);
  const std::string& one = screens[0];
  EXPECT_NE(one.find("Schedule G"), std::string::npos) << one;
  // The full 20 columns are compared, padding included, so remains of a longer entry would show.
  EXPECT_EQ(cols(one, 7, 30, 20), "Ohio                ");
  EXPECT_EQ(cols(one, 8, 30, 20), "Unused              ");
  EXPECT_EQ(cols(one, 9, 30, 20), std::string(20, ' '));
  const std::string& two = screens[1];
  EXPECT_EQ(cols(two, 7, 30, 20), "Ohio                ");
  EXPECT_EQ(cols(two, 8, 30, 20), "New Jersey          ");
  EXPECT_EQ(two.find("Unused"), std::string::npos) << "both copies are in the return";
}

TEST_F(EditorE2E, FourteenStatementsMakeACopiesListOfTwoPages) {
  Script s;
  s.new_return();
  // Appends to the shared script by reference. Esc returns to the line the Statement was opened
  // from, so the Tab counts between calls run from that line.
  auto statement = [&s](const std::string& description) {
    s.key("F6").type(description).key("Esc");
  };
  // PA-40 lines 1a, 4, 6, 7, 8 (page 2) and 11, 21 (page 3).
  s.key("PgDn");
  statement("Line 1a");
  s.key("Tab", 6);
  statement("Line 4");
  s.key("Tab", 4);
  statement("Line 6");
  s.key("Tab", 2);
  statement("Line 7");
  s.key("Tab");
  statement("Line 8");
  s.key("PgDn");
  statement("Line 11");
  s.key("Tab", 9);
  statement("Line 21");
  // Schedule A lines 10, 12 and 13, then Schedule B's.
  for (const char* form : {"A", "B"}) {
    // Home first, so that the Downs count from the first item wherever the menu's bar stands: one
    // to Schedule A, two to Schedule B.
    s.key("F8").key("Home").key("Down", form[0] == 'A' ? 1 : 2).key("Enter");
    s.key("Down", 9).key("Tab");
    statement(std::string("Sch ") + form + " 10");
    s.key("Tab");
    statement(std::string("Sch ") + form + " 12");
    s.key("Tab");
    statement(std::string("Sch ") + form + " 13");
    s.key("Esc").key("Esc");
  }
  // Schedule UE line 17 (page 2).
  s.key("F8").key("Home").key("Down", 6).key("Enter").key("Alt-2").key("Tab", 13);
  statement("UE 17");
  s.key("Esc").key("Esc");
  // The forms menu's Statement: every Statement of the return.
  s.key("F8").key("End").key("Enter").screen().key("PgDn").screen().key("Enter").screen();
  s.key("Esc").key("Esc");
  s.quit_unsaved();
  auto screens = run(s);
  ASSERT_GE(screens.size(), 3u);
  const std::string& page1 = screens[0];
  EXPECT_EQ(cols(page1, 7, 30, 20), "Line 1a             ");
  // Seven Statements on the PA-40, three on each of Schedules A and B and one on UE make 14. Rows
  // 7 to 19 hold 13, so this is the last entry of the first page.
  EXPECT_EQ(cols(page1, 19, 30, 20), "Sch B 13            ");
  EXPECT_EQ(cols(page1, 20, 22, 4), "    ");
  EXPECT_EQ(cols(page1, 20, 28, 4), "PGDN");
  const std::string& page2 = screens[1];
  EXPECT_EQ(cols(page2, 7, 30, 20), "UE 17               ") << "the 14th entry alone";
  EXPECT_EQ(cols(page2, 8, 30, 20), std::string(20, ' '));
  EXPECT_EQ(cols(page2, 20, 22, 4), "PGUP");
  EXPECT_EQ(cols(page2, 20, 28, 4), "    ");
  EXPECT_NE(screen_line(screens[2], 2).find("Schedule UE"), std::string::npos)
      << "Enter opens the chosen Statement, whose heading names its line";
}

TEST_F(EditorE2E, QuittingWithoutChangesAsksNothing) {
  Script s;
  // Moving through fields without typing must not count as a change: Esc goes straight to the main
  // menu and Q ends the program.
  s.new_return().key("PgDn").key("Tab", 3).key("Esc").screen().type("Q");
  auto screens = run(s);
  ASSERT_GE(screens.size(), 1u);
  EXPECT_NE(screens[0].find("MAIN MENU"), std::string::npos) << screens[0];
  EXPECT_EQ(screens[0].find("OK to quit"), std::string::npos);
}

TEST_F(EditorE2E, QuittingWithChangesAsksAndContinueKeepsTheReturn) {
  Script s;
  s.new_return().key("PgDn").type("123.45").key("Tab").key("Esc").screen();
  // N returns to the page with the amount intact; F10 then raises the question again and Y leads
  // to the main menu.
  s.type("N").screen().key("F10").type("Y").screen();
  // Y gave up saving, not the return itself: items 1 and 3 reopen it from memory, on its first
  // page, hence PgDn.
  s.type("1").type("3").key("PgDn").screen().quit_unsaved();
  auto screens = run(s);
  ASSERT_GE(screens.size(), 4u);
  EXPECT_NE(screens[0].find("OK to quit without saving tax return?"), std::string::npos);
  EXPECT_EQ(screens[1].find("OK to quit"), std::string::npos) << "No: back on the page";
  EXPECT_EQ(amount_on_row(screens[1], 3), "123.45");
  EXPECT_NE(screens[2].find("MAIN MENU"), std::string::npos) << screens[2];
  EXPECT_EQ(amount_on_row(screens[3], 3), "123.45") << "continue opens the return in memory";
}

TEST_F(EditorE2E, ContinueWithoutAReturnShowsMessage12) {
  Script s;
  // The same two items as continuing a return, but here none was ever started.
  s.type("1").type("3").screen().type("Q").type("Q");
  auto screens = run(s);
  ASSERT_GE(screens.size(), 1u);
  EXPECT_NE(screen_line(screens[0], 24).find("First load a tax return into memory"),
            std::string::npos);
}

TEST_F(EditorE2E, ViewListAndInfoScreen) {
  Script s;
  // Opening Schedule A and leaving it empty is enough to add it to the return, which gives the
  // list its second row.
  s.new_return().key("PgDn").type("20000").key("Tab").key("F8").key("Down").key("Enter");
  s.key("Esc").key("Esc").key("Alt-R").screen();
  s.key("Down").key("Enter").screen().key("Esc").key("Alt-T").screen().key("Enter");
  s.quit_unsaved();
  auto screens = run(s);
  ASSERT_GE(screens.size(), 3u);
  const std::string& list = screens[0];
  EXPECT_NE(screen_line(list, 1).find("VIEW A FORM"), std::string::npos) << list;
  EXPECT_NE(screen_line(list, 6).find("PA-40"), std::string::npos);
  EXPECT_NE(screen_line(list, 7).find("Schedule A"), std::string::npos);
  // Spelled without the hyphen, so this can't be matched by the title "PA-40" that the row above
  // shows.
  EXPECT_NE(screen_line(list, 7).find("PA40"), std::string::npos) << screen_line(list, 7);
  EXPECT_NE(screen_line(screens[1], 1).find("Schedule A"), std::string::npos);
  const std::string& info = screens[2];
  EXPECT_NE(info.find("Return Information"), std::string::npos) << info;
  EXPECT_NE(info.find("20000.00"), std::string::npos);
  // The tax on 20,000 at 2.1 percent, present although the script never presses F4.
  EXPECT_NE(info.find("420.00"), std::string::npos);
}

}  // namespace

// The check before filing on the editor menu: a return without its social security
// number and school code lists both; Enter on one puts the cursor in its field, so
// what is typed next lands there; with both typed the check finds nothing.
TEST_F(EditorE2E, CheckBeforeFilingListsProblemsAndGoesToTheField) {
  Script s;
  s.new_return().type("JOHN").key("Tab").type("ADAMS").key("Tab").key("Home");
  s.key("F5").screen().type("C").screen();
  s.key("Enter").type("123-45-6789").key("Tab").screen();
  s.key("F5").type("C").screen().key("Enter").type("12345").key("Tab").screen();
  s.key("F5").type("C").screen();
  s.quit_unsaved();
  auto screens = run(s);
  ASSERT_GE(screens.size(), 6u);

  EXPECT_EQ(trimmed(cols(screens[0], 16, 22, 22)), "C  Check before filing");
  const std::string& list = screens[1];
  // A line too long for the list cuts the form's title at a word, never the copy.
  EXPECT_EQ(trimmed(cols(list, 6, 5, 73)),
            "the social security number is missing: PA-40 Individual Income copy 1");
  EXPECT_NE(screen_line(list, 4).find("Choose a problem and press Enter"), std::string::npos);
  EXPECT_NE(cols(list, 7, 5, 73).find("the school code is missing"), std::string::npos);
  // Enter on the first line: the number went into the SSN field of the PA-40.
  EXPECT_EQ(cols(screens[2], 4, 68, 11), "123-45-6789");
  // The number is no longer missing; the school code is, and Enter goes to it.
  EXPECT_NE(cols(screens[3], 6, 5, 73).find("the school code is missing"), std::string::npos);
  EXPECT_EQ(trimmed(cols(screens[3], 7, 5, 73)), "");
  EXPECT_EQ(cols(screens[4], 11, 54, 5), "12345");
  EXPECT_EQ(cols(screens[4], 4, 68, 11), "123-45-6789");
  // Nothing left: the note on row 24, the editor stays on the return.
  EXPECT_NE(screen_line(screens[5], 24).find("No problems found"), std::string::npos);
  EXPECT_NE(screen_line(screens[5], 1).find("PA-40"), std::string::npos);
}
