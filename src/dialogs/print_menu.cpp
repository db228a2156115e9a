#include "dialogs/print_menu.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "config/options.h"
#include "dialogs/page_menus.h"
#include "dialogs/printer_setup.h"
#include "dialogs/setup.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "input/entry_screen.h"
#include "pages/screen_pages.h"
#include "platform/machine.h"
#include "print/output.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace dialogs {

namespace {

constexpr int kMenuPage = pages::kPrintMenuPage;
constexpr int kOptionsPage = pages::kPrintOptionsPage;

// The part of the screen the print menu keeps while a sub-screen is shown.
constexpr int kKeptTop = 3, kKeptLeft = 13, kKeptBottom = 22, kKeptRight = 78;
constexpr int kKeptBytes = (kKeptBottom - kKeptTop + 1) * (kKeptRight - kKeptLeft + 1) * 2;

// Printer status bits that stop printing: time-out, I/O error, out of paper,
// acknowledge.
constexpr uint8_t kNotReadyBits = 0x01 | 0x08 | 0x20 | 0x40;

using config::options;
using config::Setting;
using screen::attrs;

void set_menu_keys() {
  // F1 " Help " and F10 "Return" on the bar.
  screen::set_key_context({.FunctionKeyBar = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4},
                           .ExitKeyList = {screen::kKeyEsc, screen::kKeyF1, screen::kKeyF10}});
}

// Draws the menu page with its two display fields as the settings are now, and keeps
// the screen under it.
void draw_menu(uint8_t* kept) {
  const config::Options& o = options();
  char name[16], mode[32];
  std::snprintf(name, sizeof name, "%s", printer_name(o.PrinterType));
  print_mode_text(o.PrintMode, o.SubstituteMode, mode);
  const OptionSlot slots[] = {{name, sizeof name}, {mode, sizeof mode}};
  PageBinding binding(kMenuPage, slots, static_cast<int>(std::size(slots)));
  set_menu_keys();
  screen::draw_key_bar();
  forms::select_form(forms::kScreens);
  // What a sub-screen drew beside the menu goes too.
  screen::clear_window(3, 1, 22, 80, attrs().ClearAttr);
  forms::draw_page(forms::kScreens, kMenuPage, 1);
  screen::save_rectangle(kKeptTop, kKeptLeft, kKeptBottom, kKeptRight, kept);
}

// Decimal conversion: leading blanks, an optional sign, digits up to the first other
// character; blanks give 0.
int offset_value(const char* text) {
  size_t i = 0;
  while (text[i] == ' ') ++i;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  int value = 0;
  for (; text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < 100000) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// Laser mode sends each page's form image in PCL, which only the HP printers take: a
// run that would print Laser on a dot-matrix printer is refused (a data file prints
// in Data Only whatever the modes say). The options stay as they are.
bool laser_refused() {
  if (!config::laser_needs_hp_printer()) return false;
  screen::bell();
  screen::show_note("Laser mode needs an HP printer (printer setup)");
  return true;
}

}  // namespace

const char* printer_name(char printer_type) {
  switch (printer_type) {
    case '1':
      return "Epson 9-pin";
    case '2':
      return "Epson 24-pin";
    case '3':
      return "IBM 9-pin";
    case '4':
      return "IBM 24-pin";
    case '5':
      return "HP Laserjet";
    default:
      return "HP Deskjet";
  }
}

void print_mode_text(char print_mode, char substitute_mode, char* out) {
  const char* mode = print_mode == '1'   ? "Draft; "
                     : print_mode == '2' ? "Data Only; "
                     : print_mode == '3' ? "Laser; "
                                         : "Graphic; ";
  const char* substitute = substitute_mode == '1'   ? "Substitute"
                           : substitute_mode == '2' ? "Data Only"
                                                    : "Laser";
  std::strcpy(out, mode);
  std::strcat(out, substitute);
}

PrintMenuResult print_menu() {
  if (!load_screen_file("PASCRN2.S91")) {
    load_screen_file("PASCRN1.S91");
    screen::show_message(screen::kMsgProgramDisk);
    screen::read_key();
    return PrintMenuResult::left;
  }
  uint8_t kept[kKeptBytes];
  draw_menu(kept);
  int position = 0;
  std::optional<PrintMenuResult> result;
  while (!result) {
    forms::select_form(forms::kScreens);
    screen::set_menu_position(position);
    const int key = dialogs::select_menu_item(kMenuPage);
    position = screen::menu_position();
    switch (key) {
      case '1':
        // Each change shows the menu with the new settings and printer setup again.
        while (printer_setup() == '1') draw_menu(kept);
        screen::restore_rectangle(kKeptTop, kKeptLeft, kKeptBottom, kKeptRight, kept);
        set_menu_keys();
        break;
      case '2':
        print_options_page();
        screen::restore_rectangle(kKeptTop, kKeptLeft, kKeptBottom, kKeptRight, kept);
        // The mode text shows the settings just made.
        draw_menu(kept);
        break;
      case '3':
      case '4':
        if (laser_refused()) break;
        config::set_form_choice(key == '3' ? '1' : '2');
        result = PrintMenuResult::print;
        break;
      case screen::kKeyEsc:
      case 'Q':
      case 'q':
      case screen::kKeyF10:
        result = PrintMenuResult::left;
        break;
      case screen::kKeyF1:
        dialogs::show_key_help();
        draw_menu(kept);
        break;
      default:
        screen::show_message(screen::kMsgInvalidValue);
        break;
    }
  }
  load_screen_file("PASCRN1.S91");
  screen::set_key_context({});
  return *result;
}

void print_options_page() {
  const OptionSlot slots[] = {
      setting_slot(Setting::PrintMode),      setting_slot(Setting::SubstituteMode),
      setting_slot(Setting::UnderlineFlag),  setting_slot(Setting::CopyCount),
      setting_slot(Setting::CollateCopies),  setting_slot(Setting::PrintToFile),
      setting_slot(Setting::PauseEachPage),  setting_slot(Setting::ColumnOffsetText),
      setting_slot(Setting::LineOffsetText), setting_slot(Setting::DataFileFlag)};
  PageBinding binding(kOptionsPage, slots, static_cast<int>(std::size(slots)));
  screen::set_key_context(
      {.ExitKeyList = {screen::kKeyF2, screen::kKeyEsc, screen::kKeyF1, screen::kKeyF10}});
  for (;;) {
    forms::select_form(forms::kScreens);
    screen::clear_window(3, 1, 22, 80, attrs().ClearAttr);
    forms::draw_page(forms::kScreens, kOptionsPage, 1);
    const int key = input::run_entry_screen(forms::kScreens, kOptionsPage);
    if (key == screen::kKeyEsc || key == screen::kKeyF2 || key == screen::kKeyF10) break;
    if (key == screen::kKeyF1) dialogs::show_key_help();
  }
  binding.store();
  config::set_print_offsets(offset_value(options().ColumnOffsetText),
                            offset_value(options().LineOffsetText));
}

int printer_ready() {
  const config::Options& o = options();
  if (o.PrintToFile != 'N' || o.RunFlag4 != 'N' || o.DataFileFlag != 'N') return 1;
  const uint8_t status = platform::machine().printer.status(print::printer_port());
  if ((status & kNotReadyBits) == 0) return 1;
  screen::show_message(screen::kMsgPrinterNotReady);
  return screen::read_key() == screen::kKeyEsc ? 0 : 1;
}

}  // namespace dialogs
