/*
 * Plays a key script as if it were the keyboard and keeps the screen as a byte array that it
 * writes out as text. The constructor applies settings needed before start-up; after that
 * key_waiting moves through the items, carrying out dumps, clock changes and signals, and stops at
 * an item that holds a key. Pastes and mouse items go through the decoder, whose finished keys are
 * served before the script moves on. read_key takes a key from the decoder or the current item,
 * and only then does advance_key step the position.
 */
#include "platform/console_headless.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/end_signals.h"
#include "platform/key_decoder.h"
#include "platform/memory.h"

namespace platform {

// The reserve allows three UTF-8 bytes a cell and a line feed a row, plus three bytes for the
// closing "--" line: 25 * 241 + 3 = 6028.
std::string screen_text(const uint8_t* cells) {
  std::string out;
  out.reserve(kScreenRows * (kScreenCols * 3 + 1) + 3);
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) append_cp437_utf8(out, cells[(r * kScreenCols + c) * 2]);
    out += '\n';
  }
  out += "--\n";
  return out;
}

std::string attrs_text(const uint8_t* cells) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(kScreenRows * (kScreenCols * 2 + 1) + 3);
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      // The attribute is the odd byte of the cell; its high half is written first, so 0x1F comes
      // out as "1F".
      const uint8_t a = cells[(r * kScreenCols + c) * 2 + 1];
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  out += "--\n";
  return out;
}

HeadlessConsole::HeadlessConsole(KeyScript script, Clock& clock, Memory& memory, bool mono,
                                 Writer write, EndHook at_end)
    : script_(std::move(script)),
      clock_(clock),
      mono_(mono),
      write_(std::move(write)),
      at_end_(std::move(at_end)) {
  if (!write_) {
    // Flushed after each dump, so the text is already out if a later signal item ends the process
    // without the usual stdio clean-up.
    write_ = [](const std::string& text) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    };
  }
  if (!at_end_) at_end_ = [] { std::exit(3); };
  decoder_.set_utf8(true);  // a script's pastes are UTF-8
  // A freshly set text mode: blanks, grey on black.
  for (int i = 0; i < kScreenBytes; i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 0x07;
  }
  bool leading = true;
  for (const ScriptItem& item : script_.items) {
    if (item.kind == ScriptItem::Kind::memory) {
      memory.set_largest_free_units(item.value);
      continue;
    }
    const bool settable = item.kind == ScriptItem::Kind::date ||
                          item.kind == ScriptItem::Kind::time ||
                          item.kind == ScriptItem::Kind::shift;
    // Once false it stays false: with date, shift, keys, time, the first two are applied here and
    // the time waits for its turn. A memory item does not end the leading run, and wherever it
    // stands it is applied here; the last one wins.
    leading = leading && settable;
    if (leading) carry_out(item);
  }
}

void HeadlessConsole::present(const uint8_t* cells, int cursor_row, int cursor_col,
                              bool cursor_visible) {
  std::memcpy(cells_, cells, kScreenBytes);
  cursor_row_ = cursor_row;
  cursor_col_ = cursor_col;
  cursor_visible_ = cursor_visible;
}

void HeadlessConsole::carry_out(const ScriptItem& item) {
  switch (item.kind) {
    case ScriptItem::Kind::keys:
    case ScriptItem::Kind::memory:
      break;
    case ScriptItem::Kind::input:
      if (item.mouse && !mouse_) break;
      // Time enough since the last item that a click is no double click of an earlier one.
      decoder_.elapse(KeyDecoder::kDoubleClickMs);
      for (char c : item.text) decoder_.feed(static_cast<uint8_t>(c));
      // Lets the paste quiet time pass on the decoder's clock, without any real waiting, before
      // the caller asks has_key().
      decoder_.elapse(KeyDecoder::kPasteQuietMs);
      break;
    case ScriptItem::Kind::screen:
      write_(screen_text(cells_));
      break;
    case ScriptItem::Kind::attrs:
      write_(attrs_text(cells_));
      break;
    case ScriptItem::Kind::date:
      clock_.set_date(item.text);
      break;
    case ScriptItem::Kind::time:
      clock_.set_time(item.text);
      break;
    case ScriptItem::Kind::shift:
      shift_ = static_cast<uint16_t>(item.value);
      break;
    case ScriptItem::Kind::signal:
      ::raise(static_cast<int>(item.value));
      break;
  }
}

bool HeadlessConsole::key_waiting() {
  act_on_end_signal();
  if (decoder_.has_key()) return true;
  while (item_ < script_.items.size()) {
    const ScriptItem& item = script_.items[item_];
    if (item.kind == ScriptItem::Kind::input) {
      // Stepped past before it is carried out, so the item runs once even though its keys are
      // still to be fetched from the decoder.
      ++item_;
      carry_out(item);
      if (decoder_.has_key()) return true;
      continue;
    }
    if (item.kind == ScriptItem::Kind::keys) {
      // An empty keys item is passed over, since read_key indexes keys[key_index_] without a
      // check.
      if (!item.keys.empty()) return true;
      ++item_;
      continue;
    }
    ++item_;
    if (item.kind == ScriptItem::Kind::memory) continue;  // applied before start-up
    carry_out(item);
    return false;
  }
  // The program waits for a key the script does not have: show where it stopped.
  write_(screen_text(cells_));
  at_end_();
  return false;
}

bool HeadlessConsole::key_ready() {
  if (item_ >= script_.items.size()) return false;
  const ScriptItem& item = script_.items[item_];
  return item.kind == ScriptItem::Kind::keys && item.busy && !item.keys.empty();
}

bool HeadlessConsole::key_ready_now() {
  if (item_ >= script_.items.size()) return false;
  const ScriptItem& item = script_.items[item_];
  return item.kind == ScriptItem::Kind::keys && item.waiting && !item.keys.empty();
}

// Needs item_ to stand on a keys item that is not empty. Two keys with a repeat of 3 take six
// calls: the index wraps after every second one, and the sixth moves to the next item. A repeat of
// 0 or 1 presses the keys once.
void HeadlessConsole::advance_key() {
  const ScriptItem& item = script_.items[item_];
  if (++key_index_ < item.keys.size()) return;
  key_index_ = 0;
  if (++repeats_done_ < item.repeat) return;
  repeats_done_ = 0;
  ++item_;
}

uint16_t HeadlessConsole::read_key() {
  // The program reads only after key_waiting() said yes; should it not, the items in
  // between are carried out here so the key still comes in script order.
  while (!key_waiting()) {
    // An end hook that returns instead of exiting would leave this loop spinning, so a finished
    // script answers Esc.
    if (item_ >= script_.items.size()) return bios::kEsc;
  }
  if (decoder_.has_key()) return decoder_.pop_key();
  const uint16_t key = script_.items[item_].keys[key_index_];
  advance_key();
  return key;
}

uint16_t HeadlessConsole::shift_state() {
  // Bit 5 is added only to the answer, so the script's own word survives the keypad being switched
  // off: 0x40 reads as 0x60 meanwhile.
  return static_cast<uint16_t>(shift_ | (numeric_keypad_ ? 0x20 : 0));
}

void HeadlessConsole::release(const uint8_t* cells) {
  std::memcpy(cells_, cells, kScreenBytes);
  write_(screen_text(cells_));
}

std::unique_ptr<Console> make_headless_console(const std::string& script_text, Clock& clock,
                                               Memory& memory, bool mono, std::string& error) {
  KeyScript script;
  if (!parse_key_script(script_text, script, error)) return nullptr;
  // Headless runs see a fixed clock unless the script sets it.
  clock.set_fixed(true);
  // Built after the clock is fixed, because the constructor already applies leading date and time
  // items. The console keeps a reference to the clock, which must outlive it; memory is used only
  // during construction.
  return std::make_unique<HeadlessConsole>(std::move(script), clock, memory, mono);
}

}  // namespace platform
