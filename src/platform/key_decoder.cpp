/*
 * Decodes a terminal's byte stream into BIOS key words with a small state machine. feed() takes
 * one byte at a time: ground_byte() handles plain characters or opens a sequence, the state
 * gathers its parameters, and finish_csi(), finish_ss3() or mouse_report() turns the result into a
 * queued key. Time is the second input: elapse() closes what stayed incomplete, through settle()
 * for sequences and end_paste() for pastes. Mouse events and pasted texts wait in queues of their
 * own beside the key queue, and pop_key() keeps the three in step. The free functions and tables
 * above the class methods hold the scan codes that both paths use.
 */
#include "platform/key_decoder.h"

#include "platform/cp437.h"

namespace platform {

namespace {

// US keyboard scan codes of the characters 0x20..0x7E.
constexpr uint8_t kCharScan[0x7F - 0x20] = {
    57, 2,  40, 4,  5,  6,  8,  40,                      // space ! " # $ % & '
    10, 11, 9,  13, 51, 12, 52, 53,                      // ( ) * + , - . /
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,              // 0..9
    39, 39, 51, 13, 52, 53, 3,                           // : ; < = > ? @
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
    26, 43, 27, 7,  12, 41,                              // [ \ ] ^ _ `
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
    26, 43, 27, 41,                                      // { | } ~
};

// A key that has Shift, Ctrl and Alt forms of its own.
struct KeyForms {
  // Whole BIOS words with character byte 0. The cursor keys have the same word for plain and
  // shift, so Shift is lost on them; the F-keys have four distinct words.
  uint16_t plain, shift, ctrl, alt;
};

// The values index kForms, so the order here and the order of its rows must change together. kF1
// is 10, which makes kKeyCount 22.
enum Key : uint8_t {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,  // kF1 + n - 1 for Fn, n = 1..12
  kKeyCount = kF1 + 12,
  kNone = 0xFF,
};

// bios_with_ctrl() and bios_with_shift() search this table by the plain column, so each plain word
// must stay unique.
constexpr KeyForms kForms[kKeyCount] = {
    {0x4800, 0x4800, 0x8D00, 0x9800},  // Up
    {0x5000, 0x5000, 0x9100, 0xA000},  // Down
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // Right
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // Left
    {0x4700, 0x4700, 0x7700, 0x9700},  // Home
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // End
    {0x4900, 0x4900, 0x8400, 0x9900},  // PgUp
    {0x5100, 0x5100, 0x7600, 0xA100},  // PgDn
    {0x5200, 0x5200, 0x9200, 0xA200},  // Ins
    {0x5300, 0x5300, 0x9300, 0xA300},  // Del
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  //
    {0x3D00, 0x5600, 0x6000, 0x6A00},  //
    {0x3E00, 0x5700, 0x6100, 0x6B00},  //
    {0x3F00, 0x5800, 0x6200, 0x6C00},  //
    {0x4000, 0x5900, 0x6300, 0x6D00},  //
    {0x4100, 0x5A00, 0x6400, 0x6E00},  //
    {0x4200, 0x5B00, 0x6500, 0x6F00},  //
    {0x4300, 0x5C00, 0x6600, 0x7000},  //
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
};

// xterm's modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta); 0 or 1 means
// none. Alt (or Meta) wins over Ctrl, Ctrl over Shift, as one BIOS word can carry
// only one of them.
uint16_t key_with_modifier(Key key, int modifier, bool alt) {
  // kNone is 0xFF, far past the end of kForms, so it has to leave before the lookup. The 0
  // returned is dropped by push().
  if (key == kNone) return 0;
  const KeyForms& f = kForms[key];
  // Parameter 5 gives bits 4, the Ctrl form; 6 gives bits 5 (Shift and Ctrl), still the Ctrl form
  // because Ctrl is tested first; 9 gives bits 8, Meta, the Alt form.
  const int bits = modifier >= 2 ? modifier - 1 : 0;
  if (alt || (bits & (2 | 8)) != 0) return f.alt;
  if ((bits & 4) != 0) return f.ctrl;
  if ((bits & 1) != 0) return f.shift;
  return f.plain;
}

// The numbers of the "\E[n~" sequences of xterm, tmux, rxvt and the Linux console.
// 25..34 are F13..F20, which those terminals send for Shift-F3..Shift-F10.
Key tilde_key(int code, bool& shifted) {
  // Set on every call, so a caller sees true only for the codes that stand for a shifted F-key. It
  // then passes modifier 2 in place of the one in the sequence.
  shifted = false;
  switch (code) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // Code 11 is F1 and 15 is F5. The numbering skips 16, 22, 27 and 30, which is why each run
      // of codes has its own base.
      return static_cast<Key>(kF1 + code - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<Key>(kF1 + 5 + code - 17);
    case 23:
      return static_cast<Key>(kF1 + 10);
    case 24:
      return static_cast<Key>(kF1 + 11);
    case 25:
    case 26:
      shifted = true;
      // Code 25 gives kF1 + 2, which is F3, and 26 gives F4; with `shifted` they become the words
      // 0x5600 and 0x5700.
      return static_cast<Key>(kF1 + 2 + code - 25);
    case 28:
    case 29:
      shifted = true;
      return static_cast<Key>(kF1 + 4 + code - 28);
    case 31:
    case 32:
    case 33:
    case 34:
      shifted = true;
      return static_cast<Key>(kF1 + 6 + code - 31);
    default:
      return kNone;
  }
}

// Serves both introducers: finish_csi() and finish_ss3() come here with final bytes they have no
// case for. An unknown letter gives kNone and so no key.
Key letter_key(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return static_cast<Key>(kF1 + 1);
    case 'R':
      return static_cast<Key>(kF1 + 2);
    case 'S':
      return static_cast<Key>(kF1 + 3);
    default:
      return kNone;
  }
}

// What settle() reports when ESC [ or ESC O is followed by silence. The values must equal
// bios_alt_key() of '[' and 'O', since these two characters never reach that function from the Esc
// state.
constexpr uint16_t kAltLeftBracket = 0x1A00;
constexpr uint16_t kAltO = 0x1800;
// Cap on a numeric parameter, applied after each digit: the largest intermediate value is 9999 *
// 10 + 9, so a long run of digits cannot overflow an int.
constexpr int kMaxParam = 9999;

}  // namespace

uint16_t bios_key_for_char(uint8_t ch) {
  // 'A' is entry 0x21 of the table, scan 30, so the word is 0x1E41; 'a' has the same scan code and
  // gives 0x1E61.
  if (ch >= 0x20 && ch < 0x7F) return static_cast<uint16_t>(kCharScan[ch - 0x20] << 8 | ch);
  switch (ch) {
    case 0x00:
      return 0x0300;
    case 0x08:
      return bios::kBackspace;
    case 0x09:
      return bios::kTab;
    case 0x0A:
      return 0x1C0A;
    case 0x0D:
      return bios::kEnter;
    case 0x1B:
      return bios::kEsc;
    case 0x1C:
      return 0x2B1C;
    case 0x1D:
      return 0x1B1D;
    case 0x1E:
      return 0x071E;
    case 0x1F:
      return 0x0C1F;
    case 0x7F:
      return 0x0E7F;
    default:
      break;
  }
  // The control codes left here are Ctrl with a letter, and take that letter's scan code: 0x01
  // looks up 'a', scan 30, and gives 0x1E01. Zero must have returned earlier, as must Tab, Enter
  // and Backspace, which have keys of their own.
  if (ch < 0x20) return static_cast<uint16_t>(kCharScan['a' + ch - 1 - 0x20] << 8 | ch);
  return ch;
}

uint16_t bios_alt_key(uint8_t ch) {
  // Folding to upper case lets one range test cover both. Alt-a and Alt-A are both 0x1E00, with no
  // character in the low byte.
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return static_cast<uint16_t>(kCharScan[ch - 0x20] << 8);
  switch (ch) {
    case '1':
    case '!':
      return 0x7800;
    case '2':
    case '@':
      return 0x7900;
    case '3':
    case '#':
      return 0x7A00;
    case '4':
    case '$':
      return 0x7B00;
    case '5':
    case '%':
      return 0x7C00;
    case '6':
    case '^':
      return 0x7D00;
    case '7':
    case '&':
      return 0x7E00;
    case '8':
    case '*':
      return 0x7F00;
    case '9':
    case '(':
      return 0x8000;
    case '0':
    case ')':
      return 0x8100;
    case '-':
    case '_':
      return 0x8200;
    case '=':
    case '+':
      return 0x8300;
    case '[':
    case '{':
      return kAltLeftBracket;
    case ']':
    case '}':
      return 0x1B00;
    case ';':
    case ':':
      return 0x2700;
    case '\'':
    case '"':
      return 0x2800;
    case '`':
    case '~':
      return 0x2900;
    case '\\':
    case '|':
      return 0x2B00;
    case ',':
    case '<':
      return 0x3300;
    case '.':
    case '>':
      return 0x3400;
    case '/':
    case '?':
      return 0x3500;
    case ' ':
      // Alt with the space bar is the same word as the plain space, so unlike the others it
      // carries a character.
      return bios::kSpace;
    case 0x08:
    case 0x7F:
      return 0x0E00;
    case 0x09:
      return 0xA500;
    case 0x0D:
      return 0x1C00;
    default:
      return 0;
  }
}

uint16_t bios_with_ctrl(uint16_t key) {
  // Only words in the plain column match, so a word already in its Ctrl or Alt form comes back
  // unchanged. Up, 0x4800, becomes 0x8D00.
  for (const KeyForms& f : kForms)
    if (f.plain == key) return f.ctrl;
  return key;
}

uint16_t bios_with_shift(uint16_t key) {
  // Tab is not in kForms and needs its own test; its word carries a character, the Shift-Tab word
  // does not.
  if (key == bios::kTab) return bios::kShiftTab;
  for (const KeyForms& f : kForms)
    if (f.plain == key) return f.shift;
  return key;
}

uint16_t KeyDecoder::pop_key() {
  if (keys_.empty()) return 0;
  const uint16_t k = keys_.front();
  keys_.pop_front();
  // Each kMouse or kPaste word in keys_ has exactly one entry in its side queue, in the same
  // order, because both are pushed together. Code that drops or reorders keys must do the same
  // there, or front() would be called on an empty queue or return another key's details.
  if (k == bios::kMouse) {
    last_mouse_ = mice_.front();
    mice_.pop_front();
  } else if (k == bios::kPaste) {
    last_paste_ = std::move(pastes_.front());
    pastes_.pop_front();
  }
  return k;
}

int KeyDecoder::ms_until_settled() const {
  // A paste is checked first because it runs with state_ at ground, where the next test would
  // report nothing pending.
  if (pasting_) {
    const int left = kPasteQuietMs - quiet_ms_;
    return left > 0 ? left : 0;
  }
  if (state_ == State::ground) return -1;
  const int left = escape_delay_ms_ - quiet_ms_;
  return left > 0 ? left : 0;
}

void KeyDecoder::elapse(int ms) {
  if (ms <= 0) return;
  // Saturates at kDoubleClickMs. Comparing with the time left, not with the sum, keeps a huge `ms`
  // from overflowing: at 300 so far, any ms of 100 or more gives 400.
  ms_since_click_ = ms >= kDoubleClickMs - ms_since_click_ ? kDoubleClickMs : ms_since_click_ + ms;
  if (pasting_) {
    quiet_ms_ = ms >= kPasteQuietMs - quiet_ms_ ? kPasteQuietMs : quiet_ms_ + ms;
    // The end mark never came, so the text so far is delivered as a paste and later bytes are read
    // as keys again. Without this a lost mark would swallow all further typing.
    if (quiet_ms_ >= kPasteQuietMs) end_paste();
    return;
  }
  if (state_ == State::ground) return;
  quiet_ms_ = ms >= escape_delay_ms_ ? escape_delay_ms_ : quiet_ms_ + ms;
  if (quiet_ms_ >= escape_delay_ms_) settle();
}

// Clears what belongs to one sequence. It leaves pasting_ alone, since feed() calls it right after
// finish_csi() may have started a paste, and also the click memory, which must last from one
// report to the next.
void KeyDecoder::reset_sequence() {
  state_ = State::ground;
  alt_ = false;
  params_[0] = params_[1] = 0;
  param_count_ = 0;
  odd_sequence_ = false;
  sequence_length_ = 0;
  utf8_needed_ = 0;
  mouse_params_[0] = mouse_params_[1] = mouse_params_[2] = 0;
  mouse_count_ = 0;
}

void KeyDecoder::mouse_report(int button, int col, int row, bool press) {
  if (col < 1 || row < 1 || !press) return;
  MouseEvent event;
  event.row = row;
  event.col = col;
  // Bit 64 marks the wheel, and the low two bits then choose the direction: 64 is up, 65 is down.
  // Wheel turns leave the remembered click untouched.
  if ((button & 64) != 0) {
    if ((button & 3) > 1) return;  // the wheel's sideways buttons
    event.kind = (button & 3) == 0 ? MouseEvent::Kind::wheel_up : MouseEvent::Kind::wheel_down;
  } else {
    // Bits 4, 8 and 16 are not tested, so a click with a modifier held counts as a plain click.
    if ((button & (32 | 128)) != 0 || (button & 3) != 0) return;  // drags, other buttons
    // A press that completed a double click cannot begin another: three quick presses on one cell
    // give click, double_click, click, and a fourth gives double_click again.
    const bool twice = ms_since_click_ < kDoubleClickMs && row == click_row_ && col == click_col_ &&
                       !click_was_double_;
    event.kind = twice ? MouseEvent::Kind::double_click : MouseEvent::Kind::click;
    ms_since_click_ = 0;
    click_row_ = row;
    click_col_ = col;
    click_was_double_ = twice;
  }
  keys_.push_back(bios::kMouse);
  mice_.push_back(event);
}

namespace {

// paste_mark_ indexes this text and stays below kPasteEndLength, because end_paste() sets it back
// to 0 as soon as the last byte matches.
constexpr char kPasteEndMark[] = "\033[201~";
constexpr int kPasteEndLength = sizeof kPasteEndMark - 1;

// A byte of pasted text as the field would take it: line breaks as '\n', other
// control bytes as 0 (no field takes them).
char paste_char_of(uint8_t b) {
  if (b == '\r' || b == '\n') return '\n';
  if (b == '\t') return '\t';
  if (b < 0x20 || b == 0x7F) return 0;
  return static_cast<char>(b);
}

}  // namespace

// Holds back bytes that match the end mark so far. For ESC [ 2 x, three bytes are held; the x
// fails to match, so they go to the text as 0, '[' and '2', followed by x.
void KeyDecoder::paste_byte(uint8_t b) {
  if (b == static_cast<uint8_t>(kPasteEndMark[paste_mark_])) {
    if (++paste_mark_ == kPasteEndLength) end_paste();
    return;
  }
  if (paste_mark_ > 0) {
    // What looked like the end mark was text after all (its Esc no field takes).
    for (int i = 0; i < paste_mark_; ++i) paste_text_byte(static_cast<uint8_t>(kPasteEndMark[i]));
    paste_mark_ = 0;
    // Esc occurs only at the start of the mark, so after a mismatch the only possible new
    // beginning is this byte itself. Without this test, an Esc followed directly by the real end
    // mark would hide that mark.
    if (b == 0x1B) {
      paste_mark_ = 1;
      return;
    }
  }
  paste_text_byte(b);
}

void KeyDecoder::paste_text_byte(uint8_t b) {
  const auto add = [this](char c) {
    // Past the limit characters are dropped but still parsed, so the end mark is found however
    // long the paste is.
    if (paste_.size() < kMaxPaste) paste_ += c;
  };
  const bool continuation = (b & 0xC0) == 0x80;
  // The new byte is not lost: the unfinished character becomes a single 0, and the byte is then
  // handled as a fresh start.
  if (!paste_utf8_.empty() && !continuation) {
    paste_utf8_.clear();
    add(0);  // a character cut short
  }
  if (!utf8_ || b < 0x80) {
    add(b >= 0x80 ? 0 : paste_char_of(b));
    return;
  }
  if (paste_utf8_.empty()) {
    // Covers stray continuation bytes and leads that no valid UTF-8 character uses; each becomes
    // one 0.
    if (b < 0xC2 || b > 0xF4)
      add(0);
    else
      paste_utf8_ += static_cast<char>(b);
    return;
  }
  paste_utf8_ += static_cast<char>(b);
  const uint8_t lead = static_cast<uint8_t>(paste_utf8_[0]);
  const size_t length = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
  if (paste_utf8_.size() < length) return;
  // Keeps the lead's payload bits, then adds six from each continuation byte. C3 A9 gives 3, then
  // 3 << 6 | 0x29, which is U+00E9.
  char32_t cp = lead & (length == 2 ? 0x1F : (length == 3 ? 0x0F : 0x07));
  for (size_t i = 1; i < length; ++i)
    cp = (cp << 6) | (static_cast<uint8_t>(paste_utf8_[i]) & 0x3F);
  paste_utf8_.clear();
  const int ch = cp >= 0x80 && cp <= 0x10FFFF ? unicode_to_cp437(cp) : -1;
  add(ch >= 0x80 ? static_cast<char>(ch) : 0);
}

void KeyDecoder::end_paste() {
  // A character still incomplete at the end counts as one 0, just as one cut short in the middle
  // does.
  if (!paste_utf8_.empty() && paste_.size() < kMaxPaste) paste_ += '\0';
  paste_utf8_.clear();
  pasting_ = false;
  paste_mark_ = 0;
  quiet_ms_ = 0;
  keys_.push_back(bios::kPaste);
  pastes_.push_back(std::move(paste_));
  // A moved-from string has an unspecified value, so it is cleared before the next paste can
  // append to it.
  paste_.clear();
}

// Shared by Esc-prefixed characters and bytes with the top bit set. Where bios_alt_key() knows no
// such key it returns 0, and push() ignores it.
void KeyDecoder::push_alt_char(uint8_t ch) {
  push(bios_alt_key(ch));
}

// The pending bytes had no continuation in time: a lone Esc is the Esc key, Esc with
// '[' or 'O' is Alt with that key, anything longer is a sequence cut short and dropped.
void KeyDecoder::settle() {
  switch (state_) {
    case State::ground:
      break;
    case State::esc:
      push(bios::kEsc);
      break;
    case State::esc_esc:
      push(bios::kEsc);
      push(bios::kEsc);
      break;
    case State::csi:
    case State::ss3:
      if (sequence_length_ == 0) {
        // With nothing after ESC ESC [, the first Esc was a key press of its own, so the result is
        // Esc and then Alt-[.
        if (alt_) push(bios::kEsc);
        push(state_ == State::csi ? kAltLeftBracket : kAltO);
      }
      break;
    case State::csi_linux:
    case State::sgr_mouse:
    case State::x10_mouse:
      break;
    case State::utf8:
      // A lead byte left alone is read as 8-bit meta: 0xE1 & 0x7F is 'a', so it gives Alt-a.
      push_alt_char(static_cast<uint8_t>(utf8_lead_ & 0x7F));
      break;
  }
  reset_sequence();
}

void KeyDecoder::feed(uint8_t b) {
  // Every byte restarts the quiet period, so a sequence or paste arriving slowly stays open as
  // long as each gap is shorter than its limit.
  quiet_ms_ = 0;
  if (pasting_) {
    paste_byte(b);
    return;
  }
  switch (state_) {
    case State::ground:
      ground_byte(b);
      return;

    case State::esc:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::csi : State::ss3;
      } else if (b == 0x1B) {
        state_ = State::esc_esc;
      } else if (b >= 0x80) {
        // A non-ASCII byte cannot follow Esc in a sequence, so the Esc is a key by itself and the
        // byte starts afresh, perhaps as a UTF-8 lead.
        push(bios::kEsc);
        reset_sequence();
        ground_byte(b);
      } else {
        // Esc with a character is Alt with it; with other control bytes it is no key.
        if (b >= 0x20 || b == 0x08 || b == 0x09 || b == 0x0D) push_alt_char(b);
        reset_sequence();
      }
      return;

    case State::esc_esc:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::csi : State::ss3;
        alt_ = true;
      } else if (b == 0x1B) {
        push(bios::kEsc);  // the first of three: the other two may still start a sequence
      } else {
        push(bios::kEsc);
        // Gives up the first Esc and replays the byte as if only the second had come: ESC ESC a
        // gives Esc, then Alt-a. The recursion is one level deep, as the esc state does not call
        // feed().
        state_ = State::esc;
        feed(b);
      }
      return;

    case State::csi:
    case State::ss3:
      // Tested before the general final-byte range, which also contains '['. The Linux console
      // sends ESC [ [ A to ESC [ [ E for F1 to F5.
      if (state_ == State::csi && sequence_length_ == 0 && b == '[') {
        state_ = State::csi_linux;
        return;
      }
      if (state_ == State::csi && sequence_length_ == 0 && (b == '<' || b == 'M')) {
        // ESC [ < button ; column ; row M (press) or m, or ESC [ M and three bytes
        // (button, column, row + 32). An Esc just before is the Esc key, not Alt: no
        // terminal sends Alt with the mouse this way.
        if (alt_) push(bios::kEsc);
        alt_ = false;
        state_ = b == '<' ? State::sgr_mouse : State::x10_mouse;
        return;
      }
      if (b >= 0x30 && b <= 0x3F) {
        ++sequence_length_;
        if (b <= '9') {
          // Digits past the second parameter are skipped, which keeps the index inside params_;
          // the second ';' has already marked the sequence as odd.
          if (param_count_ < 2) {
            int& p = params_[param_count_];
            p = p * 10 + (b - '0');
            if (p > kMaxParam) p = kMaxParam;
          }
        } else if (b == ';') {
          if (++param_count_ >= 2) odd_sequence_ = true;
        } else {
          odd_sequence_ = true;  // ':' sub-parameters and the private markers < = > ?
        }
        return;
      }
      if (b >= 0x20 && b <= 0x2F) {
        ++sequence_length_;
        odd_sequence_ = true;  // intermediate bytes: no key sequence has them
        return;
      }
      if (b >= 0x40 && b <= 0x7E) {
        // A sequence marked odd is read to its final byte and then dropped whole, so its tail does
        // not show up as typed characters.
        const bool odd = odd_sequence_;
        const State s = state_;
        if (!odd) {
          if (s == State::csi)
            finish_csi(b);
          else
            finish_ss3(b);
        }
        reset_sequence();
        return;
      }
      // A byte that cannot be part of a sequence: drop what came so far and take the
      // byte afresh (it may be the Esc of the next key).
      reset_sequence();
      ground_byte(b);
      return;

    case State::csi_linux:
      // alt_ must be read here, before reset_sequence() clears it.
      if (b >= 'A' && b <= 'E') push(key_with_modifier(static_cast<Key>(kF1 + b - 'A'), 0, alt_));
      if (b >= 0x40 && b <= 0x7E) {
        reset_sequence();
      } else {
        reset_sequence();
        ground_byte(b);
      }
      return;

    case State::sgr_mouse:
      if (b >= '0' && b <= '9') {
        if (mouse_count_ < 3) {
          int& p = mouse_params_[mouse_count_];
          p = p * 10 + (b - '0');
          if (p > kMaxParam) p = kMaxParam;
        }
      } else if (b == ';') {
        // mouse_count_ counts separators, so a full report ends with it at 2. ESC [ < 0 ; 10 ; 5 M
        // is button 0 at column 10, row 5.
        if (++mouse_count_ >= 3) odd_sequence_ = true;
      } else if (b >= 0x20 && b <= 0x3F) {
        odd_sequence_ = true;
      } else if (b >= 0x40 && b <= 0x7E) {
        if (!odd_sequence_ && mouse_count_ == 2 && (b == 'M' || b == 'm'))
          mouse_report(mouse_params_[0], mouse_params_[1], mouse_params_[2], b == 'M');
        reset_sequence();
      } else {
        reset_sequence();
        ground_byte(b);
      }
      return;

    case State::x10_mouse:
      // All three bytes are taken as they come, even Esc or values above 0x7F, because a
      // coordinate may have any such value.
      mouse_params_[mouse_count_] = b - 32;
      if (++mouse_count_ == 3) {
        const int button = mouse_params_[0];
        // Copied out because reset_sequence() zeroes mouse_params_.
        const int col = mouse_params_[1], row = mouse_params_[2];
        reset_sequence();
        // This form has no separate release byte: low bits 3 without the wheel bit mean a release.
        // '#' is 35, so button 3 and no press; a space is button 0, a left press. A byte below 32
        // makes the button negative and the report is ignored.
        if (button >= 0) mouse_report(button, col, row, (button & 3) != 3 || (button & 64) != 0);
      }
      return;

    case State::utf8:
      // The expected continuation did not come, so the lead counts as a meta key and this byte is
      // decoded on its own.
      if ((b & 0xC0) != 0x80) {
        push_alt_char(static_cast<uint8_t>(utf8_lead_ & 0x7F));
        reset_sequence();
        ground_byte(b);
        return;
      }
      utf8_value_ = (utf8_value_ << 6) | (b & 0x3F);
      if (--utf8_needed_ > 0) return;
      {
        const char32_t cp = utf8_value_;
        const int length = utf8_lead_ < 0xE0 ? 2 : (utf8_lead_ < 0xF0 ? 3 : 4);
        const char32_t least = length == 2 ? 0x80 : (length == 3 ? 0x800 : 0x10000);
        reset_sequence();
        // `least` is the smallest value that needs this many bytes; smaller ones are overlong
        // forms. Those, surrogates and values past U+10FFFF give no key.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
        if (cp <= 0xFF) {
          // xterm's 8-bit meta in a UTF-8 locale: Alt-a arrives as U+00E1.
          push_alt_char(static_cast<uint8_t>(cp & 0x7F));
          return;
        }
        const int ch = unicode_to_cp437(cp);
        // The word has scan code 0 and only the character. E2 94 80 decodes to U+2500 and is
        // pushed as its code page 437 byte; characters without one give nothing.
        if (ch >= 0x80) push(static_cast<uint16_t>(ch));
      }
      return;
  }
}

void KeyDecoder::ground_byte(uint8_t b) {
  if (b == 0x1B) {
    state_ = State::esc;
    return;
  }
  // Terminals differ in which of the two they send for Backspace, so both give the same word. As
  // this comes before bios_key_for_char(), its word for 0x7F is not used for typed bytes.
  if (b == 0x7F || b == 0x08) {
    push(bios::kBackspace);
    return;
  }
  if (b == 0x0A) {
    push(bios::kEnter);  // a terminal left translating Return to newline
    return;
  }
  if (b < 0x80) {
    push(bios_key_for_char(b));
    return;
  }
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass U+10FFFF, so
  // these fall through to the meta reading below.
  if (utf8_ && b >= 0xC2 && b <= 0xF4) {
    state_ = State::utf8;
    utf8_lead_ = b;
    utf8_needed_ = b < 0xE0 ? 1 : (b < 0xF0 ? 2 : 3);
    utf8_value_ = b & (b < 0xE0 ? 0x1F : (b < 0xF0 ? 0x0F : 0x07));
    return;
  }
  push_alt_char(static_cast<uint8_t>(b & 0x7F));
}

void KeyDecoder::finish_csi(uint8_t f) {
  const int p0 = params_[0], p1 = params_[1];
  switch (f) {
    case '~': {
      // param_count_ is 0 while the first number is the only one, so only a bare 200 opens a
      // paste.
      if (p0 == 200 && param_count_ == 0) {
        if (alt_) push(bios::kEsc);  // an Esc just before the paste is the Esc key
        pasting_ = true;             // bracketed paste: what follows up to ESC [ 201 ~ is text
        paste_.clear();
        paste_mark_ = 0;
        return;
      }
      bool shifted = false;
      const Key k = tilde_key(p0, shifted);
      push(key_with_modifier(k, shifted ? 2 : p1, alt_));
      return;
    }
    case '^':  // rxvt: Ctrl, Shift, Ctrl-Shift as the final byte
    case '$':
    case '@': {
      bool shifted = false;
      const Key k = tilde_key(p0, shifted);
      push(key_with_modifier(k, f == '$' ? 2 : 5, alt_));
      return;
    }
    case 'Z':
      push(bios::kShiftTab);
      return;
    case 'a':
      push(key_with_modifier(kUp, 2, alt_));
      return;  // rxvt Shift-arrows
    case 'b':
      push(key_with_modifier(kDown, 2, alt_));
      return;
    case 'c':
      push(key_with_modifier(kRight, 2, alt_));
      return;
    case 'd':
      push(key_with_modifier(kLeft, 2, alt_));
      return;
    default:
      push(key_with_modifier(letter_key(f), p1, alt_));
      return;
  }
}

void KeyDecoder::finish_ss3(uint8_t f) {
  // Old xterms put the modifier as the only parameter ("\EO5P").
  const int modifier = param_count_ == 0 ? params_[0] : params_[1];
  switch (f) {
    case 'a':
      push(key_with_modifier(kUp, 5, alt_));
      return;  // rxvt Ctrl-arrows
    case 'b':
      push(key_with_modifier(kDown, 5, alt_));
      return;
    case 'c':
      push(key_with_modifier(kRight, 5, alt_));
      return;
    case 'd':
      push(key_with_modifier(kLeft, 5, alt_));
      return;
    case 'M':
      push(bios::kEnter);
      return;
    case 'j':
      push(0x372A);
      return;  // keypad * + , - /  =
    case 'k':
      push(0x4E2B);
      return;
    case 'l':
      push(0x332C);
      return;
    case 'm':
      push(0x4A2D);
      return;
    case 'o':
      push(0x352F);
      return;
    case 'X':
      push(0x0D3D);
      return;
    default:
      break;
  }
  if ((f >= 'p' && f <= 'y') || f == 'n') {
    // The keypad in application mode: digits with Num Lock, else the cursor keys.
    static constexpr uint16_t kDigits[10] = {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34,
                                             0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939};
    static constexpr Key kNav[10] = {kIns,  kEnd,   kDown, kPgDn, kLeft,
                                     kNone, kRight, kHome, kUp,   kPgUp};
    if (keypad_digits_) {
      push(f == 'n' ? 0x532E : kDigits[f - 'p']);
    } else {
      // The 5 in the middle has no cursor key, so its kNone becomes 0 and nothing is queued.
      push(key_with_modifier(f == 'n' ? kDel : kNav[f - 'p'], modifier, alt_));
    }
    return;
  }
  push(key_with_modifier(letter_key(f), modifier, alt_));
}

}  // namespace platform
