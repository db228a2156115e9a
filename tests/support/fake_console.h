#pragma once
// A console for in-process tests of the screen layer: keys are queued BIOS words, the
// presented cells, the bell and the shift-state word are recorded, and a screen of
// form 0 can be built from a short table of labels. No test framework here: the
// benchmarks drive the program with it too (the fixture is support/screen_test.h).
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "program_data.h"
#include "screen/keyboard.h"
#include "screen/video.h"

namespace screen_test {

// The keys a test queues, by the program's names: key(kKeyPgDn) is the BIOS word the
// keyboard reads as kKeyPgDn, ch('5') a character key.
constexpr uint16_t key(screen::KeyCode code) {
  return screen::bios_key_of(code);
}
constexpr uint16_t ch(char c) {
  return static_cast<uint8_t>(c);
}
// A raw BIOS word of 0 and a scan code, for the tests of the conversion itself.
constexpr uint16_t scan(uint8_t s) {
  return static_cast<uint16_t>(s << 8);
}
// The names the tests of the screens, returns and printing still use; the same words
// as key(...).
constexpr uint16_t kBiosEnter = key(screen::kKeyEnter), kBiosEsc = key(screen::kKeyEsc),
                   kBiosTab = key(screen::kKeyTab), kBiosF1 = key(screen::kKeyF1),
                   kBiosF2 = key(screen::kKeyF2), kBiosF3 = key(screen::kKeyF3),
                   kBiosF10 = key(screen::kKeyF10), kBiosHome = key(screen::kKeyHome),
                   kBiosUp = key(screen::kKeyUp), kBiosRight = key(screen::kKeyRight),
                   kBiosEnd = key(screen::kKeyEnd), kBiosDown = key(screen::kKeyDown);

class FakeConsole : public platform::Console {
 public:
  std::deque<uint16_t> keys;
  // One action runs at each poll that finds no key (a lock key pressed while the
  // program waits); when none is left the console has run dry and answers Esc, so a
  // picker that wants more keys than the test gave ends instead of hanging.
  std::deque<std::function<void()>> idle_actions;
  uint16_t shift = 0;
  int bells = 0, presents = 0, polls = 0, releases = 0, keys_read = 0;
  bool ran_dry = false;
  // The text of a queued paste word (key(kKeyPaste)) and the event of a mouse word.
  std::string paste;
  platform::MouseEvent mouse;
  uint8_t shown[platform::kScreenBytes] = {};
  int cursor_row = 0, cursor_col = 0;
  bool cursor_visible = false;

  void present(const uint8_t* cells, int row, int col, bool visible) override {
    std::memcpy(shown, cells, sizeof shown);
    cursor_row = row;
    cursor_col = col;
    cursor_visible = visible;
    ++presents;
  }
  std::string pasted_text() const override { return paste; }
  platform::MouseEvent mouse_event() const override { return mouse; }
  bool key_waiting() override {
    ++polls;
    if (!keys.empty()) return true;
    if (!idle_actions.empty()) {
      auto action = idle_actions.front();
      idle_actions.pop_front();
      action();
      return false;
    }
    ran_dry = true;
    return true;
  }
  // A busy look sees only keys queued for it (busy_keys first, then the ordinary
  // queue when busy_sees_keys is set): keys typed for the next wait stay there.
  std::deque<uint16_t> busy_keys;
  bool busy_sees_keys = false;
  int busy_polls = 0;
  bool key_ready() override {
    ++busy_polls;
    if (!busy_keys.empty()) {
      keys.push_front(busy_keys.front());
      busy_keys.pop_front();
      return true;
    }
    return busy_sees_keys && !keys.empty();
  }
  uint16_t read_key() override {
    ++keys_read;
    if (keys.empty()) return key(screen::kKeyEsc);
    const uint16_t k = keys.front();
    keys.pop_front();
    return k;
  }
  uint16_t shift_state() override { return shift; }
  void set_numeric_keypad(bool) override {}
  void bell() override { ++bells; }
  bool monochrome() const override { return false; }
  // With report_on_release set, release() writes row 24 of the cells and the cursor
  // state to standard error, so that a death test can see the program's last screen.
  bool report_on_release = false;
  void release(const uint8_t* cells) override {
    ++releases;
    if (!report_on_release) return;
    std::string row24;
    for (int c = 0; c < platform::kScreenCols; ++c)
      row24 += static_cast<char>(cells[23 * 160 + c * 2]);
    std::fprintf(stderr, "row24=[%s] cursor=%s\n", row24.c_str(),
                 cursor_visible ? "shown" : "hidden");
  }

  void type(const std::string& text) {
    for (char c : text) keys.push_back(ch(c));
  }
};

// A label of a test screen of form 0.
struct TestLabel {
  int screen;
  int row;
  int column;
  bool selectable;
  int colour_class;
  const char* text;
};

// Lays the labels (in screen order) into form 0's tables as the definition reader
// would, texts in the string block.
inline void build_screens(std::initializer_list<TestLabel> labels) {
  auto& defs = forms::definition_state();
  auto& entry = forms::form_table_state().entries[0];
  char* strings = defs.screen_strings;
  int count = 0, screen = 0;
  entry.page_first_label[0] = 0;
  for (const TestLabel& l : labels) {
    while (screen < l.screen) entry.page_first_label[++screen] = static_cast<uint8_t>(count);
    forms::LabelDescriptor& d = defs.screen_labels[count];
    d.position = static_cast<uint8_t>(l.row | (l.selectable ? 0x20 : 0) | l.colour_class << 6);
    d.column = static_cast<uint8_t>(l.column);
    d.text = strings;
    const size_t n = std::strlen(l.text) + 1;
    std::memcpy(strings, l.text, n);
    strings += n;
    ++count;
  }
  for (int s = screen + 1; s < forms::kPageSlots; ++s)
    entry.page_first_label[s] = static_cast<uint8_t>(count);
  entry.page_count = static_cast<uint8_t>(screen);
  entry.last_label = static_cast<uint8_t>(count - 1);
  entry.copy_count = 1;
}

// Text of row r, columns from..to, from the program's cells (the cursor stays put).
inline std::string row_text(int row, int from = 1, int to = 80) {
  std::string s;
  for (int c = from; c <= to; ++c)
    s += static_cast<char>(screen::screen_state().cells[(row - 1) * 160 + (c - 1) * 2]);
  return s;
}

inline uint8_t attr_at(int row, int col) {
  return screen::read_attr(row, col);
}

}  // namespace screen_test
