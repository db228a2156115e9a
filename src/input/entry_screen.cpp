// The data-entry screen loop of the program's own dialogs, and the rules their
// directory, preference and colour fields must satisfy.
#include "input/entry_screen.h"

#include <cstring>

#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "input/line_editor.h"
#include "input/line_editor_state.h"
#include "pages/screen_pages.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace input {

namespace {

using namespace screen;

bool on_page(int form, int page, int field) {
  if (page < 0 || page >= forms::kPageSlots - 1) return false;
  const forms::FormEntry& e = forms::form_entry(form);
  return field >= e.page_first_field[page] && field < e.page_first_field[page + 1];
}

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// The text of an "A" field, at most its width (and the edit buffer's) long.
int field_text(const forms::FieldDescriptor& f, char* text) {
  const int width = forms::room_for(f, f.width < kMaxEditWidth ? f.width : kMaxEditWidth);
  int n = 0;
  while (n < width && f.storage[n] != 0) {
    text[n] = static_cast<char>(f.storage[n]);
    ++n;
  }
  text[n] = '\0';
  return n;
}

// A drive or directory: blanks at the end go; empty is accepted; a drive letter
// alone is completed with ":\", a letter and one more character with "\"; a longer
// text must name something that exists. The completed text is written back.
int check_directory(const forms::FieldDescriptor& f) {
  if ((f.type & 0x0F) != forms::kTypeA) return 1;
  char text[kMaxEditWidth + 4];
  int n = field_text(f, text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  if (n == 0) return 1;  // not given: the field keeps its blanks
  char drive = text[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  if (drive < 'A' || drive > 'Z') {
    show_message(screen::kMsgBadPath);
    return 0;
  }
  if (n == 1) {
    std::memcpy(text + 1, ":\\", 3);
    n = 3;
  } else if (n == 2) {
    std::memcpy(text + 2, "\\", 2);
    n = 3;
  } else if (platform::machine().disk.attributes(text) < 0) {
    show_message(screen::kMsgBadPath);
    return 0;
  }
  // A field too narrow for the completed text cannot hold the directory.
  if (n > f.width || forms::room_for(f, n + 1) < n + 1) {
    show_message(screen::kMsgBadPath);
    return 0;
  }
  std::memcpy(f.storage, text, static_cast<size_t>(n) + 1);
  return 1;
}

// A colour number 0 to 15 whose first two characters are digits, underscores or
// blanks (the digits make the number).
int check_colour(const forms::FieldDescriptor& f) {
  const int t = f.type & 0x0F;
  int value = 0;
  if (t == forms::kTypeA) {
    for (int k = 0; k < 2 && k < forms::room_for(f, f.width) && f.storage[k] != 0; ++k) {
      const char c = static_cast<char>(f.storage[k]);
      if (is_digit(c)) {
        value = value * 10 + (c - '0');
      } else if (c != '_' && c != ' ') {
        value = -1;
        break;
      }
    }
  } else if (t == forms::kTypeI && forms::room_for(f, 2) == 2) {
    value = forms::get_i16(f.storage);
  }
  if (value >= 0 && value <= 15) return 1;
  show_message(screen::kMsgInvalidValue);
  return 0;
}

}  // namespace

int check_screen_field(int field, int page) {
  if (field < 0 || field >= forms::loaded_field_count(forms::kScreens)) return 1;
  const forms::FieldDescriptor& f = forms::screen_field(field);
  if (f.storage == nullptr) return 1;
  if (f.line_label != nullptr && std::strcmp(f.line_label, "DIR") == 0) return check_directory(f);
  if (forms::is_screen_file("PASCRN3.S91") && page >= 0 && page < forms::kPageSlots) {
    const int first = forms::form_entry(forms::kScreens).page_first_field[page];
    if (page == pages::kDirectoriesPage && field == first + 6) {
      if (f.storage[0] >= '1' && f.storage[0] <= '4') return 1;
      show_message(screen::kMsgInvalidValue);
      return 0;
    }
    if (page == pages::kColoursPage && field >= first && field < first + 10) return check_colour(f);
  }
  if (forms::is_screen_file("PASCRN2.S91") && page >= 0 && page < forms::kPageSlots) {
    const int first = forms::form_entry(forms::kScreens).page_first_field[page];
    // A hand-set control code is bytes: each number 0 to 255.
    if (page == pages::kControlCodesPage && (f.type & 0x0F) == forms::kTypeI) {
      const int16_t value = forms::get_i16(f.storage);
      if (value >= 0 && value <= 255) return 1;
      show_message(screen::kMsgInvalidValue);
      return 0;
    }
    // Print mode 1-4, substitute mode 1-3 and one copy digit 1-9: the print run takes
    // them as they are (a copy count of "x" would be 72 copies).
    if (page == pages::kPrintOptionsPage) {
      const char* allowed = field == first       ? "1234"
                            : field == first + 1 ? "123"
                            : field == first + 3 ? "123456789"
                                                 : nullptr;
      if (allowed == nullptr) return 1;
      if (f.storage[0] != 0 && std::strchr(allowed, f.storage[0]) != nullptr) return 1;
      show_message(screen::kMsgInvalidValue);
      return 0;
    }
  }
  return 1;
}

namespace {

// The screen rules; a directory they completed ("c" to "c:\") is shown as it is now
// stored, not as it was typed.
int check_and_show(int field, int page) {
  if (field < 0 || field >= forms::loaded_field_count(forms::kScreens))
    return check_screen_field(field, page);
  char before[forms::kFieldBufferSize], after[forms::kFieldBufferSize];
  forms::format_field(field, before);
  const int ok = check_screen_field(field, page);
  forms::format_field(field, after);
  if (std::strcmp(before, after) != 0) {
    const forms::FieldDescriptor& f = forms::screen_field(field);
    const auto& a = screen::attrs();
    put_text(f.row, f.column, after,
             (f.type & forms::kFieldAlternate) != 0 ? a.HighlightBrightAttr : a.FieldAttr);
  }
  return ok;
}

}  // namespace

int run_entry_screen(int form, int page) {
  forms::select_form(form);
  int current_page = page;
  int field = first_field(form, page);
  for (;;) {
    if (!on_page(form, current_page, field)) {
      const int p = page_of_field(form, field);
      if (p != current_page) {
        current_page = p;
        clear_window(3, 1, 22, 80, screen::attrs().ClearAttr);
        forms::draw_page(form, current_page, 1);
      }
    }

    const int key = edit_field(field);
    const bool help = key == -kKeyF1 || key == -kKeyAltF1 || key == -kKeyAlt1;
    if (!help && form == forms::kScreens && !check_and_show(field, current_page)) continue;

    switch (key) {
      case kKeyTab:
      case kKeyEnter: {
        const int next = next_field(form, current_page, field);
        const uint16_t finish = screen::key_context().finish_key;
        if (next == first_field(form, current_page) && finish != 0) return finish;
        field = next;
        break;
      }
      case kKeyShiftTab:
      case kKeyUp:
        field = previous_field(form, current_page, field);
        break;
      case kKeyHome:
        field = first_field(form, current_page);
        break;
      case kKeyEnd:
        field = last_field_of_page(form, current_page);
        break;
      case kKeyDown:
        field = next_line(form, current_page, field);
        break;
      case kKeyPgUp:
        field = previous_page(form, current_page);
        break;
      case kKeyPgDn:
        field = next_page(form, current_page);
        break;
      case kKeyMouse:
        field = clicked_field();
        break;
      default:
        return key < 0 ? -key : key;
    }
  }
}

}  // namespace input
