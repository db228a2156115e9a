// The check before filing on the editor menu, end to end: the real program run
// headless on a saved return with more problems than the list screen has lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/schedule_a.h"
#include "returns/return_writer.h"
#include "support/key_script.h"
#include "support/program_image.h"
#include "support/return_files_fixture.h"

using e2e::attr_at;
using e2e::cols;
using e2e::ProgramImage;
using e2e::screens_of;
using e2e::Script;
using test_support::screen_line;

namespace {

// A return saved by a program of its own: a PA-40 with no names, number or school
// code, the schedules `schedules` attached with nothing on them, then Statements on
// Schedule A's lines `statement_lines` (field numbers), in that order. A Statement's
// problem is its Schedule A line, so the last problem of the return is on another
// form than the PA-40 and not on its first field.
class ProblemReturnBuilder : public returns_test::ReturnFilesTest {
 public:
  void TestBody() override {}
  std::string build(const std::vector<int>& schedules, const std::vector<int>& statement_lines) {
    SetUp();
    for (int form : schedules) add_copy(form);
    const int schedule_a = forms::form_entry(forms::kScheduleA).first_copy;
    for (int line : statement_lines) add_copy(forms::kStatement, schedule_a, line);
    make_current(0);
    set_name("CHECK");
    EXPECT_EQ(returns::write_return_file("C:\\RETURNS\\CHECK.PA1").status,
              returns::SaveStatus::saved);
    std::string bytes = bytes_of("CHECK.PA1");
    TearDown();
    return bytes;
  }
};

class CheckListE2E : public ::testing::Test {
 protected:
  void put_return(const std::string& bytes) {
    test_support::write_file(image_.home() + "/CHECK.PA1", bytes);
  }
  // Fourteen problems, two more than the list screen has lines.
  void put_long_return() {
    using namespace fields;
    static const std::string bytes = ProblemReturnBuilder().build(
        {forms::kScheduleA, forms::kScheduleB, forms::kScheduleD, forms::kScheduleG,
         forms::kScheduleUE, forms::kScheduleUE2, forms::kScheduleDContinuation},
        {kScheduleAAmount10, kScheduleAOtherStatesInterest, kScheduleAPartnershipInterest});
    put_return(bytes);
  }
  std::vector<std::string> run(const Script& s) {
    auto r = image_.run(s.text);
    EXPECT_EQ(r.exit_code, 0) << r.err << "\n" << r.out;
    return screens_of(r.out);
  }
  ProgramImage image_;
};

// A list line as it stands, without the blanks after it.
std::string line_of(const std::string& screen, int row) {
  std::string text = cols(screen, row, 5, 73);
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? "" : text.substr(0, last + 1);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The rows 2 to 22 where a cell stands in `attr`: the field being edited is the one
// field in the edit colour.
std::vector<int> rows_in(const std::string& dump, int attr) {
  std::vector<int> rows;
  for (int row = 2; row <= 22; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (attr_at(dump, row, col) == attr) {
        rows.push_back(row);
        break;
      }
    }
  }
  return rows;
}

// The list screen: problems on rows 6 to 17, "PGUP" and "PGDN" on row 19.
constexpr int kFirstRow = 6, kLastRow = 17, kMarksRow = 19;
bool shows_pgup(const std::string& screen) {
  return cols(screen, kMarksRow, 11, 4) == "PGUP";
}
bool shows_pgdn(const std::string& screen) {
  return cols(screen, kMarksRow, 17, 4) == "PGDN";
}

// Fourteen problems: the PA-40's four, the seven schedules' lines 2 to 1d (the 11th,
// the Continuation Sheet's, on Schedule D), then Schedule A's lines 10, 13 and 12
// for its Statements. The list pages through them as the return list does, and Enter
// on the last one, on the second page, opens Schedule A with the cursor on line 12
// in the one editor the menus started: a single Esc goes back to the main menu.
TEST_F(CheckListE2E, PagesThroughMoreProblemsThanFitAndEnterOnTheLastGoesToItsField) {
  put_long_return();
  Script s;
  s.load_first_return().text += "attrs\n";
  s.key("F5").type("C").screen();
  s.key("PgDn").screen().key("PgUp").screen();
  s.key("Down", 12).screen().key("Up").screen();
  s.key("Home").screen().key("End").screen();
  s.key("Enter").screen().text += "attrs\n";
  s.key("Esc").screen().type("Q");
  const auto screens = run(s);
  ASSERT_EQ(screens.size(), 12u);
  const std::string &pa40 = screens[0], &first = screens[1], &second = screens[2],
                    &back = screens[3], &down = screens[4], &up = screens[5], &home = screens[6],
                    &end = screens[7], &jumped = screens[8], &jumped_attrs = screens[9],
                    &left = screens[10];

  // Twelve lines on the first page and a mark that more follow.
  EXPECT_EQ(line_of(first, kFirstRow),
            "the first name is missing: PA-40 Individual Income Tax copy 1");
  EXPECT_TRUE(has(line_of(first, kLastRow), "line 10: Schedule A")) << first;
  // A long problem gives up the end of the form's title, never the copy it names.
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const std::string line = line_of(first, row);
    EXPECT_TRUE(line.size() > 7 && line.compare(line.size() - 7, 7, " copy 1") == 0) << line;
  }
  EXPECT_TRUE(shows_pgdn(first)) << first;
  EXPECT_FALSE(shows_pgup(first));
  // PgDn: the other two, the rest of the page blank; PgUp: the first page again.
  EXPECT_TRUE(has(line_of(second, kFirstRow), "line 13: Schedule A")) << second;
  EXPECT_TRUE(has(line_of(second, kFirstRow + 1), "line 12: Schedule A"));
  for (int row = kFirstRow + 2; row <= kLastRow; ++row) EXPECT_EQ(line_of(second, row), "") << row;
  EXPECT_TRUE(shows_pgup(second));
  EXPECT_FALSE(shows_pgdn(second));
  EXPECT_EQ(line_of(back, kFirstRow), line_of(first, kFirstRow));
  EXPECT_FALSE(shows_pgup(back));
  // Down past the page's last line and Up past its first: the page starts at the line.
  EXPECT_TRUE(has(line_of(down, kFirstRow), "line 13: Schedule A")) << down;
  EXPECT_TRUE(has(line_of(up, kFirstRow), "line 10: Schedule A")) << up;
  EXPECT_TRUE(has(line_of(up, kFirstRow + 2), "line 12: Schedule A"));
  EXPECT_TRUE(shows_pgup(up));
  // Home: the first page; End: the last problem.
  EXPECT_EQ(line_of(home, kFirstRow), line_of(first, kFirstRow));
  EXPECT_TRUE(has(line_of(end, kFirstRow), "line 12: Schedule A")) << end;
  EXPECT_EQ(line_of(end, kFirstRow + 1), "");

  // Enter: Schedule A, the cursor on line 12 (row 16) in the colour the PA-40's first
  // field (row 4) had when the editor opened.
  EXPECT_TRUE(has(screen_line(jumped, 1), "Schedule A - Interest Income")) << jumped;
  const int edit_colour = attr_at(pa40, 4, 21);
  EXPECT_EQ(rows_in(pa40, edit_colour), std::vector<int>{4});
  EXPECT_EQ(attr_at(jumped_attrs, 16, 70), edit_colour);
  EXPECT_EQ(rows_in(jumped_attrs, edit_colour), std::vector<int>{16});
  // One editor: leaving it goes where leaving always goes.
  EXPECT_TRUE(has(screen_line(left, 1), "MAIN MENU")) << left;
}

// A problem on the first page in another copy than the one being edited: Enter makes
// that copy the editor's own, and the editor stays one level. Esc or F10 goes back to
// the main menu at once; after a change there, leaving asks first, as leaving the
// PA-40 does.
TEST_F(CheckListE2E, EnterOnAProblemOfAnotherCopyStaysInTheOneEditor) {
  static const std::string bytes =
      ProblemReturnBuilder().build({forms::kScheduleA}, {fields::kScheduleAPartnershipInterest});
  put_return(bytes);
  struct Case {
    const char* what;
    const char* leave;   // the key that leaves the editor
    const char* change;  // typed into Schedule A's first field first ("": nothing)
  };
  const Case cases[] = {
      {"Esc", "Esc", ""},
      {"F10", "F10", ""},
      {"a change, then Esc", "Esc", "FIRST BANK"},
  };
  for (const Case& c : cases) {
    Script s;
    // The last line of the list: Schedule A's line 12.
    s.load_first_return().key("F5").type("C").screen().key("End").key("Enter").screen();
    if (*c.change != '\0') s.key("Home").type(c.change).key("Tab");
    s.key(c.leave).screen();
    if (*c.change != '\0') s.type("Y").screen();
    s.type("Q");
    const auto screens = run(s);
    ASSERT_GE(screens.size(), 3u) << c.what;
    EXPECT_TRUE(has(line_of(screens[0], kFirstRow + 5), "line 12: Schedule A")) << screens[0];
    EXPECT_TRUE(has(screen_line(screens[1], 1), "Schedule A - Interest Income")) << screens[1];
    const std::string& left = screens[2];
    if (*c.change != '\0') {
      EXPECT_TRUE(has(left, "OK to quit without saving tax return?")) << c.what << "\n" << left;
      ASSERT_GE(screens.size(), 4u) << c.what;
      EXPECT_TRUE(has(screen_line(screens[3], 1), "MAIN MENU")) << c.what << "\n" << screens[3];
    } else {
      EXPECT_TRUE(has(screen_line(left, 1), "MAIN MENU")) << c.what << "\n" << left;
    }
  }
}

// After a jump the editor the menus started stands on Schedule A; deleting that copy
// (Alt-D) takes it back to the PA-40, and leaving then asks about the unsaved
// deletion, where ending the editor at once would have dropped the user on the main
// menu without the question.
TEST_F(CheckListE2E, DeletingTheCopyAJumpOpenedGoesBackToThePa40) {
  static const std::string bytes =
      ProblemReturnBuilder().build({forms::kScheduleA}, {fields::kScheduleAPartnershipInterest});
  put_return(bytes);
  Script s;
  s.load_first_return().key("F5").type("C").key("End").key("Enter").screen();
  s.key("Alt-D").key("Down").key("Enter").type("Y").screen();
  s.key("Esc").screen().type("Y").screen().type("Q");
  const auto screens = run(s);
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_TRUE(has(screen_line(screens[0], 1), "Schedule A - Interest Income")) << screens[0];
  EXPECT_TRUE(has(screen_line(screens[1], 1), "PA-40 Individual Income Tax")) << screens[1];
  EXPECT_TRUE(has(screens[2], "OK to quit without saving tax return?")) << screens[2];
  EXPECT_TRUE(has(screen_line(screens[3], 1), "MAIN MENU")) << screens[3];
}

}  // namespace
