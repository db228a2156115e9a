/*
 * Drives the message line on row 24 and the yes/no question of the dialogs through a fake console,
 * with no real keyboard or display. A test queues keys or dirties the row, calls the program, then
 * compares the characters and attributes left in the screen cells, the bell count and the
 * MessageShown flag. The question tests first lay out a small form 0, because ask_yes_no puts its
 * text into a label of screen 6 and takes its answers from the labels after it. Keys have to be
 * queued before the call, since the question waits for them inside it; an empty queue is answered
 * with Esc.
 */
#include "screen/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/page_menus.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "support/screen_test.h"

namespace screen_test {
namespace {

using namespace screen;

// Returns a reference to the live attributes, so an expectation made after a test changes one of
// them compares with the new value.
const screen::ScreenAttributes& attrs() {
  return screen::screen_state().attrs;
}

class ScreenMessages : public ScreenTest {
 protected:
  // Row 24 as a busy screen has it: junk in the message area, indicators on the right.
  void fill_row24() {
    // An attribute of its own for the filler: a cell still showing 0x5E was not rewritten by the
    // call under test.
    screen::screen_state().CurrentAttr = 0x5E;
    put_repeated(24, 1, '#', 80);
    put_text(24, 56, "NUM CAPS INS");
  }
};

// The 13 characters of "Invalid value" start at column 3 and end at column 15. Columns 1, 2 and 16
// to 53 must be blank in ClearAttr, which makes 2 + 13 + 38 = 53 columns cleared or written.
TEST_F(ScreenMessages, Message2ShowsItsTextRingsTheBellAndIsRemembered) {
  fill_row24();
  show_message(2);
  EXPECT_EQ(row_text(24, 1, 53), "  Invalid value" + std::string(38, ' '));
  EXPECT_EQ(attr_at(24, 1), attrs().ClearAttr);
  EXPECT_EQ(attr_at(24, 3), attrs().MessageAttr);
  EXPECT_EQ(attr_at(24, 15), attrs().MessageAttr);
  EXPECT_EQ(attr_at(24, 16), attrs().ClearAttr);
  EXPECT_EQ(attr_at(24, 53), attrs().ClearAttr);
  EXPECT_EQ(console->bells, 1);
  EXPECT_TRUE(screen::screen_state().MessageShown);
}

// Columns 54 to 80 belong to the indicators. The row is filled once, so damage done by one message
// would still show for the numbers after it.
TEST_F(ScreenMessages, MessagesLeaveTheIndicatorColumnsUntouched) {
  fill_row24();
  const std::string right = row_text(24, 54, 80);
  for (int n = 0; n < kMessageCount; ++n) {
    show_message(n);
    EXPECT_EQ(row_text(24, 54, 80), right) << n;
    EXPECT_EQ(attr_at(24, 54), 0x5E) << n;
    EXPECT_EQ(attr_at(24, 80), 0x5E) << n;
  }
}

// The first byte of a message text is a code, '1' or '2', which is not displayed; the text proper
// starts at text + 1. With 48 characters from column 3 it ends at 3 + 48 - 1 = 50.
TEST_F(ScreenMessages, EveryMessageFitsItsColumnsAndRings) {
  int shown = 0;
  for (int n = 0; n < kMessageCount; ++n) {
    const char* text = message_text(n);
    // These two numbers lie inside the range but have no text, so callers of message_text must
    // expect a null pointer. The other 41 of the 43 numbers have one.
    if (n == 8 || n == 38) {
      EXPECT_EQ(text, nullptr) << n;
      continue;
    }
    ASSERT_NE(text, nullptr) << n;
    EXPECT_TRUE(text[0] == '1' || text[0] == '2') << n;
    EXPECT_LE(std::strlen(text + 1), 48u) << n;  // ends at column 50 at the latest
    const int bells = console->bells;
    show_message(n);
    EXPECT_EQ(console->bells, bells + 1) << n;
    EXPECT_EQ(row_text(24, 3, 2 + static_cast<int>(std::strlen(text + 1))), text + 1) << n;
    ++shown;
  }
  EXPECT_EQ(shown, 41);
  EXPECT_STREQ(message_text(0), "2Program disk not in B: or not installed");
  EXPECT_STREQ(message_text(42), "1Calculator result exceeds Quorva limits");
}

TEST_F(ScreenMessages, NumbersWithoutAMessageShowNothing) {
  fill_row24();
  const std::string before = row_text(24);
  // Covers both gaps in the table, the numbers just outside either end (-1 and 43) and one far
  // beyond it. The row is compared whole, so even clearing it would fail.
  for (int n : {8, 38, -1, 43, 1000}) {
    show_message(n);
    EXPECT_EQ(row_text(24), before) << n;
  }
  EXPECT_EQ(console->bells, 0);
  EXPECT_FALSE(screen::screen_state().MessageShown);
}

// Progress text takes MessageAttr with the blink bit 0x80 flipped, so it differs from a message
// whichever of the two blinks: 0x9B ^ 0x80 gives a steady 0x1B. It neither rings nor sets
// MessageShown.
TEST_F(ScreenMessages, ProgressTextBlinksWhenMessagesDoNotAndIsNoMessage) {
  fill_row24();
  show_progress("Loading tax return...");
  EXPECT_EQ(row_text(24, 1, 25), "##Loading tax return...##");  // not cleared first
  EXPECT_EQ(attr_at(24, 3), attrs().MessageAttr ^ 0x80);
  EXPECT_EQ(console->bells, 0);
  EXPECT_FALSE(screen::screen_state().MessageShown);
  screen::screen_state().attrs.MessageAttr = 0x9B;  // blinking messages: progress steady
  show_progress("x");
  EXPECT_EQ(attr_at(24, 3), 0x1B);
}

TEST_F(ScreenMessages, ClearMessageLineLeavesTheLastColumn) {
  fill_row24();
  clear_message_line();
  EXPECT_EQ(row_text(24, 1, 79), std::string(79, ' '));
  EXPECT_EQ(attr_at(24, 79), attrs().ClearAttr);
  EXPECT_EQ(row_text(24, 80, 80), "#");
  EXPECT_EQ(attr_at(24, 80), 0x5E);
}

// EXPECT_EXIT runs the call in a child process and matches its standard error, to which the fake
// console writes row 24 on release. The cursor state in that line is the one last presented, so
// fatal_stop must show the cursor and present the screen before it releases the console.
TEST_F(ScreenMessages, FatalStopShowsTheMessageShowsTheCursorAndExitsWith8) {
  console->report_on_release = true;
  set_cursor_visible(false);
  EXPECT_EXIT(fatal_stop(0), ::testing::ExitedWithCode(8),
              "row24=\\[  Program disk not in B: or not installed *\\] cursor=shown");
}

// Screen 6 holds, in this order, the panel, the question and three answers. The code finds them by
// their offset from the screen's first label, so inserting or reordering labels here moves what
// index_no and question_label refer to.
class ScreenQuestion : public ScreenTest {
 protected:
  static constexpr int kQuestion = 6;
  void SetUp() override {
    ScreenTest::SetUp();
    build_screens({
        {0, 2, 10, false, 0, "help frame"},
        {kQuestion, 10, 15, false, 1, "@ 10,15,16,65 panel"},
        {kQuestion, 12, 38, false, 1, "??"},
        {kQuestion, 14, 30, true, 3, "Yes"},
        {kQuestion, 14, 45, true, 3, "No"},
        {kQuestion, 14, 58, true, 3, "Later"},
        {7, 3, 3, false, 0, "next screen"},
    });
  }
  // Offset 3 is "No": the panel is at 0, the question at 1 and "Yes" at 2. With one label on
  // screen 0, screen 6 starts at index 1 and "No" is label 4.
  static int index_no() { return forms::form_table_state().entries[0].page_first_label[6] + 3; }
  static forms::LabelDescriptor& question_label() {
    return forms::definition_state()
        .screen_labels[forms::form_table_state().entries[0].page_first_label[6] + 1];
  }
};

// The start column is 40 less half the length, rounded down: 40 - 37 / 2 = 40 - 18 = 22.
TEST_F(ScreenQuestion, QuestionOf37CharactersIsCentredFromColumn22) {
  const char* q = "Are you sure you want to delete this?";
  ASSERT_EQ(std::strlen(q), 37u);
  console->keys = {key(kKeyEsc)};
  EXPECT_EQ(dialogs::ask_yes_no(q), 0);
  EXPECT_EQ(question_label().column, 22);
  EXPECT_STREQ(question_label().text, q);
}

TEST_F(ScreenQuestion, LongQuestionNeverWritesOverTheStringBlock) {
  std::vector<char> before(forms::definition_state().screen_strings,
                           forms::definition_state().screen_strings + forms::kScreenStringBlock);
  const std::string q = "Are you sure you want to change control codes?";
  console->keys = {key(kKeyEsc)};
  dialogs::ask_yes_no(q.c_str());
  EXPECT_EQ(std::memcmp(before.data(), forms::definition_state().screen_strings, before.size()), 0);
  EXPECT_EQ(question_label().text, std::string(q));
  EXPECT_EQ(question_label().column, 40 - 46 / 2);
  // A question wider than the screen is cut and starts at column 1.
  console->keys = {key(kKeyEsc)};
  // Cut to 80 characters, the formula would give 40 - 40 = 0, which is off the screen, so the
  // column is held at 1.
  dialogs::ask_yes_no(std::string(120, 'x').c_str());
  EXPECT_EQ(std::strlen(question_label().text), 80u);
  EXPECT_EQ(question_label().column, 1);
}

// One screen serves all the cases, so the bell is measured as a difference and the key queue is
// replaced for each case.
TEST_F(ScreenQuestion, AnswersByKey) {
  struct Case {
    std::vector<uint16_t> keys;
    int answer;
    int bells;
    const char* what;
  };
  const Case cases[] = {
      {{key(kKeyEnter)}, 1, 0, "Enter on the first answer"},
      {{key(kKeyTab), key(kKeyEnter)}, 0, 0, "Enter on No"},
      {{ch('y')}, 1, 0, "y"},
      {{ch('Y')}, 1, 0, "Y"},
      {{ch('n')}, 0, 0, "n"},
      {{key(kKeyEsc)}, 0, 0, "Esc"},
      {{key(kKeyF9)}, 1, 0, "F9"},
      {{key(kKeyF10)}, 0, 0, "F10"},
      {{ch('x'), key(kKeyF1), key(kKeyF2), ch('y')}, 1, 0, "unused keys first"},
      {{ch('l')}, 0, 1, "a third answer rings and counts as no"},
  };
  for (const Case& c : cases) {
    // Assigning drops keys left over from the case before, which would otherwise be read as its
    // answer.
    console->keys.assign(c.keys.begin(), c.keys.end());
    screen::screen_state().MenuPosition =
        index_no();  // the question always starts on its first answer
    const int bells = console->bells;
    EXPECT_EQ(dialogs::ask_yes_no("OK to quit without saving tax return?"), c.answer) << c.what;
    EXPECT_EQ(console->bells - bells, c.bells) << c.what;
  }
}

// Leftover key settings of another screen must not reach the question. F3 is planted as an exit
// key: if it still worked, reading would stop after one key instead of going on to Esc, the third.
TEST_F(ScreenQuestion, SetsUpItsOwnKeys) {
  screen::screen_state().keys.ExitKeyList[0] = kKeyF3;
  screen::screen_state().keys.FunctionKeyBar[0] = 1;
  screen::screen_state().keys.page_keys = true;
  console->keys = {key(kKeyF3), key(kKeyF1), key(kKeyEsc)};  // neither is an exit key here
  EXPECT_EQ(dialogs::ask_yes_no("Shall I reset printer codes to default values?"), 0);
  EXPECT_EQ(console->keys_read, 3);
  EXPECT_FALSE(screen::screen_state().keys.page_keys);
  EXPECT_EQ(screen::screen_state().keys.FunctionKeyBar[8], 11);
  EXPECT_EQ(screen::screen_state().keys.FunctionKeyBar[9], 12);
  EXPECT_EQ(row_text(25, 65, 80), "F9  Yes F0  No  ");
}

}  // namespace
}  // namespace screen_test
