/*
 * Runs key scripts through HeadlessConsole and checks the keys, screen dumps and clock changes
 * that come out. A test loads a script, then calls key_waiting() again and again: true means a key
 * is there for read_key(), false means that one other item was carried out or that the script has
 * ended. key_ready() is the busy look, which answers for busy keys alone. Dumps are collected in
 * out and the end of the script is counted in ended, while the screen is a cell buffer the tests
 * fill and present. The last tests build the console through its factory, where the end of the
 * script ends the process.
 */
#include "platform/console_headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/memory.h"

namespace platform {
namespace {

// A headless console over a script, with its output and its end caught.
class HeadlessFixture : public ::testing::Test {
 protected:
  // The script text is parsed first, then moved into the console. A failed parse leaves only this
  // helper, so console stays null. The clock and memory are declared before console in the
  // fixture, so they outlive it.
  void load(const std::string& text) {
    KeyScript script;
    std::string error;
    ASSERT_TRUE(parse_key_script(text, script, error)) << error;
    console = std::make_unique<HeadlessConsole>(
        std::move(script), clock, memory, false, [this](const std::string& s) { out += s; },
        [this] { ++ended; });
  }

  // Cells all blank in 07 but for a text at a row and column (from 1).
  void put(int row, int col, const std::string& text, uint8_t attr = 0x07) {
    // Each cell is two bytes, character then attribute. Row 2, column 3 is cell 82 and so starts
    // at byte 164. Text that passes column 80 runs on into the next row, and nothing checks the
    // end of the buffer.
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t* p = &cells[((row - 1) * kScreenCols + col - 1 + static_cast<int>(i)) * 2];
      p[0] = static_cast<uint8_t>(text[i]);
      p[1] = attr;
    }
  }

  void SetUp() override {
    for (int i = 0; i < kScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }

  std::string time_text() const {
    char t[9];
    clock.time_text(t);
    return t;
  }

  Clock clock;
  Memory memory;
  std::unique_ptr<HeadlessConsole> console;
  std::string out;
  int ended = 0;
  uint8_t cells[kScreenBytes];
};

// getline drops the line ends and gives no extra empty line after a final one, so a dump of 25
// rows and its closing dashes counts as 26.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// Characters (not bytes) of a UTF-8 line.
size_t characters(const std::string& line) {
  // Bytes of the form 10xxxxxx continue a character, so every other byte starts one. The three
  // bytes E2 95 94 of a box corner count once.
  size_t n = 0;
  for (char c : line)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

TEST_F(HeadlessFixture, BusyLooksSeeOnlyBusyKeys) {
  load("key Esc\nbusy Esc\nscreen\nbusy F1\n");
  // A key typed for the next wait is not seen by a busy look.
  EXPECT_FALSE(console->key_ready());
  ASSERT_TRUE(console->key_waiting());
  // Key words have the BIOS form, scan code in the high byte and character in the low one: Esc is
  // 01 and 1B. F1 further down has no character, hence 0x3B00.
  EXPECT_EQ(console->read_key(), 0x011B);
  // A key pressed while busy is.
  EXPECT_TRUE(console->key_ready());
  EXPECT_EQ(console->read_key(), 0x011B);
  // A busy look carries out no other item.
  EXPECT_FALSE(console->key_ready());
  EXPECT_EQ(out, "");
  // A wait takes a busy key like any other.
  EXPECT_FALSE(console->key_waiting());  // the screen item
  ASSERT_TRUE(console->key_waiting());
  EXPECT_EQ(console->read_key(), 0x3B00);
  EXPECT_FALSE(console->key_ready());
  EXPECT_EQ(ended, 0);
}

TEST_F(HeadlessFixture, ItemsRunInOrderAndNonKeyItemsLetTheIdleLoopRun) {
  load("type ab\nscreen\nkey F1\ntime 10:11:12\nshift 40\nkey Enter x2\n");
  ASSERT_TRUE(console->key_waiting());
  ASSERT_TRUE(console->key_waiting());  // asking again does not use the key up
  EXPECT_EQ(console->read_key(), 0x1E61);
  ASSERT_TRUE(console->key_waiting());
  EXPECT_EQ(console->read_key(), 0x3062);

  put(1, 1, "Main menu");
  console->present(cells, 3, 4, true);
  // Presenting a screen writes nothing by itself; the dump comes from the screen item on the next
  // call.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(console->key_waiting());  // the screen item
  EXPECT_EQ(lines_of(out).size(), 26u);
  EXPECT_EQ(lines_of(out)[0].substr(0, 9), "Main menu");

  ASSERT_TRUE(console->key_waiting());
  EXPECT_EQ(console->read_key(), bios::kF1);

  // The time item stands behind a key, so it has not been applied yet. It takes one call of its
  // own, and the shift state must still be 0 after it.
  EXPECT_NE(time_text(), "10:11:12");
  EXPECT_FALSE(console->key_waiting());  // time, alone
  EXPECT_EQ(time_text(), "10:11:12");
  EXPECT_EQ(console->shift_state(), 0);
  EXPECT_FALSE(console->key_waiting());  // shift, alone
  EXPECT_EQ(console->shift_state(), 0x40);

  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(console->key_waiting());
    EXPECT_EQ(console->read_key(), bios::kEnter);
  }
  EXPECT_EQ(ended, 0);
  // The earlier dump is still in out, so its length is kept to compare just what the end of the
  // script adds.
  const size_t before = out.size();
  EXPECT_FALSE(console->key_waiting());  // the script is used up
  EXPECT_EQ(ended, 1);
  // The screen once more, as it was last presented.
  EXPECT_EQ(out.substr(before), screen_text(cells));
}

TEST_F(HeadlessFixture, ScreenDumpIs25LinesOf80CharactersThenDashes) {
  put(1, 1, "Hello");
  put(2, 1, "\xC9\xCD\xBB");  // ╔═╗
  // The length is given because the zero byte would otherwise end the text at once. Character 0 is
  // shown as a blank, while 1 and 7F have signs of their own.
  put(3, 1, std::string("\x00\x01\x7F", 3));
  put(25, 73, "F0Return");
  const std::string text = screen_text(cells);
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 26u);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(characters(lines[r]), 80u) << "row " << r + 1;
  EXPECT_EQ(lines[25], "--");
  EXPECT_EQ(lines[0], "Hello" + std::string(75, ' '));
  // Three characters of three UTF-8 bytes each, so nine bytes are compared.
  EXPECT_EQ(lines[1].substr(0, 9), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
  EXPECT_EQ(lines[2].substr(0, 7), " \xE2\x98\xBA\xE2\x8C\x82");  // blank ☺ ⌂
  EXPECT_EQ(lines[24].substr(72), "F0Return");
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(HeadlessFixture, AttrsDumpIsHexByCell) {
  put(2, 3, "x", 0x1F);
  put(25, 80, "y", 0xCE);
  const std::vector<std::string> lines = lines_of(attrs_text(cells));
  ASSERT_EQ(lines.size(), 26u);
  // Two hex digits for each of 80 cells make 160 characters. The cell in column 3 is therefore at
  // offset 4, and columns 79 and 80 start at offset 156.
  for (int r = 0; r < 25; ++r) EXPECT_EQ(lines[r].size(), 160u);
  std::string grey;
  for (int c = 0; c < 80; ++c) grey += "07";
  EXPECT_EQ(lines[0], grey);
  EXPECT_EQ(lines[1].substr(0, 8), "07071F07");
  EXPECT_EQ(lines[24].substr(156), "07CE");
  EXPECT_EQ(lines[25], "--");

  load("attrs\n");
  console->present(cells, 1, 1, false);
  EXPECT_FALSE(console->key_waiting());
  EXPECT_EQ(out, attrs_text(cells));
}

TEST_F(HeadlessFixture, BeforeAnyPresentTheScreenIsBlank) {
  load("screen\n");
  EXPECT_FALSE(console->key_waiting());
  EXPECT_EQ(out, screen_text(cells));
}

TEST_F(HeadlessFixture, MemoryAndLeadingClockItemsApplyAtLoad) {
  // The items ahead of the first key take effect while the script is loaded. The last time item
  // stands behind the Esc key, so the clock keeps 23:59:00 until that item's turn.
  load("memory 100\ndate 12/31/91\ntime 23:59:00\nshift 20\nkey Esc\ntime 00:00:01\n");
  EXPECT_EQ(memory.largest_free_units(), 100u);
  char date[9];
  clock.date_text(date);
  EXPECT_STREQ(date, "12/31/91");
  EXPECT_EQ(time_text(), "23:59:00");
  EXPECT_EQ(console->shift_state(), 0x20);
  // They are still carried out in their turn: one item per call.
  EXPECT_FALSE(console->key_waiting());  // date
  EXPECT_FALSE(console->key_waiting());  // time
  EXPECT_FALSE(console->key_waiting());  // shift
  // Date, time and shift used one call each. The memory item took none, so the fourth call already
  // finds the key.
  ASSERT_TRUE(console->key_waiting());
  EXPECT_EQ(console->read_key(), bios::kEsc);
  // A clock item after a key waits for its turn.
  EXPECT_EQ(time_text(), "23:59:00");
  EXPECT_FALSE(console->key_waiting());
  EXPECT_EQ(time_text(), "00:00:01");
}

TEST_F(HeadlessFixture, RepeatedKeysAndTypedTexts) {
  load("key Down x3\ntype xy\n");
  std::vector<uint16_t> keys;
  while (console->key_waiting()) keys.push_back(console->read_key());
  EXPECT_EQ(keys, (std::vector<uint16_t>{bios::kDown, bios::kDown, bios::kDown, 0x2D78, 0x1579}));
  EXPECT_EQ(ended, 1);
}

TEST_F(HeadlessFixture, ReleaseWritesTheFinalScreen) {
  load("");
  put(12, 20, "THANK YOU");
  console->release(cells);
  EXPECT_EQ(out, screen_text(cells));
  EXPECT_EQ(ended, 0);
}

TEST_F(HeadlessFixture, NumericKeypadShowsAsNumLock) {
  load("shift 40\n");
  console->set_numeric_keypad(true);
  // The keypad setting adds the Num Lock bit 20 to the script's 40, giving 60. The script's own
  // state is kept apart, so switching the keypad off gives 40 again.
  EXPECT_EQ(console->shift_state(), 0x60);
  console->set_numeric_keypad(false);
  EXPECT_EQ(console->shift_state(), 0x40);
}

TEST_F(HeadlessFixture, PresentKeepsTheCursorAndBellsAreCounted) {
  load("");
  console->present(cells, 24, 65, false);
  EXPECT_EQ(console->cursor_row(), 24);
  EXPECT_EQ(console->cursor_col(), 65);
  EXPECT_FALSE(console->cursor_visible());
  console->bell();
  console->bell();
  EXPECT_EQ(console->bell_count(), 2);
}

// The script's mouse items and pastes come as the terminal's would: one bios::kMouse
// or bios::kPaste word each, with the event or the text beside it, in script order.
TEST_F(HeadlessFixture, MouseItemsAndPastesComeThroughTheDecoder) {
  // The paste holds a UTF-8 accented e, C3 A9, and a backslash with n. The program gets them as
  // the single code page byte 82 and a real line end.
  load("key F1\nclick 3 4\nclick 3 4\ndouble-click 7 8\nwheel down\npaste a\xC3\xA9\\nb\nkey F2\n");
  std::vector<uint16_t> keys;
  std::vector<MouseEvent> events;
  std::vector<std::string> pastes;
  while (console->key_waiting()) {
    const uint16_t k = console->read_key();
    keys.push_back(k);
    // The key word says only that something happened. The event or the text is fetched straight
    // after it, while it still belongs to that word.
    if (k == bios::kMouse) events.push_back(console->mouse_event());
    if (k == bios::kPaste) pastes.push_back(console->pasted_text());
  }
  using K = MouseEvent::Kind;
  EXPECT_EQ(keys, (std::vector<uint16_t>{bios::kF1, bios::kMouse, bios::kMouse, bios::kMouse,
                                         bios::kMouse, bios::kMouse, bios::kPaste, 0x3C00}));
  // Two items of one click each are two clicks, however close in the script.
  EXPECT_EQ(events, (std::vector<MouseEvent>{{K::click, 3, 4},
                                             {K::click, 3, 4},
                                             {K::click, 7, 8},
                                             {K::double_click, 7, 8},
                                             {K::wheel_down, 12, 40}}));
  EXPECT_EQ(pastes, (std::vector<std::string>{"a\x82\nb"}));
}

// Mouse items are passed over inside the same call that finds the next key. If one answered false,
// the loop below would stop before it reached the paste.
TEST_F(HeadlessFixture, MouseOffPassesOverMouseItems) {
  load("click 3 4\nwheel up\npaste x\nkey Enter\n");
  console->set_mouse(false);
  std::vector<uint16_t> keys;
  while (console->key_waiting()) keys.push_back(console->read_key());
  EXPECT_EQ(keys, (std::vector<uint16_t>{bios::kPaste, bios::kEnter}));
}

TEST(HeadlessFactory, ParseErrorGivesNoConsole) {
  Clock clock;
  Memory memory;
  std::string error;
  EXPECT_EQ(make_headless_console("key Enter\nbogus\n", clock, memory, false, error), nullptr);
  EXPECT_EQ(error, "key script line 2: unknown item \"bogus\"");
}

TEST(HeadlessFactory, MonoFlagAndFixedClock) {
  Clock clock;
  Memory memory;
  std::string error;
  auto c = make_headless_console("", clock, memory, true, error);
  ASSERT_NE(c, nullptr) << error;
  EXPECT_TRUE(c->monochrome());
  EXPECT_TRUE(clock.fixed());
}

TEST(HeadlessFactoryDeathTest, UsedUpScriptExitsWithStatus3) {
  // The threadsafe style runs the test binary anew for the child process. There the first call
  // finds Enter, and the second finds the script used up and exits with status 3.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Clock clock;
        Memory memory;
        std::string error;
        auto c = make_headless_console("key Enter\n", clock, memory, false, error);
        if (c && c->key_waiting()) c->read_key();
        c->key_waiting();
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace platform
