#include "frame/frame.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/options.h"
#include "dialogs/federal.h"
#include "dialogs/page_menus.h"
#include "dialogs/prime_screen.h"
#include "dialogs/print_jobs.h"
#include "dialogs/printer_setup.h"
#include "dialogs/return_list.h"
#include "dialogs/save_dialog.h"
#include "dialogs/setup.h"
#include "editor/editor.h"
#include "editor/return_forms_list.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame_state.h"
#include "frame/new_return.h"
#include "pages/screen_pages.h"
#include "platform/end_signals.h"
#include "platform/machine.h"
#include "returns/return_reader.h"
#include "returns/return_writer.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/text_stream.h"
#include "screen/video.h"

namespace frame {
namespace {

// Field 0 of the screen definitions shows this when a screen does not bind it.
uint8_t g_blank_text[2] = {' ', 0};

using screen::attrs;

// The key context every menu of this frame sets before it reads keys.
void set_menu_keys(bool with_help) {
  // F1 " Help " (when asked for), F10 "Return".
  screen::KeyContext keys{.FunctionKeyBar = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4},
                          .ExitKeyList = {screen::kKeyEnter, screen::kKeyEsc}};
  if (!with_help) keys.FunctionKeyBar[0] = 0;
  screen::set_key_context(keys);
}

bool same_text_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

void clear_whole_screen(uint8_t attr) {
  screen::clear_window(1, 1, 25, 80, attr);
}

// An unsaved return in memory goes to the first free name of SAVED01 to SAVED99 in
// the return folder, never over a file that is there: the new ".PA1" is a second
// name of the fully written temporary file, and a name that is taken refuses it.
void keep_unsaved_return() {
  if (forms::copy(0).form != forms::kPA40 || forms::return_saved()) return;
  auto& disk = platform::machine().disk;
  const char* dir = config::options().ReturnDir;
  for (int n = 1; n <= 99; ++n) {
    char name[9], pa1[96], temp[96];
    std::snprintf(name, sizeof name, "SAVED%02d ", n);
    screen::join_path(pa1, dir, name, ".PA1");
    screen::join_path(temp, dir, name, ".$$$");
    if (disk.attributes(pa1) >= 0) continue;
    const int lock = disk.lock_directory(temp, 2000);
    if (lock < 0) return;
    forms::set_return_name(name);
    const bool written =
        returns::write_return_file(temp, {.time_shown = screen::shown_time()}).status ==
        returns::SaveStatus::saved;
    const int linked = written ? disk.link(temp, pa1) : -1;
    disk.remove(temp);
    if (linked == 0) disk.flush_directory(pa1);
    disk.release(lock);
    if (!written || linked == 0 || disk.attributes(pa1) < 0) return;  // done, or no disk
  }
}

// SIGTERM or SIGHUP: the return kept, then the end quitting makes.
void end_on_signal() {
  keep_unsaved_return();
  shut_down();
  screen::end_program(0);
}

// However the run ends (a key script run out, a fatal stop), the work file goes.
void remove_work_file_at_exit() {
  forms::delete_work_file();
  forms::unlock_temp_folder();
}

}  // namespace

void start_up(const char* program_path) {
  auto& m = platform::machine();

  screen::init_video();
  screen::set_monochrome(m.console->monochrome());

  // Critical errors never prompt: the code is recorded and the operation fails.
  m.disk.set_critical_error_handler([](int code) { forms::note_critical_error(code); });
  // A copy the work file failed to keep is told before the next key is read, unless a
  // message of its own (which may well be the same one) stands on row 24 already.
  forms::set_definition_read_notice(
      {[] { screen::show_progress("Working. Please wait..."); }, screen::clear_message_line});
  screen::set_key_wait_hook([] {
    if (forms::take_work_file_fault() && !screen::message_shown())
      screen::show_message(screen::kMsgTempStorage);
  });

  auto drive = static_cast<uint16_t>(m.disk.current_drive());
  std::string dir;
  m.disk.current_directory(0, dir);
  std::string program_dir = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
  config::set_program_location(drive, program_dir.c_str());

  // Cut the program's own path back to its directory.
  std::string own(program_path ? program_path : "");
  for (auto& ch : own) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  size_t slash = own.rfind('\\');
  if (slash == std::string::npos)
    own.clear();
  else
    own.erase(slash == 0 ? 1 : slash);
  if (!own.empty() && !same_text_ignoring_case(own.c_str(), config::program_dir())) {
    if (own.size() > 24) {
      // ProgramDir holds 24 characters, and the directories taken from it must fit
      // the options' 25-character fields: a deeper folder cannot be run from.
      screen::release_terminal();
      std::fprintf(stderr,
                   "pa91: the program's folder %s is longer than 24 characters; "
                   "mount a folder nearer to it as a drive (--drive=L:DIR)\n",
                   own.c_str());
      std::exit(8);
    }
    if (own.size() >= 2 && own[1] == ':') {
      drive = static_cast<uint16_t>(own[0] - 'A');
      m.disk.set_current_drive(drive);
    }
    config::set_program_location(drive, own.c_str());
    m.disk.change_directory(own.c_str());
  }

  config::set_driver_loader(dialogs::load_printer_driver);
  screen::TextStream options_file;
  if (options_file.open("DE91.OPT"))
    config::load_options(options_file);
  else
    config::apply_defaults();
  platform::use_mouse(config::options().UseMouse == 'Y');

  screen::save_cursor_shape();
  screen::set_cursor_visible(false);

  if (forms::read_form_catalogue() != 1) screen::fatal_stop(screen::kMsgProgramDisk);

  forms::set_return_name("");
  forms::set_taxpayer_name("");
  forms::bind_screen_field(0, g_blank_text, sizeof g_blank_text);

  if (!forms::set_up_far_memory()) screen::fatal_stop(screen::kMsgNoMemory);

  // A message of the start so far (a printer driver that cannot be found) stays on
  // row 24 for the main menu, which keeps a pending message until the next key.
  uint8_t message_row[80 * 2];
  const bool keep_message = screen::message_shown();
  if (keep_message) screen::save_rectangle(24, 1, 24, 80, message_row);
  clear_whole_screen(attrs().PlainTextAttr);

  forms::set_screen_file("PASCRN1.S91");
  if (!forms::load_definition(0)) {
    config::apply_defaults();
    if (!forms::load_definition(0)) screen::fatal_stop(screen::kMsgProgramDisk);
  }
  if (!forms::screens_complete()) screen::fatal_stop(screen::kMsgProgramDisk);
  if (keep_message) {
    screen::restore_rectangle(24, 1, 24, 80, message_row);
    screen::keep_message_until_key();
  }

  editor::set_editor_actions(
      {.save = dialogs::save_return_dialog,
       .setup = dialogs::setup_menu,
       .prime = dialogs::prime_command,
       .files = dialogs::file_menu,
       .print = [] { return dialogs::print_current_return(editor::return_forms_choice()); }});
  char work_path[2 * forms::kWorkFilePathSize];
  screen::join_path(work_path, config::options().TempDir, "TEMP!", ".S91");
  forms::set_work_file_path(work_path);
  if (!forms::lock_temp_folder(config::options().TempDir)) {
    // Its work file would be this program's too.
    screen::release_terminal();
    std::fprintf(stderr,
                 "pa91: another copy of the program is using the temporary folder %s; "
                 "end it first, or give this one another folder\n",
                 config::options().TempDir);
    std::exit(8);
  }
  static const bool at_exit = std::atexit(remove_work_file_at_exit) == 0;
  (void)at_exit;
  platform::install_end_signals(end_on_signal);
}

void main_menu(char start_key) {
  // The first round draws the whole screen; a message start-up showed stays with it.
  int menu_position = 0;
  bool redraw = true;
  for (;;) {
    set_menu_keys(true);
    if (redraw) {
      // A message still pending from the menu just left (a failed load's "Error
      // loading tax return") survives the redraw until the next key.
      uint8_t message_row[80 * 2];
      const bool keep_message = screen::message_shown();
      if (keep_message) screen::save_rectangle(24, 1, 24, 80, message_row);
      clear_whole_screen(attrs().ClearAttr);
      screen::forget_shown_time();
      screen::draw_key_bar();
      forms::select_form(0);
      forms::draw_page(0, pages::kHeaderPage, 1);
      forms::draw_page(0, pages::kMainMenuPage, 1);
      if (keep_message) screen::restore_rectangle(24, 1, 24, 80, message_row);
    }
    int key;
    if (start_key != ' ') {
      key = static_cast<unsigned char>(start_key);
      start_key = ' ';
    } else {
      screen::set_menu_position(menu_position);
      key = dialogs::select_menu_item(pages::kMainMenuPage);
      menu_position = screen::menu_position();
      redraw = true;
    }
    switch (key) {
      case screen::kKeyEsc:
      case 'Q':
      case 'q':
      case screen::kKeyF10:
        screen::set_cursor_visible(true);
        return;
      case '1':
        return_menu();
        break;
      case '2': {
        const int result = dialogs::print_returns(
            {.forms = editor::return_forms_choice(), .check_work_space = check_work_space});
        redraw = result == 1 || result == screen::kKeyEsc;
        break;
      }
      case '4':
        dialogs::setup_menu();
        break;
      case '5':
        dialogs::file_menu();
        break;
      case '6':
        dialogs::federal_program_screen();
        break;
      case screen::kKeyF1:
        dialogs::show_key_help();
        break;
      default:
        redraw = false;
        screen::show_message(screen::kMsgInvalidValue);
        break;
    }
  }
}

void return_menu() {
  for (;;) {
    // Set again every round: a load that ends on the return list leaves the list's
    // keys (Go, NewDir) behind, and the bar drawn next must be the menu's own.
    set_menu_keys(true);
    forms::select_form(0);
    screen::draw_key_bar();
    forms::draw_page(0, pages::kHeaderPage, 1);
    forms::draw_page(0, pages::kReturnMenuPage, 1);
    screen::set_menu_position(0);
    int key = dialogs::select_menu_item(pages::kReturnMenuPage);
    switch (key) {
      case screen::kKeyEsc:
      case 'Q':
      case 'q':
      case screen::kKeyF10:
        return;
      case '1':
        if (check_work_space('1') == 1) {
          forms::reset_return_state();
          start_new_return(forms::kPA40);
          return;
        }
        break;
      case '2':
        if (check_work_space('2') == 1) {
          forms::reset_return_state();
          const int loaded = dialogs::load_return_command();
          if (loaded == 1) {
            // The editor on entry 0; message 12 when the file held no PA-40.
            continue_return();
            return;
          }
          if (loaded != 0) return;
        }
        break;
      case '3':
        if (continue_return() == 1) return;
        break;
      case screen::kKeyF1:
        // The help frame covers more than the return menu's panel: put the main menu
        // back under it first.
        dialogs::show_key_help();
        screen::clear_window(2, 1, 23, 80, attrs().ClearAttr);
        forms::draw_page(0, pages::kMainMenuPage, 1);
        break;
      default:
        screen::show_message(screen::kMsgInvalidValue);
        break;
    }
  }
}

void shut_down() {
  auto& disk = platform::machine().disk;
  clear_whole_screen(attrs().PlainTextAttr);
  config::save_options();
  forms::delete_work_file();
  forms::unlock_temp_folder();
  disk.close_all();
}

void write_closing_banner() {
  const screen::Pen pen(attrs().PlainTextAttr);
  screen::put_text(10, 27, "THANK YOU for using Quorva");
  screen::put_text(11, 14, "Orlith Software  410 Market St  Harrisburg PA");
  screen::put_text(11, 60, "17101");
  screen::set_cursor_visible(true);
  screen::move_cursor(12, 1);
}

void run_program(const char* program_path, const char* start_arg) {
  start_up(program_path);
  char start_key = (start_arg && start_arg[0]) ? start_arg[0] : ' ';
  frame::frame_state().StartKey = static_cast<uint8_t>(start_key);
  main_menu(start_key);
  shut_down();
  write_closing_banner();
  screen::end_program(0);
}

}  // namespace frame
