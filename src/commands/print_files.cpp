#include "commands/print_files.h"

#include <filesystem>

#include "commands/return_files.h"
#include "config/options.h"
#include "editor/return_forms_list.h"
#include "forms/copies.h"
#include "forms/work_file.h"
#include "platform/console.h"
#include "platform/disk_names.h"
#include "platform/machine.h"
#include "print/driver.h"
#include "print/print_run.h"
#include "screen/keyboard.h"
#include "screen/text.h"

namespace commands {

namespace {

// The return's name as the program prints it: the file's DOS name, or "TAX" as for a
// return never saved.
void name_the_return(const std::string& path) {
  std::string name;
  std::string stem;
  const std::string base = std::filesystem::path(path).filename().string();
  if (platform::listed_name(base.c_str(), name) && name.size() > 4 &&
      name.compare(name.size() - 4, 4, ".PA1") == 0)
    stem = name.substr(0, name.size() - 4);
  forms::set_return_name(stem.c_str());
}

// The print menu's list of the return's forms, marked by form instead of by the user.
struct FormsMarked {
  print::ReturnFormsChoice list;
  const std::vector<int>* forms = nullptr;
  int last = -1;
};
FormsMarked g_marked;

int build_marked_list() {
  g_marked.last = g_marked.list.build_list();
  return g_marked.last;
}

int mark_chosen_forms(int) {
  for (int i = 0; i <= g_marked.last; ++i) {
    const int form = forms::copy_entry(g_marked.list.entries[i]).form;
    bool chosen = false;
    for (int f : *g_marked.forms) chosen = chosen || f == form;
    g_marked.list.marks[i] = chosen ? '+' : ' ';
  }
  return screen::kKeyEnter;  // print the marked copies
}

}  // namespace

int print_returns_to(const std::vector<std::string>& files, const PrintChoice& choice,
                     std::string& out, void (*bad_file)(const std::string&, const std::string&)) {
  auto& disk = platform::machine().disk;
  // The print file of each return goes to the temporary folder, this run's alone, as to
  // a return folder.
  char dir[sizeof config::options().TempDir];
  screen::copy_text(dir, config::options().TempDir, sizeof dir - 1);
  config::use_directory_for_session(false, dir);
  config::PrintSettings settings = config::print_settings();
  if (choice.mode != 0) settings.PrintMode = choice.mode;
  settings.PrintToFile = 'Y';
  settings.FormChoice = choice.forms.empty() ? '1' : '2';
  config::use_print_settings(settings);
  if (choice.printer != 0 && choice.printer != config::options().PrinterType) {
    // Another printer than the options' prints with its own driver's codes, as
    // choosing it in printer setup loads them: the options' codes, the driver's or
    // the user's own, are for the options' printer.
    config::set_printer_type(choice.printer);
    config::set_code_mode('D');
    if (print::load_driver() != 1) return kNoPrinterDriver;
  }
  if (choice.copies != 0) config::set_copy_count(choice.copies);
  if (config::laser_needs_hp_printer()) return kLaserNeedsHp;
  print::ReturnFormsChoice forms_choice = editor::return_forms_choice();
  if (!choice.forms.empty()) {
    g_marked.list = forms_choice;
    g_marked.forms = &choice.forms;
    forms_choice.build_list = build_marked_list;
    forms_choice.choose = mark_chosen_forms;
  }
  // The run looks for Esc between bytes: a console that never has a key waiting.
  auto& console = platform::machine().console;
  auto kept = std::move(console);
  std::string error;
  console = platform::make_headless_console("", platform::machine().clock,
                                            platform::machine().memory, false, error);
  int left_out = 0;
  for (const std::string& path : files) {
    std::string why;
    if (!open_return_file(path, why)) {
      bad_file(path, why);
      ++left_out;
      continue;
    }
    name_the_return(path);
    const bool printed = print::print_open_return(forms_choice) == print::RunResult::printed;
    // Named once printed: a return of no DOS name is printed as TAX.
    char ldt[64];
    screen::join_path(ldt, dir, forms::return_name(), ".LDT");
    std::string host;
    disk.host_path(ldt, host);
    std::string bytes;
    if (!printed || !read_host_file(host, kMaxReturnFileBytes * 8, bytes, why)) {
      bad_file(path, !printed ? "it could not be printed" : why);
      ++left_out;
    } else {
      out += bytes;
    }
    std::error_code ignored;
    std::filesystem::remove(host, ignored);
  }
  console = std::move(kept);
  return left_out;
}

}  // namespace commands
