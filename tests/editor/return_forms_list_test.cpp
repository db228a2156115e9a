// The list of the forms of the open return and its marking screen. In-process, on the
// shipped screens and tax forms, with a new return started as the return menu does.
#include "editor/return_forms_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/support.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "frame/frame.h"
#include "frame/new_return.h"
#include "platform/machine.h"
#include "program_data.h"
#include "support/fake_console.h"
#include "support/started_program.h"
#include "support/test_support.h"

namespace {

using forms_test::g_free_bytes;
using forms_test::StrictConsole;

using screen_test::ch;
using screen_test::key;
using screen_test::row_text;
using enum screen::KeyCode;

// Each test attaches supporting copies to the new return, builds the list from them and, where the
// screen matters, runs choose_return_forms on scripted keys. Entry 0 of the list is the PA-40
// itself, so n attached copies give entries 0 to n.
class ReturnFormsListTest : public forms_test::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be tested
    // for here before a return is opened on a program that did not start.
    if (HasFatalFailure()) return;
    open_new_return();
  }

  // A supporting copy of `form` on field `field` of copy `parent`.
  static int attach(int form, int parent, int field) {
    // The parent's form comes from its own table entry, so a copy made by an earlier attach can be
    // the parent in turn. Its definition is loaded and its copy switched in before the new copy is
    // created.
    const int parent_form = forms::copies_state().CopyTable[parent].form;
    forms::load_definition(parent_form);
    forms::switch_copy(parent_form, parent);
    return editor::create_supporting_copy(form, parent, field);
  }

  // The screen's text at field k of row `row` of the list (screen 10).
  static std::string list_field(int row, int k) {
    // Each list row owns five consecutive fields: 0 the mark, 1 the title, 2 the parent form, 3
    // the line, 4 the description. Row 1's description is therefore 5 * 1 + 4 = 9 fields after the
    // page's first.
    const forms::FormEntry& screens = forms::form_entry(0);
    const forms::FieldDescriptor& f =
        forms::definition_state().screen_fields[screens.page_first_field[10] + 5 * row + k];
    return row_text(f.row, f.column, f.column + f.width - 1);
  }

  static std::vector<int> list() {
    const auto& e = editor::editor_state();
    // return_forms_last is the index of the last entry, not a count, hence the + 1; with 0 the
    // list still holds one entry.
    return std::vector<int>(e.ReturnFormsList, e.ReturnFormsList + e.return_forms_last + 1);
  }
};

// The copies are created with the forms interleaved, as 1 to 5, and must come out grouped by form
// as 0, 2, 3, 5, 1, 4. Both Statements stand together although their parents differ.
TEST_F(ReturnFormsListTest, FormsInFormOrderEachInChainOrder) {
  const int stmt_pa40 = attach(forms::kStatement, 0, 44);     // 1
  const int sched_a = attach(forms::kScheduleA, 0, 33);       // 2
  const int g1 = attach(forms::kScheduleG, 0, 55);            // 3
  const int stmt_a = attach(forms::kStatement, sched_a, 19);  // 4
  const int g2 = attach(forms::kScheduleG, 0, 55);            // 5
  // Stale marks are planted in the whole array, so the last loop fails if the build clears only
  // the entries in use.
  std::memset(editor::editor_state().ListMarks, '+', sizeof editor::editor_state().ListMarks);

  EXPECT_EQ(editor::build_return_forms_list(), 5);
  EXPECT_EQ(list(), (std::vector<int>{0, sched_a, g1, g2, stmt_pa40, stmt_a}));
  for (char mark : editor::editor_state().ListMarks) ASSERT_EQ(mark, ' ');
}

TEST_F(ReturnFormsListTest, OnlyThePa40WithoutSupportingForms) {
  EXPECT_EQ(editor::build_return_forms_list(), 0);
  EXPECT_EQ(list(), std::vector<int>{0});
}

TEST_F(ReturnFormsListTest, RowsShowFormParentLineAndDescription) {
  const int stmt = attach(forms::kStatement, 0, 44);
  // The description is a field of 20 characters padded with blanks; exactly 20 are copied, without
  // the terminator.
  std::memcpy(forms::copies_state().CopyTable[stmt].description, "Royalties           ", 20);
  editor::build_return_forms_list();
  std::string pa40_title, pa40_parent, pa40_line, stmt_title, stmt_parent, stmt_line, stmt_desc,
      empty_title, heading;
  // The screen has to be read while choose_return_forms is still waiting for a key. The action
  // copies the texts out and then queues the Esc that lets the call return, so the checks can
  // follow it.
  console->idle_actions.push_back([&] {
    pa40_title = list_field(0, 1);
    pa40_parent = list_field(0, 2);
    pa40_line = list_field(0, 3);
    stmt_title = list_field(1, 1);
    stmt_parent = list_field(1, 2);
    stmt_line = list_field(1, 3);
    stmt_desc = list_field(1, 4);
    empty_title = list_field(2, 1);
    heading = row_text(1, 20, 60);
    console->keys.push_back(key(kKeyEsc));
  });
  EXPECT_EQ(editor::choose_return_forms(24), 27);
  const std::string pa40 = forms::form_entry(forms::kPA40).title;
  EXPECT_EQ(pa40_title.substr(0, pa40.size()), pa40);
  EXPECT_EQ(pa40_parent.find_first_not_of(' '), std::string::npos) << pa40_parent;
  EXPECT_EQ(pa40_line.find_first_not_of(' '), std::string::npos) << pa40_line;
  EXPECT_EQ(stmt_title.substr(0, 9), "Statement");
  EXPECT_EQ(stmt_parent.substr(0, 4), forms::form_entry(forms::kPA40).name);
  EXPECT_EQ(stmt_line.substr(0, 1), "8");
  EXPECT_EQ(stmt_desc.substr(0, 9), "Royalties");
  EXPECT_EQ(empty_title.find_first_not_of(' '), std::string::npos)
      << "rows past the last are blank";
  EXPECT_NE(heading.find("VIEW A FORM"), std::string::npos) << heading;
}

// The bar starts on entry 0, and space, plus and minus each act on the entry under it and then
// move down. In the space case 0 and 1 get marked, Up returns from 2 to 1, and space clears it,
// leaving only 0. Enter marks the entry under the bar only when nothing is marked yet.
TEST_F(ReturnFormsListTest, MarkingKeys) {
  for (int i = 0; i < 5; ++i) attach(forms::kStatement, 0, 44);
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int result;
    std::string marks;  // of entries 0..5
  } cases[] = {
      {"Enter alone marks the entry under the bar", {key(kKeyEnter)}, 13, "+     "},
      {"Enter after moving marks that entry",
       {key(kKeyDown), key(kKeyDown), key(kKeyEnter)},
       13,
       "  +   "},
      {"Space toggles and moves on",
       {ch(' '), ch(' '), key(kKeyUp), ch(' '), key(kKeyEnter)},
       13,
       "+     "},
      {"plus marks, minus unmarks",
       {ch('+'), ch('+'), ch('+'), key(kKeyUp), ch('-'), key(kKeyEnter)},
       13,
       "++    "},
      {"Tab and Shift-Tab move",
       {key(kKeyTab), key(kKeyTab), key(kKeyShiftTab), ch('+'), key(kKeyEnter)},
       13,
       " +    "},
      {"marks are kept and Enter keeps them",
       {ch('+'), key(kKeyDown), key(kKeyDown), ch('+'), key(kKeyEnter)},
       13,
       "+  +  "},
      {"not past the last entry",
       {key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyDown),
        key(kKeyDown), ch('+'), key(kKeyEnter)},
       13,
       "     +"},
      {"Esc keeps the marks made", {ch('+'), key(kKeyEsc)}, 27, "+     "},
      {"F10", {key(kKeyF10)}, 190, "      "},
  };
  for (const Case& c : cases) {
    // Rebuilding blanks the marks, so no case starts with those of the one before.
    editor::build_return_forms_list();
    console->keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(editor::choose_return_forms(24), c.result) << c.name;
    EXPECT_EQ(std::string(editor::editor_state().ListMarks, 6), c.marks) << c.name;
    // A call that returned too early would leave keys unread.
    EXPECT_TRUE(console->keys.empty()) << c.name;
  }
}

// The bar leaves each entry's mark, and the blanks beside it, in the colours the page
// drew them in, whatever the mark field's type gives.
TEST_F(ReturnFormsListTest, TheBarLeavesEachMarkAsThePageDrewIt) {
  for (int i = 0; i < 3; ++i) attach(forms::kStatement, 0, 44);
  const forms::FormEntry& screens = forms::form_entry(0);
  for (bool alternate : {false, true}) {
    // Field colours: the bit-6 fields in HighlightBrightAttr, the others in FieldAttr.
    for (int row = 0; row < 14; ++row) {
      // The type is changed in the loaded screen definition itself, at offset 0 of each row, the
      // mark field. It must happen before choose_return_forms draws the page.
      uint8_t& type =
          forms::definition_state().screen_fields[screens.page_first_field[10] + 5 * row].type;
      type = static_cast<uint8_t>(alternate ? type | 0x40 : type & ~0x40);
    }
    // Entry 1 is watched because the bar starts on entry 0: the first look sees it before the bar
    // has touched it.
    const forms::FieldDescriptor& mark =
        forms::definition_state().screen_fields[screens.page_first_field[10] + 5 * 1];
    uint8_t drawn[3] = {}, after[3] = {};
    auto look = [&](uint8_t* into) {
      // Three cells are taken: the mark and the blank on either side.
      for (int k = 0; k < 3; ++k) into[k] = screen_test::attr_at(mark.row, mark.column - 1 + k);
    };
    editor::build_return_forms_list();
    console->idle_actions.push_back([&] {
      look(drawn);
      console->keys.push_back(key(kKeyDown));  // the bar onto entry 1
      console->keys.push_back(key(kKeyDown));  // and on to entry 2
    });
    // This second look comes after both Down keys are used up, when the bar has passed over entry
    // 1 and rests on entry 2.
    console->idle_actions.push_back([&] {
      look(after);
      console->keys.push_back(key(kKeyEsc));
    });
    EXPECT_EQ(editor::choose_return_forms(24), 27);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(after[k], drawn[k]) << "column " << mark.column - 1 + k << " bit 6 " << alternate;
  }
}

TEST_F(ReturnFormsListTest, PagesOfFourteen) {
  // The first page holds entries 0 to 13 and the second only 14 and 15, so its row 2 must be
  // blank.
  for (int i = 0; i < 15; ++i) attach(forms::kStatement, 0, 44);  // 16 entries
  editor::build_return_forms_list();
  std::string pgup0, pgdn0, pgup1, pgdn1, first1, second1, top_after_moves;
  console->idle_actions.push_back([&] {
    pgup0 = row_text(22, 11, 14);
    pgdn0 = row_text(22, 17, 20);
    console->keys.push_back(key(kKeyPgDn));
  });
  console->idle_actions.push_back([&] {
    pgup1 = row_text(22, 11, 14);
    pgdn1 = row_text(22, 17, 20);
    first1 = list_field(0, 3);               // entry 14's line label
    second1 = list_field(2, 1);              // past the last entry
    console->keys.push_back(key(kKeyPgDn));  // no further page
    console->keys.push_back(key(kKeyPgUp));
    // From entry 0, thirteen Downs reach the last row and the fourteenth goes to entry 14, which
    // starts a new page at its top.
    for (int i = 0; i < 14; ++i) console->keys.push_back(key(kKeyDown));
  });
  console->idle_actions.push_back([&] {
    top_after_moves = list_field(0, 1);
    console->keys.push_back(ch('+'));
    console->keys.push_back(key(kKeyEnter));
  });
  EXPECT_EQ(editor::choose_return_forms(13), 13);
  EXPECT_EQ(pgup0, "    ");
  EXPECT_EQ(pgdn0, "PGDN");
  EXPECT_EQ(pgup1, "PGUP");
  EXPECT_EQ(pgdn1, "    ");
  EXPECT_EQ(first1.substr(0, 1), "8");
  EXPECT_EQ(second1.find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(top_after_moves.substr(0, 9), "Statement") << "entry 14 at the top";
  // Marks are indexed by entry and not by screen row: the bar was on row 0, yet mark 14 is set.
  EXPECT_EQ(editor::editor_state().ListMarks[14], '+');
}

}  // namespace
