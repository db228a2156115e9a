// Supporting copies: creating them with their limits and messages, opening what a line
// carries, and the copies list with its free places and pages. In-process, on the
// shipped screens and tax forms, with a new return started as the return menu does.
#include "editor/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "frame/frame.h"
#include "frame/new_return.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/messages.h"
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

// The program started on a private drive C: image, with a new return open (entry 0 the
// PA-40, loaded and selected), as the return menu's "1" leaves it before the editor.
class SupportTest : public forms_test::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    if (HasFatalFailure()) return;
    open_new_return();
  }

  // The text on the screen at field k of screen `page` of form 0, its width long.
  static std::string field_text(int page, int k) {
    const forms::FormEntry& screens = forms::form_entry(0);
    const forms::FieldDescriptor& f =
        forms::definition_state().screen_fields[screens.page_first_field[page] + k];
    return row_text(f.row, f.column, f.column + f.width - 1);
  }
  static std::string row_of_list(int row) { return field_text(12, row); }

  static std::string message(int n) { return screen::message_text(n) + 1; }
  static bool row24_shows(int n) { return row_text(24).find(message(n)) != std::string::npos; }

  // A Statement on field `field` of the PA-40, described as `text`.
  static int statement_on(int field, const char* text = nullptr) {
    forms::load_definition(forms::kPA40);
    const int n = editor::create_supporting_copy(forms::kStatement, 0, field);
    if (n > 0 && text != nullptr) {
      char* d = forms::copies_state().CopyTable[n].description;
      std::memset(d, ' ', 20);
      std::memcpy(d, text, std::strlen(text));
    }
    return n;
  }
};

TEST_F(SupportTest, CreatedStatementIsLinkedToItsLineAndChain) {
  const int first = statement_on(44);   // PA-40 line 8
  const int second = statement_on(26);  // line 1a
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  const forms::CopyRecord& r = forms::copies_state().CopyTable[first];
  EXPECT_EQ(r.form, forms::kStatement);
  EXPECT_EQ(r.ordinal, 1);
  EXPECT_EQ(r.parent_form, forms::kPA40);
  EXPECT_EQ(r.parent_ordinal, 1);
  EXPECT_EQ(r.parent_field, 44);
  EXPECT_EQ(r.parent_field2, 44);
  EXPECT_STREQ(r.line_label, "8");
  EXPECT_EQ(r.depth, 1);
  EXPECT_EQ(r.work_position, -1);
  EXPECT_EQ(std::string(r.description), std::string(20, ' '));
  EXPECT_EQ(forms::records_state().link_bytes[forms::kPA40][44], first);
  EXPECT_EQ(forms::records_state().link_bytes[forms::kPA40][26], second);

  const forms::FormEntry& statements = forms::form_entry(forms::kStatement);
  EXPECT_EQ(statements.copy_count, 2);
  EXPECT_EQ(statements.first_copy, first);
  EXPECT_EQ(statements.last_copy, second);
  EXPECT_EQ(forms::copies_state().CopyTable[first].next_copy, second);
  EXPECT_EQ(forms::copies_state().CopyTable[second].next_copy, second)
      << "the last copy links to itself";
  EXPECT_EQ(forms::copies_state().CopyTable[second].ordinal, 2);
  EXPECT_EQ(forms::copies_state().last_copy_index, 2);
}

TEST_F(SupportTest, ScheduleTakesItsChainLineAndStatementsGoDeeper) {
  const int schedule = editor::create_supporting_copy(forms::kScheduleA, 0, 33);
  ASSERT_GE(schedule, 1);
  EXPECT_EQ(forms::copies_state().CopyTable[schedule].parent_field, 33);
  EXPECT_STREQ(forms::copies_state().CopyTable[schedule].line_label, "2");
  ASSERT_EQ(forms::load_definition(forms::kScheduleA), 1);
  forms::switch_copy(forms::kScheduleA, schedule);
  const int statement = editor::create_supporting_copy(forms::kStatement, schedule, 19);
  ASSERT_GE(statement, 1);
  const forms::CopyRecord& r = forms::copies_state().CopyTable[statement];
  EXPECT_EQ(r.parent_form, forms::kScheduleA);
  EXPECT_EQ(r.parent_field, 19);
  EXPECT_STREQ(r.line_label, "10");
  EXPECT_EQ(r.depth, 2);
  EXPECT_EQ(forms::records_state().link_bytes[forms::kScheduleA][19], statement);
}

// Each failing test replaces the message, so the last failing one is shown; nothing is
// created then.
TEST_F(SupportTest, LimitsRefuseWithTheLastFailingTestsMessage) {
  struct Case {
    const char* name;
    int form;
    bool no_definition, low_space, table_full;
    int parent_depth;
    int message;  // 0: created
  } cases[] = {
      {"form missing from DE91.S91", forms::kStatement, true, false, false, 0, 30},
      {"multi-copy form, little temp space", forms::kStatement, false, true, false, 0, 3},
      {"single-copy form needs no temp space", forms::kScheduleA, false, true, false, 0, 0},
      {"copy table full", forms::kStatement, false, false, true, 0, 16},
      {"parent at depth 9", forms::kStatement, false, false, false, 9, 20},
      {"parent at depth 8 makes the ninth level", forms::kStatement, false, false, false, 8, 0},
      {"missing and full", forms::kStatement, true, false, true, 0, 16},
      {"every test fails", forms::kStatement, true, true, true, 9, 20},
      {"space and depth", forms::kStatement, false, true, false, 9, 20},
  };
  for (const Case& c : cases) {
    SetUp();
    forms::FormEntry& entry = forms::form_entry(c.form);
    if (c.no_definition) entry.definition_offset = 0;
    if (c.low_space) g_free_bytes = 19999;
    if (c.table_full) forms::copies_state().last_copy_index = 99;
    forms::copies_state().CopyTable[0].depth = static_cast<uint8_t>(c.parent_depth);
    screen::clear_message_line();
    const int last_before = forms::copies_state().last_copy_index;
    const int n = editor::create_supporting_copy(c.form, 0, c.form == forms::kScheduleA ? 33 : 44);
    if (c.message == 0) {
      EXPECT_EQ(n, last_before + 1) << c.name;
      EXPECT_EQ(forms::copies_state().CopyTable[n].depth, c.parent_depth + 1) << c.name;
    } else {
      EXPECT_EQ(n, -1) << c.name;
      EXPECT_TRUE(row24_shows(c.message)) << c.name << ": row 24 is [" << row_text(24) << "]";
      EXPECT_EQ(forms::copies_state().last_copy_index, last_before) << c.name;
      EXPECT_EQ(entry.copy_count, 0) << c.name;
      EXPECT_EQ(forms::records_state().link_bytes[forms::kPA40][44], 0) << c.name;
    }
    TearDown();
  }
}

TEST_F(SupportTest, HundredCopiesAreTheLimit) {
  // 99 Statements on one line fill entries 1..99; the hundredth copy is refused.
  forms::form_entry(forms::kStatement).max_copies = 200;
  for (int i = 1; i <= 99; ++i) ASSERT_EQ(statement_on(44), i);
  EXPECT_EQ(statement_on(26), -1);
  EXPECT_TRUE(row24_shows(16));
  EXPECT_EQ(forms::copies_state().last_copy_index, 99);
}

TEST_F(SupportTest, OpenSupportingOnLinesOfEveryKind) {
  // A line whose definition names no supporting form (5a, memo only).
  EXPECT_EQ(editor::open_supporting(0, 39), -1);
  EXPECT_TRUE(row24_shows(15));

  // A line without an attachment creates the copy at once; again, it opens the same
  // copy (a Statement, and a single-copy schedule), also when the line is overridden.
  const int statement = editor::open_supporting(0, 44);
  ASSERT_GE(statement, 1);
  forms::load_definition(forms::kPA40);
  EXPECT_EQ(editor::open_supporting(0, 44), statement);
  forms::records_state().link_bytes[forms::kPA40][44] |= 0x80;
  EXPECT_EQ(editor::open_supporting(0, 44), statement);

  const int schedule = editor::open_supporting(0, 33);
  ASSERT_GE(schedule, 1);
  EXPECT_EQ(forms::copies_state().CopyTable[schedule].form, forms::kScheduleA);
  forms::load_definition(forms::kPA40);
  EXPECT_EQ(editor::open_supporting(0, 33), schedule);
  EXPECT_EQ(forms::form_entry(forms::kScheduleA).copy_count, 1);
}

TEST_F(SupportTest, MultiCopyLineShowsItsCopiesAndOneUnusedPlace) {
  // Schedule G may have 4 copies here; 3 are in the return, 2 of them on line 19.
  forms::form_entry(forms::kScheduleG).max_copies = 4;
  int g[3];
  for (int i = 0; i < 3; ++i) {
    forms::load_definition(forms::kPA40);
    g[i] = editor::create_supporting_copy(forms::kScheduleG, 0, 55);
    ASSERT_GE(g[i], 1);
    std::snprintf(forms::copies_state().CopyTable[g[i]].description, 21, "%-20s",
                  i == 0   ? "Ohio"
                  : i == 1 ? "New York"
                           : "Elsewhere");
  }
  forms::copies_state().CopyTable[g[2]].parent_field =
      forms::copies_state().CopyTable[g[2]].parent_field2 = 59;

  std::string rows[4];
  console->idle_actions.push_back([&] {
    for (int i = 0; i < 4; ++i) rows[i] = row_of_list(1 + i);
    console->keys.push_back(key(kKeyEsc));
  });
  forms::load_definition(forms::kPA40);
  EXPECT_EQ(editor::open_supporting(0, 55), -1) << "Esc leaves the list";
  EXPECT_EQ(rows[0], "Ohio                ");
  EXPECT_EQ(rows[1], "New York            ");
  EXPECT_EQ(rows[2], "Unused              ");
  EXPECT_EQ(rows[3], std::string(20, ' '));

  // Enter on the free place creates a fourth copy on this line; Enter on a copy opens it.
  console->keys = {key(kKeyDown), key(kKeyDown), key(kKeyEnter)};
  const int created = editor::line_copies_list(forms::kScheduleG, 0, 55);
  EXPECT_EQ(created, 4);
  EXPECT_EQ(forms::form_entry(forms::kScheduleG).copy_count, 4);
  EXPECT_EQ(forms::copies_state().CopyTable[created].parent_field, 55);
  console->keys = {key(kKeyDown), key(kKeyEnter)};
  EXPECT_EQ(editor::line_copies_list(forms::kScheduleG, 0, 55), g[1]);
}

TEST_F(SupportTest, FourteenCopiesMakeTwoPages) {
  for (int i = 1; i <= 14; ++i) {
    char text[21];
    std::snprintf(text, sizeof text, "Statement %02d", i);
    ASSERT_EQ(statement_on(44, text), i);
  }
  std::string first_row, last_row, pgup, pgdn, after_first, after_second, after_pgup, after_pgdn;
  console->idle_actions.push_back([&] {
    first_row = row_of_list(1);
    last_row = row_of_list(13);
    pgup = row_text(20, 22, 25);
    pgdn = row_text(20, 28, 31);
    console->keys.push_back(key(kKeyPgDn));
  });
  console->idle_actions.push_back([&] {
    after_first = row_of_list(1);
    after_second = row_of_list(2);
    after_pgup = row_text(20, 22, 25);
    after_pgdn = row_text(20, 28, 31);
    console->keys.push_back(key(kKeyPgDn));  // no more entries: nothing happens
    console->keys.push_back(key(kKeyUp));    // the 13th, which becomes the first row
    console->keys.push_back(key(kKeyEnter));
  });
  EXPECT_EQ(editor::form_copies_list(forms::kStatement), 13);
  EXPECT_EQ(first_row, "Statement 01        ");
  EXPECT_EQ(last_row, "Statement 13        ");
  EXPECT_EQ(pgup, "    ");
  EXPECT_EQ(pgdn, "PGDN");
  EXPECT_EQ(after_first, "Statement 14        ");
  EXPECT_EQ(after_second, std::string(20, ' '));
  EXPECT_EQ(after_pgup, "PGUP");
  EXPECT_EQ(after_pgdn, "    ");

  // PgUp comes back to the first page; moving down past row 13 starts the next page.
  std::string top_after_moves;
  console->keys = {key(kKeyPgDn), key(kKeyPgUp)};
  for (int i = 0; i < 13; ++i) console->keys.push_back(key(kKeyDown));
  console->idle_actions.push_back([&] {
    top_after_moves = row_of_list(1);
    console->keys.push_back(key(kKeyEnter));
  });
  EXPECT_EQ(editor::form_copies_list(forms::kStatement), 14);
  EXPECT_EQ(top_after_moves, "Statement 14        ");

  console->keys = {key(kKeyF10)};
  EXPECT_EQ(editor::form_copies_list(forms::kStatement), -1);
}

// "PGUP" and "PGDN" stand inside the list's box (its last inner row, 20): the form
// beneath the box (row 22) is never written on, in its characters or its colours.
TEST_F(SupportTest, PageMarkersStayInsideTheListsBox) {
  for (int i = 1; i <= 14; ++i) ASSERT_EQ(statement_on(44, "Rents"), i);
  screen::screen_state().CurrentAttr = 0x17;
  screen::put_text(22, 1, std::string(80, 'x').c_str());
  std::string first, second, third, beneath;
  console->idle_actions.push_back([&] {
    first = row_text(20, 20, 33);
    beneath = row_text(22, 1, 80);
    console->keys.push_back(key(kKeyPgDn));
  });
  console->idle_actions.push_back([&] {
    second = row_text(20, 20, 33);
    beneath += row_text(22, 1, 80);
    console->keys.push_back(key(kKeyPgUp));
  });
  console->idle_actions.push_back([&] {
    third = row_text(20, 20, 33);
    beneath += row_text(22, 1, 80);
    console->keys.push_back(key(kKeyEsc));
  });
  EXPECT_EQ(editor::form_copies_list(forms::kStatement), -1);
  EXPECT_EQ(first, "        PGDN  ");
  EXPECT_EQ(second, "  PGUP        ");
  EXPECT_EQ(third, "        PGDN  ");
  EXPECT_EQ(beneath, std::string(240, 'x'));
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(screen_test::attr_at(22, col), 0x17) << col;
}

// The bar leaves each entry in the colours the page drew it in.
TEST_F(SupportTest, TheBarLeavesEachEntryAsThePageDrewIt) {
  statement_on(44, "Rents");
  statement_on(44, "Royalties");
  const forms::FormEntry& screens = forms::form_entry(0);
  for (bool alternate : {false, true}) {
    for (int k = 1; k <= 13; ++k) {
      uint8_t& type =
          forms::definition_state().screen_fields[screens.page_first_field[12] + k].type;
      type = static_cast<uint8_t>(alternate ? type | 0x40 : type & ~0x40);
    }
    // The bar starts on row 1: the first look sees row 2 as the page drew it, the
    // second after the bar has been there and gone back.
    const forms::FieldDescriptor& row2 =
        forms::definition_state().screen_fields[screens.page_first_field[12] + 2];
    std::vector<uint8_t> drawn, after;
    auto look2 = [&](std::vector<uint8_t>& into) {
      into.clear();
      for (int c = row2.column - 1; c <= row2.column + row2.width; ++c)
        into.push_back(screen_test::attr_at(row2.row, c));
    };
    console->idle_actions.push_back([&] {
      look2(drawn);
      console->keys.push_back(key(kKeyDown));
      console->keys.push_back(key(kKeyUp));
    });
    console->idle_actions.push_back([&] {
      look2(after);
      console->keys.push_back(key(kKeyEsc));
    });
    EXPECT_EQ(editor::form_copies_list(forms::kStatement), -1);
    EXPECT_EQ(after, drawn) << "bit 6 " << alternate;
  }
}

TEST_F(SupportTest, CopiesListTitleIsTheFormsTitle) {
  statement_on(44, "Rents");
  std::string title;
  console->idle_actions.push_back([&] {
    title = field_text(12, 0);
    console->keys.push_back(key(kKeyEsc));
  });
  EXPECT_EQ(editor::form_copies_list(forms::kStatement), -1);
  EXPECT_NE(title.find(forms::form_entry(forms::kStatement).title), std::string::npos) << title;
}

}  // namespace
