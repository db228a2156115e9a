#pragma once
// The screen and keyboard the program believes it has: an 80x25 cell display and a
// BIOS keyboard. Two backends: the terminal (ncursesw) and headless (key script).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/key_decoder.h"

namespace platform {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
// One cell is two bytes, character (code page 437) then attribute, as in the PC's
// text buffer; a row is 160 bytes.
constexpr int kScreenBytes = kScreenRows * kScreenCols * 2;

class Console {
 public:
  virtual ~Console() = default;

  // Shows the cells and the cursor (rows and columns from 1). Called just before the
  // program looks for a key; a backend sends only what changed since the last call.
  virtual void present(const uint8_t* cells, int cursor_row, int cursor_col,
                       bool cursor_visible) = 0;

  // True when a key is waiting. May block for a short while (well under a second) so
  // that an idle loop does not spin; returns false to let the caller do idle work.
  virtual bool key_waiting() = 0;

  // The next key as the BIOS gives it: low byte the character, high byte the scan
  // code. A character of 0 marks a key that produces no character (F-keys, arrows,
  // Alt-keys). Only called after key_waiting() returned true.
  virtual uint16_t read_key() = 0;

  // True when a key is waiting, looked for without waiting and without idle work:
  // for busy loops (printing) that look for Esc between steps, very often. A backend
  // may look at its input only now and then, as long as a key is seen well within a
  // tenth of a second. Backends that cannot tell without waiting answer false.
  virtual bool key_ready() { return false; }

  // True when a key is waiting, looked for at once (without idle work): for the
  // program's waits for another program (a printer port's command, the renderer),
  // which ask a few times a second. Where the backend has no such look, key_ready.
  virtual bool key_ready_now() { return key_ready(); }

  // The BIOS shift-state word (bit 5 Num Lock, bit 6 Caps Lock, bit 7 Insert, ...);
  // 0 where the backend cannot know it.
  virtual uint16_t shift_state() = 0;

  // Num Lock on for the numeric keypad (the calculator), or back as it was.
  virtual void set_numeric_keypad(bool on) = 0;

  virtual void bell() = 0;

  // What came with the last bios::kMouse word read_key gave (a click, a double click,
  // the wheel, and its cell), and the text of the last bios::kPaste word (code page 437,
  // line breaks as '\n'). Backends that deliver neither answer nothing.
  virtual MouseEvent mouse_event() const { return {}; }
  virtual std::string pasted_text() const { return {}; }
  // Mouse reports on (where the terminal offers them) or off (--no-mouse): off, no
  // bios::kMouse word comes.
  virtual void set_mouse(bool on) { (void)on; }

  // True when the display has no colours (display kind "M").
  virtual bool monochrome() const = 0;

  // Gives the terminal back in a sane state (modes restored, cursor shown), for
  // starting another program or for the end of the run. The cells last presented
  // stay readable where the backend can manage it.
  virtual void release(const uint8_t* cells) = 0;
};

class Clock;
class Memory;

// A console that shows nothing and gives `bios_key` for every key.
std::unique_ptr<Console> make_answering_console(uint16_t bios_key);
// The console of a machine nobody set one up for: an answering console giving Esc.
std::unique_ptr<Console> make_silent_console();

// The terminal backend (ncursesw). Null, with `error` set to a message for the user,
// when standard input/output is no usable terminal or it is smaller than 80x25.
// `force_mono` gives display kind "M" whatever the terminal can do.
std::unique_ptr<Console> make_terminal_console(bool force_mono, std::string& error);

// The headless backend: keys from a key script text, the screen only in memory.
// Script items may set the clock and the memory figure (applied to `clock` and
// `memory`). Null, with `error` set, when the script does not parse.
std::unique_ptr<Console> make_headless_console(const std::string& script_text, Clock& clock,
                                               Memory& memory, bool mono, std::string& error);

}  // namespace platform
