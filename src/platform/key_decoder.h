#pragma once
// Turns the bytes a terminal sends for keystrokes (xterm, tmux, rxvt, the Linux
// console) into the key words the PC BIOS gave: low byte the character, high byte the
// scan code, character 0 for keys that produce none (F-keys, arrows, Alt-keys).
//
// The decoder is a pure function of the bytes it is fed and of the time it is told
// has passed: a lone Esc, or an escape sequence cut short, is settled only once
// `escape_delay_ms` of quiet has been reported through elapse().
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

// BIOS key words of the keys the program and the key script name.
namespace bios {
constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kShiftTab = 0x0F00;
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kSpace = 0x3920;
constexpr uint16_t kF1 = 0x3B00;  // F1..F10: scan 59..68
constexpr uint16_t kHome = 0x4700;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kPgUp = 0x4900;
constexpr uint16_t kLeft = 0x4B00;
constexpr uint16_t kRight = 0x4D00;
constexpr uint16_t kEnd = 0x4F00;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kPgDn = 0x5100;
constexpr uint16_t kIns = 0x5200;
constexpr uint16_t kDel = 0x5300;
constexpr uint16_t kShiftF1 = 0x5400;  // Shift-F1..F10: scan 84..93
constexpr uint16_t kCtrlF1 = 0x5E00;   // Ctrl-F1..F10: scan 94..103
constexpr uint16_t kAltF1 = 0x6800;    // Alt-F1..F10: scan 104..113
constexpr uint16_t kCtrlLeft = 0x7300;
constexpr uint16_t kCtrlRight = 0x7400;
constexpr uint16_t kCtrlEnd = 0x7500;
constexpr uint16_t kCtrlPgDn = 0x7600;
constexpr uint16_t kCtrlHome = 0x7700;
constexpr uint16_t kAlt1 = 0x7800;  // Alt-1..Alt-9, Alt-0, Alt-minus, Alt-equals: 120..131
constexpr uint16_t kCtrlPgUp = 0x8400;
constexpr uint16_t kF11 = 0x8500;
constexpr uint16_t kF12 = 0x8600;
// Words no BIOS key has: a mouse event and a paste, whose details the decoder (or the
// console) keeps beside the key (last_mouse, last_paste).
constexpr uint16_t kMouse = 0xFF00;
constexpr uint16_t kPaste = 0xFE00;
}  // namespace bios

// What the mouse did, in screen cells (rows and columns from 1). Only the left button's
// presses and the wheel count; releases, drags and the other buttons are no event.
struct MouseEvent {
  enum class Kind : uint8_t { none, click, double_click, wheel_up, wheel_down };
  Kind kind = Kind::none;
  int row = 0;
  int col = 0;
  bool operator==(const MouseEvent&) const = default;
};

// The terminal modes that make it report the mouse (button presses, SGR coordinates)
// and mark pasted text, and the ones that turn them off again.
inline constexpr char kMouseAndPasteOn[] = "\033[?1000h\033[?1006h\033[?2004h";
inline constexpr char kMouseAndPasteOff[] = "\033[?2004l\033[?1006l\033[?1000l";
inline constexpr char kPasteOn[] = "\033[?2004h";
inline constexpr char kPasteOff[] = "\033[?2004l";

// The key word for a character typed on a US keyboard (its usual scan code; 0 for
// characters above 127, which only the numeric pad produced).
uint16_t bios_key_for_char(uint8_t ch);

// The key word for Alt with a character key (Alt-A, Alt-1, Alt-minus, ...), or 0 when
// the PC had no such key.
uint16_t bios_alt_key(uint8_t ch);

// The Ctrl or Shift form of a key word, for terminals that send the plain key and
// leave the modifier to be read separately (the Linux console: Ctrl-End arrives as
// End, Shift-Tab as Tab). A key without such a form comes back unchanged.
uint16_t bios_with_ctrl(uint16_t key);
uint16_t bios_with_shift(uint16_t key);

class KeyDecoder {
 public:
  static constexpr int kDefaultEscapeDelayMs = 25;

  explicit KeyDecoder(int escape_delay_ms = kDefaultEscapeDelayMs)
      : escape_delay_ms_(escape_delay_ms) {}

  // Feeds one byte as it arrived from the terminal.
  void feed(uint8_t byte);
  // Tells the decoder that `ms` milliseconds passed since the last byte or call.
  void elapse(int ms);

  bool has_key() const { return !keys_.empty(); }
  // The oldest decoded key; 0 when there is none. For bios::kMouse the event is then
  // last_mouse(), for bios::kPaste the text last_paste().
  uint16_t pop_key();
  const MouseEvent& last_mouse() const { return last_mouse_; }
  // The pasted text as code page 437 bytes, line breaks as '\n' (a tab as '\t'); a
  // character code page 437 lacks, or another control byte, is 0. At most kMaxPaste
  // bytes are kept.
  const std::string& last_paste() const { return last_paste_; }

  // Milliseconds of quiet after which the pending bytes are settled, or -1 when
  // nothing is pending (a reader can wait that long for more bytes).
  int ms_until_settled() const;

  // In a UTF-8 locale, multi-byte characters are decoded and shown as their code page
  // 437 character; a byte 0x80-0xFF that starts no valid sequence is Alt with the
  // character (byte & 0x7F), as in 8-bit meta mode.
  void set_utf8(bool on) { utf8_ = on; }
  // The keypad's application-mode keys (\EOp .. \EOy, \EOn) as digits and the
  // point (Num Lock on) or as the cursor keys printed on them (Num Lock off).
  void set_keypad_digits(bool on) { keypad_digits_ = on; }

  // Two presses of the left button on one cell within this time are a double click.
  static constexpr int kDoubleClickMs = 400;
  // A paste whose end mark does not come within this much quiet ends there.
  static constexpr int kPasteQuietMs = 1000;
  static constexpr size_t kMaxPaste = 4096;

 private:
  enum class State : uint8_t {
    ground,
    esc,
    esc_esc,
    csi,
    csi_linux,
    ss3,
    utf8,
    sgr_mouse,
    x10_mouse
  };

  void ground_byte(uint8_t b);
  void finish_csi(uint8_t final_byte);
  void finish_ss3(uint8_t final_byte);
  void settle();
  void push(uint16_t key) {
    if (key != 0) keys_.push_back(key);
  }
  void push_alt_char(uint8_t ch);
  void reset_sequence();
  void mouse_report(int button, int col, int row, bool press);
  void paste_byte(uint8_t b);
  void paste_text_byte(uint8_t b);
  void end_paste();

  int escape_delay_ms_;
  bool utf8_ = false;
  bool keypad_digits_ = false;

  State state_ = State::ground;
  int quiet_ms_ = 0;
  bool alt_ = false;  // the sequence was preceded by an extra Esc (rxvt's Alt)
  // Parameters of the CSI/SS3 sequence being read (at most two count) and the index
  // of the one being read.
  int params_[2] = {0, 0};
  int param_count_ = 0;
  bool odd_sequence_ = false;  // private markers, intermediates, too many numbers
  int sequence_length_ = 0;
  // A UTF-8 character being read.
  char32_t utf8_value_ = 0;
  int utf8_needed_ = 0;
  uint8_t utf8_lead_ = 0;

  // A mouse report being read: SGR's three numbers, or X10's three raw bytes.
  int mouse_params_[3] = {0, 0, 0};
  int mouse_count_ = 0;
  // The last press of the left button, for double clicks.
  int ms_since_click_ = kDoubleClickMs;
  int click_row_ = 0, click_col_ = 0;
  bool click_was_double_ = false;

  // Between the paste marks: the text so far, and how much of the end mark has come.
  bool pasting_ = false;
  std::string paste_;
  int paste_mark_ = 0;
  std::string paste_utf8_;  // a UTF-8 character of the paste being read

  std::deque<uint16_t> keys_;
  std::deque<MouseEvent> mice_;
  std::deque<std::string> pastes_;
  MouseEvent last_mouse_;
  std::string last_paste_;
};

}  // namespace platform
