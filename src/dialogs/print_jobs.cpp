#include "dialogs/print_jobs.h"

#include <cstring>
#include <string>

#include "config/options.h"
#include "dialogs/print_menu.h"
#include "dialogs/return_list.h"
#include "dialogs/return_list_state.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "print/output.h"
#include "returns/return_reader.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/video.h"

namespace dialogs {

namespace {

// The message line's room: row 24, columns 3 to 53.
constexpr int kMessageFirstColumn = 3;
constexpr int kMessageRoom = 53 - kMessageFirstColumn + 1;

// The returns of a job that could not be loaded, as the message line names them at
// the job's end: "Error loading tax return: NAME NAME", cut with "..." where the
// line's room ends.
class LeftOut {
 public:
  void add(const char* name) {
    if (text_.empty()) text_ = screen::message_text(screen::kMsgLoadError) + 1;
    text_ += count_++ == 0 ? ": " : " ";
    text_ += name;
  }
  void report() const {
    if (count_ == 0) return;
    std::string line = text_;
    if (static_cast<int>(line.size()) > kMessageRoom)
      line = line.substr(0, kMessageRoom - 3) + "...";
    screen::show_message(screen::kMsgLoadError);
    screen::put_text(24, kMessageFirstColumn, line.c_str(), screen::attrs().MessageAttr);
  }

 private:
  std::string text_;
  int count_ = 0;
};

// The open return's name without its blank filler.
std::string return_name() {
  std::string name(forms::return_name(), 8);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  return name;
}

// A note on row 24 ending in where the printout went: the full destination where it
// fits, else the file name or the port alone.
void say_with_destination(const std::string& lead, const std::string& tail, const std::string& full,
                          const std::string& brief) {
  std::string text = lead + full + tail;
  if (text.size() > kMessageRoom) text = lead + brief + tail;
  screen::show_note(text.c_str());
}

// "Printed SMITH: 7 pages to C:\PA91\SMITH.LDT".
void say_printed(const std::string& who, int pages, const std::string& full,
                 const std::string& brief) {
  say_with_destination(
      "Printed " + who + ": " + std::to_string(pages) + (pages == 1 ? " page to " : " pages to "),
      "", full, brief);
}

// After a run or job that did not reach a port whole: how it ended. A .LDT file, and
// a run's own message (a print file missing), have said so already.
void say_port_job_not_printed() {
  if (print::settings_for_run().PrintToFile == 'Y') return;
  const platform::ChildWait how = platform::machine().printer.last_wait();
  const char* why = "Stopped: ";
  if (how != platform::ChildWait::cancelled) {
    if (print::print_output_failed())
      why = how == platform::ChildWait::timed_out ? "Timed out: " : "Not printed: ";
    else if (screen::message_shown())
      return;
  }
  say_with_destination(why, " not finished", "printout to " + print::print_destination(false),
                       "printout to " + print::print_destination(true));
}

void clear_message_room() {
  screen::clear_window(24, 1, 24, 51, screen::attrs().ClearAttr);
}

void show_page_start(const print::PrintPageStart& start) {
  const auto& attrs = screen::attrs();
  const uint8_t message = attrs.MessageAttr;
  screen::clear_window(3, 1, 22, 80, attrs.ClearAttr);
  if (start.pause) {
    screen::put_text(11, 26, "Ready to print PAGE ", message);
    screen::put_char(11, 46, static_cast<uint8_t>(start.page), message);
    screen::put_text(11, 48, "of ", message);
    screen::put_text(11, 51, start.title, message);
    screen::put_text(13, 26, "Strike any when when ready...", message);
    screen::read_key();
    screen::clear_window(11, 1, 13, 80, attrs.ClearAttr);
  }
  screen::put_text(9, 26, "Working on file:", message);
  screen::put_text(9, 44, start.return_name, message);
  screen::put_text(11, 26, start.to_file ? "Building page " : "Printing page ", message);
  screen::put_char(11, 40, static_cast<uint8_t>(start.page), message);
  screen::put_text(11, 42, "of ", message);
  screen::put_text(11, 45, start.title, message);
}

void show_statements_start() {
  const auto& attrs = screen::attrs();
  screen::clear_window(11, 1, 11, 79, attrs.ClearAttr);
  screen::put_text(11, 26, "Printing Attaching Statements", attrs.MessageAttr);
}

// "Error with    C:\FED91\PA40.P91" on row 13 and the message below it.
void show_file_problem(const char* path, int message) {
  screen::put_text(13, 26, "Error with    ", screen::attrs().MessageAttr);
  screen::put_text(13, 40, path, screen::attrs().MessageAttr);
  screen::show_message(message);
}

void show_print_problem(const print::PrintProblemRecord& record) {
  switch (record.problem) {
    case print::PrintProblem::print_file_missing:
      show_file_problem(record.path, screen::kMsgNoPrintFile);
      return;
    case print::PrintProblem::laser_print_file_missing:
      show_file_problem(record.path, screen::kMsgNoLaserForms);
      return;
    case print::PrintProblem::output_not_creatable:
      show_file_problem(record.path, screen::kMsgDiskError);
      return;
    case print::PrintProblem::laser_image_missing:
      screen::show_message(screen::kMsgNoLaserForms);
      return;
    case print::PrintProblem::printer_not_ready:
      screen::show_message(screen::kMsgPrinterNotReady);
      screen::read_key();
      return;
  }
}

void show_ldt_kept(const char* note, bool ring) {
  screen::show_note(note);
  if (ring) screen::bell();
}

void show_waiting_for_port() {
  screen::show_progress("Printing... (Esc stops)");
  screen::present();
}

// Asked while the program waits for a port's command or the renderer: reads every key
// typed meanwhile (none of them reaches the screens afterwards); true when one was Esc.
bool escape_typed() {
  platform::Console& console = *platform::machine().console;
  bool escape = false;
  while (console.key_ready_now())
    if (screen::key_code_from_bios(console.read_key()) == screen::kKeyEsc) escape = true;
  return escape;
}

}  // namespace

const print::PrintNotice& print_run_notice() {
  static constexpr print::PrintNotice kNotice{.run_started = clear_message_room,
                                              .page_started = show_page_start,
                                              .statements_started = show_statements_start,
                                              .problem = show_print_problem,
                                              .ldt_kept = show_ldt_kept,
                                              .waiting_for_port = show_waiting_for_port,
                                              .key_typed = screen::poll_key,
                                              .escape_typed = escape_typed};
  return kNotice;
}

int print_current_return(const print::ReturnFormsChoice& forms) {
  if (dialogs::print_menu() == PrintMenuResult::left) return screen::kKeyF10;
  if (dialogs::printer_ready() == 0) return 0;
  // The run makes each copy it prints current. The editors open on the return (the
  // one that printed and those it was opened from) each edit their own copy: every
  // form gets back the current copy it had.
  uint8_t current[forms::kFormCount] = {};
  for (int f = 1; f < forms::kFormCount; ++f) current[f] = forms::form_entry(f).current_copy;
  const print::RunResult result = print::print_open_return(forms, print_run_notice());
  if (result == print::RunResult::printed)
    say_printed(return_name(), print::printed_pages(), print::print_destination(false),
                print::print_destination(true));
  else
    say_port_job_not_printed();
  for (int f = 1; f < forms::kFormCount; ++f) {
    if (forms::form_entry(f).current_copy == current[f] || current[f] == 0) continue;
    forms::load_definition(f);
    forms::switch_copy(f, current[f]);
  }
  return result == print::RunResult::printed ? 1 : screen::kKeyEsc;
}

int print_returns(const PrintJob& job) {
  const config::Options& o = config::options();
  auto& list = dialogs::return_list_state();
  print::close_print_output();
  const int chosen = dialogs::choose_returns(o.ReturnDir, ".PA1", 'P', list.Marks);
  if (chosen == 0) return 0;
  if (chosen != 1) return 1;

  print::start_print_job_lines();
  int first = -1;
  for (int i = 0; i < list.ReturnListCount && first < 0; ++i)
    if (list.Marks[i] == '+') first = i;
  config::reset_run_flag4();
  if (first >= 0 && dialogs::print_menu() == PrintMenuResult::left) return 1;
  if (dialogs::printer_ready() == 0) return 1;

  LeftOut left;
  // The port gets the whole job as one job: one PDF holds every return, in list order.
  print::begin_print_job(print_run_notice());
  bool delivered = true;
  int returns_printed = 0, pages = 0;
  std::string last_name;
  for (int i = first; i >= 0 && i < list.ReturnListCount; ++i) {
    if (list.Marks[i] != '+') continue;
    print::close_print_output();
    print::build_setup_bytes();
    forms::reset_return_state();
    char name[sizeof list.ReturnList[i].name];
    std::memcpy(name, list.ReturnList[i].name, sizeof name);
    name[sizeof name - 1] = 0;
    forms::set_return_name(name);
    if (job.check_work_space != nullptr) job.check_work_space('2');
    screen::show_progress("Loading tax return...");
    if (dialogs::load_named_return() != 1) {
      // Tried once: the job goes on with the next return and names this one at its end.
      left.add(name);
      continue;
    }
    screen::clear_message_line();
    const bool whole = print::print_run(job.forms, print_run_notice()) == print::RunResult::printed;
    if (print::close_print_output(whole) != 1) {
      delivered = false;
      break;
    }
    ++returns_printed;
    pages += print::printed_pages();
    last_name = name;
  }
  const bool to_file = print::settings_for_run().PrintToFile == 'Y';
  if (print::end_print_job(delivered) != 1) {
    if (delivered || !to_file) say_port_job_not_printed();
    delivered = false;
  }
  if (delivered && returns_printed > 0) {
    if (returns_printed == 1) {
      say_printed(last_name, pages, print::print_destination(false),
                  print::print_destination(true));
    } else if (to_file) {
      char all[96];
      screen::join_path(all, o.ReturnDir, "*", ".LDT");
      say_printed(std::to_string(returns_printed) + " returns", pages, all, "*.LDT");
    } else {
      say_printed(std::to_string(returns_printed) + " returns", pages,
                  print::print_destination(false), print::print_destination(true));
    }
  }
  left.report();
  return 1;
}

}  // namespace dialogs
