// The terminal key decoder, fed bytes and told of quiet time as the input says.
//
// Input: one settings byte (bit 0 UTF-8, bit 1 keypad digits, bits 2-4 the escape
// delay), then bytes to feed; FFh starts a time step whose next byte says how much
// quiet passed (FFh FFh feeds FFh itself).
//
// A second decoder is told the same quiet in two halves; the decoder depends only on
// the bytes and the total quiet, so both must give the same keys, mouse events and
// pasted texts at every step.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "platform/key_decoder.h"

namespace {

using fuzz_support::check;

constexpr int kDelays[8] = {
    platform::KeyDecoder::kDefaultEscapeDelayMs, 0, 1, 10, 50, 100, 1000, 7};

// The quiet a time step's byte stands for: small counts as they are, then the
// awkward values a caller might pass.
int quiet_for(uint8_t b, int delay, int until_settled) {
  if (b < 0xF0) return b;
  switch (b) {
    case 0xF0:
      return 0;
    case 0xF1:
      return -1;
    case 0xF2:
      return INT_MIN;
    case 0xF3:
      return INT_MAX;
    case 0xF4:
      return until_settled;
    case 0xF5:
      return until_settled - 1;
    case 0xF6:
      return delay - 1;
    case 0xF7:
      return delay;
    case 0xF8:
      return delay + 1;
    case 0xF9:
      return 100000;
    default:
      return b - 0xF0;
  }
}

// A key word, and for a mouse event or a paste what came with it.
struct Taken {
  uint16_t key = 0;
  platform::MouseEvent mouse;
  std::string paste;
  bool operator==(const Taken&) const = default;
};

std::vector<Taken> take_keys(platform::KeyDecoder& d) {
  std::vector<Taken> keys;
  while (d.has_key()) {
    Taken t;
    t.key = d.pop_key();
    check(t.key != 0, "the decoder gave a key word of 0");
    if (t.key == platform::bios::kMouse) {
      t.mouse = d.last_mouse();
      check(
          t.mouse.kind != platform::MouseEvent::Kind::none && t.mouse.row >= 1 && t.mouse.col >= 1,
          "a mouse event without a kind or a cell");
    } else if (t.key == platform::bios::kPaste) {
      t.paste = d.last_paste();
      check(t.paste.size() <= platform::KeyDecoder::kMaxPaste, "a paste past its bound");
    }
    keys.push_back(std::move(t));
  }
  check(d.pop_key() == 0, "pop_key without a key gave a key");
  return keys;
}

void check_pending(const platform::KeyDecoder& d, int delay) {
  const int m = d.ms_until_settled();
  const int most = std::max(delay > 0 ? delay : 0, platform::KeyDecoder::kPasteQuietMs);
  check(m == -1 || (m >= 0 && m <= most), "ms_until_settled out of range");
  if (m > 0) {
    // Quiet of exactly that long settles every pending byte.
    platform::KeyDecoder copy = d;
    copy.elapse(m);
    check(copy.ms_until_settled() == -1, "quiet of ms_until_settled left bytes pending");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = bytes[0];
  const int delay = kDelays[(settings >> 2) & 7];
  platform::KeyDecoder whole(delay), halves(delay);
  for (platform::KeyDecoder* d : {&whole, &halves}) {
    d->set_utf8((settings & 1) != 0);
    d->set_keypad_digits((settings & 2) != 0);
  }
  check(whole.ms_until_settled() == -1 && !whole.has_key(), "a new decoder has something pending");

  for (size_t i = 1; i < size; ++i) {
    const int pending = whole.ms_until_settled();
    const bool time_step = bytes[i] == 0xFF && i + 1 < size && bytes[i + 1] != 0xFF;
    if (time_step) {
      const int ms = quiet_for(bytes[++i], delay, pending);
      whole.elapse(ms);
      halves.elapse(ms / 2);
      halves.elapse(ms - ms / 2);
      if (pending == -1) check(!whole.has_key(), "quiet with nothing pending gave a key");
    } else {
      const uint8_t b = bytes[i];
      if (b == 0xFF) ++i;  // FFh FFh: the byte itself
      whole.feed(b);
      halves.feed(b);
      if (pending == -1 && b >= 0x20 && b < 0x7F) {
        // A printable byte between keys is that character's key, at once.
        const std::vector<Taken> keys = take_keys(whole);
        check(keys.size() == 1 && keys[0].key == platform::bios_key_for_char(b),
              "a printable byte between keys is not its key");
        check(whole.ms_until_settled() == -1, "a printable byte left bytes pending");
        check(take_keys(halves) == keys, "quiet told in halves gave other keys");
        continue;
      }
    }
    check(take_keys(whole) == take_keys(halves), "quiet told in halves gave other keys");
    check(whole.ms_until_settled() == halves.ms_until_settled(),
          "quiet told in halves left other bytes pending");
    check_pending(whole, delay);
  }

  // Enough quiet at the end settles everything (a paste without its end mark too).
  whole.elapse(std::max(delay > 0 ? delay : 1, platform::KeyDecoder::kPasteQuietMs));
  take_keys(whole);
  check(whole.ms_until_settled() == -1, "bytes still pending after the escape delay");
  return 0;
}
