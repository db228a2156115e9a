// Printing the open return from the editor: the run makes each copy it prints current,
// yet every editor open on the return edits its own copy afterwards, so every form
// gets back the copy that was current before.
#include "dialogs/print_jobs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editor/editor_state.h"
#include "editor/return_forms_list.h"
#include "print/print_run.h"
#include "screen/keyboard.h"
#include "support/return_files_fixture.h"

namespace {

using screen_test::ch;

class PrintJobsTest : public returns_test::ReturnFilesTest {
 protected:
  static print::ReturnFormsChoice forms_choice() {
    return {.build_list = editor::build_return_forms_list,
            .choose = editor::choose_return_forms,
            .entries = editor::editor_state().ReturnFormsList,
            .marks = editor::editor_state().ListMarks};
  }
};

TEST_F(PrintJobsTest, EveryFormKeepsItsCurrentCopy) {
  build_return(2);
  set_name("KEEP");
  auto& o = config::options_state().options;
  o.PrintToFile = 'Y';
  o.PrintMode = o.SubstituteMode = '1';
  // The first copies current, as editors opened on them (a Statement from the first
  // Schedule UE, say) leave them; the run prints the later copies after them.
  const int g1 = forms::nth_copy(forms::kScheduleG, 1);
  const int ue1 = forms::nth_copy(forms::kScheduleUE, 1);
  const int statement = forms::nth_copy(forms::kStatement, 1);
  for (int copy : {g1, ue1, statement}) make_current(copy);
  const returns_test::ReturnPicture before = picture();
  for (int copy : {g1, ue1, statement}) make_current(copy);

  console->keys = {ch('3')};  // the print menu: every form
  EXPECT_EQ(dialogs::print_current_return(forms_choice()), 1);
  EXPECT_TRUE(exists("KEEP.LDT"));
  EXPECT_EQ(forms::form_entry(forms::kScheduleG).current_copy, g1);
  EXPECT_EQ(forms::form_entry(forms::kScheduleUE).current_copy, ue1);
  EXPECT_EQ(forms::form_entry(forms::kStatement).current_copy, statement);
  // And the values in the forms' records are those copies' own: nothing was lost or
  // swapped by the run's switching.
  EXPECT_TRUE(picture() == before);
}

TEST_F(PrintJobsTest, LeavingThePrintMenuPrintsNothing) {
  set_name("NONE");
  config::options_state().options.PrintToFile = 'Y';
  console->keys = {screen_test::kBiosEsc};
  EXPECT_EQ(dialogs::print_current_return(forms_choice()), screen::kKeyF10);
  EXPECT_FALSE(exists("NONE.LDT"));
}

}  // namespace
