// The return file menu: copying returns to another directory, deleting returns and
// restoring returns from their backups.
#include <cctype>
#include <cstring>
#include <string>

#include "config/options.h"
#include "dialogs/page_menus.h"
#include "dialogs/return_list.h"
#include "dialogs/return_list_state.h"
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
#include "screen/text.h"
#include "screen/video.h"

namespace dialogs {

namespace {

using namespace screen;

constexpr int kHeaderScreen = pages::kHeaderPage;
constexpr int kFileMenuScreen = pages::kFileMenuPage;
constexpr int kCopyScreen = pages::kCopyDialogPage;
constexpr int kDestinationLength = 25;
constexpr int kPathSize = 160;
constexpr int kCopyChunk = 512;

using screen::attrs;
const char* return_dir() {
  return config::options().ReturnDir;
}

bool same_text_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b)))
      return false;
  }
  return *a == *b;
}

// The same file under two spellings: the same text, or the same file on the host (a
// trailing backslash, "..", another drive letter on the same folder). Copying a file
// onto itself would empty it before it is read.
bool same_file(const char* source, const char* destination) {
  if (same_text_ignoring_case(source, destination)) return true;
  std::string a, b;
  return platform::machine().disk.host_path(source, a) &&
         platform::machine().disk.host_path(destination, b) && a == b;
}

void install_menu_keys() {
  // F1 " Help ", F10 "Return".
  set_key_context({.FunctionKeyBar = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4}, .ExitKeyList = {kKeyEsc}});
  forms::select_form(0);
}

// The destination dialog (screen 15): the key that ended it.
int ask_destination(char* destination) {
  set_key_context({.FunctionKeyBar = {0, 0, 0, 0, 0, 0, 0, 0, 0, 4},  // F10 "Return"
                   .ExitKeyList = {kKeyEsc, kKeyEnter}});
  draw_key_bar();
  forms::select_form(0);
  const forms::FormEntry& screens = forms::form_entry(0);
  const int field = screens.page_first_field[kCopyScreen];
  if (field < screens.page_first_field[kCopyScreen + 1] && field < forms::loaded_field_count(0))
    forms::bind_screen_field(field, destination, kDestinationLength + 1);
  forms::draw_page(0, kCopyScreen, 1);
  return input::run_entry_screen(0, kCopyScreen);
}

void show_copy_progress(const char* source, const char* destination) {
  const screen::Pen pen(attrs().HighlightTextAttr);
  clear_window(12, 29, 13, 60);
  put_text(12, 19, "Copying...");
  put_text(12, 29, source);
  put_text(13, 19, "     to...");
  put_text(13, 29, destination);
}

// Copies the open source to the open destination. A byte that cannot be written
// (message 5) or read (message 10) fails the copy.
bool copy_file_bytes(int from, int to) {
  uint8_t buffer[kCopyChunk];
  for (;;) {
    const int n = platform::machine().disk.read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      show_message(screen::kMsgDiskError);
      return false;
    }
    if (platform::machine().disk.write(to, buffer, static_cast<uint32_t>(n)) != n) {
      show_message(screen::kMsgDiskFull);
      return false;
    }
  }
}

// The number of marked entries and the first of them (-1 when none is marked).
struct MarkedEntries {
  int count = 0;
  int first = -1;
};
MarkedEntries marked_entries() {
  const ReturnListState& s = return_list_state();
  MarkedEntries m;
  for (int i = 0; i < s.ReturnListCount && i < kMaxListed; ++i) {
    if (s.Marks[i] != '+') continue;
    if (m.first < 0) m.first = i;
    ++m.count;
  }
  return m;
}

// The return folder's file of a list entry, as row 24 names it.
std::string return_path(const char* name, const char* ext) {
  char path[kPathSize];
  list_file_path(path, sizeof path, return_dir(), name, ext);
  return path;
}

// The date of a return's file and whether it was written after the backup's date
// and time; false when there is no such file.
bool newer_than(const char* path, const ReturnListEntry& backup, char* date) {
  platform::FindData found;
  if (platform::machine().disk.find_first(path, 0, found) != 0) return false;
  format_file_date(found.date, date);
  return found.date > backup.date || (found.date == backup.date && found.time > backup.time);
}

}  // namespace

void file_menu() {
  int menu_position = 0;
  // Lines 2 to 22: the lists clear line 2 too, where the form editor's page heading
  // stands when the menu is opened from the editor.
  uint8_t saved[21 * 80 * 2];
  for (;;) {
    // The key context is put back every round: the commands install their own.
    install_menu_keys();
    save_rectangle(2, 1, 22, 80, saved);
    draw_key_bar();
    forms::draw_page(0, kHeaderScreen, 1);
    forms::draw_page(0, kFileMenuScreen, 1);

    screen::set_menu_position(menu_position);
    const int key = dialogs::select_menu_item(kFileMenuScreen);
    menu_position = screen::menu_position();
    switch (key) {
      case '1':
      case '2':
      case '3':
        if (key == '1') copy_returns();
        if (key == '2') delete_returns();
        if (key == '3') restore_backups();
        restore_rectangle(2, 1, 22, 80, saved);
        break;
      case kKeyEsc:
      case kKeyF10:
      case 'Q':
      case 'q':
        return;
      default:
        show_message(screen::kMsgInvalidValue);
        break;
    }
  }
}

int copy_returns() {
  char destination[kDestinationLength + 1];
  fill_text(destination, ' ', kDestinationLength);
  ReturnListState& s = return_list_state();
  const int result = choose_returns(return_dir(), ".PA1", 'O', s.Marks);
  s.ReturnListStale = true;
  if (result != 1) return result;

  // The list as the user left it, to put back under the destination dialog when the
  // question about the same folder has covered it.
  uint8_t list_screen[20 * 80 * 2];
  save_rectangle(3, 1, 22, 80, list_screen);
  bool asked = false;
  int copied = 0;
  bool failed = false;
  char first_copied[10] = {};
  for (int i = 0; i < s.ReturnListCount && i < kMaxListed; ++i) {
    if (s.Marks[i] != '+') continue;
    if (!asked) {
      const int key = ask_destination(destination);
      if (key == kKeyEsc || key == kKeyF10) return result;
      // No destination would be the drive's root of the current drive: asked again.
      char given[kDestinationLength + 1];
      copy_text(given, destination, kDestinationLength);
      trim_trailing_blanks(given);
      if (given[0] == '\0') {
        show_message(screen::kMsgBadPath);
        i = -1;
        continue;
      }
      asked = true;
      copied = 0;
    }
    char source[kPathSize], target[kPathSize];
    const char* name = s.ReturnList[i].name;
    list_file_path(source, sizeof source, return_dir(), name, ".PA1");
    list_file_path(target, sizeof target, destination, name, ".PA1");
    show_copy_progress(source, target);

    if (same_file(source, target)) {
      dialogs::ask_yes_no("Cannot copy to same drive or directory. OK?");
      restore_rectangle(3, 1, 22, 80, list_screen);
      asked = false;
      i = -1;  // from the first marked entry again, with a new destination
      continue;
    }
    const int from = platform::machine().disk.open(source, platform::OpenMode::read);
    if (from < 0) {
      show_message(screen::kMsgCantOpen);
      return result;
    }
    const int to = platform::machine().disk.create(target, true);
    if (to < 0) {
      platform::machine().disk.close(from);
      show_message(screen::kMsgCantCreate);
      return result;
    }
    const bool whole = copy_file_bytes(from, to);
    platform::machine().disk.close(from);
    platform::machine().disk.close(to);
    if (!whole) {
      platform::machine().disk.remove(target);
      failed = true;  // its message stays on row 24
      continue;
    }
    if (copied++ == 0) copy_text(first_copied, name, sizeof first_copied - 1);
  }
  if (copied > 0 && !failed) {
    char dest[kDestinationLength + 1];
    copy_text(dest, destination, kDestinationLength);
    trim_trailing_blanks(dest);
    const std::string what =
        copied == 1 ? std::string(first_copied) + ".PA1" : std::to_string(copied) + " returns";
    show_note(("Copied " + what + " to " + dest).c_str());
  }
  return result;
}

int delete_returns() {
  ReturnListState& s = return_list_state();
  const int result = choose_returns(return_dir(), ".PA1", 'D', s.Marks);
  s.ReturnListStale = true;
  if (result != 1) return result;

  const MarkedEntries marked = marked_entries();
  if (marked.count == 0) return result;
  std::string question = "Are you sure you want to delete ";
  question += s.ReturnList[marked.first].name;
  question += ".PA1";
  if (marked.count > 1) question += " and " + std::to_string(marked.count - 1) + " more";
  if (!dialogs::ask_yes_no((question + "?").c_str())) return result;

  int deleted = 0;
  const char* last_deleted = "";
  for (int i = 0; i < s.ReturnListCount && i < kMaxListed; ++i) {
    if (s.Marks[i] != '+') continue;
    char path[kPathSize];
    if (list_file_path(path, sizeof path, return_dir(), s.ReturnList[i].name, ".PA1") &&
        platform::machine().disk.remove(path) == 0) {
      ++deleted;
      last_deleted = s.ReturnList[i].name;
    }
  }
  if (deleted == 1)
    show_note(("Deleted " + return_path(last_deleted, ".PA1")).c_str());
  else if (deleted > 1)
    show_note(("Deleted " + std::to_string(deleted) + " returns from " + return_dir()).c_str());
  return result;
}

int restore_backups() {
  ReturnListState& s = return_list_state();
  const int result = choose_returns(return_dir(), ".BKI", 'R', s.Marks);
  s.ReturnListStale = true;
  if (result != 1) return result;

  int restored = 0;
  const char* last_restored = "";
  for (int i = 0; i < s.ReturnListCount && i < kMaxListed; ++i) {
    if (s.Marks[i] != '+') continue;
    char backup[kPathSize], path[kPathSize];
    const ReturnListEntry& entry = s.ReturnList[i];
    const char* name = entry.name;
    if (!list_file_path(backup, sizeof backup, return_dir(), name, ".BKI") ||
        !list_file_path(path, sizeof path, return_dir(), name, ".PA1"))
      continue;
    // A return saved after its backup was made is not lost without a question.
    char return_date[9], backup_date[9];
    if (newer_than(path, entry, return_date)) {
      format_file_date(entry.date, backup_date);
      const std::string question = std::string("Replace newer ") + name + ".PA1 " + return_date +
                                   " by .BKI " + backup_date + "?";
      if (!dialogs::ask_yes_no(question.c_str())) continue;
    }
    platform::machine().disk.remove(path);
    if (platform::machine().disk.rename(backup, path) == 0) {
      ++restored;
      last_restored = name;
    }
  }
  if (restored == 1) {
    show_note(
        (std::string("Restored ") + last_restored + ".PA1 from " + last_restored + ".BKI").c_str());
  } else if (restored > 1) {
    show_note(("Restored " + std::to_string(restored) + " returns from their backups").c_str());
  }
  return result;
}

}  // namespace dialogs
