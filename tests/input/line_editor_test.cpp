// The line editor driven by queued keys, and field navigation over a small page.
#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "forms/definitions/page.h"
#include "forms/records.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "support/screen_test.h"

namespace input {
namespace {

using namespace screen_test;
using namespace screen;
using namespace forms;

struct TestField {
  int page, row, column;
  uint8_t type;
  int width;
};

// Form 0 with fields on pages 1..3, laid out as the definition reader would.
class LineEditor : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    build_screens({{0, 2, 2, false, 0, "help"},
                   {1, 3, 2, false, 0, "one"},
                   {2, 3, 2, false, 0, "two"},
                   {3, 3, 2, false, 0, "three"}});
    config::options_state().options.AutoAdvance = 'Y';
  }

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
      ++n;
    }
    for (int p = page + 1; p < kPageSlots; ++p) entry.page_first_field[p] = static_cast<uint8_t>(n);
    entry.last_field = static_cast<uint8_t>(n - 1);
  }

  FieldDescriptor& field(int i) { return forms::definition_state().screen_fields[i]; }
  void bind(int i, void* storage) { field(i).storage = static_cast<uint8_t*>(storage); }

  // Shows the page as the editor finds it, then edits field i with the keys.
  int edit(int i, std::initializer_list<uint16_t> keys) {
    select_form(0);
    draw_page(0, page_of_field(0, i), 0);
    console->keys.insert(console->keys.end(), keys);
    return edit_field(i);
  }
  int type_and(int i, const std::string& text, uint16_t last) {
    select_form(0);
    draw_page(0, page_of_field(0, i), 0);
    console->type(text);
    if (last != 0) console->keys.push_back(last);
    return edit_field(i);
  }
};

// --- Typing into money fields -------------------------------------------------------

class MoneyField : public LineEditor {
 protected:
  void SetUp() override {
    LineEditor::SetUp();
    build_fields({{1, 5, 20, kTypeMoney, 10}});
    bind(0, value);
  }
  int32_t stored() const { return get_i32(value); }
  uint8_t value[4] = {};
};

TEST_F(MoneyField, TypingAtTheFirstPositionReplacesTheValue) {
  put_i32(value, 123456);  // shows "   1234.56"
  EXPECT_EQ(type_and(0, "7", key(kKeyTab)), kKeyTab);
  EXPECT_EQ(stored(), 700);
  EXPECT_EQ(row_text(5, 19, 30), "       7.00 ");
}

TEST_F(MoneyField, TypingAfterMovingRightKeepsTheRest) {
  put_i32(value, 123456);
  EXPECT_EQ(edit(0, {key(kKeyRight), key(kKeyRight), key(kKeyRight), key(kKeyRight), ch('9'),
                     key(kKeyEnter)}),
            kKeyEnter);
  EXPECT_EQ(stored(), 193456);
}

TEST_F(MoneyField, KeysMoveOverTheStoredValueWhateverTheScreenShows) {
  put_i32(value, 123456);
  select_form(0);
  draw_page(0, 1, 0);
  put_text(5, 20, "  88888.88");
  console->keys.insert(console->keys.end(), {key(kKeyRight), key(kKeyRight), key(kKeyRight),
                                             key(kKeyRight), ch('9'), key(kKeyEnter)});
  EXPECT_EQ(edit_field(0), kKeyEnter);
  EXPECT_EQ(stored(), 193456);
  EXPECT_EQ(row_text(5, 20, 29), "   1934.56");
}

TEST_F(MoneyField, TypedAmountsAreStoredInHundredths) {
  const struct {
    const char* typed;
    char round;
    int32_t stored;
  } cases[] = {{"12", 'N', 1200},    {"12.5", 'N', 1250},        {"12.345", 'N', 1234},
               {"12.50", 'Y', 1300}, {"99.50", 'Y', 10000},      {"-4.5", 'N', -450},
               {"$3", 'N', 300},     {"1234567", 'N', 123456700}};
  for (const auto& c : cases) {
    config::options_state().options.RoundWholeDollars = c.round;
    put_i32(value, 0);
    type_and(0, c.typed, key(kKeyEnter));
    EXPECT_EQ(stored(), c.stored) << c.typed;
  }
}

TEST_F(MoneyField, ABlankRingsTheBellDelAndCtrlEndEmptyIt) {
  put_i32(value, 5000);  // "     50.00"
  EXPECT_EQ(edit(0, {ch(' '), key(kKeyEnter)}), kKeyEnter);
  EXPECT_EQ(console->bells, 1);
  EXPECT_EQ(stored(), 5000);

  // Ctrl-End at the first position blanks it all.
  EXPECT_EQ(edit(0, {key(kKeyCtrlEnd), key(kKeyEnter)}), kKeyEnter);
  EXPECT_EQ(stored(), 0);

  put_i32(value, 5000);
  // Del at 5 removes the "5": "     0.00 " is 0.00.
  EXPECT_EQ(edit(0, {key(kKeyRight), key(kKeyRight), key(kKeyRight), key(kKeyRight), key(kKeyRight),
                     key(kKeyDel), key(kKeyEnter)}),
            kKeyEnter);
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(console->bells, 1);
}

TEST_F(MoneyField, LettersAndOtherCharactersRingTheBell) {
  put_i32(value, 100);
  edit(0, {ch('a'), ch('%'), ch('('), key(kKeyF3), key(kKeyEnter)});
  EXPECT_EQ(console->bells, 4);
  EXPECT_EQ(stored(), 100);
  EXPECT_EQ(forms::records_state().ReturnSaved, 1);  // nothing was accepted
}

TEST_F(MoneyField, AValueTooLongShowsStarsAndStoresZero) {
  build_fields({{1, 5, 20, kTypeMoney, 6}});
  put_i32(value, 100);
  // The sixth character fills the field: the edit ends as if Tab had been pressed.
  EXPECT_EQ(type_and(0, "123456", 0), kKeyTab);
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(row_text(5, 20, 25), "******");
}

TEST_F(MoneyField, EditingAndNormalColours) {
  auto& a = screen::screen_state().attrs;
  a.EditFieldAttr = 0x71;
  a.FieldAttr = 0x17;
  a.SelectionBarAttr = 0x70;
  a.HighlightBrightAttr = 0x4F;
  uint8_t during = 0, before = 0, after = 0;
  console->idle_actions.push_back([&] {
    during = attr_at(5, 22);
    before = attr_at(5, 19);
    after = attr_at(5, 30);
    console->keys.push_back(key(kKeyEnter));
  });
  select_form(0);
  draw_page(0, 1, 0);
  edit_field(0);
  EXPECT_EQ(during, 0x71);
  EXPECT_EQ(before, 0x71);  // the blank on each side belongs to the bar
  EXPECT_EQ(after, 0x71);
  EXPECT_EQ(attr_at(5, 22), 0x17);
  EXPECT_EQ(attr_at(5, 19), 0x17);

  field(0).type = kTypeMoney | kFieldAlternate;
  console->idle_actions.push_back([&] {
    during = attr_at(5, 22);
    console->keys.push_back(key(kKeyEnter));
  });
  edit_field(0);
  EXPECT_EQ(during, 0x70);
  EXPECT_EQ(attr_at(5, 22), 0x4F);
}

// --- Text, one-character and number fields -----------------------------------------

class TextField : public LineEditor {
 protected:
  void SetUp() override {
    LineEditor::SetUp();
    build_fields({{1, 6, 10, kTypeA, 5},
                  {1, 7, 10, kTypeY, 1},
                  {1, 8, 10, kTypeI, 4},
                  {1, 9, 10, kTypeX, 8},
                  {1, 10, 10, kTypeB, 1},
                  {1, 11, 10, kTypeN, 6}});
    bind(0, text);
    bind(1, &yes_no);
    bind(2, number);
    bind(3, whole);
    bind(4, &one);
    bind(5, count);
  }
  void set_text(const char* s) { std::memcpy(text, s, 6); }
  char text[6] = "     ";
  uint8_t yes_no = '_', one = ' ';
  uint8_t number[2] = {}, whole[4] = {}, count[4] = {};
};

TEST_F(TextField, EditingKeys) {
  const struct {
    const char* before;
    std::initializer_list<uint16_t> keys;
    const char* after;
  } cases[] = {
      {"hello",
       {key(kKeyRight), key(kKeyRight), key(kKeyRight), key(kKeyRight), key(kKeyBackspace)},
       "hel o"},
      {"hello", {key(kKeyBackspace)}, " ello"},
      {"hello", {key(kKeyRight), key(kKeyDel)}, "hllo "},
      {"hello", {key(kKeyRight), key(kKeyRight), key(kKeyCtrlEnd)}, "he   "},
      {"hello", {key(kKeyRight), key(kKeyLeft), key(kKeyLeft), ch('J')}, "J    "},
      // Right stops at the last position, where a character fills the field.
      {"hello",
       {key(kKeyRight), key(kKeyRight), key(kKeyRight), key(kKeyRight), key(kKeyRight), ch('!')},
       "hell!"},
      {"ab   ", {key(kKeyRight), key(kKeyRight), ch('c'), ch('d')}, "abcd "},
  };
  for (const auto& c : cases) {
    set_text(c.before);
    select_form(0);
    draw_page(0, 1, 0);
    console->keys.insert(console->keys.end(), c.keys);
    if (std::strcmp(c.after, "hell!") != 0) console->keys.push_back(key(kKeyEnter));
    edit_field(0);
    EXPECT_STREQ(text, c.after) << c.before;
  }
}

TEST_F(TextField, AutoAdvanceEndsTheEditWhenTheFieldIsFull) {
  EXPECT_EQ(type_and(0, "abcde", 0), kKeyTab);
  EXPECT_STREQ(text, "abcde");
  EXPECT_TRUE(console->keys.empty());

  config::options_state().options.AutoAdvance = 'N';
  // Without it the last character is overwritten until a navigation key comes.
  EXPECT_EQ(type_and(0, "vwxyz!", key(kKeyEnter)), kKeyEnter);
  EXPECT_STREQ(text, "vwxy!");
}

TEST_F(TextField, InsertModeShiftsTheRestAndShowsItsIndicator) {
  auto& state = input::line_editor_state();
  set_text("abcde");
  edit(0, {key(kKeyRight), key(kKeyIns), ch('X'), key(kKeyEnter)});
  EXPECT_STREQ(text, "aXbcd");
  EXPECT_TRUE(state.insert_mode);
  EXPECT_EQ(row_text(24, 65, 67), "INS");
  // It stays on for the next field, and Ins turns it off again.
  set_text("12   ");
  edit(0, {key(kKeyRight), ch('0'), key(kKeyIns), key(kKeyEnter)});
  EXPECT_STREQ(text, "102  ");
  EXPECT_FALSE(state.insert_mode);
  EXPECT_EQ(row_text(24, 65, 67), "   ");
}

TEST_F(TextField, TrailingUnderscoresOfTheScreenAreStoredAsBlanks) {
  set_text("ab   ");  // shown "ab___"
  edit(0, {key(kKeyEnter)});
  EXPECT_STREQ(text, "ab   ");
  set_text("a_b  ");
  edit(0, {key(kKeyEnter)});
  EXPECT_STREQ(text, "a_b  ");
}

// The buffer starts from the record: cells overwritten on the screen after the page
// was drawn are neither taken as the value nor stored when the user passes by.
TEST_F(TextField, TheEditStartsFromTheRecordNotFromTheScreen) {
  set_text("hello");
  yes_no = 'Y';
  put_i16(number, 42);
  put_i32(whole, 700);
  one = '#';
  put_i32(count, 5);
  select_form(0);
  draw_page(0, 1, 0);
  for (int i = 0; i < 6; ++i)
    put_text(field(i).row, field(i).column, std::string(field(i).width, 'Z').c_str());
  for (int i = 0; i < 6; ++i) {
    console->keys.push_back(key(kKeyEnter));
    EXPECT_EQ(edit_field(i), kKeyEnter) << i;
  }
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(yes_no, 'Y');
  EXPECT_EQ(get_i16(number), 42);
  EXPECT_EQ(get_i32(whole), 700);
  EXPECT_EQ(one, '#');
  EXPECT_EQ(get_i32(count), 5);
  // What the editor leaves on the screen is the record's value again.
  EXPECT_EQ(row_text(6, 10, 14), "hello");
  EXPECT_EQ(row_text(8, 10, 13), "  42");
  EXPECT_EQ(row_text(9, 10, 17), "      7.");
}

// Pasted text is typed in: never read as keys, cut at the field's width, up to a line
// break, and up to the first character the field refuses, with one bell for it.
TEST_F(TextField, PastedTextIsTypedUpToWhatTheFieldRefuses) {
  const struct {
    int field;
    std::string pasted;
    const char* shown;  // the field's columns after the paste and Enter
    int bells;
  } cases[] = {
      {0, "ab", "ab   ", 0},     {0, "Q5 x!?+", "Q5 x!", 0},  // cut at the width of 5
      {0, "ab\ncd", "ab   ", 0}, {0, std::string("a\0b", 3), "a    ", 1},
      {2, "12a3", "  12", 1},    {2, "1.5.6", "   1", 1},
      {2, "", "    ", 0},
  };
  for (const auto& c : cases) {
    set_text("     ");
    put_i16(number, 0);
    console->bells = 0;
    console->paste = c.pasted;
    edit(c.field, {key(kKeyPaste), key(kKeyEnter)});
    EXPECT_EQ(row_text(field(c.field).row, 10, 10 + field(c.field).width - 1), c.shown) << c.pasted;
    EXPECT_EQ(console->bells, c.bells) << c.pasted;
  }
}

// A click on another field ends the edit as Tab does and names the field and the
// column; a click on the field itself moves the cursor; elsewhere it does nothing.
TEST_F(TextField, ClicksOnFields) {
  using K = platform::MouseEvent::Kind;
  console->mouse = {K::click, 6, 12};  // on the field being edited, its third column
  edit(0, {key(kKeyMouse), ch('x'), key(kKeyEnter)});
  // As two presses of Right would: the empty field's filler before it stays.
  EXPECT_STREQ(text, "__x  ");

  console->mouse = {K::click, 20, 40};  // nothing there: the next key still counts
  EXPECT_EQ(edit(2, {key(kKeyMouse), key(kKeyTab)}), kKeyTab);
  console->mouse = {K::click, 6, 13};
  EXPECT_EQ(edit(2, {key(kKeyMouse)}), kKeyMouse);
  EXPECT_EQ(clicked_field(), 0);
  // The clicked field's edit starts on the clicked column.
  edit(0, {ch('y'), key(kKeyEnter)});
  EXPECT_STREQ(text, "__xy ");
}

// The wheel is PgUp and PgDn where those turn pages, and passed over (no bell) where not.
TEST_F(TextField, TheWheelTurnsPagesOnlyWherePgDnDoes) {
  using K = platform::MouseEvent::Kind;
  console->mouse = {K::wheel_down, 12, 40};
  EXPECT_EQ(edit(0, {key(kKeyMouse), key(kKeyTab)}), kKeyTab);
  EXPECT_EQ(console->bells, 0);
  KeyContext keys = key_context();
  keys.page_keys = true;
  set_key_context(keys);
  EXPECT_EQ(edit(0, {key(kKeyMouse)}), kKeyPgDn);
  console->mouse = {K::wheel_up, 12, 40};
  EXPECT_EQ(edit(0, {key(kKeyMouse)}), kKeyPgUp);
}

TEST_F(TextField, YesNoTakesYAndNOnly) {
  EXPECT_EQ(type_and(1, "y", 0), kKeyTab);
  EXPECT_EQ(yes_no, 'Y');
  EXPECT_EQ(type_and(1, "xN", 0), kKeyTab);
  EXPECT_EQ(yes_no, 'N');
  EXPECT_EQ(console->bells, 1);
}

TEST_F(TextField, NumbersAndCharacters) {
  type_and(2, "12", key(kKeyEnter));
  EXPECT_EQ(get_i16(number), 12);
  type_and(2, "9999", 0);
  EXPECT_EQ(get_i16(number), 9999);
  type_and(3, "7", key(kKeyEnter));
  EXPECT_EQ(get_i32(whole), 700);
  EXPECT_EQ(row_text(9, 10, 17), "      7.");
  type_and(4, "#", 0);
  EXPECT_EQ(one, '#');
  type_and(5, "123", key(kKeyEnter));
  EXPECT_EQ(get_i32(count), 123);
  // An I field keeps a negative value it shows when the user only passes by.
  put_i16(number, -42);
  edit(2, {key(kKeyEnter)});
  EXPECT_EQ(get_i16(number), -42);
  // Digits only: a point rings the bell.
  type_and(2, ".", key(kKeyEnter));
  EXPECT_EQ(console->bells, 1);
}

// --- Keys that end the edit, the changed flag, attached copies ----------------------

TEST_F(MoneyField, ExitKeysComeBackNegativeNavigationKeysPositive) {
  auto& s = screen::screen_state();
  s.keys.ExitKeyList[0] = kKeyEsc;
  s.keys.ExitKeyList[1] = '+';
  s.keys.FunctionKeyBar[1] = 5;  // F2 " Save "
  EXPECT_EQ(edit(0, {key(kKeyEsc)}), -kKeyEsc);
  EXPECT_EQ(edit(0, {ch('+')}), -'+');
  EXPECT_EQ(edit(0, {key(kKeyF2)}), -kKeyF2);
  EXPECT_EQ(edit(0, {key(kKeyShiftTab)}), kKeyShiftTab);
  EXPECT_EQ(edit(0, {key(kKeyHome)}), kKeyHome);
  EXPECT_EQ(edit(0, {key(kKeyUp)}), kKeyUp);
  EXPECT_EQ(edit(0, {key(kKeyEnd)}), kKeyEnd);
  EXPECT_EQ(edit(0, {key(kKeyDown)}), kKeyDown);
  EXPECT_EQ(console->bells, 0);
  // F3 has no label: it is no exit key, and the bell rings.
  EXPECT_EQ(edit(0, {key(kKeyF3), key(kKeyTab)}), kKeyTab);
  EXPECT_EQ(console->bells, 1);
}

TEST_F(MoneyField, PageKeysAreNavigationOnlyWhileTheFlagIsSet) {
  EXPECT_EQ(edit(0, {key(kKeyPgDn), key(kKeyPgUp), key(kKeyEnter)}), kKeyEnter);
  EXPECT_EQ(console->bells, 2);
  screen::screen_state().keys.page_keys = true;
  EXPECT_EQ(edit(0, {key(kKeyPgDn)}), kKeyPgDn);
  EXPECT_EQ(edit(0, {key(kKeyPgUp)}), kKeyPgUp);
}

TEST_F(MoneyField, CursorMovementAloneMarksTheReturnChanged) {
  auto& saved = forms::records_state().ReturnSaved;
  saved = 1;
  edit(0, {key(kKeyEnter)});
  EXPECT_EQ(saved, 1);
  edit(0, {key(kKeyRight), key(kKeyEnter)});
  EXPECT_EQ(saved, 0);
  saved = 1;
  edit(0, {key(kKeyLeft), key(kKeyEnter)});
  EXPECT_EQ(saved, 0);
}

TEST_F(MoneyField, ALineWithASupportingCopyRefusesTyping) {
  put_i32(value, 2500);
  forms::records_state().link_bytes[0][0] = 5;
  // The message stays until the next key, which the idle loop gives here.
  std::string message;
  console->idle_actions.push_back([&] {
    message = row_text(24, 3, 47);
    console->keys.push_back(key(kKeyEnter));
  });
  EXPECT_EQ(edit(0, {ch('9')}), kKeyEnter);
  EXPECT_EQ(message, "Entry not permitted. Supporting form present.");
  EXPECT_EQ(get_i32(value), 2500);
  EXPECT_EQ(forms::records_state().ReturnSaved, 1);

  // Overridden (bit 7), the line takes typing again.
  forms::records_state().link_bytes[0][0] = 0x85;
  type_and(0, "9", key(kKeyEnter));
  EXPECT_EQ(get_i32(value), 900);
}

TEST_F(MoneyField, NavigationKeysStillLeaveALinkedLine) {
  forms::records_state().link_bytes[0][0] = 7;
  EXPECT_EQ(edit(0, {key(kKeyTab)}), kKeyTab);
  EXPECT_FALSE(screen::screen_state().MessageShown);
}

// --- Fields the editor must survive ---------------------------------------------------

TEST_F(LineEditor, AFieldWithoutStorageIsEditedOnTheScreenOnly) {
  build_fields({{1, 5, 20, kTypeMoney, 10}, {1, 6, 20, kTypeA, 5}, {1, 7, 20, kTypeI, 3}});
  EXPECT_EQ(type_and(0, "12", key(kKeyEnter)), kKeyEnter);
  EXPECT_EQ(row_text(5, 20, 29), "     12.00");
  EXPECT_EQ(type_and(1, "ab", key(kKeyEnter)), kKeyEnter);
  EXPECT_EQ(type_and(2, "7", key(kKeyEnter)), kKeyEnter);
}

TEST_F(LineEditor, AFieldWithoutColumnsIgnoresKeysAndKeepsItsValue) {
  build_fields({{1, 5, 20, kTypeMoney, 0}});
  uint8_t value[4];
  put_i32(value, 4321);
  bind(0, value);
  EXPECT_EQ(type_and(0, "12", key(kKeyEnter)), kKeyEnter);
  EXPECT_EQ(get_i32(value), 4321);
}

TEST_F(LineEditor, TheWidestFieldStaysInsideItsStorage) {
  // Room for the widest text and its NUL, and a guard after it.
  uint8_t storage[kMaxEditWidth + 2];
  std::memset(storage, 'G', sizeof storage);
  storage[kMaxEditWidth] = 0;
  build_fields({{1, 5, 1, kTypeA, 255}});
  bind(0, storage);
  EXPECT_EQ(edit(0, {ch('x'), key(kKeyEnter)}), kKeyEnter);
  EXPECT_EQ(storage[0], 'x');
  EXPECT_EQ(storage[kMaxEditWidth], 0);
  EXPECT_EQ(storage[kMaxEditWidth + 1], 'G');
}

TEST_F(LineEditor, AFieldTheFormDoesNotHaveEndsAtOnce) {
  build_fields({{1, 5, 20, kTypeA, 5}});
  select_form(0);
  EXPECT_EQ(edit_field(1), -kKeyEsc);
  EXPECT_EQ(edit_field(-1), -kKeyEsc);
  EXPECT_EQ(console->keys_read, 0);
}

// --- Navigation ----------------------------------------------------------------------

class Navigation : public LineEditor {
 protected:
  void SetUp() override {
    LineEditor::SetUp();
    build_fields({
        {1, 5, 10, kTypeA, 5},                    // 0
        {1, 5, 30, kTypeA | kFieldProtected, 5},  // 1
        {1, 5, 50, kTypeA, 5},                    // 2
        {1, 7, 10, kTypeA, 5},                    // 3
        {1, 9, 10, kTypeA, 5},                    // 4
        {2, 5, 10, kTypeA | kFieldProtected, 5},  // 5
        {2, 6, 10, kTypeA, 5},                    // 6
        {2, 7, 10, kTypeA | kFieldProtected, 5},  // 7
        {3, 5, 10, kTypeA, 5},                    // 8
    });
  }
};

TEST_F(Navigation, MovesStayOnThePageAndSkipProtectedFields) {
  EXPECT_EQ(first_field(0, 1), 0);
  EXPECT_EQ(first_field(0, 2), 6);
  EXPECT_EQ(last_field_of_page(0, 1), 4);
  EXPECT_EQ(last_field_of_page(0, 2), 6);

  EXPECT_EQ(next_field(0, 1, 0), 2);
  EXPECT_EQ(next_field(0, 1, 4), 0);  // field 6 is on another page
  EXPECT_EQ(next_field(0, 2, 6), 6);  // on to 8, another page: back to the first
  EXPECT_EQ(next_field(0, 3, 8), 8);  // wraps to 0, another page

  EXPECT_EQ(next_line(0, 1, 0), 3);
  EXPECT_EQ(next_line(0, 1, 2), 3);
  EXPECT_EQ(next_line(0, 1, 4), 0);
  EXPECT_EQ(next_line(0, 3, 8), 8);  // runs past the last field

  EXPECT_EQ(previous_field(0, 1, 3), 2);  // Up is the previous field, row or not
  EXPECT_EQ(previous_field(0, 1, 2), 0);
  EXPECT_EQ(previous_field(0, 1, 0), 4);  // below field 0: the page's last field
  EXPECT_EQ(previous_field(0, 2, 6), 6);  // lands on page 1
  EXPECT_EQ(previous_field(0, 3, 8), 8);
}

TEST_F(Navigation, PagesWrapAround) {
  EXPECT_EQ(next_page(0, 1), 6);
  EXPECT_EQ(next_page(0, 3), 0);
  EXPECT_EQ(previous_page(0, 1), 8);
  EXPECT_EQ(previous_page(0, 2), 0);
  EXPECT_EQ(page_of_field(0, 0), 1);
  EXPECT_EQ(page_of_field(0, 7), 2);
  EXPECT_EQ(page_of_field(0, 8), 3);
  EXPECT_EQ(page_of_field(0, 40), 3);  // on no page: the last
}

TEST_F(Navigation, AFormWithoutEnterableFieldsEndsEveryWalk) {
  for (int i = 0; i <= 8; ++i) field(i).type |= kFieldProtected;
  EXPECT_EQ(next_field(0, 1, 0), 0);
  EXPECT_EQ(previous_field(0, 1, 0), 0);
  EXPECT_EQ(next_line(0, 1, 0), 0);
  EXPECT_EQ(last_field_of_page(0, 2), 5);

  forms::form_table_state().entries[0].last_field = 0xFF;  // no fields at all
  EXPECT_EQ(first_field(0, 1), 0);
  EXPECT_EQ(next_field(0, 1, 0), 0);
  EXPECT_EQ(previous_field(0, 1, 3), 0);
  EXPECT_EQ(next_page(99, 1), 0);  // an unknown form is form 0's entry
}

}  // namespace
}  // namespace input
