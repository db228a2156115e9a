#pragma once
// The headless console: keys from a key script, the screen kept only in memory and
// written to standard output where the script asks for it.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/key_script.h"

namespace platform {

// The screen as the script's `screen` item writes it: 25 lines of 80 characters in
// UTF-8 (trailing blanks kept, so a column is a character position), then "--".
std::string screen_text(const uint8_t* cells);
// The attribute bytes as `attrs` writes them: 25 lines of 160 upper-case hex digits,
// then "--".
std::string attrs_text(const uint8_t* cells);

class HeadlessConsole : public Console {
 public:
  using Writer = std::function<void(const std::string&)>;
  using EndHook = std::function<void()>;

  // Applies the script's `memory` items, and its `date`, `time` and `shift` items up
  // to the first key or screen item, at once, so start-up already sees them; they are
  // carried out again in their turn. `write` receives the dumps (default: standard
  // output); `at_end` runs when the program waits for a key the script no longer has,
  // after the screen has been written (default: exit with status 3).
  HeadlessConsole(KeyScript script, Clock& clock, Memory& memory, bool mono,
                  Writer write = Writer(), EndHook at_end = EndHook());

  // Keeps a copy of the cells; `screen` and `attrs` dump the copy last presented.
  void present(const uint8_t* cells, int cursor_row, int cursor_col, bool cursor_visible) override;
  // Carries out the script in order. A key item: true (and the key stays for
  // read_key). Any other item is carried out alone and false returned, so the idle
  // loop runs (the clock redraws) before the next item.
  bool key_waiting() override;
  // True only for a `busy` item: the other keys of a script are typed when the
  // program waits for a key, never into a busy loop.
  bool key_ready() override;
  // True only for a `wait` item: a key typed while the program waits for another
  // program, which neither the busy loops nor the screens see first.
  bool key_ready_now() override;
  uint16_t read_key() override;
  uint16_t shift_state() override;
  void set_numeric_keypad(bool on) override { numeric_keypad_ = on; }
  void bell() override { ++bells_; }
  // Mouse items and pastes reach the program through the terminal's key decoder.
  MouseEvent mouse_event() const override { return decoder_.last_mouse(); }
  std::string pasted_text() const override { return decoder_.last_paste(); }
  // Off: the script's mouse items are passed over, as a terminal without mouse
  // reports would.
  void set_mouse(bool on) override { mouse_ = on; }
  bool monochrome() const override { return mono_; }
  // Writes the final screen (the closing banner) as `screen` does.
  void release(const uint8_t* cells) override;

  int bell_count() const { return bells_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool numeric_keypad() const { return numeric_keypad_; }

 private:
  void carry_out(const ScriptItem& item);
  void advance_key();

  KeyScript script_;
  Clock& clock_;
  bool mono_;
  Writer write_;
  EndHook at_end_;

  size_t item_ = 0;       // next item
  size_t key_index_ = 0;  // next key of a keys item
  int repeats_done_ = 0;  // times a keys item has been pressed whole

  uint8_t cells_[kScreenBytes];
  int cursor_row_ = 1, cursor_col_ = 1;
  bool cursor_visible_ = true;
  uint16_t shift_ = 0;
  bool numeric_keypad_ = false;
  int bells_ = 0;
  bool mouse_ = true;
  KeyDecoder decoder_;
};

}  // namespace platform
