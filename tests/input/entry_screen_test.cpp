// The data-entry screen loop of the dialogs and its screen rules.
#include "input/entry_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "forms/definitions/page.h"
#include "forms/records.h"
#include "input/line_editor.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "support/screen_test.h"
#include "support/test_support.h"

namespace input {
namespace {

using namespace screen_test;
using namespace screen;
using namespace forms;

// One line of a page description. build_fields() copies it into a field descriptor and expects the
// lines in rising page order.
struct TestField {
  int page, row, column;
  uint8_t type;
  int width;
  const char* line_label = nullptr;
};

class EntryScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    build_screens({{0, 2, 2, false, 0, "help"},
                   {1, 3, 2, false, 0, "first page"},
                   {2, 3, 2, false, 0, "second page"},
                   {3, 3, 2, false, 0, "preferences"},
                   {4, 3, 2, false, 0, "colours"}});
    config::options_state().options.AutoAdvance = 'N';
    screen::set_key_context({});
    screen::screen_state().keys.ExitKeyList[0] = kKeyEsc;
    screen::screen_state().keys.FunctionKeyBar[0] = 1;  // F1 " Help "
    screen::screen_state().keys.ExitKeyList[1] = 226;   // Alt-F1
  }

  // page_first_field[p] gets the index of the first field of page p. Fields on pages 1, 1, 1, 2
  // give starts 0 and 3, then 4 for the later pages, and last_field 3. A page without fields has
  // the same start as the page after it; entry 0 is not written.
  void build_fields(std::initializer_list<TestField> list) {
    auto& entry = forms::form_table_state().entries[0];
    FieldDescriptor* f = forms::definition_state().screen_fields;
    int n = 0, page = 0;
    for (const TestField& t : list) {
      while (page < t.page) entry.page_first_field[++page] = static_cast<uint8_t>(n);
      f[n].row = static_cast<uint8_t>(t.row);
      f[n].column = static_cast<uint8_t>(t.column);
      f[n].type = t.type;
      f[n].width = static_cast<uint8_t>(t.width);
      f[n].line_label = nullptr;
      // The descriptor keeps a bare pointer into the string. A deque does not move its elements
      // when it grows at the end, so the earlier labels stay where they are.
      if (t.line_label != nullptr) f[n].line_label = labels_.emplace_back(t.line_label).data();
      ++n;
    }
    for (int p = page + 1; p < kPageSlots; ++p) entry.page_first_field[p] = static_cast<uint8_t>(n);
    entry.last_field = static_cast<uint8_t>(n - 1);
  }
  FieldDescriptor& field(int i) { return forms::definition_state().screen_fields[i]; }
  // The loop reads and writes the test's own buffer through this pointer, so the buffer must
  // outlive run() and be at least as wide as the field.
  void bind(int i, void* storage) { field(i).storage = static_cast<uint8_t*>(storage); }

  // Draws page p as its owner would and runs the loop on it.
  int run(int page, std::initializer_list<uint16_t> keys) {
    select_form(0);
    draw_page(0, page, 1);
    // Keys given here go behind whatever the test has queued before, so they are the last ones
    // read unless an idle action adds more.
    console->keys.insert(console->keys.end(), keys);
    return run_entry_screen(0, page);
  }

  std::deque<std::string> labels_;
};

// --- The loop --------------------------------------------------------------------------

class DialogLoop : public EntryScreen {
 protected:
  void SetUp() override {
    EntryScreen::SetUp();
    build_fields({{1, 5, 20, kTypeA, 8},
                  {1, 6, 20, kTypeA | kFieldProtected, 8},
                  {1, 7, 20, kTypeMoney, 8},
                  {2, 5, 20, kTypeA, 8}});
    bind(0, name);
    bind(1, shown);
    bind(2, amount);
    bind(3, other);
  }
  char name[9] = "        ", shown[9] = "fixed   ", other[9] = "        ";
  uint8_t amount[4] = {};
};

// The first Enter moves from the name over the protected field to the amount. The second, on the
// page's last field, ends the loop because it equals finish_key. The typed 12 is stored in
// hundredths, as 1200.
TEST_F(DialogLoop, EnterOnTheLastFieldReturnsTheFinishKey) {
  screen::screen_state().keys.finish_key = kKeyEnter;
  console->type("JOHN");
  console->keys.push_back(key(kKeyEnter));
  console->type("12");
  EXPECT_EQ(run(1, {key(kKeyEnter)}), kKeyEnter);
  EXPECT_STREQ(name, "JOHN    ");
  EXPECT_EQ(get_i32(amount), 1200);
  EXPECT_STREQ(shown, "fixed   ");  // protected: never edited
}

TEST_F(DialogLoop, WithoutAFinishKeyTabGoesRoundThePage) {
  // Tab, Tab: back on field 0, where the typing lands.
  console->type("\t\tAB");
  EXPECT_EQ(run(1, {key(kKeyEsc)}), kKeyEsc);
  EXPECT_STREQ(name, "AB      ");
  EXPECT_EQ(get_i32(amount), 0);
}

TEST_F(DialogLoop, MovesWithinThePage) {
  // End goes to the amount and Home back to the name. Shift-Tab on the first field wraps round to
  // the amount, where 7 replaces the earlier 5 and gives 700, and Up leads to the name again,
  // where Y replaces X.
  console->keys.insert(console->keys.end(), {key(kKeyEnd)});
  console->type("5");
  console->keys.insert(console->keys.end(), {key(kKeyHome)});
  console->type("X");
  console->keys.insert(console->keys.end(), {key(kKeyShiftTab)});
  console->type("7");
  console->keys.insert(console->keys.end(), {key(kKeyUp)});
  console->type("Y");
  EXPECT_EQ(run(1, {key(kKeyF1)}), kKeyF1);
  EXPECT_EQ(get_i32(amount), 700);
  EXPECT_STREQ(name, "Y       ");
}

TEST_F(DialogLoop, PageDownDrawsTheOtherPage) {
  screen::screen_state().keys.page_keys = true;
  screen::screen_state().CurrentAttr = 0x70;
  put_repeated(10, 1, 'x', 80);
  console->keys.push_back(key(kKeyPgDn));
  console->type("Q");
  EXPECT_EQ(run(1, {key(kKeyEsc)}), kKeyEsc);
  EXPECT_STREQ(other, "Q       ");
  // row_text() takes the first and the last column, both included: 2 to 12 is eleven characters.
  EXPECT_EQ(row_text(3, 2, 12), "second page");
  EXPECT_EQ(row_text(10, 1, 80), std::string(80, ' '));  // rows 3 to 22 were cleared
  EXPECT_EQ(attr_at(10, 1), screen::screen_state().attrs.ClearAttr);
}

TEST_F(DialogLoop, AFormWithoutFieldsEndsAtOnce) {
  // 0xFF is what build_fields() would store for an empty list, -1 in a byte. The loop then answers
  // Esc by itself without reading a key.
  forms::form_table_state().entries[0].last_field = 0xFF;
  select_form(0);
  EXPECT_EQ(run_entry_screen(0, 1), kKeyEsc);
  EXPECT_EQ(console->keys_read, 0);
}

// --- Directory fields ----------------------------------------------------------------

class DirectoryField : public EntryScreen {
 protected:
  void SetUp() override {
    EntryScreen::SetUp();
    // The DIR label marks the field for the directory check; the text fields without it in the
    // other fixtures get no such check.
    build_fields({{1, 5, 20, kTypeA, 25, "DIR"}});
    bind(0, dir);
    screen::screen_state().keys.finish_key = kKeyEnter;
    platform::machine().disk.mount('C', drive_.path());
    auto& disk = platform::machine().disk;
    ASSERT_EQ(disk.make_directory("C:\\DATA"), 0);
    const int handle = disk.create("C:\\DATA\\README");
    ASSERT_GT(handle, 0);
    disk.close(handle);
  }
  // Blank-fills the 25 columns, then copies the text without its terminator so that the padding
  // behind it stays. The text must not be longer than 25.
  void set(const char* text) {
    std::memset(dir, ' ', 25);
    std::memcpy(dir, text, std::strlen(text));
    dir[25] = '\0';
  }
  char dir[26] = {};
  test_support::TempDir drive_;
};

TEST_F(DirectoryField, CompletesDriveLettersAndKeepsTheirCase) {
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {{"c", "c:\\"},
               {"c:", "c:\\"},
               {"D", "D:\\"},
               {"C:\\DATA   ", "C:\\DATA"},
               {"c:\\data", "c:\\data"},
               {"c:\\data\\readme", "c:\\data\\readme"}};
  for (const auto& c : cases) {
    set(c.typed);
    EXPECT_EQ(run(1, {key(kKeyEnter)}), kKeyEnter) << c.typed;
    // The comparison runs to the terminator, so a completed or trimmed value must end right after
    // its text and not be padded back to 25 columns. D passes although this fixture mounts no such
    // drive.
    EXPECT_STREQ(dir, c.stored) << c.typed;
    EXPECT_FALSE(screen::screen_state().MessageShown) << c.typed;
  }
}

// The completed directory is what the field shows once the cursor has left it.
TEST_F(DirectoryField, TheCompletionIsShownInTheField) {
  build_fields({{1, 5, 20, kTypeA, 25, "DIR"}, {1, 6, 20, kTypeA, 8}});
  bind(0, dir);
  char other[9] = "        ";
  bind(1, other);
  // Without a finish key the loop goes on to the second field and waits there, with the first
  // field's completed value on the screen.
  screen::screen_state().keys.finish_key = 0;
  set("c");
  std::string shown;
  console->idle_actions.push_back([&] {
    shown = row_text(5, 20, 22);
    console->keys.push_back(key(kKeyEsc));
  });
  EXPECT_EQ(run(1, {key(kKeyTab)}), kKeyEsc);
  EXPECT_EQ(shown, "c:\\");
}

TEST_F(DirectoryField, AnEmptyValueIsAccepted) {
  set("");
  EXPECT_EQ(run(1, {key(kKeyEnter)}), kKeyEnter);
  EXPECT_EQ(std::string(dir), std::string(25, ' '));
}

TEST_F(DirectoryField, ABadDriveOrMissingPathKeepsTheCursorOnTheField) {
  const char* bad[] = {"1abc", "c:\\nosuch", "\\DATA", "C:\\DATA\\NOPE"};
  for (const char* b : bad) {
    set(b);
    std::string message;
    // The message is on row 24 while the editor waits for the next key.
    console->idle_actions.push_back([&] {
      message = row_text(24, 3, 28);
      console->type("c");
      console->keys.push_back(key(kKeyEnter));
    });
    EXPECT_EQ(run(1, {key(kKeyEnter)}), kKeyEnter) << b;
    EXPECT_EQ(message, "Drive and/or path invalid.") << b;
    EXPECT_STREQ(dir, "c:\\") << b;
  }
}

TEST_F(DirectoryField, HelpKeysLeaveWithoutTheCheck) {
  set("1abc");
  EXPECT_EQ(run(1, {key(kKeyF1)}), kKeyF1);
  EXPECT_EQ(run(1, {key(kKeyAltF1)}), 226);
  EXPECT_FALSE(screen::screen_state().MessageShown);
  EXPECT_STREQ(dir, "1abc                     ");
}

TEST_F(DirectoryField, EscIsCheckedLikeAnyOtherKey) {
  set("1abc");
  // The first Esc is refused because 1abc fails the check. The d typed next replaces the whole
  // text and is completed, so the second Esc gets out.
  console->idle_actions.push_back([&] {
    console->type("d");
    console->keys.push_back(key(kKeyEsc));
  });
  EXPECT_EQ(run(1, {key(kKeyEsc)}), kKeyEsc);
  EXPECT_STREQ(dir, "d:\\");
}

TEST_F(DirectoryField, ATooNarrowFieldCannotHoldTheCompletion) {
  build_fields({{1, 5, 20, kTypeA, 2, "DIR"}});
  // The letter c would be completed to three characters, and the field holds two. The value is
  // refused and left as it was, and F1 gets out because it skips the check.
  char small[3] = "c ";
  bind(0, small);
  console->idle_actions.push_back([&] { console->keys.push_back(key(kKeyF1)); });
  EXPECT_EQ(run(1, {key(kKeyEnter)}), kKeyF1);
  EXPECT_STREQ(small, "c ");
}

TEST_F(DirectoryField, AFieldWithoutStoragePasses) {
  field(0).storage = nullptr;
  // A result of 1 lets the cursor leave. Index 7 lies beyond the one field built here and -1
  // before it, and both pass as well.
  EXPECT_EQ(check_screen_field(0, 1), 1);
  EXPECT_EQ(check_screen_field(7, 1), 1);
  EXPECT_EQ(check_screen_field(-1, 1), 1);
}

// --- PASCRN3's setup pages -------------------------------------------------------------

class SetupPages : public EntryScreen {
 protected:
  void SetUp() override {
    EntryScreen::SetUp();
    // This name switches on the value rules for pages 3 and 4; under another name the same values
    // pass.
    std::strcpy(forms::definition_state().ScreenFile, "PASCRN3.S91");
    // Page 3: seven one-character preferences; page 4: eleven two-character colours.
    build_fields({{3, 5, 20, kTypeB, 1},
                  {3, 6, 20, kTypeB, 1},
                  {3, 7, 20, kTypeB, 1},
                  {3, 8, 20, kTypeB, 1},
                  {3, 9, 20, kTypeB, 1},
                  {3, 10, 20, kTypeB, 1},
                  {3, 11, 20, kTypeB, 1},
                  {4, 5, 20, kTypeA, 2},
                  {4, 6, 20, kTypeA, 2},
                  {4, 7, 20, kTypeA, 2},
                  {4, 8, 20, kTypeA, 2},
                  {4, 9, 20, kTypeA, 2},
                  {4, 10, 20, kTypeA, 2},
                  {4, 11, 20, kTypeA, 2},
                  {4, 12, 20, kTypeA, 2},
                  {4, 13, 20, kTypeA, 2},
                  {4, 14, 20, kTypeA, 2},
                  {4, 15, 20, kTypeA, 2}});
    for (int i = 0; i < 7; ++i) bind(i, &chars[i]);
    // Fields 7 to 17 take the eleven colours, so colours[3] is field 10. check_screen_field() is
    // given that form-wide index, not a position on the page.
    for (int i = 0; i < 11; ++i) bind(7 + i, colours[i]);
  }
  uint8_t chars[7] = {'Y', 'Y', 'Y', 'Y', 'Y', 'Y', '2'};
  char colours[11][3] = {};
};

TEST_F(SetupPages, TheListOrderMustBeOneToFour) {
  const struct {
    uint8_t value;
    int ok;
  } cases[] = {{'1', 1}, {'4', 1}, {'0', 0}, {'5', 0}, {' ', 0}, {'a', 0}};
  for (const auto& c : cases) {
    chars[6] = c.value;
    EXPECT_EQ(check_screen_field(6, 3), c.ok) << c.value;
    EXPECT_EQ(row_text(24, 3, 15), c.ok ? std::string(13, ' ') : "Invalid value");
    // Wiped so that the message of a refused value cannot be taken for the result of the next
    // case.
    screen::clear_message_line();
  }
  chars[5] = 'x';  // only the seventh field has the rule
  EXPECT_EQ(check_screen_field(5, 3), 1);
}

TEST_F(SetupPages, ColoursAreNumbersFromZeroToFifteen) {
  const struct {
    const char* value;
    int ok;
  } cases[] = {{"15", 1}, {"0 ", 1}, {" 7", 1}, {"1_", 1}, {"__", 1}, {"  ", 1},
               {"16", 0}, {"99", 0}, {"a1", 0}, {"1a", 0}, {"-1", 0}};
  // Blanks and underscores count as unfilled places, so an empty entry passes and 1_ is accepted.
  // A letter or a sign fails the whole entry: 1a does not pass as 1.
  for (const auto& c : cases) {
    std::strcpy(colours[3], c.value);
    EXPECT_EQ(check_screen_field(10, 4), c.ok) << c.value;
  }
  // The eleventh field of the page is not a colour.
  std::strcpy(colours[10], "99");
  EXPECT_EQ(check_screen_field(17, 4), 1);
}

TEST_F(SetupPages, TheRulesBelongToPascrn3Only) {
  std::strcpy(forms::definition_state().ScreenFile, "PASCRN1.S91");
  chars[6] = '9';
  std::strcpy(colours[0], "99");
  EXPECT_EQ(check_screen_field(6, 3), 1);
  EXPECT_EQ(check_screen_field(7, 4), 1);
}

TEST_F(SetupPages, AFailedColourIsEditedAgain) {
  std::strcpy(colours[0], "3 ");
  // 20 is above 15, so Enter does not leave the field. The 12 typed later replaces it and passes,
  // and the Esc behind it then ends the loop.
  console->type("20");
  console->keys.push_back(key(kKeyEnter));
  // The message stays until the next key, which corrects the value.
  std::string message;
  console->idle_actions.push_back([&] {
    message = row_text(24, 3, 15);
    console->type("12");
    console->keys.push_back(key(kKeyEsc));
  });
  EXPECT_EQ(run(4, {}), kKeyEsc);
  EXPECT_EQ(message, "Invalid value");
  EXPECT_STREQ(colours[0], "12");
}

}  // namespace
}  // namespace input
