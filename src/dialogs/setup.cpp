#include "dialogs/setup.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "config/options.h"
#include "dialogs/page_menus.h"
#include "dialogs/return_list_state.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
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

constexpr int kMenuPage = pages::kSetupMenuPage;
constexpr int kDirectoriesPage = pages::kDirectoriesPage;
constexpr int kColoursPage = pages::kColoursPage;
constexpr int kTextsPage = pages::kFreeTextsPage;

// The part of the screen the setup menu keeps while a page is shown: all that a page
// clears, so that the form editor's screen around the menu comes back whole when the
// menu was opened over it.
constexpr int kKeptTop = 3, kKeptLeft = 1, kKeptBottom = 22, kKeptRight = 80;
constexpr int kKeptBytes = (kKeptBottom - kKeptTop + 1) * (kKeptRight - kKeptLeft + 1) * 2;

using config::options;
using config::Setting;
using screen::attrs;

// Length of a text, never looking past `limit` characters.
size_t bounded_length(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  return *a == *b;
}

// Edits one setup page until the user leaves it with Esc (or F10, where a screen
// offers it); any other key that ends the entry shows the key help first.
void edit_page(int page) {
  screen::clear_window(3, 1, 22, 80, attrs().ClearAttr);
  screen::set_key_context({.ExitKeyList = {screen::kKeyEsc}});
  for (;;) {
    forms::select_form(forms::kScreens);
    forms::draw_page(forms::kScreens, pages::kHeaderPage, 1);
    forms::draw_page(forms::kScreens, page, 1);
    const int key = input::run_entry_screen(forms::kScreens, page);
    if (key == screen::kKeyEsc || key == screen::kKeyF10) return;
    dialogs::show_key_help();
    // The help frame is not part of the page: it goes before the page is drawn again.
    screen::clear_window(3, 1, 22, 80, attrs().ClearAttr);
  }
}

// Whether two DOS paths name the same host file (a new temporary directory that is
// the old one written differently).
bool same_file(const char* a, const char* b) {
  std::string host_a, host_b;
  return platform::machine().disk.host_path(a, host_a) &&
         platform::machine().disk.host_path(b, host_b) && host_a == host_b;
}

// Copies everything from `from` (read from its start) into `to`. True when every
// byte was written.
bool copy_file_bytes(int from, int to) {
  if (platform::machine().disk.seek(from, 0, 0) != 0) return false;
  uint8_t buffer[4096];
  for (;;) {
    const int got = platform::machine().disk.read(from, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    if (platform::machine().disk.write(to, buffer, static_cast<uint32_t>(got)) != got) return false;
  }
}

// After the directories page: the held work file is closed and, when it is to stay
// open, opened again (made afresh when it went missing).
void reopen_work_file() {
  bool exists = forms::work_file_made()[0] != '\0';
  if (forms::work_file_handle() >= 0) {
    forms::close_held_work_file();
    exists = true;
  }
  if (!exists || !config::work_file_stays_open()) return;
  const int handle = forms::open_work_file();
  if (handle >= 0) forms::hold_work_file(handle);
}

// The menu as it was before a page: what the page drew outside the kept part (its
// frame may reach past it) goes too.
void put_back(const uint8_t* kept) {
  screen::restore_rectangle(kKeptTop, kKeptLeft, kKeptBottom, kKeptRight, kept);
}

}  // namespace

PageBinding::PageBinding(int page, const OptionSlot* slots, int count) {
  const forms::FormEntry& entry = forms::form_entry(forms::kScreens);
  if (page < 0 || page + 1 >= forms::kPageSlots) return;
  const int loaded = forms::loaded_field_count(forms::kScreens);
  const int first = entry.page_first_field[page];
  const int end =
      entry.page_first_field[page + 1] < loaded ? entry.page_first_field[page + 1] : loaded;
  if (end <= first) return;
  bound_.reserve(static_cast<size_t>(end - first));
  copies_.resize(static_cast<size_t>(end - first));
  for (int i = first; i < end; ++i) {
    const int k = i - first;
    auto& copy = copies_[static_cast<size_t>(k)];
    copy.fill(0);
    OptionSlot slot{nullptr, 0};
    if (k < count && slots[k].target != nullptr && slots[k].size >= 1) {
      slot = slots[k];
      if (slot.size == 1) {
        copy[0] = static_cast<uint8_t>(*slot.target);
      } else {
        const size_t n = bounded_length(slot.target, static_cast<size_t>(slot.size - 1));
        std::memcpy(copy.data(), slot.target, n);
      }
    }
    bound_.push_back(
        {i, forms::bind_screen_field(i, copy.data(), static_cast<int>(copy.size())), slot});
  }
}

PageBinding::~PageBinding() {
  for (const Bound& b : bound_) forms::rebind_screen_field(b.field, b.previous);
}

void PageBinding::store() const {
  for (size_t k = 0; k < bound_.size(); ++k) {
    const OptionSlot& slot = bound_[k].slot;
    if (slot.target == nullptr) continue;
    const auto& copy = copies_[k];
    if (slot.size == 1) {
      *slot.target = static_cast<char>(copy[0]);
      continue;
    }
    const char* text = reinterpret_cast<const char*>(copy.data());
    const size_t n = bounded_length(text, static_cast<size_t>(slot.size - 1));
    std::memcpy(slot.target, text, n);
    slot.target[n] = '\0';
  }
}

int load_screen_file(const char* name) {
  forms::set_screen_file(name);
  forms::form_entry(forms::kScreens).copy_count = 0;
  const int loaded = forms::load_definition(forms::kScreens);
  // A screen file that is there but lacks screens the code needs is no program disk.
  // Only the main screens are worth a stop; without another file's screens the caller
  // goes back as for a file it could not read, keeping the return in memory.
  if (loaded == 1 && !forms::screens_complete()) {
    if (std::strcmp(name, "PASCRN1.S91") == 0) screen::fatal_stop(screen::kMsgProgramDisk);
    return 0;
  }
  return loaded;
}

void setup_menu() {
  screen::set_key_context({.ExitKeyList = {screen::kKeyEsc}});
  // The bar shows what this menu offers (no function keys), not the caller's keys.
  screen::draw_key_bar();
  if (!load_screen_file("PASCRN3.S91")) {
    load_screen_file("PASCRN1.S91");
    screen::show_message(screen::kMsgProgramDisk);
    // The caller redraws the whole screen at once; the message must be seen first.
    screen::read_key();
    return;
  }

  int position = 0;
  uint8_t kept[kKeptBytes];
  for (;;) {
    forms::select_form(forms::kScreens);
    forms::draw_page(forms::kScreens, kMenuPage, 1);
    screen::save_rectangle(kKeptTop, kKeptLeft, kKeptBottom, kKeptRight, kept);
    screen::set_menu_position(position);
    const int key = dialogs::select_menu_item(kMenuPage);
    position = screen::menu_position();
    switch (key) {
      case '1':
        setup_directories();
        put_back(kept);
        break;
      case '2':
        setup_colours();
        put_back(kept);
        break;
      case '3':
        setup_texts();
        put_back(kept);
        break;
      case '4':
        break;
      case screen::kKeyEsc:
      case 'Q':
      case 'q':
      case screen::kKeyF10:
        load_screen_file("PASCRN1.S91");
        screen::set_menu_position(0);
        return;
      default:
        screen::show_message(screen::kMsgInvalidValue);
        break;
    }
  }
}

void setup_directories() {
  const config::Options& o = options();
  char old_temp[sizeof o.TempDir];
  std::memcpy(old_temp, o.TempDir, sizeof old_temp);
  {
    const OptionSlot slots[] = {
        setting_slot(Setting::ReturnDir),       setting_slot(Setting::FederalDataDir),
        setting_slot(Setting::TempDir),         setting_slot(Setting::RoundWholeDollars),
        setting_slot(Setting::AutoAdvance),     setting_slot(Setting::ShowNamesInList),
        setting_slot(Setting::ReturnListOrder), setting_slot(Setting::RecalculateAsYouType),
        setting_slot(Setting::UseMouse)};
    PageBinding binding(kDirectoriesPage, slots, static_cast<int>(std::size(slots)));
    edit_page(kDirectoriesPage);
    binding.store();
  }
  config::upper_case_directories();
  platform::use_mouse(options().UseMouse == 'Y');
  dialogs::return_list_state().ReturnListStale = true;
  if (!same_ignoring_case(o.TempDir, old_temp)) {
    if (!forms::lock_temp_folder(o.TempDir)) {
      // Another program's temporary folder: its work file would be ours too.
      config::set_temp_dir(old_temp);
      screen::show_message(screen::kMsgTempStorage);
    } else if (move_work_file() == 0) {
      forms::lock_temp_folder(old_temp);  // the work file stays in the old folder
    }
  }
  work_file_follows_directories();
}

void work_file_follows_directories() {
  const bool was_open = config::work_file_stays_open();
  config::derive_work_file_mode();
  // The in-memory image of the work file is kept up only in mode 2: after a spell in
  // mode 1 it may hold bytes the file no longer has.
  if (config::work_file_stays_open() != was_open) forms::drop_work_mirror();
  reopen_work_file();
}

void setup_colours() {
  // The page lists colour 10 seventh, before colours 7, 8 and 9.
  static constexpr int kColourOfField[10] = {0, 1, 2, 3, 4, 5, 9, 6, 7, 8};
  OptionSlot slots[10];
  for (int k = 0; k < 10; ++k) {
    const config::SettingStorage colour = config::colour_storage(kColourOfField[k]);
    slots[k] = {colour.text, colour.size};
  }
  {
    PageBinding binding(kColoursPage, slots, 10);
    edit_page(kColoursPage);
    binding.store();
  }
  config::derive_attributes();
}

void setup_texts() {
  const OptionSlot slots[] = {
      setting_slot(Setting::FreeFlag),  setting_slot(Setting::PrintedTextP9),
      setting_slot(Setting::FreeText1), setting_slot(Setting::FreeText2),
      setting_slot(Setting::FreeText3), setting_slot(Setting::FreeText4),
      setting_slot(Setting::FreeText5), setting_slot(Setting::FreeText6),
      setting_slot(Setting::FreeText7), setting_slot(Setting::PrintedTextP10),
      setting_slot(Setting::FreeText8)};
  PageBinding binding(kTextsPage, slots, static_cast<int>(std::size(slots)));
  edit_page(kTextsPage);
  binding.store();
}

int move_work_file() {
  char new_path[forms::kWorkFilePathSize];
  screen::join_path(new_path, options().TempDir, "TEMP!", ".S91");

  const char* created = forms::work_file_made();
  const bool held = forms::work_file_handle() >= 0;
  if (!held && created[0] == '\0') {
    // No work file yet: the next one is made at the new place.
    forms::set_work_file_path(new_path);
    return 1;
  }
  char old_path[forms::kWorkFilePathSize];
  std::strncpy(old_path, created[0] != '\0' ? created : forms::work_file_path(),
               sizeof old_path - 1);
  old_path[sizeof old_path - 1] = '\0';

  if (same_file(old_path, new_path)) {
    // The same directory written another way: making the "new" file would empty the
    // one that holds the copies.
    forms::set_work_file_path(new_path);
    if (created[0] != '\0') forms::set_work_file_made(new_path);
    return 1;
  }

  int old_handle = forms::work_file_handle();
  if (!held) {
    old_handle = platform::machine().disk.open(old_path, platform::OpenMode::read);
    if (old_handle < 0) {
      // The old file is gone: there is nothing to carry over.
      forms::forget_work_file_made();
      forms::set_work_file_path(new_path);
      return 1;
    }
  }

  const int new_handle = platform::machine().disk.create_private(new_path);
  const bool copied = new_handle >= 0 && copy_file_bytes(old_handle, new_handle);
  if (!copied) {
    // The old file still holds every copy: it stays the work file.
    if (new_handle >= 0) {
      platform::machine().disk.close(new_handle);
      platform::machine().disk.remove(new_path);
    }
    if (!held) platform::machine().disk.close(old_handle);
    screen::show_message(screen::kMsgTempStorage);
    return 0;
  }
  platform::machine().disk.close(old_handle);
  platform::machine().disk.remove(old_path);
  forms::hold_work_file(new_handle);
  forms::set_work_file_path(new_path);
  forms::set_work_file_made(new_path);
  forms::keep_work_file(new_handle);
  return 1;
}

}  // namespace dialogs
