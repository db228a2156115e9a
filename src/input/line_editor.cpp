#include "input/line_editor.h"

#include <cstring>

#include "config/options.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "input/line_editor_state.h"
#include "input/validation.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace input {

namespace {

using namespace screen;

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
bool is_letter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Type codes above 9 are all the whole-amount type X, as the display treats them.
int type_code(uint8_t type) {
  const int t = type & 0x0F;
  return t > forms::kTypeX ? forms::kTypeX : t;
}

bool is_amount(int t) {
  return t == forms::kTypeMoney || t == forms::kTypePercent || t == forms::kTypeAt ||
         t == forms::kTypeZ || t == forms::kTypeX;
}

using screen::attrs;

using screen::bell;

enum class KeyClass { digit, letter, space, exit, printable, navigation, editing };

KeyClass classify(uint16_t key) {
  if (is_digit(key)) return KeyClass::digit;
  if (is_letter(key)) return KeyClass::letter;
  if (key == ' ') return KeyClass::space;
  if (is_exit_key(key)) return KeyClass::exit;
  if (key > ' ' && key < 127) return KeyClass::printable;
  switch (key) {
    case kKeyTab:
    case kKeyEnter:
    case kKeyShiftTab:
    case kKeyHome:
    case kKeyUp:
    case kKeyEnd:
    case kKeyDown:
      return KeyClass::navigation;
    case kKeyPgUp:
    case kKeyPgDn:
      return screen::key_context().page_keys ? KeyClass::navigation : KeyClass::editing;
    default:
      return KeyClass::editing;
  }
}

// The character the field takes for the key, or 0 when its type refuses the key.
char accepted_char(uint8_t type, uint16_t key) {
  if (key < ' ' || key > 126) return 0;
  const char c = static_cast<char>(key);
  switch (type_code(type)) {
    case forms::kTypeA:
    case forms::kTypeB:
      return c;
    case forms::kTypeY:
      if (c == 'y' || c == 'n') return static_cast<char>(c - 'a' + 'A');
      return c == 'Y' || c == 'N' ? c : 0;
    case forms::kTypeMoney:
    case forms::kTypeZ:
    case forms::kTypeX:
      return is_digit(c) || c == '$' || c == '.' || c == '-' ? c : 0;
    case forms::kTypePercent:
    case forms::kTypeAt:
      return is_digit(c) || c == '.' ? c : 0;
    default:  // I, N
      return is_digit(c) ? c : 0;
  }
}

void draw_buffer(int row, int col, int width, const char* buffer, uint8_t attr) {
  put_char(row, col - 1, ' ', attr);
  for (int i = 0; i < width; ++i) put_char(row, col + i, static_cast<uint8_t>(buffer[i]), attr);
  put_char(row, col + width, ' ', attr);
}

// Scanning back from the end while the character is an underscore or a blank.
void trailing_underscores_to_blanks(char* text, int width) {
  for (int i = width - 1; i >= 0 && (text[i] == '_' || text[i] == ' '); --i) text[i] = ' ';
}

// A left shift needs `n` leading blanks; without them the value does not fit and
// the whole text becomes stars.
bool shift_left(char* text, int width, int n) {
  for (int i = 0; i < n; ++i) {
    if (i >= width || text[i] != ' ') {
      std::memset(text, '*', static_cast<size_t>(width));
      return false;
    }
  }
  std::memmove(text, text + n, static_cast<size_t>(width - n));
  return true;
}

void shift_right(char* text, int width, int n) {
  if (n > width) n = width;
  std::memmove(text + n, text, static_cast<size_t>(width - n));
  std::memset(text, ' ', static_cast<size_t>(n));
}

// Adds 1 to the whole-number part ending just before the point. A "9" becomes "0"
// and the carry moves left, a blank becomes "1". A sign or "$" in the way is passed
// over when a digit lies further left; otherwise the "1" goes just right of it, the
// symbols moving one place left ("-9.50" gives "-10.00"). No room left: stars.
void carry_into_whole_part(char* text, int width, int point) {
  int i = point - 1;
  for (;;) {
    if (i < 0) {
      std::memset(text, '*', static_cast<size_t>(width));
      return;
    }
    const char c = text[i];
    if (c >= '0' && c <= '8') {
      ++text[i];
      return;
    }
    if (c == '9') {
      text[i--] = '0';
      continue;
    }
    if (c == ' ') {
      text[i] = '1';
      return;
    }
    int j = i;
    while (j >= 0 && text[j] != ' ' && !is_digit(text[j])) --j;
    if (j >= 0 && is_digit(text[j])) {
      i = j;
      continue;
    }
    if (j < 0) {
      std::memset(text, '*', static_cast<size_t>(width));
      return;
    }
    std::memmove(text + j, text + j + 1, static_cast<size_t>(i - j));
    text[i] = '1';
    return;
  }
}

// Signed decimal conversion of a right-justified text, kept in 16 bits.
int16_t convert_i16(const char* text, int width) {
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  bool negative = false;
  if (i < width && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint16_t value = 0;
  for (; i < width && is_digit(text[i]); ++i)
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
  return static_cast<int16_t>(negative ? static_cast<uint16_t>(0u - value) : value);
}

// Whether the value the buffer holds can be stored: an amount or whole number in 32
// bits, an "I" number in 16. The buffer is looked at through a copy normalised as the
// store will normalise it; stars (a value too wide for the field) store 0 and fit.
bool value_fits(const forms::FieldDescriptor& field, const char* buffer, int width) {
  const int t = type_code(field.type);
  if (t == forms::kTypeA || t == forms::kTypeB || t == forms::kTypeY) return true;
  char text[kMaxEditWidth + 1];
  std::memcpy(text, buffer, static_cast<size_t>(width));
  text[width] = '\0';
  if (is_amount(t)) {
    normalise_amount(text, width, field.type);
  } else {
    if (t == forms::kTypeI) trailing_underscores_to_blanks(text, width);
    right_justify(text, width);
  }
  uint64_t value = 0;
  int decimals = -1;
  for (int i = 0; i < width; ++i) {
    if (is_digit(text[i])) {
      if (value > (uint64_t{1} << 40)) return false;
      value = value * 10u + static_cast<uint64_t>(text[i] - '0');
      if (decimals >= 0) ++decimals;
    } else if (text[i] == '.') {
      decimals = 0;
    }
  }
  if (is_amount(t)) {
    if (decimals <= 0)
      value *= 100u;
    else if (decimals == 1)
      value *= 10u;
    else
      for (int d = decimals; d > 2; --d) value /= 10u;
  }
  return value <= (t == forms::kTypeI ? uint64_t{INT16_MAX} : uint64_t{INT32_MAX});
}

// The buffer turned into the stored value. The buffer keeps the
// normalised text for the screen; a field without storage only shows it.
void store_field(const forms::FieldDescriptor& field, char* buffer, int width) {
  const int t = type_code(field.type);
  // Only a value its storage has room for is stored; a text is cut to the room.
  const int wanted = t == forms::kTypeA                         ? width + 1
                     : t == forms::kTypeB || t == forms::kTypeY ? 1
                     : t == forms::kTypeI                       ? 2
                                                                : 4;
  const int room = forms::room_for(field, wanted);
  uint8_t* storage = t == forms::kTypeA ? (room >= 1 ? field.storage : nullptr)
                                        : (room >= wanted ? field.storage : nullptr);
  if (is_amount(t)) {
    normalise_amount(buffer, width, field.type);
    if (storage != nullptr) forms::put_i32(storage, parse_amount(buffer, field.type));
    return;
  }
  switch (t) {
    case forms::kTypeA:
      trailing_underscores_to_blanks(buffer, width);
      if (storage != nullptr) {
        std::memcpy(storage, buffer, static_cast<size_t>(room - 1));
        storage[room - 1] = 0;
      }
      return;
    case forms::kTypeB:
    case forms::kTypeY:
      if (storage != nullptr) storage[0] = static_cast<uint8_t>(buffer[0]);
      return;
    case forms::kTypeI:
      trailing_underscores_to_blanks(buffer, width);
      right_justify(buffer, width);
      if (storage != nullptr) forms::put_i16(storage, convert_i16(buffer, width));
      return;
    default:  // N
      right_justify(buffer, width);
      if (storage != nullptr) forms::put_i32(storage, parse_amount(buffer, field.type));
      return;
  }
}

// The loaded field table of `form` and its page index, for the navigation.
struct FormView {
  const forms::FieldDescriptor* fields = nullptr;
  const forms::FormEntry* entry = nullptr;
  int count = 0;

  explicit FormView(int form) {
    if (form < 0 || form >= forms::kFormCount) return;
    fields = forms::field_table(form);
    entry = &forms::form_entry(form);
    count = forms::loaded_field_count(form);
  }
  bool enterable(int i) const {
    return i >= 0 && i < count && (fields[i].type & forms::kFieldProtected) == 0;
  }
  bool valid_page(int page) const {
    return entry != nullptr && page >= 0 && page <= entry->page_count &&
           page < forms::kPageSlots - 1;
  }
  int page_start(int page) const {
    if (!valid_page(page)) return 0;
    const int first = entry->page_first_field[page];
    return first < count ? first : count;
  }
  int page_end(int page) const {
    if (!valid_page(page)) return 0;
    const int end = entry->page_first_field[page + 1];
    return end < count ? end : count;
  }
  bool on_page(int page, int i) const { return i >= page_start(page) && i < page_end(page); }
};

}  // namespace

void right_justify(char* text, int width) {
  int n = 0;
  while (n < width && text[width - 1 - n] == ' ') ++n;
  if (n == 0 || n == width) return;
  std::memmove(text + n, text, static_cast<size_t>(width - n));
  std::memset(text, ' ', static_cast<size_t>(n));
}

void normalise_amount(char* text, int width, uint8_t type) {
  if (text == nullptr || width <= 0) return;
  const int t = type_code(type);
  right_justify(text, width);
  bool blank = true;
  int point = -1;
  for (int i = 0; i < width; ++i) {
    if (text[i] != ' ') blank = false;
    if (text[i] == '.' && point < 0) point = i;
  }
  if (blank && (t == forms::kTypeMoney || t == forms::kTypePercent || t == forms::kTypeX)) return;
  const int after = point < 0 ? -1 : width - 1 - point;

  if (t == forms::kTypeX) {
    // A whole number written with a trailing point.
    if (point < 0) {
      if (shift_left(text, width, 1)) text[width - 1] = '.';
    } else if (after > 0) {
      shift_right(text, width, after);
    }
    return;
  }

  switch (after) {
    case -1:
      if (!shift_left(text, width, 3)) return;
      std::memcpy(text + width - 3, ".00", 3);
      break;
    case 0:
      if (!shift_left(text, width, 2)) return;
      std::memcpy(text + width - 2, "00", 2);
      break;
    case 1:
      if (!shift_left(text, width, 1)) return;
      text[width - 1] = '0';
      break;
    case 2:
      break;
    default:
      // Extra decimals are dropped, never rounded.
      shift_right(text, width, after - 2);
      return;
  }

  if (config::rounds_whole_dollars() && (t == forms::kTypeMoney || t == forms::kTypeZ)) {
    const int point_at = width - 3;
    if (text[point_at + 1] >= '5' && text[point_at + 1] <= '9') {
      carry_into_whole_part(text, width, point_at);
      if (text[0] == '*') return;
    }
    text[point_at + 1] = '0';
    text[point_at + 2] = '0';
  }
}

int32_t parse_amount(const char* text, uint8_t type) {
  if (text == nullptr) return 0;
  // Long arithmetic wraps at 32 bits, as the program's always did.
  uint32_t value = 0;
  bool point = false, negative = false;
  int decimals = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '-' || c == '(') {
      negative = true;
    } else if (is_digit(c)) {
      value = value * 10u + static_cast<uint32_t>(c - '0');
      if (point && decimals < 1000) ++decimals;
    } else if (c == '.') {
      point = true;
      decimals = 0;
    } else if (c == '%') {
      if (decimals < 1000) decimals += 2;
    }
  }
  if (is_amount(type_code(type))) {
    if (!point || decimals == 0) {
      value *= 100u;
    } else if (decimals == 1) {
      value *= 10u;
    } else {
      for (int d = decimals; d > 2; --d) value /= 10u;
    }
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

int edit_field(int field) {
  input::line_editor_state().edit_showed_message = false;
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) return -kKeyEsc;
  const forms::FieldDescriptor& f = *current;
  const int row = f.row, col = f.column;
  const int width = f.width < kMaxEditWidth ? f.width : kMaxEditWidth;
  const bool alternate = (f.type & forms::kFieldAlternate) != 0;
  const auto& a = attrs();
  auto& editor = input::line_editor_state();

  // The buffer starts from the stored value, formatted as the page shows it (a
  // value wider than the field shows its first columns); a field without storage
  // starts blank.
  char shown[forms::kFieldBufferSize];
  forms::format_field(field, shown);
  const auto length = static_cast<int>(std::strlen(shown));
  char buffer[kMaxEditWidth + 1];
  for (int i = 0; i < width; ++i) buffer[i] = i < length ? shown[i] : ' ';
  buffer[width] = '\0';
  set_cursor_visible(true);

  bool changed = false;
  int position = 0;
  if (editor.clicked_field == field && editor.clicked_position < width)
    position = editor.clicked_position;
  editor.clicked_field = -1;
  int result = 0;
  // A character the field took, typed at the cursor.
  const auto put = [&](char c) {
    changed = true;
    if (position == 0) std::memset(buffer, ' ', static_cast<size_t>(width));
    if (editor.insert_mode)
      std::memmove(buffer + position + 1, buffer + position,
                   static_cast<size_t>(width - position - 1));
    buffer[position] = c;
  };
  for (;;) {
    if (width != 0) {
      draw_buffer(row, col, width, buffer, alternate ? a.SelectionBarAttr : a.EditFieldAttr);
      move_cursor(row, col + position);
    }
    // The wheel turns pages where PgUp and PgDn do; elsewhere it is passed over.
    const uint16_t key = read_event(screen::key_context().page_keys);
    if (key == kKeyMouse) {
      const platform::MouseEvent m = mouse();
      if (width != 0 && m.row == row && m.col >= col && m.col < col + width) {
        position = m.col - col;  // on this field: the cursor goes to the character
        continue;
      }
      const int form = forms::current_form();
      const int target = field_at(form, page_of_field(form, field), m.row, m.col);
      const forms::FieldDescriptor* clicked = forms::current_field(target);
      if (clicked == nullptr) continue;  // no field there: the click does nothing
      if (changed && width != 0 && !value_fits(f, buffer, width)) {
        show_message(kMsgInvalidValue);
        editor.edit_showed_message = true;
        continue;
      }
      editor.clicked_field = target;
      editor.clicked_position = m.col - clicked->column;
      result = kKeyMouse;
      break;
    }
    const KeyClass cls = classify(key);
    if ((cls == KeyClass::exit || cls == KeyClass::navigation) && changed && width != 0 &&
        !value_fits(f, buffer, width)) {
      show_message(kMsgInvalidValue);  // the cursor stays: the value is not stored
      editor.edit_showed_message = true;
      continue;
    }
    if (cls == KeyClass::exit) {
      result = -static_cast<int>(key);
      break;
    }
    if (cls == KeyClass::navigation) {
      result = key;
      break;
    }
    // A line carrying a supporting copy takes its value from there.
    const uint8_t link = forms::current_link(field);
    if (link >= 1 && link <= 127) {
      show_message(kMsgSupportPresent);
      editor.edit_showed_message = true;
      continue;
    }
    if (width == 0) continue;

    if (key == kKeyPaste) {
      // Typed in as it came, never read as keys: up to a line break, the field's
      // last column, or a character the field refuses, which beeps once.
      for (const char pasted_char : pasted()) {
        if (pasted_char == '\n') break;
        const char c = accepted_char(f.type, static_cast<uint8_t>(pasted_char));
        if (c == 0) {
          bell();
          break;
        }
        put(c);
        if (position == width - 1) break;
        ++position;
      }
      continue;
    }

    if (const char c = accepted_char(f.type, key); c != 0) {
      put(c);
      if (position == width - 1 && config::options().AutoAdvance == 'Y' &&
          value_fits(f, buffer, width)) {
        result = kKeyTab;
        break;
      }
      if (position < width - 1) ++position;
      continue;
    }

    switch (key) {
      case kKeyBackspace:
        if (position > 0) --position;
        buffer[position] = ' ';
        break;
      case kKeyLeft:
        if (position > 0) --position;
        break;
      case kKeyRight:
        if (position < width - 1) ++position;
        break;
      case kKeyIns:
        editor.insert_mode = !editor.insert_mode;
        show_insert_mode(!editor.insert_mode);
        move_cursor(row, col + position);
        break;
      case kKeyDel:
        std::memmove(buffer + position, buffer + position + 1,
                     static_cast<size_t>(width - position - 1));
        buffer[width - 1] = ' ';
        break;
      case kKeyCtrlEnd:
        std::memset(buffer + position, ' ', static_cast<size_t>(width - position));
        break;
      default:
        bell();
        continue;
    }
    changed = true;
  }

  editor.edit_changed = changed;
  if (changed) forms::mark_unsaved();
  // A field without columns was not edited: its value stays as it is.
  if (width != 0) {
    store_field(f, buffer, width);
    draw_buffer(row, col, width, buffer, alternate ? a.HighlightBrightAttr : a.FieldAttr);
  }
  set_cursor_visible(false);
  return result;
}

bool edit_changed() {
  return input::line_editor_state().edit_changed;
}

int clicked_field() {
  return input::line_editor_state().clicked_field;
}

int field_at(int form, int page, int row, int col) {
  const FormView v(form);
  for (int i = v.page_start(page); i < v.page_end(page); ++i) {
    const forms::FieldDescriptor& f = v.fields[i];
    if (v.enterable(i) && f.row == row && col >= f.column && col < f.column + f.width) return i;
  }
  return -1;
}

TypedValue type_field_value(int form, int field, const char* text, bool computed) {
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) return TypedValue::refused_character;
  const forms::FieldDescriptor& f = *current;
  const int t = type_code(f.type);
  const size_t length = std::strlen(text);
  int width = f.width < kMaxEditWidth ? f.width : kMaxEditWidth;
  // A computed number may be wider than its columns (the page shows stars then).
  if (computed && t != forms::kTypeA && length > static_cast<size_t>(width) &&
      length <= static_cast<size_t>(kMaxEditWidth))
    width = static_cast<int>(length);
  if (length > static_cast<size_t>(width)) return TypedValue::too_wide;
  char buffer[kMaxEditWidth + 1];
  std::memset(buffer, ' ', static_cast<size_t>(width));
  buffer[width] = '\0';
  for (size_t i = 0; i < length; ++i) {
    const auto key = static_cast<uint8_t>(text[i]);
    char c = accepted_char(f.type, key);
    if (c == 0 && computed && key == '-' && t != forms::kTypeA && t != forms::kTypeB &&
        t != forms::kTypeY)
      c = '-';
    if (c == 0) return TypedValue::refused_character;
    buffer[i] = c;
  }
  if (!value_fits(f, buffer, width)) return TypedValue::too_large;
  store_field(f, buffer, width);
  if (!computed && validate_field(form, field) == 0) return TypedValue::refused_by_check;
  return TypedValue::stored;
}

bool edit_showed_message() {
  return input::line_editor_state().edit_showed_message;
}

bool insert_mode() {
  return input::line_editor_state().insert_mode;
}

int first_field(int form, int page) {
  const FormView v(form);
  const int start = v.page_start(page);
  for (int i = start; i < v.count; ++i)
    if (v.enterable(i)) return i;
  return start < v.count ? start : 0;
}

int last_field_of_page(int form, int page) {
  const FormView v(form);
  for (int i = v.page_end(page) - 1; i >= 0; --i)
    if (v.enterable(i)) return i;
  return first_field(form, page);
}

int next_field(int form, int page, int field) {
  const FormView v(form);
  const int last = v.count - 1;
  int i = field;
  for (int steps = 0; steps < v.count; ++steps) {
    i = (i >= last || i < 0) ? 0 : i + 1;
    if (v.enterable(i)) return v.on_page(page, i) ? i : first_field(form, page);
  }
  return first_field(form, page);
}

int next_line(int form, int page, int field) {
  const FormView v(form);
  const int row = field >= 0 && field < v.count ? v.fields[field].row : -1;
  for (int i = field < 0 ? 0 : field + 1; i < v.count; ++i) {
    if (v.enterable(i) && v.fields[i].row != row)
      return v.on_page(page, i) ? i : first_field(form, page);
  }
  return first_field(form, page);
}

int previous_field(int form, int page, int field) {
  const FormView v(form);
  for (int i = (field < v.count ? field : v.count) - 1; i >= 0; --i) {
    if (v.enterable(i)) return v.on_page(page, i) ? i : last_field_of_page(form, page);
  }
  return last_field_of_page(form, page);
}

int next_page(int form, int page) {
  const int count = forms::form_entry(form).page_count;
  const int p = page + 1 > count ? 1 : page + 1;
  return first_field(form, p);
}

int previous_page(int form, int page) {
  const int count = forms::form_entry(form).page_count;
  const int p = page - 1 < 1 ? count : page - 1;
  return first_field(form, p);
}

int page_of_field(int form, int field) {
  const FormView v(form);
  if (v.entry == nullptr) return 0;
  const int count = v.entry->page_count;
  for (int p = 1; p <= count; ++p)
    if (v.on_page(p, field)) return p;
  return count;
}

}  // namespace input
