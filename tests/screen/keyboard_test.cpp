/*
 * Drives the keyboard code through a scripted console: a test queues keys, sets the shift word and
 * the clock, then reads back screen rows, attributes and the cursor. The ScreenKeyCode tests check
 * only the conversion between BIOS words and key codes. The others follow the wait inside
 * read_key, which keeps the clock and lock indicators current, presents the screen, and clears a
 * message before it hands over the key. They share screen_state, where the last time shown, the
 * message flag and the key context live. Tests of the key bar, exit keys and key help therefore
 * empty the context before they fill their own slots.
 */
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/page_menus.h"
#include "screen/messages.h"
#include "screen/video.h"
#include "support/screen_test.h"

namespace screen_test {
namespace {

using namespace screen;

const screen::ScreenAttributes& attrs() {
  return screen::screen_state().attrs;
}

TEST(ScreenKeyCode, CharactersAsTheyComeAndScanCodesShifted) {
  struct Case {
    uint16_t bios;
    uint16_t code;
    const char* key;
  };
  // A word with a non-zero low byte gives that byte and its scan code is dropped: 0x1E61 gives
  // 0x61, 'a'. With a low byte of 0 the scan code counts, plus 122: Shift-Tab is 15 + 122 = 137,
  // and scan code 132 reaches 254. The word 0x0000 follows the same rule and gives 0 + 122 = 122.
  const Case cases[] = {
      {0x1E61, 'a', "a"},
      {0x1C0D, 13, "Enter"},
      {0x011B, 27, "Esc"},
      {0x0E08, 8, "Backspace"},
      {0x0F09, 9, "Tab"},
      {0x0D2B, 43, "+"},
      {0x3920, 32, "Space"},
      {0x00E9, 233, "Alt-233 on the pad"},
      {0x00FF, 255, "Alt-255"},
      {scan(15), 137, "Shift-Tab"},
      {scan(16), 138, "Alt-Q"},
      {scan(19), 141, "Alt-R"},
      {scan(20), 142, "Alt-T"},
      {scan(25), 147, "Alt-P"},
      {scan(30), 152, "Alt-A"},
      {scan(31), 153, "Alt-S"},
      {scan(32), 154, "Alt-D"},
      {scan(33), 155, "Alt-F"},
      {scan(38), 160, "Alt-L"},
      {scan(44), 166, "Alt-Z"},
      {scan(50), 172, "Alt-M"},
      {scan(59), 181, "F1"},
      {scan(68), 190, "F10"},
      {scan(71), 193, "Home"},
      {scan(72), 194, "Up"},
      {scan(73), 195, "PgUp"},
      {scan(75), 197, "Left"},
      {scan(77), 199, "Right"},
      {scan(79), 201, "End"},
      {scan(80), 202, "Down"},
      {scan(81), 203, "PgDn"},
      {scan(82), 204, "Ins"},
      {scan(83), 205, "Del"},
      {scan(84), 206, "Shift-F1"},
      {scan(93), 215, "Shift-F10"},
      {scan(94), 216, "Ctrl-F1"},
      {scan(104), 226, "Alt-F1"},
      {scan(113), 235, "Alt-F10"},
      {scan(115), 237, "Ctrl-Left"},
      {scan(116), 238, "Ctrl-Right"},
      {scan(117), 239, "Ctrl-End"},
      {scan(118), 240, "Ctrl-PgDn"},
      {scan(119), 241, "Ctrl-Home"},
      {scan(120), 242, "Alt-1"},
      {scan(129), 251, "Alt-0"},
      {scan(130), 252, "Alt-minus"},
      {scan(131), 253, "Alt-equals"},
      {scan(132), 254, "Ctrl-PgUp"},
      // From scan code 133 on the scan code itself is the KeyCode.
      {scan(133), 133, "F11"},
      {scan(134), 134, "F12"},
      {scan(253), 253, "scan FDh"},
      // No BIOS key has scan codes FEh and FFh: they carry a paste and the mouse.
      {scan(254), kKeyPaste, "paste"},
      {scan(255), kKeyMouse, "mouse"},
      {0x0000, 122, "scan 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(key_code_from_bios(c.bios), c.code) << c.key;
}

// Every key the program names has a BIOS word that the keyboard reads back as that
// key, and where the platform names the word (its key scripts and terminal decoder
// deliver it) it is the platform's.
TEST(ScreenKeyCode, EveryNamedKeyHasTheWordThatGivesIt) {
  const KeyCode named[] = {
      kKeyBackspace, kKeyTab,       kKeyEnter, kKeyEsc,   kKeyPlus,  kKeyShiftTab, kKeyAltR,
      kKeyAltT,      kKeyAltS,      kKeyAltD,  kKeyAltF,  kKeyF1,    kKeyF2,       kKeyF3,
      kKeyF4,        kKeyF5,        kKeyF6,    kKeyF7,    kKeyF8,    kKeyF9,       kKeyF10,
      kKeyHome,      kKeyUp,        kKeyPgUp,  kKeyLeft,  kKeyRight, kKeyEnd,      kKeyDown,
      kKeyPgDn,      kKeyIns,       kKeyDel,   kKeyAltF1, kKeyAlt1,  kKeyCtrlLeft, kKeyCtrlRight,
      kKeyCtrlEnd,   kKeyAltEquals,
  };
  // The way there and back must end at the same key, or a key put in a test script by its code
  // would arrive as another one.
  for (KeyCode k : named) EXPECT_EQ(key_code_from_bios(bios_key_of(k)), k) << k;
  // Coming back to the same key does not prove the word is the right one: 0x001B and 0x011B both
  // read as 27, since only the low byte counts. These rows therefore compare the words themselves.
  const struct {
    KeyCode code;
    uint16_t bios;
  } platform_words[] = {
      {kKeyEsc, platform::bios::kEsc},   {kKeyEnter, platform::bios::kEnter},
      {kKeyTab, platform::bios::kTab},   {kKeyShiftTab, platform::bios::kShiftTab},
      {kKeyF1, platform::bios::kF1},     {kKeyPgDn, platform::bios::kPgDn},
      {kKeyDel, platform::bios::kDel},   {kKeyCtrlEnd, platform::bios::kCtrlEnd},
      {kKeyAlt1, platform::bios::kAlt1}, {kKeyAltF1, platform::bios::kAltF1},
  };
  for (const auto& w : platform_words) EXPECT_EQ(bios_key_of(w.code), w.bios) << w.code;
  // F2 .. F10 follow F1's scan code; the keys of the test scripts are these words.
  EXPECT_EQ(bios_key_of(kKeyF10), platform::bios::kF1 + (9 << 8));
  // PgDn is 203, and 203 - 122 = 81, its scan code.
  EXPECT_EQ(key(kKeyPgDn), scan(81));
}

class ScreenKeyboard : public ScreenTest {};

TEST_F(ScreenKeyboard, ReadKeyPresentsTheScreenAndConvertsTheKey) {
  put_text(5, 5, "shown");
  console->keys = {key(kKeyF1), ch('q')};
  EXPECT_EQ(read_key(), kKeyF1);
  // How often the screen is presented during the wait is not fixed, so only a lower bound is
  // checked.
  EXPECT_GE(console->presents, 1);
  // A screen row takes 160 bytes, a character and an attribute for each of 80 columns. Row 5,
  // column 5 is thus byte 4 * 160 + 4 * 2 = 648.
  EXPECT_EQ(console->shown[(5 - 1) * 160 + 4 * 2], 's');
  EXPECT_EQ(read_key(), 'q');
}

TEST_F(ScreenKeyboard, CapsLockIsShownWhileWaitingWithoutAKeyBeingRead) {
  screen::screen_state().CurrentAttr = 0x07;
  move_cursor(10, 20);  // visible cursor in a field
  bool checked = false;
  // The idle actions run while read_key has no key to return. The first turns Caps Lock on; the
  // second looks at the result and queues the 'x' that ends the wait.
  console->idle_actions.push_back([this] { console->shift = 0x40; });
  console->idle_actions.push_back([&] {
    // Still waiting: the indicator is on the screen the user sees, no key read yet.
    const uint8_t* row24 = console->shown + 23 * 160;
    // The C of CAPS stands in column 60, which is byte 59 * 2 of the row; its attribute is the
    // byte after it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(row24 + 59 * 2), 1), "C");
    EXPECT_EQ(row24[60 * 2], 'A');
    EXPECT_EQ(row24[59 * 2 + 1], attrs().TitleAttr);
    EXPECT_EQ(console->keys_read, 0);
    EXPECT_TRUE(console->cursor_visible);
    EXPECT_EQ(console->cursor_row, 10);
    EXPECT_EQ(console->cursor_col, 20);
    checked = true;
    console->keys.push_back(ch('x'));
  });
  EXPECT_EQ(read_key(), 'x');
  // Without this flag the expectations inside the idle action could be skipped unnoticed if it
  // never ran.
  EXPECT_TRUE(checked);
  EXPECT_EQ(row_text(24, 56, 63), "    CAPS");
  EXPECT_EQ(get_cursor().row, 10);
  EXPECT_EQ(get_cursor().col, 20);
  // A start line of 0x20 marks a hidden cursor, so drawing the indicators must not leave that
  // value behind.
  EXPECT_NE(get_cursor().start_line, 0x20);
}

TEST_F(ScreenKeyboard, LockIndicatorsFollowTheShiftStateWord) {
  struct Case {
    uint16_t word;
    const char* shown;  // columns 56..63
  };
  // Bit 0x40 shows CAPS in columns 60 to 63 and bit 0x20 shows NUM in columns 56 to 58; other bits
  // show nothing. 0x00E0 has both bits and 0x80, so it reads like 0x0060. Each word differs from
  // the one before it, because an unforced update draws only on a change.
  const Case cases[] = {
      {0x0040, "    CAPS"}, {0x0020, "NUM     "}, {0x0060, "NUM CAPS"},
      {0x00E0, "NUM CAPS"}, {0x0000, "        "}, {0x0003, "        "},
  };
  for (const Case& c : cases) {
    console->shift = c.word;
    update_lock_indicators(false);
    EXPECT_EQ(row_text(24, 56, 63), c.shown) << std::hex << c.word;
  }
}

TEST_F(ScreenKeyboard, IndicatorsRedrawOnlyOnAChangeOrWhenForced) {
  console->shift = 0x40;
  update_lock_indicators(false);
  // Text laid over the indicator tells whether a call draws: it stays if nothing is written and
  // gives way to CAPS if something is.
  put_text(24, 60, "junk");
  update_lock_indicators(false);
  EXPECT_EQ(row_text(24, 60, 63), "junk");  // same word: nothing written
  update_lock_indicators(true);
  EXPECT_EQ(row_text(24, 60, 63), "CAPS");
  put_text(24, 60, "junk");
  console->shift = 0x41;  // Shift pressed as well: any change redraws
  update_lock_indicators(false);
  EXPECT_EQ(row_text(24, 60, 63), "CAPS");
}

TEST_F(ScreenKeyboard, IndicatorsLeaveAHiddenCursorHidden) {
  move_cursor(3, 4);
  // Drawing on row 24 must give back the cursor's place and also its hidden state, or it would
  // appear in the middle of a screen that had put it away.
  set_cursor_visible(false);
  console->shift = 0x20;
  update_lock_indicators(false);
  EXPECT_EQ(get_cursor().start_line, 0x20);
  EXPECT_EQ(get_cursor().row, 3);
  EXPECT_EQ(get_cursor().col, 4);
}

TEST_F(ScreenKeyboard, ClockShowsDateAndTimeAndRedrawsOnlyWhenTheMinuteChanges) {
  auto& clock = platform::machine().clock;
  clock.set_date("03/14/92");
  clock.set_time("10:45:12");
  move_cursor(8, 30);
  update_clock();
  EXPECT_EQ(row_text(1, 66, 79), "03/14/92 10:45");
  EXPECT_EQ(attr_at(1, 66), attrs().BrightTextAttr);
  EXPECT_EQ(attr_at(1, 79), attrs().BrightTextAttr);
  EXPECT_EQ(get_cursor().row, 8);
  EXPECT_EQ(get_cursor().col, 30);

  // The time is overwritten by hand, so the next update shows whether it drew. At 10:45:59 the
  // minute is still 10:45 and the x's stay; at 10:46:00 they are replaced.
  put_text(1, 75, "xx:xx");
  clock.set_time("10:45:59");
  update_clock();
  EXPECT_EQ(row_text(1, 75, 79), "xx:xx");  // same minute
  clock.set_time("10:46:00");
  update_clock();
  EXPECT_EQ(row_text(1, 75, 79), "10:46");

  put_text(1, 75, "xx:xx");
  // The clock compares the minute with last_time, so after the screen is cleared an empty
  // last_time is what brings the time back within the same minute.
  screen::screen_state().last_time[0] = '\0';  // what the main menu does after clearing
  update_clock();
  EXPECT_EQ(row_text(1, 75, 79), "10:46");
}

TEST_F(ScreenKeyboard, IdleLoopShowsTheClockBeforeTheFirstKey) {
  console->keys = {ch('a')};
  read_key();
  // The time starts in column 75, so the colon of a time such as 10:45 falls in column 77.
  EXPECT_EQ(console->shown[(77 - 1) * 2], ':');  // row 1, column 77
  EXPECT_NE(screen::screen_state().last_time[0], '\0');
}

TEST_F(ScreenKeyboard, MessageSurvivesUntilTheNextKeyAndIsClearedBeforeItActs) {
  // The argument false is the one that draws INS. It is put up first to show that clearing the
  // message spares columns 65 to 67.
  show_insert_mode(false);
  show_message(2);
  console->keys = {ch('z')};
  EXPECT_EQ(read_key(), 'z');
  // The user saw the message while the program waited for the key ...
  const char* shown_row24 = reinterpret_cast<const char*>(console->shown + 23 * 160);
  // console->shown keeps the last picture presented, from before the key was taken, so it still
  // holds the message although the program's own screen has already been cleared.
  EXPECT_EQ(shown_row24[2 * 2], 'I');
  EXPECT_EQ(shown_row24[14 * 2], 'e');
  // ... and by the time the key is handed over it is gone, the indicators not.
  EXPECT_FALSE(screen::screen_state().MessageShown);
  EXPECT_EQ(row_text(24, 1, 53), std::string(53, ' '));
  EXPECT_EQ(attr_at(24, 3), attrs().ClearAttr);
  EXPECT_EQ(row_text(24, 65, 67), "INS");
}

TEST_F(ScreenKeyboard, NoMessageNoClearing) {
  // Text written straight to row 24 is not a message, so read_key must leave it alone; a progress
  // text stays through a key press.
  put_text(24, 3, "progress text");
  console->keys = {ch('z')};
  read_key();
  EXPECT_EQ(row_text(24, 3, 15), "progress text");
}

TEST_F(ScreenKeyboard, ClearingAMessageKeepsTheCursorWhereItWas) {
  move_cursor(12, 33);
  show_message(2);  // leaves the cursor on row 24
  // show_message has moved the cursor to row 24, so it is put back in place first. The clearing
  // inside read_key then has to return it here.
  move_cursor(12, 33);
  console->keys = {ch('z')};
  read_key();
  EXPECT_EQ(get_cursor().row, 12);
  EXPECT_EQ(get_cursor().col, 33);
  EXPECT_NE(get_cursor().start_line, 0x20);
}

TEST_F(ScreenKeyboard, InsertIndicator) {
  // The result is the opposite of the argument: false draws INS and returns 1, true blanks the
  // three columns and returns 0.
  EXPECT_EQ(show_insert_mode(false), 1);
  EXPECT_EQ(row_text(24, 65, 67), "INS");
  EXPECT_EQ(attr_at(24, 65), attrs().TitleAttr);
  EXPECT_EQ(show_insert_mode(true), 0);
  EXPECT_EQ(row_text(24, 65, 67), "   ");
  EXPECT_EQ(attr_at(24, 65), attrs().ClearAttr);
}

TEST_F(ScreenKeyboard, KeyBarFillsRow25AndShowsF10AsF0) {
  screen::set_key_context({});
  // Each slot holds an index into KeyLabels, and 0 leaves the label blank. A key takes eight
  // columns, two for its name and six for its label, so ten keys fill the 80 columns and F10 has
  // to be cut to F0.
  screen::screen_state().keys.FunctionKeyBar[0] = 1;
  screen::screen_state().keys.FunctionKeyBar[9] = 4;
  draw_key_bar();
  EXPECT_EQ(row_text(25),
            "F1 Help F2      F3      F4      F5      F6      F7      F8      F9      F0Return");
  for (int k = 0; k < 10; ++k) {
    const int c = 8 * k + 1;
    EXPECT_EQ(attr_at(25, c), attrs().TitleAttr);
    EXPECT_EQ(attr_at(25, c + 1), attrs().TitleAttr);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(attr_at(25, c + i), attrs().EditFieldAttr);
  }
}

TEST_F(ScreenKeyboard, KeyLabelsAreSixCharacters) {
  // A label of any other length would break the eight-column step of the key bar.
  for (const char* label : KeyLabels) EXPECT_EQ(std::strlen(label), 6u) << label;
  EXPECT_STREQ(KeyLabels[11], "  Yes ");
  EXPECT_STREQ(KeyHelpTexts[6], "Get list of all tax forms supported by Quorva");
}

TEST_F(ScreenKeyboard, ResetScreenKeysEmptiesBarAndExitKeys) {
  // Slots further along are filled, so a reset that cleared only the first entries would be
  // caught.
  screen::screen_state().keys.ExitKeyList[19] = kKeyF3;
  screen::screen_state().keys.FunctionKeyBar[4] = 9;
  screen::set_key_context({});
  for (uint16_t k : screen::screen_state().keys.ExitKeyList) EXPECT_EQ(k, 0);
  for (uint8_t l : screen::screen_state().keys.FunctionKeyBar) EXPECT_EQ(l, 0);
}

TEST_F(ScreenKeyboard, ExitKeysAreListedKeysAndOfferedFunctionKeys) {
  screen::set_key_context({});
  screen::screen_state().keys.ExitKeyList[0] = kKeyEnter;
  screen::screen_state().keys.ExitKeyList[1] = '1';  // a digit is never an exit key
  screen::screen_state().keys.ExitKeyList[2] = kKeyPlus;
  screen::screen_state().keys.FunctionKeyBar[0] = 1;
  struct Case {
    uint16_t key;
    bool exit;
  };
  // F1 counts because its slot in the bar is filled, while F2 has an empty slot and is in no list.
  // Key 0 must be refused although the unused entries of ExitKeyList hold 0 and would match it.
  const Case cases[] = {{kKeyEnter, true}, {'1', false},     {kKeyPlus, true}, {kKeyF1, true},
                        {kKeyF2, false},   {kKeyEsc, false}, {0, false},       {' ', false}};
  for (const Case& c : cases) EXPECT_EQ(is_exit_key(c.key), c.exit) << c.key;
}

TEST_F(ScreenKeyboard, KeyHelpListsTheOfferedKeysAndReturnsTheRawKey) {
  build_screens({{0, 2, 10, false, 0, "help frame"}, {1, 1, 20, false, 0, "title"}});
  screen::set_key_context({});
  screen::screen_state().keys.FunctionKeyBar[0] = 1;
  screen::screen_state().keys.FunctionKeyBar[9] = 4;
  // The help gives key Fn row n + 2, so F10's line is row 12, and the old text there has to be
  // replaced.
  put_text(12, 17, "left over from the menu");
  console->keys = {key(kKeyF10)};
  // The caller gets the key unconverted, so a function key comes back as its scan code, and a
  // character such as 'k' as itself.
  EXPECT_EQ(dialogs::show_key_help(), 68);  // the scan code, not 190
  EXPECT_EQ(row_text(3, 17, 48), "Display function key HELP screen");
  EXPECT_EQ(attr_at(3, 17), attrs().PlainTextAttr);
  EXPECT_EQ(row_text(12, 17, 46), "Return to the previous screen ");
  EXPECT_EQ(row_text(12, 47, 60), std::string(14, ' '));
  EXPECT_EQ(row_text(4, 17, 18), "  ");  // F2 not offered: one blank
  console->keys = {ch('k')};
  EXPECT_EQ(dialogs::show_key_help(), 'k');
}

}  // namespace
}  // namespace screen_test
