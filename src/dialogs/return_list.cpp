// The return list: reading and sorting a directory of return (or federal) files, the
// 16-row list screen on which the user marks entries, and the texts of its rows.
#include "dialogs/return_list.h"

#include <cctype>
#include <cstring>

#include "config/options.h"
#include "dialogs/page_menus.h"
#include "dialogs/recalculation_notice.h"
#include "dialogs/return_list_state.h"
#include "dialogs/setup.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "input/entry_screen.h"
#include "pages/screen_pages.h"
#include "platform/machine.h"
#include "returns/return_reader.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/video.h"

namespace dialogs {

namespace {

using namespace screen;

constexpr int kDirectoryLength = 25;
constexpr int kFieldsPerRow = 5;
constexpr int kNameLength = 8;
constexpr int kTaxpayerLength = 25;
constexpr int kHeaderLength = 41;  // an "H" record with its length word
constexpr int kHeaderNameOffset = 16;
constexpr int kPathSize = 160;

using config::options;
using screen::attrs;

bool critical_error_recorded() {
  return forms::critical_error_pending();
}

// The title screen drawn over the list for each mode; -1 for a mode without one.
int title_screen(char mode) {
  switch (mode) {
    case 'C':
      return pages::kLoadListTitlePage;
    case 'M':
      return pages::kFederalListTitlePage;
    case 'O':
      return pages::kCopyListTitlePage;
    case 'D':
      return pages::kDeleteListTitlePage;
    case 'R':
      return pages::kRestoreListTitlePage;
    case 'P':
      return pages::kPrintListTitlePage;
    default:
      return -1;
  }
}

bool marking_mode(char mode) {
  return mode != 'C' && mode != 'M';
}

// Whether entries i and j are exchanged by the sort of ReturnListOrder `order`.
bool out_of_order(const ReturnListEntry& i, const ReturnListEntry& j, char order) {
  switch (order) {
    case '2':
      return std::strcmp(i.name, j.name) > 0;
    case '3':
      return j.date < i.date || (j.date == i.date && j.time < i.time);
    case '4':
      return j.date > i.date || (j.date == i.date && j.time > i.time);
    default:
      return false;
  }
}

// The name of a directory entry up to its ".", at most 8 characters.
void store_name(char* out, const char* found) {
  int n = 0;
  while (n < kNameLength && found[n] != '\0' && found[n] != '.') {
    out[n] = found[n];
    ++n;
  }
  out[n] = '\0';
}

void two_digits(char* out, int value) {
  value %= 100;
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// The fields of the list screen: screen 8's first field and how many it has, never
// more than the screen field table holds.
struct ScreenFields {
  int first = 0, end = 0;
};
ScreenFields list_fields() {
  const forms::FormEntry& e = forms::form_entry(0);
  ScreenFields f{e.page_first_field[pages::kReturnListPage],
                 e.page_first_field[pages::kReturnListPage + 1]};
  const int count = forms::loaded_field_count(0);
  if (f.end > count) f.end = count;
  if (f.first > f.end) f.first = f.end;
  return f;
}

int list_field_index(int row, int column) {
  const ScreenFields f = list_fields();
  const int k = f.first + row * kFieldsPerRow + column;
  if (row < 0 || row >= kListRows || k >= f.end) return -1;
  return k;
}

const forms::FieldDescriptor* list_field(int row, int column) {
  const int k = list_field_index(row, column);
  return k >= 0 ? &forms::screen_field(k) : nullptr;
}

// The list's row (0 from the top) shown on a screen row, or -1.
int list_row_at(int screen_row) {
  for (int row = 0; row < kListRows; ++row) {
    const forms::FieldDescriptor* field = list_field(row, 0);
    if (field != nullptr && field->row == screen_row) return row;
  }
  return -1;
}

void bind(int row, int column, char* storage, int room, bool enterable) {
  const int k = list_field_index(row, column);
  if (k < 0) return;
  forms::bind_screen_field(k, storage, room);
  forms::set_screen_field_protected(k, !enterable);
}

void bind_rows(int top, int last, char mode, char* marks) {
  ReturnListState& s = return_list_state();
  for (int k = 0; k < kListRows; ++k) {
    const int i = top + k;
    if (i <= last) {
      ListRow& row = s.rows[k];
      ReturnListEntry& entry = s.ReturnList[i];
      format_file_date(entry.date, row.date);
      format_file_time(entry.time, row.time);
      if (options().ShowNamesInList == 'Y') {
        read_list_name(i, k, mode);
      } else {
        fill_text(row.taxpayer, ' ', kTaxpayerLength);
      }
      bind(k, 0, marks + i, 1, true);
      bind(k, 1, entry.name, sizeof entry.name, false);
      bind(k, 2, row.date, sizeof row.date, false);
      bind(k, 3, row.time, sizeof row.time, false);
      bind(k, 4, row.taxpayer, sizeof row.taxpayer, false);
    } else {
      bind(k, 0, s.blank_mark, sizeof s.blank_mark, false);
      for (int c = 1; c < kFieldsPerRow; ++c) bind(k, c, s.empty_text, sizeof s.empty_text, false);
    }
  }
}

// Every page is drawn on cleared lines: rows past the last entry show empty texts,
// which would otherwise leave the previous page's entries (or the help screen)
// standing. Line 2 is cleared too: the federal list is opened over the form editor,
// whose page heading stands there.
void draw_list_page(int top, int last, char mode, char* marks) {
  // F1 " Help ", F2 "  Go  ", F3 "NewDir", F10 "Return".
  set_key_context({.FunctionKeyBar = {1, 2, 3, 0, 0, 0, 0, 0, 0, 4}});
  clear_window(2, 1, 22, 80, attrs().ClearAttr);
  bind_rows(top, last, mode, marks);
  forms::select_form(0);
  draw_key_bar();
  forms::draw_page(0, pages::kReturnListPage, 1);
  const int title = title_screen(mode);
  if (title >= 0) forms::draw_page(0, title, 1);
}

// The name field of row k with a blank on each side, padded to the field's width.
void show_name(int k, uint8_t attr) {
  const forms::FieldDescriptor* field = list_field(k, 1);
  if (field == nullptr || field->storage == nullptr) return;
  const int width = field->width < kNameLength ? field->width : kNameLength;
  const char* name = reinterpret_cast<const char*>(field->storage);
  put_char(field->row, field->column - 1, ' ', attr);
  bool ended = false;
  for (int c = 0; c < width; ++c) {
    ended = ended || name[c] == '\0';
    put_char(field->row, field->column + c, ended ? ' ' : static_cast<uint8_t>(name[c]), attr);
  }
  put_char(field->row, field->column + width, ' ', attr);
}

void show_mark(int k, char mark) {
  const forms::FieldDescriptor* field = list_field(k, 0);
  if (field == nullptr) return;
  put_char(field->row, field->column, static_cast<uint8_t>(mark), attrs().HighlightBrightAttr);
}

// The entry the cursor jumps to for a typed letter or digit, or -1: the next entry
// after the cursor whose name begins with it, then the first such entry from the top
// up to the cursor, then the first entry whose name begins with a greater character.
int jump_target(int cursor, int last, uint8_t ch) {
  const ReturnListEntry* entries = return_list_state().ReturnList;
  auto first_char = [&](int i) { return static_cast<uint8_t>(entries[i].name[0]); };
  for (int i = cursor + 1; i <= last; ++i)
    if (first_char(i) == ch) return i;
  for (int i = 0; i <= cursor; ++i)
    if (first_char(i) == ch) return i;
  for (int i = 0; i <= last; ++i)
    if (first_char(i) > ch) return i;
  return -1;
}

bool is_letter_or_digit(uint16_t key) {
  return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

}  // namespace

bool list_file_path(char* out, int size, const char* dir, const char* name, const char* ext) {
  out[0] = '\0';
  if (dir == nullptr) dir = "";
  if (ext == nullptr) ext = "";
  const size_t length = std::strlen(dir) + std::strlen(name) + std::strlen(ext) + 2;
  if (size <= 0 || length > static_cast<size_t>(size)) return false;
  screen::join_path(out, dir, name, ext);
  char* to = out;
  for (const char* from = out; *from != '\0'; ++from) {
    if (*from == '\\' && to > out && to[-1] == '\\') continue;
    *to++ = *from;
  }
  *to = '\0';
  return true;
}

void format_file_date(uint16_t packed, char* text) {
  two_digits(text, (packed >> 5) & 0x0F);
  text[2] = '-';
  two_digits(text + 3, packed & 0x1F);
  text[5] = '-';
  two_digits(text + 6, 80 + (packed >> 9));
  text[8] = '\0';
}

void format_file_time(uint16_t packed, char* text) {
  two_digits(text, packed >> 11);
  text[2] = ':';
  two_digits(text + 3, (packed >> 5) & 0x3F);
  text[5] = '\0';
}

void read_list_name(int index, int row, char mode) {
  ReturnListState& s = return_list_state();
  if (row < 0 || row >= kListRows) return;
  char* taxpayer = s.rows[row].taxpayer;
  fill_text(taxpayer, ' ', kTaxpayerLength);
  if (index < 0 || index >= s.ReturnListCount || index >= kMaxListed) return;

  forms::clear_critical_error();
  // The backup list shows the name its backup holds, which its return may no longer.
  const bool federal = mode == 'M';
  const char* ext = federal ? ".R91" : mode == 'R' ? ".BKI" : ".PA1";
  char path[kPathSize];
  if (!list_file_path(path, sizeof path, federal ? options().FederalDataDir : options().ReturnDir,
                      s.ReturnList[index].name, ext))
    return;

  const int handle = platform::machine().disk.open(path, platform::OpenMode::read);
  if (handle >= 0) {
    uint8_t header[kHeaderLength];
    int got = 0;
    while (got < kHeaderLength) {
      const int n = platform::machine().disk.read(handle, header + got,
                                                  static_cast<uint32_t>(kHeaderLength - got));
      if (n <= 0) break;
      got += n;
    }
    if (got == kHeaderLength && header[2] == 'H') {
      int n = 0;
      while (n < kTaxpayerLength && header[kHeaderNameOffset + n] != 0) {
        taxpayer[n] = static_cast<char>(header[kHeaderNameOffset + n]);
        ++n;
      }
      // Without the blanks a name was saved with: the field would show them as filler.
      while (n > 0 && taxpayer[n - 1] == ' ') --n;
      taxpayer[n] = '\0';
    }
    platform::machine().disk.close(handle);
  }
  if (critical_error_recorded()) show_message(screen::kMsgDiskError);
}

int read_return_list(const char* dir, const char* ext) {
  ReturnListState& s = return_list_state();
  if (dir == nullptr) dir = "";
  if (ext == nullptr) ext = "";
  char path[kPathSize];

  if (!s.ReturnListStale && s.ReturnListCount != 0 && std::strcmp(s.list_dir, dir) == 0 &&
      std::strcmp(s.list_ext, ext) == 0 &&
      list_file_path(path, sizeof path, dir, s.ReturnList[0].name, ext) &&
      platform::machine().disk.attributes(path) >= 0)
    return s.ReturnListCount;

  forms::clear_critical_error();
  show_progress("Reading directory...");
  s.ReturnListCount = 0;
  // A text too long for its room is remembered cut short, so it never matches again.
  copy_text(s.list_dir, dir, sizeof s.list_dir - 1);
  copy_text(s.list_ext, ext, sizeof s.list_ext - 1);

  if (list_file_path(path, sizeof path, dir, "*", ext)) {
    platform::FindData found;
    int rc = platform::machine().disk.find_first(path, 0, found);
    while (rc == 0 && s.ReturnListCount < kMaxListed) {
      ReturnListEntry& entry = s.ReturnList[s.ReturnListCount++];
      store_name(entry.name, found.name);
      entry.date = found.date;
      entry.time = found.time;
      rc = platform::machine().disk.find_next(found);
    }
  }

  const int count = s.ReturnListCount;
  const char order = options().ReturnListOrder;
  if (order != '1') {
    show_progress("Sorting directory...");
    s.ReturnListStale = false;
    for (int i = 0; i + 1 < count; ++i) {
      for (int j = i + 1; j < count; ++j) {
        if (out_of_order(s.ReturnList[i], s.ReturnList[j], order)) {
          const ReturnListEntry t = s.ReturnList[i];
          s.ReturnList[i] = s.ReturnList[j];
          s.ReturnList[j] = t;
        }
      }
    }
  }

  clear_message_line();
  if (critical_error_recorded()) {
    show_message(screen::kMsgDiskError);
  } else if (count == 0) {
    show_message(screen::kMsgNoReturns);
  } else if (count >= kMaxListed) {
    show_message(screen::kMsgMaxListed);
  }
  return count;
}

int return_list_screen(int count, char mode, char* marks) {
  fill_text(marks, ' ', kMaxListed);
  if (count > kMaxListed) count = kMaxListed;
  if (count <= 0) return kKeyEsc;  // nothing to choose from
  const int last = count - 1;
  int top = 0, cursor = 0;
  bool redraw = true;

  for (;;) {
    if (redraw) {
      draw_list_page(top, last, mode, marks);
      redraw = false;
    }
    const int k = cursor - top;
    show_name(k, attrs().SelectionBarAttr);
    if (top > 0) put_text(22, 11, "PGUP", attrs().HighlightTextAttr);
    if (last >= top + kListRows) put_text(22, 17, "PGDN", attrs().HighlightTextAttr);

    uint16_t key = screen::read_event(true);
    if (key != kKeyEnter) show_name(k, attrs().HighlightBrightAttr);
    if (key == screen::kKeyMouse) {
      // A click moves the bar to the return on its row; a double click is Enter there.
      const platform::MouseEvent m = screen::mouse();
      const int row = list_row_at(m.row);
      if (row < 0 || top + row > last) continue;
      cursor = top + row;
      if (m.kind != platform::MouseEvent::Kind::double_click) continue;
      key = kKeyEnter;
    }

    auto move_down = [&] {
      if (cursor < last) ++cursor;
      if (cursor >= top + kListRows) {
        top = cursor;
        redraw = true;
      }
    };
    auto set_mark = [&](char mark) {
      marks[cursor] = mark;
      show_mark(k, mark);
      move_down();
    };

    switch (key) {
      case kKeyDown:
      case kKeyTab:
        move_down();
        break;
      case kKeyUp:
      case kKeyShiftTab:
        if (cursor > 0) --cursor;
        if (cursor < top) {
          top = cursor;
          redraw = true;
        }
        break;
      case kKeyPgDn:
        if (last >= top + kListRows) {
          top = cursor = top + kListRows;
          redraw = true;
        }
        break;
      case kKeyPgUp:
        if (top > 0) {
          top = cursor = top - kListRows < 0 ? 0 : top - kListRows;
          redraw = true;
        }
        break;
      case kKeyHome:
        redraw = redraw || top != 0;
        top = cursor = 0;
        break;
      case kKeyEnd:
        cursor = last;
        if (last >= top + kListRows) {
          top = last;
          redraw = true;
        }
        break;
      case ' ':
        if (marking_mode(mode)) set_mark(marks[cursor] == '+' ? ' ' : '+');
        break;
      case '+':
        if (marking_mode(mode)) set_mark('+');
        break;
      case '-':
        if (marking_mode(mode)) set_mark(' ');
        break;
      case kKeyEnter: {
        bool any = false;
        for (int i = 0; i <= last && !any; ++i) any = marks[i] == '+';
        if (!any) marks[cursor] = '+';
        return 0;
      }
      case kKeyEsc:
      case kKeyF10:
        return key;
      case kKeyF1:
        dialogs::show_key_help();
        redraw = true;
        break;
      case kKeyF3:
        return_list_state().ReturnListStale = true;
        return kKeyF3;
      default:
        if (is_letter_or_digit(key)) {
          if (key >= 'a' && key <= 'z') key = static_cast<uint16_t>(key - 'a' + 'A');
          const int target = jump_target(cursor, last, static_cast<uint8_t>(key));
          if (target >= 0) {
            cursor = target;
            if (cursor < top || cursor >= top + kListRows) {
              top = cursor;
              redraw = true;
            }
          }
        }
        break;
    }
  }
}

bool ask_list_directory(char* dir, int room) {
  // The field's text: the offered directory, padded with blanks.
  char text[kDirectoryLength + 1];
  const auto offer = [&] {
    copy_text(text, dir, kDirectoryLength);
    const int given = static_cast<int>(std::strlen(text));
    fill_text(text + given, ' ', kDirectoryLength - given);
    text[kDirectoryLength] = '\0';
  };
  offer();

  // F10 "Return"; Enter lists the directory, Esc keeps the list where it was.
  set_key_context(
      {.FunctionKeyBar = {0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, .ExitKeyList = {kKeyEsc, kKeyEnter}});
  draw_key_bar();
  forms::select_form(0);
  const forms::FormEntry& screens = forms::form_entry(0);
  const int field = screens.page_first_field[pages::kDirectoryDialogPage];
  if (field >= screens.page_first_field[pages::kDirectoryDialogPage + 1] ||
      field >= forms::loaded_field_count(0))
    return false;
  const forms::Binding previous = forms::bind_screen_field(field, text, sizeof text);
  for (;;) {
    forms::draw_page(0, pages::kDirectoryDialogPage, 1);
    const int key = input::run_entry_screen(0, pages::kDirectoryDialogPage);
    if (key == kKeyEsc || key == kKeyF10) break;
    trim_trailing_blanks(text);
    if (text[0] == '\0' || static_cast<int>(std::strlen(text)) >= room) {
      show_message(screen::kMsgBadPath);
      offer();
      continue;
    }
    copy_text(dir, text, room - 1);
    forms::rebind_screen_field(field, previous);
    return true;
  }
  forms::rebind_screen_field(field, previous);
  return false;
}

int choose_returns(const char* dir, const char* ext, char mode, char* marks) {
  for (;;) {
    const int n = read_return_list(dir, ext);
    if (n == 0) return 0;
    const int key = return_list_screen(n, mode, marks);
    if (key == kKeyEsc || key == kKeyF10) return kKeyEsc;
    if (key == kKeyF3) {
      // Another directory, kept for the rest of the run but not in DE91.OPT: the
      // lists, loading, priming and saving all go by the options' directory.
      const config::Options& o = options();
      const bool federal = mode == 'M';
      char chosen[sizeof o.ReturnDir];
      copy_text(chosen, dir, sizeof chosen - 1);
      if (ask_list_directory(chosen, sizeof chosen)) {
        for (char* c = chosen; *c != '\0'; ++c)
          *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        config::use_directory_for_session(federal, chosen);
        dir = federal ? o.FederalDataDir : o.ReturnDir;
        // The work file's mode follows the return directory's drive.
        if (mode != 'M') work_file_follows_directories();
      }
      continue;
    }
    return 1;
  }
}

int load_named_return() {
  screen::forget_message();
  const returns::LoadStatus status = returns::load_return(recalculation_notice());
  switch (status) {
    case returns::LoadStatus::loaded:
      return 1;
    case returns::LoadStatus::cannot_open:
      screen::show_message(screen::kMsgDiskError);
      return 0;
    case returns::LoadStatus::no_work_space:
      screen::show_message(screen::kMsgTempStorage);
      return 0;
    case returns::LoadStatus::unreadable:
      screen::show_message(screen::kMsgLoadError);
      return 0;
  }
  return 0;
}

int load_return_command() {
  auto& list = dialogs::return_list_state();
  const int chosen = choose_returns(options().ReturnDir, ".PA1", 'C', list.Marks);
  if (chosen != 1) {
    if (chosen == kKeyEsc) screen::clear_message_line();
    return chosen;
  }
  int entry = -1;
  for (int i = 0; i < list.ReturnListCount && i < kMaxListed; ++i) {
    if (list.Marks[i] == '+') {
      entry = i;
      break;
    }
  }
  if (entry < 0) {
    screen::clear_message_line();
    return kKeyEsc;
  }
  forms::set_return_name(list.ReturnList[entry].name);

  screen::show_progress("Loading tax return...");
  if (load_named_return() != 1) return kKeyEsc;  // its message stays on row 24
  screen::clear_message_line();
  return 1;
}

}  // namespace dialogs
