#include "dialogs/federal.h"

#include <cstdio>
#include <string>

#include "config/options.h"
#include "dialogs/setup.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "input/entry_screen.h"
#include "input/line_editor.h"
#include "pages/screen_pages.h"
#include "platform/exec.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/video.h"

namespace dialogs {

namespace {

constexpr int kFederalPage = pages::kFederalProgramPage;

// Why the federal program cannot be started, as far as the disk can tell before the
// terminal is given away: a missing file or a directory cannot be run.
platform::ExecError check_program(const char* dos_path, std::string& host) {
  platform::Disk& disk = platform::machine().disk;
  const int attributes = disk.attributes(dos_path);
  if (attributes < 0 || !disk.host_path(dos_path, host)) return platform::ExecError::not_found;
  if ((attributes & platform::kAttrDirectory) != 0) return platform::ExecError::not_a_program;
  return platform::ExecError::none;
}

}  // namespace

void federal_program_screen() {
  forms::select_form(forms::kScreens);
  if (!dialogs::load_screen_file("PASCRN3.S91")) {
    dialogs::load_screen_file("PASCRN1.S91");
    screen::show_message(screen::kMsgProgramDisk);
    // The caller redraws the whole screen at once; the message must be seen first.
    screen::read_key();
    return;
  }

  screen::set_key_context({.FunctionKeyBar = {0, 0, 0, 0, 0, 0, 0, 0, 0, 4},  // F10 "Return"
                           .ExitKeyList = {screen::kKeyEnter, screen::kKeyEsc}});

  {
    const dialogs::OptionSlot slot = dialogs::setting_slot(config::Setting::FederalProgramDir);
    dialogs::PageBinding binding(kFederalPage, &slot, 1);
    for (;;) {
      screen::draw_key_bar();
      forms::select_form(forms::kScreens);
      forms::draw_page(forms::kScreens, kFederalPage, 1);
      const int key = input::run_entry_screen(forms::kScreens, kFederalPage);
      // The directory as corrected is what the options file keeps and what is run.
      binding.store();
      if (key == screen::kKeyEsc || key == screen::kKeyF10) break;
      if (key == screen::kKeyEnter) run_federal_program();
    }
  }
  dialogs::load_screen_file("PASCRN1.S91");
}

void run_federal_program() {
  config::save_options();
  screen::set_cursor_visible(true);

  char path[sizeof config::Options::FederalProgramDir + 16];
  screen::join_path(path, config::options().FederalProgramDir, "FED91.EXE", "");

  std::string host;
  platform::ExecError error = check_program(path, host);
  if (error == platform::ExecError::none) {
    // The federal program gets a sane terminal; should it not start, the console
    // takes the terminal back at the next screen update.
    // It starts on a clear screen, not over our panels; they come back if it fails.
    uint8_t panels[25 * 80 * 2];
    screen::save_rectangle(1, 1, 25, 80, panels);
    screen::clear_window(1, 1, 25, 80, screen::attrs().PlainTextAttr);
    screen::move_cursor(1, 1);
    screen::give_back_terminal();
    std::fflush(nullptr);
    error = platform::exec_program(host.c_str(), host.c_str());
    screen::restore_rectangle(1, 1, 25, 80, panels);
  }

  switch (error) {
    case platform::ExecError::not_found:
    case platform::ExecError::not_a_program:
      screen::show_message(screen::kMsgNoFederalProgram);
      break;
    case platform::ExecError::no_memory:
      screen::show_message(screen::kMsgNoMemory);
      break;
    default:
      break;
  }
}

}  // namespace dialogs
