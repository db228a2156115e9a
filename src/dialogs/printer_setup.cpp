#include "dialogs/printer_setup.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "config/options.h"
#include "dialogs/page_menus.h"
#include "dialogs/print_menu.h"
#include "dialogs/print_menu_state.h"
#include "dialogs/setup.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "input/entry_screen.h"
#include "pages/screen_pages.h"
#include "print/driver.h"
#include "print/output.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace dialogs {

namespace {

constexpr int kSetupPage = pages::kPrinterSetupPage;
constexpr int kTypePage = pages::kPrinterTypePage;
constexpr int kCodesPage = pages::kControlCodesPage;
constexpr int kSetupStringPage = pages::kSetupStringPage;
constexpr int kPortPage = pages::kPrinterPortPage;

constexpr int kCodeFields = config::kManualCodeCount * config::kManualCodeBytes;

using config::options;
using screen::attrs;

bool is_leave_key(int key) {
  return key == screen::kKeyEsc || key == 'Q' || key == 'q' || key == screen::kKeyF10;
}

void set_exit_keys(std::initializer_list<uint16_t> keys) {
  screen::KeyContext context;
  int i = 0;
  for (uint16_t k : keys) context.ExitKeyList[i++] = k;
  screen::set_key_context(context);
}

// A menu page of items: draws it with its first item highlighted and returns the
// first key that is an item's hot key, Esc, "Q" or F10; any other key gives message 2.
int pick_from_page(int page, const char* hot_keys) {
  forms::select_form(forms::kScreens);
  forms::draw_page(forms::kScreens, page, 1);
  screen::set_menu_position(0);
  for (;;) {
    const int key = dialogs::select_menu_item(page);
    if (is_leave_key(key)) return key;
    if (key > 0 && key < 128 && std::strchr(hot_keys, key) != nullptr) return key;
    screen::show_message(screen::kMsgInvalidValue);
  }
}

const char* code_state_text(const config::Options& o) {
  if (o.PrinterType >= '5') return "N/A";
  return o.CodeMode == 'D' ? "Default Codes" : "Manually Set";
}

const char* port_text(char port) {
  static const char* const kPorts[4] = {"LPT1", "LPT2", "LPT3", "LPT4"};
  return kPorts[print::printer_port_number(port) - 1];
}

// The 55 number fields of the codes page, edited as 16-bit numbers in copies of the
// five bytes of each code "A" to "K".
class CodeFieldsBinding {
 public:
  CodeFieldsBinding() {
    const forms::FormEntry& entry = forms::form_entry(forms::kScreens);
    const int loaded = forms::loaded_field_count(forms::kScreens);
    first_ = entry.page_first_field[kCodesPage];
    int end = entry.page_first_field[kCodesPage + 1];
    if (end > loaded) end = loaded;
    count_ = end - first_;
    if (count_ < 0) count_ = 0;
    if (count_ > kCodeFields) count_ = kCodeFields;
    const config::Options& o = options();
    for (int k = 0; k < count_; ++k) {
      if ((forms::screen_field(first_ + k).type & 0x0F) == forms::kTypeI)
        forms::put_i16(values_[k],
                       o.ManualCodes[k / config::kManualCodeBytes][k % config::kManualCodeBytes]);
      // Each field gets its own room; whatever binding a screen before left on it
      // (another page of form 0 shares these fields) goes with the storage.
      previous_[k] = forms::bind_screen_field(first_ + k, values_[k], sizeof values_[k]);
    }
  }
  ~CodeFieldsBinding() {
    for (int k = 0; k < count_; ++k) forms::rebind_screen_field(first_ + k, previous_[k]);
  }
  CodeFieldsBinding(const CodeFieldsBinding&) = delete;
  CodeFieldsBinding& operator=(const CodeFieldsBinding&) = delete;

  // The page's checks hold each number to 0..255; a number outside is never stored,
  // nor is a field that is not a number field.
  void store() const {
    for (int k = 0; k < count_; ++k) {
      if ((forms::screen_field(first_ + k).type & 0x0F) != forms::kTypeI) continue;
      const int16_t v = forms::get_i16(values_[k]);
      if (v < 0 || v > 255) continue;
      config::set_manual_code_byte(k / config::kManualCodeBytes, k % config::kManualCodeBytes,
                                   static_cast<uint8_t>(v));
    }
  }

 private:
  int first_ = 0, count_ = 0;
  // Room for the widest field the screen file may give (a hand-edited file may make
  // these text fields): the line editor never writes past it.
  uint8_t values_[kCodeFields][256] = {};
  forms::Binding previous_[kCodeFields] = {};
};

// Clears the working rows and draws a page of fields over them.
void draw_edit_page(int page) {
  forms::select_form(forms::kScreens);
  screen::clear_window(3, 1, 22, 80, attrs().ClearAttr);
  forms::draw_page(forms::kScreens, page, 1);
}

}  // namespace

char printer_setup() {
  const config::Options& o = options();
  set_exit_keys({screen::kKeyEsc, screen::kKeyF1, screen::kKeyF10});
  forms::select_form(forms::kScreens);

  char name[16], codes[16], port[8], setup[21];
  std::snprintf(name, sizeof name, "%s", printer_name(o.PrinterType));
  std::snprintf(codes, sizeof codes, "%s", code_state_text(o));
  std::snprintf(port, sizeof port, "%s", port_text(o.PrinterPort));
  std::snprintf(setup, sizeof setup, "%.20s", o.PrinterSetupString);
  const OptionSlot slots[] = {
      {name, sizeof name}, {codes, sizeof codes}, {port, sizeof port}, {setup, sizeof setup}};
  PageBinding binding(kSetupPage, slots, static_cast<int>(std::size(slots)));
  forms::draw_page(forms::kScreens, kSetupPage, 1);

  auto& remembered = print_menu_state().printer_setup_position;
  for (;;) {
    screen::set_menu_position(remembered);
    const int key = dialogs::select_menu_item(kSetupPage);
    remembered = screen::menu_position();
    if (is_leave_key(key)) return ' ';
    switch (key) {
      case '1':
        choose_printer_type();
        return '1';
      case '2':
        if (o.PrinterType < '5') {
          edit_manual_codes();
          return '1';
        }
        screen::show_message(screen::kMsgHpControlCodes);
        break;
      case '3':
        choose_printer_port();
        return '1';
      case '4':
        edit_setup_string();
        return '1';
      case screen::kKeyF1:
        // The key help covers the page: the menu and this page are drawn again.
        dialogs::show_key_help();
        return '1';
      default:
        screen::show_message(screen::kMsgInvalidValue);
        break;
    }
  }
}

int load_printer_driver() {
  const int found = print::load_driver();
  if (found != 1) screen::show_message(screen::kMsgNoPrintDriver);
  return found;
}

void choose_printer_type() {
  const int key = pick_from_page(kTypePage, "123456");
  if (is_leave_key(key)) return;
  config::set_printer_type(static_cast<char>(key));
  if (options().CodeMode == 'M' &&
      dialogs::ask_yes_no("Shall I reset printer codes to default values?"))
    config::set_code_mode('D');
  load_printer_driver();
}

void edit_manual_codes() {
  {
    CodeFieldsBinding binding;
    set_exit_keys({screen::kKeyF2, screen::kKeyEsc, screen::kKeyF1, screen::kKeyF10});
    for (;;) {
      draw_edit_page(kCodesPage);
      const int key = input::run_entry_screen(forms::kScreens, kCodesPage);
      if (key == screen::kKeyEsc || key == screen::kKeyF10) break;
      if (key == screen::kKeyF1) dialogs::show_key_help();
    }
    binding.store();
  }
  if (dialogs::ask_yes_no("Are you sure you want to change control codes?")) {
    config::set_code_mode('M');
    print::install_manual_codes();
  } else {
    load_printer_driver();
  }
}

void choose_printer_port() {
  const int key = pick_from_page(kPortPage, "1234");
  if (!is_leave_key(key)) config::set_printer_port(static_cast<char>(key));
}

void edit_setup_string() {
  const OptionSlot slot = setting_slot(config::Setting::PrinterSetupString);
  PageBinding binding(kSetupStringPage, &slot, 1);
  set_exit_keys({screen::kKeyEsc, screen::kKeyEnter, screen::kKeyF1, screen::kKeyF10});
  for (;;) {
    draw_edit_page(kSetupStringPage);
    const int key = input::run_entry_screen(forms::kScreens, kSetupStringPage);
    if (key == screen::kKeyEnter || key == screen::kKeyEsc || key == screen::kKeyF10) break;
    if (key == screen::kKeyF1) dialogs::show_key_help();
  }
  binding.store();
}

}  // namespace dialogs
