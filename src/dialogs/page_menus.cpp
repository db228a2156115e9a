#include "dialogs/page_menus.h"

#include <cstring>

#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "pages/screen_pages.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace dialogs {

using namespace forms;
using namespace screen;

namespace {

// More steps than form 0 can have labels: a walk that has not ended by then is going
// round a table without the label it looks for.
constexpr int kMaxSteps = kScreenLabels + 1;

constexpr int kQuestionScreen = pages::kYesNoQuestionPage;

// Form 0's label range of screen s: first(s) .. end(s) - 1, kept inside the label
// table whatever the screen file said.
struct Range {
  int first = 0, end = 0;
  bool contains(int i) const { return i >= first && i < end; }
};

Range screen_range(int s) {
  if (s < 0 || s + 1 >= kPageSlots) return {};
  const FormEntry& e = form_entry(0);
  Range r{e.page_first_label[s], e.page_first_label[s + 1]};
  if (r.end > kScreenLabels) r.end = kScreenLabels;
  if (r.first > r.end) r.first = r.end;
  return r;
}

int last_label_index() {
  const int last = form_entry(0).last_label;
  return last < kScreenLabels ? last : kScreenLabels - 1;
}

const LabelDescriptor& label(int i) {
  return label_table(0)[i];
}

bool selectable(int i) {
  return i >= 0 && i < kScreenLabels && (label(i).position & kLabelSelectable) != 0;
}

const char* label_text(int i) {
  const char* t = label(i).text;
  return t != nullptr ? t : "";
}

int label_row(int i) {
  return label(i).position & kLabelRowBits;
}
int label_class(int i) {
  return label(i).position >> 6;
}

bool is_item(int s, int i) {
  return screen_range(s).contains(i) && selectable(i);
}

// A menu item with a blank on each side; "<", count, character stands for the
// character repeated.
void draw_item(int i, uint8_t attr) {
  if (i < 0 || i >= kScreenLabels) return;
  const int row = label_row(i);
  int col = label(i).column;
  put_char(row, col - 1, ' ', attr);
  const auto* p = reinterpret_cast<const uint8_t*>(label_text(i));
  while (*p != 0) {
    if (p[0] == '<' && p[1] != 0) {
      if (p[2] == 0) break;
      put_repeated(row, col, p[2], p[1], attr);
      col += p[1];
      p += 3;
    } else {
      put_char(row, col++, *p++, attr);
    }
  }
  put_char(row, col, ' ', attr);
}

// The columns an item's text takes ("<", count, character counts as count).
int label_width(int i) {
  int width = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(label_text(i));
  while (*p != 0) {
    if (p[0] == '<' && p[1] != 0) {
      if (p[2] == 0) break;
      width += p[1];
      p += 3;
    } else {
      ++width;
      ++p;
    }
  }
  return width;
}

// The item of screen s under a click, with the blank on each side of it; -1 for none.
int item_at(int s, const platform::MouseEvent& m) {
  const Range r = screen_range(s);
  for (int i = r.first; i < r.end; ++i) {
    if (!selectable(i) || label_row(i) != m.row) continue;
    const int col = label(i).column;
    if (m.col >= col - 1 && m.col <= col + label_width(i)) return i;
  }
  return -1;
}

// The hot key keeps its own colour when the bar leaves an item.
void draw_item_plain(int i) {
  draw_item(i, attrs().HighlightTextAttr);
  const char* text = label_text(i);
  if (text[0] != '\0' && text[0] != '<') {
    put_char(label_row(i), label(i).column, static_cast<uint8_t>(text[0]),
             attrs().HighlightBrightAttr);
  }
}

// The starting item of a picker: the remembered one when it belongs to this screen.
int start_item(int s) {
  const int remembered = menu_position();
  return remembered != 0 && is_item(s, remembered) ? remembered : first_item(s);
}

void remember(int i) {
  set_menu_position(i > 0 ? i : 0);
}

}  // namespace

uint16_t show_key_help() {
  select_form(0);
  clear_window(3, 1, 22, 80, attrs().ClearAttr);
  draw_page(0, pages::kKeyHelpPage, 1);
  for (int k = 1; k <= 10; ++k) {
    put_text(k + 2, 17, KeyHelpTexts[key_bar_label(k - 1)], attrs().PlainTextAttr);
  }
  wait_for_key();
  platform::Console* c = platform::machine().console.get();
  // The key as it came: the character, or the scan code of a key without one.
  const uint16_t bios = c->read_key();
  return (bios & 0xFF) != 0 ? (bios & 0xFF) : (bios >> 8);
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
  for (int j = (i < kScreenLabels ? i : kScreenLabels) - 1; j >= 0; --j) {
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

int select_menu_item(int s, uint16_t (*item_of_key)(uint16_t key)) {
  int i = start_item(s);
  for (;;) {
    draw_item(i, attrs().SelectionBarAttr);
    uint16_t k = read_event(false);
    if (k == kKeyMouse) {
      // A click on an item chooses it, as Enter on it does.
      const int at = item_at(s, mouse());
      if (at < 0) continue;
      draw_item_plain(i);
      i = at;
      draw_item(i, attrs().SelectionBarAttr);
      k = kKeyEnter;
    }
    const bool exit_key = is_exit_key(k);
    const uint16_t key = k;
    if (exit_key && item_of_key != nullptr) k = item_of_key(k);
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

namespace {

// The label picker; `paged`: the keys that leave the page end the choice as well.
PagePick pick(int s, bool paged) {
  int i = start_item(s);
  const ScreenAttributes& a = attrs();
  uint8_t bar_class2, bar_other;
  if (a.HighlightBackground == 0) {
    const uint8_t diff = static_cast<uint8_t>(a.HighlightBrightAttr - a.HighlightBackground);
    bar_class2 = 0x70;
    if (monochrome()) {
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
    put_char(row, col - 1, ' ', attr);
    put_char(row, col + static_cast<int>(std::strlen(text)), ' ', attr);
    put_text(row, col, text, attr);
  };

  for (;;) {
    const bool class2 = i >= 0 && label_class(i) == 2;
    draw(i, class2 ? bar_class2 : bar_other);
    const uint16_t k = read_event(false);
    draw(i, class2 ? a.HighlightTextAttr : a.HighlightBrightAttr);
    if (k == kKeyMouse) {
      const int at = item_at(s, mouse());
      if (at < 0) continue;
      remember(at);
      return {at, kKeyEnter};
    }
    if (paged) {
      const bool leaves = k == kKeyPgUp || k == kKeyPgDn || k == kKeyHome || k == kKeyEnd ||
                          (k == kKeyUp && i == first_item(s)) ||
                          (k == kKeyDown && i == last_item(s));
      if (leaves) {
        remember(i);
        return {i, k};
      }
    }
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
        return {i, kKeyEnter};
      case kKeyEsc:
      case kKeyF10:
        remember(i);
        return {i, k};
      default:
        break;
    }
  }
}

}  // namespace

int pick_item(int s) {
  const PagePick p = pick(s, false);
  return p.key == kKeyEnter ? p.item : -1;
}

PagePick pick_item_on_page(int s) {
  return pick(s, true);
}

// The question becomes the text of the dialog's second label through the copy the screen
// holds, so a question longer than the file's text never writes over the string block
// and the caller's text need not outlive the call. A question of more than 80
// characters is cut; a dialog screen without a second label asks with what it has.
int ask_yes_no(const char* question) {
  const FormEntry& e = form_entry(0);
  const int index = e.page_first_label[kQuestionScreen] + 1;
  if (index < e.page_first_label[kQuestionScreen + 1] && index < kScreenLabels) {
    char* held = hold_question(question);
    const int length = static_cast<int>(std::strlen(held));
    const int column = 40 - length / 2;
    set_screen_label_text(index, held);
    set_screen_label_column(index, column < 1 ? 1 : column);
  }

  // F9 "  Yes ", F10 "  No  ".
  set_key_context({.FunctionKeyBar = {0, 0, 0, 0, 0, 0, 0, 0, 11, 12}});
  draw_key_bar();
  select_form(0);
  draw_page(0, kQuestionScreen, 1);

  set_menu_position(0);
  switch (select_menu_item(kQuestionScreen)) {
    case 'Y':
    case 'y':
    case kKeyF9:
      return 1;
    case 'N':
    case 'n':
    case kKeyEsc:
    case kKeyF10:
      return 0;
    default:
      bell();
      return 0;
  }
}

}  // namespace dialogs
