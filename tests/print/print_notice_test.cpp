// What a print run tells its caller: the pages, the problems (with the file named),
// the notes on the .LDT file, and the keys it asks for; without a notice it shows
// nothing and takes no key.
#include "print/print_notice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/form_table.h"
#include "print/print_fixture.h"
#include "print/print_state.h"
#include "screen/keyboard.h"
#include "support/fake_console.h"

namespace print_test {
namespace {

// Every call of the notice, as one line each.
struct Told {
  // Kept in the order the calls came. A case compares the whole list, so a call too many or out of
  // order fails it too.
  std::vector<std::string> lines;
  std::deque<uint16_t> keys;  // answered by key_typed, one a call
};
Told& told() {
  // The notice's lambdas capture nothing and reach the record through this one object. It outlives
  // a case, so the loop empties it before the case queues its keys.
  static Told t;
  return t;
}

// The switch has no default, so a compiler can warn when the enum gains a problem. "?" is left for
// a value outside the enum and matches no expected line.
const char* problem_name(print::PrintProblem p) {
  switch (p) {
    case print::PrintProblem::print_file_missing:
      return "print_file_missing";
    case print::PrintProblem::laser_print_file_missing:
      return "laser_print_file_missing";
    case print::PrintProblem::laser_image_missing:
      return "laser_image_missing";
    case print::PrintProblem::output_not_creatable:
      return "output_not_creatable";
    case print::PrintProblem::printer_not_ready:
      return "printer_not_ready";
  }
  return "?";
}

// Builds a notice whose calls append to told(). escape_typed answers false throughout, so a case's
// Esc reaches the run through key_typed alone.
print::PrintNotice recording_notice() {
  return {
      .run_started = [] { told().lines.push_back("run"); },
      .page_started =
          [](const print::PrintPageStart& p) {
            // return_name comes padded to eight characters: "TEST" and four blanks, then the blank
            // of " file", give the five blanks in the expected "page 2 TEST     file".
            told().lines.push_back(std::string("page ") + p.page + " " + p.return_name +
                                   (p.to_file ? " file" : " port") + (p.pause ? " pause" : "") +
                                   " " + p.title);
          },
      .statements_started = [] { told().lines.push_back("statements"); },
      .problem =
          [](const print::PrintProblemRecord& r) {
            // The path must not be null, as its first character is read. An empty one adds no
            // blank, so a missing image gives just "problem laser_image_missing".
            told().lines.push_back(std::string("problem ") + problem_name(r.problem) +
                                   (*r.path != '\0' ? " " : "") + r.path);
          },
      .ldt_kept =
          [](const char* note, bool ring) {
            told().lines.push_back(std::string("kept ") + note + (ring ? " (bell)" : ""));
          },
      .waiting_for_port = [] { told().lines.push_back("waiting"); },
      .key_typed = []() -> uint16_t {
        // An empty queue answers 0, no key, at once, so a case that queues nothing is not held up,
        // even by the pause before a page.
        if (told().keys.empty()) return 0;
        const uint16_t key = told().keys.front();
        told().keys.pop_front();
        return key;
      },
      .escape_typed = [] { return false; },
  };
}

// The case lambdas reach the test through a PrintNoticeTest reference, which gives no access to
// protected members of the base; these two are therefore made public.
class PrintNoticeTest : public PrintTest {
 public:
  using PrintTest::put_print_file;
  using PrintTest::root;
};

TEST_F(PrintNoticeTest, TheRunTellsWhatHappenedAndStopsWhereItMust) {
  const std::string title = forms::form_entry(forms::kPA40).title;
  // Taken after SetUp and put back before each case. It covers Options only: LaserFormsDir lies
  // beside it and keeps what a case copied in.
  const config::Options start = options();
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and get the test as an
    // argument.
    void (*set_up)(PrintNoticeTest& t);
    bool opens;               // false: the output could not be opened
    print::RunResult result;  // of print_form_copy
    std::vector<std::string> lines;
    uint16_t last_key = 0;  // the key the copy read and dropped
  };
  const Case cases[] = {
      {"a page built into the .LDT file",
       [](PrintNoticeTest& t) {
         // The page code is what brings the "page 2" line. The file the loop writes has none, so
         // cases that keep it expect no page line.
         t.put_print_file("PA40", PrintFile().section('1').page('2').text("x").line_end());
       },
       true,
       print::RunResult::printed,
       {"page 2 TEST     file " + title}},
      {"a page printed after the pause",
       [](PrintNoticeTest& t) {
         options().PauseEachPage = 'Y';
         options().PrintToFile = 'N';
         platform::machine().printer.set_target(1, t.root() + "/lpt1.out");
         t.put_print_file("PA40", PrintFile().section('1').page('2').text("x").line_end());
       },
       true,
       print::RunResult::printed,
       {"page 2 TEST     port pause " + title}},
      {"the print file in neither folder",
       [](PrintNoticeTest& t) { std::filesystem::remove(t.root() + "/PA91/PA40.P91"); },
       true,
       print::RunResult::failed,
       {"problem print_file_missing C:\\FED91\\PA40.P91"}},
      {"the laser print file in neither folder",
       [](PrintNoticeTest& t) {
         options().PrintMode = '3';
         // Undoes the file the loop has just written. The path told is the one in FED91, although
         // the file is removed from PA91.
         std::filesystem::remove(t.root() + "/PA91/PA40.P91");
       },
       true,
       print::RunResult::failed,
       {"problem laser_print_file_missing C:\\FED91\\PA40.P91"}},
      {"a laser form image missing: the copy goes on",
       [](PrintNoticeTest& t) {
         options().PrintMode = '3';
         std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
         // Mode '3' prints from section 2, so the image stands there and not in section 1 as in
         // the Draft cases.
         t.put_print_file("PA40", PrintFile().section('2').image("NOSUCH").text("v").line_end());
       },
       true,
       print::RunResult::printed,
       {"problem laser_image_missing"}},
      {"a .LDT file whose folder is missing",
       [](PrintNoticeTest&) { std::strcpy(options().ReturnDir, "C:\\NOWHERE"); },
       false,
       print::RunResult::failed,
       {"problem output_not_creatable C:\\NOWHERE\\TEST.LDT"}},
      {"a port that takes no byte",
       [](PrintNoticeTest& t) {
         options().PrintToFile = 'N';
         // The missing folder does not show when the output is opened; the copy itself fails,
         // hence opens is true and the result is failed.
         platform::machine().printer.set_target(1, t.root() + "/no/such/folder/lpt1");
         t.put_print_file("PA40", PrintFile().section('1').text("x").line_end());
       },
       true,
       print::RunResult::failed,
       {"problem printer_not_ready"}},
      {"Esc while printing: the stop is noted, the .LDT file not written",
       [](PrintNoticeTest& t) {
         // Esc ends the copy and is not kept as last_key, which this case expects to be 0, unlike
         // the 'x' of the last case.
         told().keys = {screen::kKeyEsc};
         t.put_print_file("PA40", PrintFile().section('1').text("x").line_end());
       },
       true,
       print::RunResult::stopped,
       {"kept Stopped: C:\\RETURNS\\TEST.LDT not written"}},
      {"another key is dropped, and what the copy returns",
       [](PrintNoticeTest& t) {
         told().keys = {'x'};
         t.put_print_file("PA40", PrintFile().section('1').text("x").line_end());
       },
       true,
       print::RunResult::printed,
       {},
       'x'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Options, record, print file and output are reset before set_up, so that a case can override
    // each of them; emptying told() later would lose its keys.
    options() = start;
    told() = {};
    put_print_file("PA40", PrintFile().section('1').text("x").line_end());
    // With no earlier file the stop note ends in "not written"; an earlier one would make it "not
    // replaced".
    std::filesystem::remove(root() + "/RETURNS/TEST.LDT");
    c.set_up(*this);
    // Called for what it sets, not for its answer: it puts the form's class into the print state,
    // 'X' for the PA-40, before the copy is printed.
    print::form_copy_wanted(forms::kPA40);
    // Read after set_up, or the case's changes to the options would not reach the run.
    const config::PrintSettings settings = config::print_settings();
    const int opened = print::open_print_output(settings, recording_notice());
    EXPECT_EQ(opened, c.opens ? 1 : 0);
    if (opened == 1) {
      EXPECT_EQ(print::print_form_copy(0), c.result);
      EXPECT_EQ(print::print_state().last_key, c.last_key);
    }
    // Closed even when opening failed. The argument is true only for a printed copy, so a failed
    // or stopped one is not closed as a finished printout.
    print::close_print_output(c.opens && c.result == print::RunResult::printed);
    // Compared after the close, so that anything told while closing counts as well.
    EXPECT_EQ(told().lines, c.lines);
  }
}

// A run without a notice (a benchmark, a fuzz run) shows nothing and takes no key, the
// problems included; the options are what they were.
TEST_F(PrintNoticeTest, WithoutANoticeNothingIsShownAndNoKeyTaken) {
  // The pause, the page code and the missing image would each make a run with a notice tell or ask
  // something.
  options().PauseEachPage = 'Y';
  options().PrintMode = '3';
  std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
  put_print_file("PA40", PrintFile().section('2').page('1').image("NOSUCH").text("v").line_end());
  // Esc waits in both key queues, so a read from either would shorten it, and the counts below
  // would no longer be 1.
  console->busy_keys.push_back(screen_test::kBiosEsc);
  console->keys.push_back(screen_test::kBiosEsc);
  print::form_copy_wanted(forms::kPA40);
  ASSERT_EQ(print::open_print_output(), 1);
  EXPECT_EQ(print::print_form_copy(0), print::RunResult::printed);
  EXPECT_EQ(print::close_print_output(), 1);
  EXPECT_EQ(console->busy_keys.size(), 1u);
  EXPECT_EQ(console->keys.size(), 1u);
  console->busy_keys.clear();
  console->keys.clear();
  // All 25 rows must be blank, the message row included, so the missing image has left no trace on
  // the screen.
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(screen_test::row_text(row, 1, 80), std::string(80, ' ')) << "row " << row;
}

}  // namespace
}  // namespace print_test
