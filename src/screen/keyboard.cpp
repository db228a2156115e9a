#include "screen/keyboard.h"

#include <cstring>

#include "forms/definitions/page.h"
#include "forms/records.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/video.h"

namespace screen {

const char* const KeyLabels[24] = {
    "      ", " Help ", "  Go  ", "NewDir", "Return", " Save ", "Forms ", " Supp ",
    "Recalc", " Menu ", "Ovride", "  Yes ", "  No  ", "C Ent.", "C Mem ", "C All ",
    "Mem + ", "Mem - ", "R Mem ", "Save R", "NoSave", "Print ", "Prime ", " View ",
};

const char* const KeyHelpTexts[24] = {
    " ",
    "Display function key HELP screen",
    "Process screen input",
    "Display tax returns on the default drive",
    "Return to the previous screen",
    "Write the tax return to a disk",
    "Get list of all tax forms supported by Quorva",
    "Access the tax form that supports the highlighted line",
    "Recalculate the tax return",
    "Select features from menu",
    "Turn 'override' feature on / off",
    "Answer 'YES' to the question",
    "Answer 'NO' to the question",
    "Clear the entry line of the calculator",
    "Clear the entry in the calculator memory",
    "Reset the calculator",
    "Add the result to the calculator memory",
    "Subtract result from the calculator memory",
    "Recall the value in the calculator memory",
    "Transfer result to tax form",
    "Do NOT transfer result to tax form",
    "Print the tax return",
    "Prime state forms from a federal tax return",
    "View the highlighted form",
};

namespace {

constexpr uint16_t kCapsLockBit = 0x40;
constexpr uint16_t kNumLockBit = 0x20;
constexpr uint8_t kSelectableBit = 0x20;
constexpr uint8_t kHiddenStartLine = 0x20;
// More steps than form 0 can have labels: a walk that has not ended by then is going
// round a table without the label it looks for.
constexpr int kMaxSteps = forms::kScreenLabels + 1;

ScreenState& state() {
  return data().screen;
}
const config::ScreenAttributes& attrs() {
  return data().options.attrs;
}
platform::Console* console() {
  return platform::machine().console.get();
}

// Form 0's label range of screen s: first(s) .. end(s) - 1, kept inside the label
// table whatever the screen file said.
struct Range {
  int first = 0, end = 0;
  bool contains(int i) const { return i >= first && i < end; }
};

Range screen_range(int s) {
  if (s < 0 || s + 1 >= forms::kPageSlots) return {};
  const forms::FormEntry& e = data().form_table.entries[0];
  Range r{e.page_first_label[s], e.page_first_label[s + 1]};
  if (r.end > forms::kScreenLabels) r.end = forms::kScreenLabels;
  if (r.first > r.end) r.first = r.end;
  return r;
}

int last_label_index() {
  const int last = data().form_table.entries[0].last_label;
  return last < forms::kScreenLabels ? last : forms::kScreenLabels - 1;
}

const forms::LabelDescriptor& label(int i) {
  return data().definitions.screen_labels[i];
}

bool selectable(int i) {
  return i >= 0 && i < forms::kScreenLabels && (label(i).position & kSelectableBit) != 0;
}

const char* label_text(int i) {
  const char* t = label(i).text;
  return t != nullptr ? t : "";
}

int label_row(int i) {
  return label(i).position & 0x1F;
}
int label_class(int i) {
  return label(i).position >> 6;
}

bool is_item(int s, int i) {
  return screen_range(s).contains(i) && selectable(i);
}

// Runs `write` between hiding the cursor and putting it back where it was, shown
// again only when it was visible before: the status corner changes while the user
// types without the visible cursor moving.
template <typename Write>
void write_aside(Write write) {
  const CursorInfo saved = get_cursor();
  set_cursor_visible(false);
  write();
  move_cursor(saved.row, saved.col);
  if (saved.start_line != kHiddenStartLine) set_cursor_visible(true);
}

// A menu item with a blank on each side; "<", count, character stands for the
// character repeated.
void draw_item(int i, uint8_t attr) {
  if (i < 0 || i >= forms::kScreenLabels) return;
  const int row = label_row(i);
  int col = label(i).column;
  state().CurrentAttr = attr;
  put_char(row, col - 1, ' ');
  const auto* p = reinterpret_cast<const uint8_t*>(label_text(i));
  while (*p != 0) {
    if (p[0] == '<' && p[1] != 0) {
      if (p[2] == 0) break;
      put_repeated(row, col, p[2], p[1]);
      col += p[1];
      p += 3;
    } else {
      put_char(row, col++, *p++);
    }
  }
  put_char(row, col, ' ');
}

// The hot key keeps its own colour when the bar leaves an item.
void draw_item_plain(int i) {
  draw_item(i, attrs().HighlightTextAttr);
  const char* text = label_text(i);
  if (text[0] != '\0' && text[0] != '<') {
    state().CurrentAttr = attrs().HighlightBrightAttr;
    put_char(label_row(i), label(i).column, static_cast<uint8_t>(text[0]));
  }
}

bool is_digit_letter_or_blank(uint16_t k) {
  return k == ' ' || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}

// The form editor's shortcut keys, turned into the digits of its menu items.
uint16_t translate_exit_key(uint16_t k) {
  switch (k) {
    case kKeyF8:
      return '1';
    case kKeyAltD:
      return '2';
    case kKeyF2:
      return '3';
    case kKeyF7:
      return '4';
    case kKeyPlus:
    case 133:
      return '5';
    case kKeyAltT:
      return '6';
    case kKeyAltS:
      return '7';
    case kKeyAltF:
      return '8';
    case kKeyAltR:
      return '9';
    default:
      return k;
  }
}

// The starting item of a picker: the remembered one when it belongs to this screen.
int start_item(int s) {
  const int remembered = state().MenuPosition;
  return remembered != 0 && is_item(s, remembered) ? remembered : first_item(s);
}

void remember(int i) {
  state().MenuPosition = i > 0 ? i : 0;
}

}  // namespace

uint16_t key_code_from_bios(uint16_t bios_key) {
  const uint16_t ch = bios_key & 0xFF;
  const uint16_t scan = bios_key >> 8;
  if (ch != 0) return ch;
  return scan <= 132 ? static_cast<uint16_t>(122 + scan) : scan;
}

// The status corner is brought up to date and the screen shown before every look for
// a key, also when one is already waiting: a session whose keys come faster than the
// idle loop (a key script, a paste) still sees the clock and the indicators.
void wait_for_key() {
  platform::Console* c = console();
  if (c == nullptr) return;
  for (;;) {
    update_lock_indicators(false);
    update_clock();
    present();
    if (c->key_waiting()) break;
  }
  if (state().MessageShown) {
    write_aside([] {
      state().CurrentAttr = attrs().ClearAttr;
      clear_window(24, 1, 24, 53);
      state().MessageShown = false;
    });
  }
}

uint16_t poll_key() {
  platform::Console* c = console();
  if (c == nullptr || !c->key_ready()) return 0;
  return key_code_from_bios(c->read_key());
}

uint16_t read_key() {
  wait_for_key();
  platform::Console* c = console();
  if (c == nullptr) return kKeyEsc;
  return key_code_from_bios(c->read_key());
}

void reset_screen_keys() {
  std::memset(state().ExitKeyList, 0, sizeof state().ExitKeyList);
  std::memset(state().FunctionKeyBar, 0, sizeof state().FunctionKeyBar);
}

namespace {
int label_number(int key_index) {
  const uint8_t n = state().FunctionKeyBar[key_index];
  return n < 24 ? n : 0;
}
}  // namespace

void draw_key_bar() {
  for (int k = 1; k <= 10; ++k) {
    const int c = 8 * (k - 1) + 1;
    state().CurrentAttr = attrs().TitleAttr;
    put_char(25, c, 'F');
    put_char(25, c + 1, static_cast<uint8_t>('0' + k % 10));
    state().CurrentAttr = attrs().EditFieldAttr;
    put_text(25, c + 2, KeyLabels[label_number(k - 1)]);
  }
}

uint16_t show_key_help() {
  forms::select_form(0);
  state().CurrentAttr = attrs().ClearAttr;
  clear_window(3, 1, 22, 80);
  forms::draw_page(0, 0, 1);
  for (int k = 1; k <= 10; ++k) {
    state().CurrentAttr = attrs().PlainTextAttr;
    put_text(k + 2, 17, KeyHelpTexts[label_number(k - 1)]);
  }
  wait_for_key();
  platform::Console* c = console();
  if (c == nullptr) return kKeyEsc;
  // The key as it came: the character, or the scan code of a key without one.
  const uint16_t bios = c->read_key();
  return (bios & 0xFF) != 0 ? (bios & 0xFF) : (bios >> 8);
}

void update_lock_indicators(bool force) {
  platform::Console* c = console();
  const uint16_t word = c != nullptr ? c->shift_state() : 0;
  if (word == state().last_shift_state && !force) return;
  write_aside([word] {
    state().last_shift_state = word;
    state().CurrentAttr = attrs().TitleAttr;
    put_text(24, 60, (word & kCapsLockBit) != 0 ? "CAPS" : "    ");
    put_text(24, 56, (word & kNumLockBit) != 0 ? "NUM" : "   ");
  });
}

void update_clock() {
  char time[9] = {};
  platform::machine().clock.time_text(time);
  time[5] = '\0';
  if (std::strcmp(time, state().last_time) == 0) return;
  write_aside([&time] {
    std::memcpy(state().last_time, time, sizeof state().last_time);
    char date[9] = {};
    platform::machine().clock.date_text(date);
    date[8] = '\0';
    state().CurrentAttr = attrs().BrightTextAttr;
    put_text(1, 66, date);
    put_text(1, 75, time);
  });
}

int show_insert_mode(bool insert_off) {
  if (!insert_off) {
    state().CurrentAttr = attrs().TitleAttr;
    put_text(24, 65, "INS");
  } else {
    state().CurrentAttr = attrs().ClearAttr;
    put_text(24, 65, "   ");
  }
  return insert_off ? 0 : 1;
}

bool is_exit_key(uint16_t key) {
  if (key == 0 || is_digit_letter_or_blank(key)) return false;
  for (uint16_t k : state().ExitKeyList) {
    if (k == key) return true;
  }
  return key >= kKeyF1 && key <= kKeyF10 && state().FunctionKeyBar[key - kKeyF1] != 0;
}

int first_item(int s) {
  const Range r = screen_range(s);
  for (int i = r.first; i < r.end; ++i) {
    if (selectable(i)) return i;
  }
  return -1;
}

int last_item(int s) {
  const Range r = screen_range(s);
  for (int i = r.end - 1; i >= r.first; --i) {
    if (selectable(i)) return i;
  }
  return -1;
}

int next_item(int s, int i) {
  const int last = last_label_index();
  int j = i;
  for (int steps = 0; steps < kMaxSteps; ++steps) {
    j = (j >= last || j < 0) ? 0 : j + 1;
    if (selectable(j)) return screen_range(s).contains(j) ? j : first_item(s);
  }
  return first_item(s);
}

int previous_item(int s, int i) {
  for (int j = (i < forms::kScreenLabels ? i : forms::kScreenLabels) - 1; j >= 0; --j) {
    if (selectable(j)) return screen_range(s).contains(j) ? j : last_item(s);
  }
  return last_item(s);
}

int next_on_row(int s, int i) {
  const Range r = screen_range(s);
  if (r.first >= r.end || !r.contains(i)) return first_item(s);
  const int row = label_row(i);
  int j = i;
  for (int steps = 0; steps < kMaxSteps; ++steps) {
    if (++j >= r.end) j = r.first;
    if (j == i) break;
    if (selectable(j) && label_row(j) == row) return j;
  }
  return i;
}

int previous_on_row(int s, int i) {
  const Range r = screen_range(s);
  if (r.first >= r.end || !r.contains(i)) return first_item(s);
  const int row = label_row(i);
  int j = i;
  for (int steps = 0; steps < kMaxSteps; ++steps) {
    if (--j < r.first) j = r.end - 1;
    if (j == i) break;
    if (selectable(j) && label_row(j) == row) return j;
  }
  return i;
}

int select_menu_item(int s) {
  int i = start_item(s);
  for (;;) {
    draw_item(i, attrs().SelectionBarAttr);
    uint16_t k = read_key();
    const bool exit_key = is_exit_key(k);
    const uint16_t key = k;
    if (exit_key) k = translate_exit_key(k);
    if (k != kKeyEnter) draw_item_plain(i);

    switch (k) {
      case kKeyTab:
      case kKeyRight:
      case kKeyDown:
        i = next_item(s, i);
        continue;
      case kKeyShiftTab:
      case kKeyUp:
      case kKeyLeft:
        i = previous_item(s, i);
        continue;
      case kKeyHome:
        i = first_item(s);
        continue;
      case kKeyEnd:
        i = last_item(s);
        continue;
      case kKeyEnter:
        if (i < 0) continue;  // a screen without items has nothing to choose
        remember(i);
        return static_cast<uint8_t>(label_text(i)[0]);
      case kKeyEsc:
      case kKeyF10:
        remember(i);
        return k;
      default:
        break;
    }
    if (exit_key && k == key) {
      remember(i);
      return k;
    }
    // A hot key: the first item whose text begins with it.
    if (k >= 'a' && k <= 'z') k = static_cast<uint16_t>(k - 'a' + 'A');
    const int first = first_item(s), last = last_item(s);
    int j = first;
    for (int steps = 0; j >= 0 && steps < kMaxSteps; ++steps) {
      if (static_cast<uint8_t>(label_text(j)[0]) == k) {
        // The item left behind is drawn all in the panel colour, hot key included.
        draw_item(i, attrs().HighlightTextAttr);
        draw_item(j, attrs().SelectionBarAttr);
        remember(j);
        return k;
      }
      if (j == last) break;
      j = next_item(s, j);
    }
  }
}

int pick_item(int s) {
  int i = start_item(s);
  const config::ScreenAttributes& a = attrs();
  uint8_t bar_class2, bar_other;
  if (a.HighlightBackground == 0) {
    const uint8_t diff = static_cast<uint8_t>(a.HighlightBrightAttr - a.HighlightBackground);
    bar_class2 = 0x70;
    if (data().options.DisplayKind == 'M') {
      bar_other = 0x78;
    } else {
      bar_other = diff == 7 ? 0x7F : static_cast<uint8_t>(diff | 0x70);
    }
  } else {
    bar_class2 = static_cast<uint8_t>(a.HighlightTextAttr - a.HighlightBackground);
    if (bar_class2 == 0) bar_class2 = 0x07;
    bar_other = static_cast<uint8_t>(a.HighlightBrightAttr - a.HighlightBackground);
    if (bar_other == 0) bar_other = 0x0F;
  }

  // The text as it stands, plain, with a blank on each side.
  auto draw = [](int item, uint8_t attr) {
    if (item < 0) return;
    const int row = label_row(item), col = label(item).column;
    const char* text = label_text(item);
    state().CurrentAttr = attr;
    put_char(row, col - 1, ' ');
    put_char(row, col + static_cast<int>(std::strlen(text)), ' ');
    put_text(row, col, text);
  };

  for (;;) {
    const bool class2 = i >= 0 && label_class(i) == 2;
    draw(i, class2 ? bar_class2 : bar_other);
    const uint16_t k = read_key();
    draw(i, class2 ? a.HighlightTextAttr : a.HighlightBrightAttr);
    switch (k) {
      case kKeyTab:
      case kKeyRight:
        i = next_on_row(s, i);
        break;
      case kKeyShiftTab:
      case kKeyLeft:
        i = previous_on_row(s, i);
        break;
      case kKeyDown:
        i = next_item(s, i);
        break;
      case kKeyUp:
        i = previous_item(s, i);
        break;
      case kKeyHome:
        i = first_item(s);
        break;
      case kKeyEnd:
        i = last_item(s);
        break;
      case kKeyEnter:
        if (i < 0) break;
        remember(i);
        return i;
      case kKeyEsc:
      case kKeyF10:
        remember(i);
        return -1;
      default:
        break;
    }
  }
}

}  // namespace screen
