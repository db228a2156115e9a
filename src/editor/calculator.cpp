#include "editor/calculator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "compute/arithmetic.h"
#include "config/options.h"
#include "dialogs/page_menus.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "input/entry_screen.h"
#include "input/line_editor.h"
#include "pages/screen_pages.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace editor {

namespace {

using namespace screen;

constexpr int kCalculatorScreen = pages::kCalculatorPage;
constexpr uint16_t kNumLockBit = 0x20;
constexpr uint16_t kAltBit = 0x08;
constexpr int kEntryWidth = 10;
constexpr double kHighest = 99999999.0;  // hundredths: 999999.99
constexpr double kLowest = -9999999.0;   // hundredths: -99999.99

// Label numbers of F1..F10 (F8 has none).
constexpr uint8_t kKeyBar[10] = {1, 13, 14, 15, 16, 17, 18, 0, 19, 20};
constexpr uint16_t kExitKeys[] = {kKeyEsc, '+', '-', '*', '=', '/', kKeyEnter};

// Memory, accumulator, typed entry and pending operator, in the order of screen 7's
// fields. Every value has room for the widest field, so that a screen file giving
// these fields other types or widths still reads and writes inside them.
struct Calculator {
  uint8_t memory[input::kMaxEditWidth + 1] = {};
  uint8_t accumulator[input::kMaxEditWidth + 1] = {};
  uint8_t typed[input::kMaxEditWidth + 1] = {};
  uint8_t pending[input::kMaxEditWidth + 1] = {};
  int32_t transfer = 0;
  int entry_width = kEntryWidth;

  int32_t memory_value() const { return forms::get_i32(memory); }
  int32_t accumulator_value() const { return forms::get_i32(accumulator); }
  void set_memory(int32_t v) { forms::put_i32(memory, v); }
  void set_accumulator(int32_t v) { forms::put_i32(accumulator, v); }
  char op() const { return static_cast<char>(pending[0]); }
  void set_op(char c) { pending[0] = static_cast<uint8_t>(c); }

  void blank_entry() {
    std::memset(typed, ' ', static_cast<size_t>(entry_width));
    typed[entry_width] = 0;
  }

  // The standard text-to-floating conversion of the entry; blanks give 0.
  double entry_number() const {
    const char* p = reinterpret_cast<const char*>(typed);
    const char* end = p + std::strlen(p);
    while (p < end && *p == ' ') ++p;
    if (p < end && *p == '+') ++p;
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    return r.ec == std::errc() ? v : 0;
  }

  // The memory as an amount with two decimals, right-aligned in the entry; a value
  // the entry cannot hold shows stars.
  void recall_memory() {
    const int32_t m = memory_value();
    uint32_t magnitude = m < 0 ? 0u - static_cast<uint32_t>(m) : static_cast<uint32_t>(m);
    char digits[16];
    int at = sizeof digits;
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    digits[--at] = '.';
    do {
      digits[--at] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (m < 0) digits[--at] = '-';
    const int length = static_cast<int>(sizeof digits) - at;
    blank_entry();
    if (length > entry_width) {
      std::memset(typed, '*', static_cast<size_t>(entry_width));
      return;
    }
    std::memcpy(typed + entry_width - length, digits + at, static_cast<size_t>(length));
  }

  void apply_pending() {
    const double v = entry_number();
    const double a = accumulator_value();
    double next = a;
    switch (op()) {
      case '-':
        next = a - 100.0 * v;
        break;
      case '*':
        next = a * v;
        break;
      case '/':
        if (v != 0) next = a / v;
        break;
      default:
        next = a + 100.0 * v;
        break;
    }
    if (!std::isfinite(next) || next > kHighest || next < kLowest) {
      show_message(screen::kMsgCalculatorLimits);
    } else {
      // Plus one half, then the whole cents at or below it. Dropping the fraction
      // toward zero, as the adding machine did, is right for positive results only:
      // -2.3 would come out as -1. Taking the floor gives the same cents wherever
      // that was right and the nearest cent where it was not (a half still goes up).
      set_accumulator(static_cast<int32_t>(std::floor(next + 0.5)));
    }
    blank_entry();
  }

  // Memory plus or minus the accumulator; a memory beyond 32 bits is refused.
  void add_to_memory(int sign) {
    const int64_t m =
        static_cast<int64_t>(memory_value()) + sign * static_cast<int64_t>(accumulator_value());
    if (m > INT32_MAX || m < INT32_MIN) {
      show_message(screen::kMsgCalculatorLimits);
      return;
    }
    set_memory(static_cast<int32_t>(m));
    set_accumulator(0);
  }
};

// Screen 7's first four fields, those it has.
int bound_field_count(int& first) {
  const forms::FormEntry& e = forms::form_entry(forms::kScreens);
  first = e.page_first_field[kCalculatorScreen];
  int end = e.page_first_field[kCalculatorScreen + 1];
  const int loaded = forms::loaded_field_count(forms::kScreens);
  if (end > loaded) end = loaded;
  if (e.page_count < kCalculatorScreen) end = first;
  const int n = end - first;
  return n < 0 ? 0 : (n > 4 ? 4 : n);
}

void install_keys() {
  screen::KeyContext keys;
  std::memcpy(keys.FunctionKeyBar, kKeyBar, sizeof kKeyBar);
  std::memcpy(keys.ExitKeyList, kExitKeys, sizeof kExitKeys);
  screen::set_key_context(keys);
  draw_key_bar();
}

}  // namespace

CalculatorResult run_calculator() {
  CalculatorResult outcome;
  const uint16_t saved_finish_key = screen::key_context().finish_key;
  const bool saved_page_keys = screen::key_context().page_keys;

  // Num Lock on, so that the numeric keypad types digits while the calculator runs.
  platform::Console* console = platform::machine().console.get();
  bool num_lock_switched = false;
  const uint16_t status = console->shift_state() & ~kAltBit;
  if ((status & kNumLockBit) == 0) {
    console->set_numeric_keypad(true);
    num_lock_switched = true;
  }
  config::WholeDollarRoundingSuspended plain_amounts;

  Calculator calc;
  int first = 0;
  const int bound = bound_field_count(first);
  if (bound >= 3) {
    const int w = forms::screen_field(first + 2).width;
    calc.entry_width = w < input::kMaxEditWidth ? w : input::kMaxEditWidth;
  }
  calc.blank_entry();
  calc.set_op('+');
  clear_window(8, 27, 20, 51, screen::attrs().HighlightTextAttr);

  uint8_t* const values[4] = {calc.memory, calc.accumulator, calc.typed, calc.pending};
  forms::Binding saved_storage[4];
  for (int k = 0; k < bound; ++k)
    saved_storage[k] = forms::binding_of(forms::screen_field(first + k));

  auto leave = [&](int transfer) {
    plain_amounts.end();
    if (num_lock_switched) console->set_numeric_keypad(false);
    // The fields must not keep pointing at this call's values.
    for (int k = 0; k < bound; ++k) forms::rebind_screen_field(first + k, saved_storage[k]);
    screen::KeyContext keys = screen::key_context();
    keys.finish_key = saved_finish_key;
    keys.page_keys = saved_page_keys;
    screen::set_key_context(keys);
    outcome.transfer = transfer;
    if (transfer) outcome.result = compute::round_to_whole_dollars(calc.transfer);
    return outcome;
  };

  bool fresh = true;
  for (;;) {
    if (fresh) {
      for (int k = 0; k < bound; ++k)
        forms::bind_screen_field(first + k, values[k], input::kMaxEditWidth + 1);
      install_keys();
    }
    forms::select_form(forms::kScreens);
    forms::draw_page(forms::kScreens, kCalculatorScreen, fresh ? 1 : 0);
    fresh = false;

    const int key = input::run_entry_screen(forms::kScreens, kCalculatorScreen);
    switch (key) {
      case kKeyEnter:
      case '=':
        calc.apply_pending();
        calc.transfer = calc.accumulator_value();
        calc.set_op('+');
        break;
      case '+':
      case '-':
      case '*':
      case '/':
        calc.apply_pending();
        calc.transfer = calc.accumulator_value();
        calc.set_op(static_cast<char>(key));
        break;
      case kKeyF2:
        calc.blank_entry();
        break;
      case kKeyF3:
        calc.set_memory(0);
        break;
      case kKeyF4:
        calc.set_accumulator(0);
        calc.blank_entry();
        break;
      case kKeyF5:
        calc.add_to_memory(1);
        break;
      case kKeyF6:
        calc.add_to_memory(-1);
        break;
      case kKeyF7:
        calc.recall_memory();
        break;
      case kKeyF1: {
        // The page under the help is put back, then the calculator drawn over it.
        constexpr int kTop = 2, kBottom = 23;
        uint8_t saved[(kBottom - kTop + 1) * 80 * 2];
        save_rectangle(kTop, 1, kBottom, 80, saved);
        dialogs::show_key_help();
        restore_rectangle(kTop, 1, kBottom, 80, saved);
        fresh = true;
        break;
      }
      case kKeyF9:
        return leave(1);
      case kKeyEsc:
      case kKeyF10:
        return leave(0);
      default:
        break;
    }
  }
}

}  // namespace editor
