#include "print/output.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "config/options.h"
#include "forms/definitions/definitions.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "print/print_run.h"
#include "print/print_state.h"
#include "screen/text.h"

namespace print {

namespace {

// How long putting a printout in place waits for a save or a printout of another
// program in the same folder.
constexpr int kLdtLockWaitMs = 30000;
// The longest note row 24 holds (columns 3 to 53).
constexpr size_t kNoteRoom = 51;

PrintState& state() {
  return print::print_state();
}
platform::Disk& disk() {
  return platform::machine().disk;
}
void fail_output() {
  PrintState& s = state();
  if (s.output_failed) return;
  s.output_failed = true;
  tell_print_problem(PrintProblem::printer_not_ready);
}

// The last component of a DOS path.
std::string file_name_of(const std::string& path) {
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// "<why>: C:\PA91\SMITH.LDT not replaced" (or "not written" when there was none),
// with the file name alone where the path does not fit.
void say_ldt_kept(const char* why, bool ring) {
  const PrintState& s = state();
  const char* tail = s.ldt_existed ? " not replaced" : " not written";
  std::string text = std::string(why) + ": " + s.ldt_path + tail;
  if (text.size() > kNoteRoom) text = std::string(why) + ": " + file_name_of(s.ldt_path) + tail;
  if (s.notice.ldt_kept != nullptr) s.notice.ldt_kept(text.c_str(), ring);
}

// Writes the gathered printout to a fresh private file beside the .LDT file, flushed,
// and renames it over the .LDT file, all under the folder's lock. Returns null, or the
// reason it could not (the .LDT file is then as it was and no temporary file stays).
const char* put_ldt_in_place() {
  PrintState& s = state();
  char temp[kLdtPathSize];
  screen::join_path(temp, config::options().ReturnDir, forms::return_name(), ".LD$");
  forms::clear_critical_error();
  const int lock = disk().lock_directory(s.ldt_path, kLdtLockWaitMs);
  if (lock == -platform::kErrSharingViolation) return "Folder in use";
  if (lock < 0) return "Disk error";
  const char* failed = nullptr;
  const int handle = disk().create_private(temp);
  if (handle < 0) {
    failed = "Disk error";
  } else {
    size_t done = 0;
    while (failed == nullptr && done < s.ldt_bytes.size()) {
      const uint32_t count =
          static_cast<uint32_t>(std::min<size_t>(s.ldt_bytes.size() - done, 1 << 20));
      if (disk().write(handle, s.ldt_bytes.data() + done, count) != static_cast<int>(count))
        failed = forms::critical_error_pending() ? "Disk error" : "Disk full";
      done += count;
    }
    // A crash or power cut after the rename must not leave a cut .LDT in place of the
    // old one: flush before renaming, and the folder after.
    if (failed == nullptr && disk().flush(handle) != 0) failed = "Disk full";
    if (disk().close(handle) != 0 && failed == nullptr) failed = "Disk full";
    if (failed == nullptr && disk().rename(temp, s.ldt_path) != 0) failed = "Disk error";
    if (failed == nullptr && disk().flush_directory(s.ldt_path) != 0) failed = "Disk error";
  }
  if (failed != nullptr) disk().remove(temp);
  disk().release(lock);
  return failed;
}

bool ldt_name_takes_a_printout(const char* path, bool& existed) {
  // Only a regular file we may write is replaced; a link, a pipe, a folder or a
  // read-only file at the name is refused, and a missing folder too.
  forms::clear_critical_error();
  const int probe = disk().open(path, platform::OpenMode::write);
  existed = probe >= 0;
  if (probe >= 0) disk().close(probe);
  return probe >= 0 || (probe == -platform::kErrFileNotFound && !forms::critical_error_pending());
}

// Asked while the program waits for a port's command or the renderer: reads every key
// typed meanwhile (none of them reaches the screens afterwards); true when one was Esc.
bool escape_typed() {
  const PrintNotice& notice = state().notice;
  return notice.escape_typed != nullptr && notice.escape_typed();
}

int end_port_job(bool complete) {
  auto& printer = platform::machine().printer;
  printer.set_cancel_check(escape_typed);
  int ended = 0;
  if (!complete) {
    printer.cancel_port(printer_port());
  } else {
    if (printer.ends_with_a_program(printer_port()) && state().notice.waiting_for_port != nullptr)
      state().notice.waiting_for_port();
    ended = printer.close_port(printer_port()) ? 1 : 0;
  }
  escape_typed();  // what was typed while the job ended is not for the screens
  return ended;
}

}  // namespace

void tell_print_problem(PrintProblem problem, const char* path) {
  PrintState& s = state();
  s.problem_told = true;
  if (s.notice.problem != nullptr) s.notice.problem({problem, path});
}

int printer_port_number(char printer_port) {
  return printer_port >= '1' && printer_port <= '3' ? printer_port - '0' : 4;
}

int printer_port() {
  return printer_port_number(config::options().PrinterPort);
}

void build_setup_bytes() {
  PrintState& s = state();
  const char* text = config::options().PrinterSetupString;
  int n = 0;
  bool number = false;
  for (int i = 0;
       text[i] != '\0' && i < static_cast<int>(sizeof config::options().PrinterSetupString); ++i) {
    const char c = text[i];
    if (c == '\\') {
      if (n < kSetupBytesSize) s.SetupBytes[n++] = 0;
      number = true;
    } else if (c == ' ') {
      number = false;
    } else if (!number) {
      if (n < kSetupBytesSize) s.SetupBytes[n++] = static_cast<uint8_t>(c);
    } else if (n > 0) {
      s.SetupBytes[n - 1] = static_cast<uint8_t>(s.SetupBytes[n - 1] * 10 + (c - '0'));
    }
  }
  // The carriage return has room even after 40 characters of text.
  if (n > 0) s.SetupBytes[n < kSetupBytesSize ? n++ : kSetupBytesSize - 1] = 13;
  s.SetupBytes[n] = 0;
}

int open_print_output(const config::PrintSettings& settings, const PrintNotice& notice) {
  PrintState& s = state();
  s.settings = settings;
  s.notice = notice;
  s.problem_told = false;
  s.output = OutputKind::none;
  s.output_failed = false;
  s.pages = 0;
  s.ldt_bytes.clear();
  if (s.settings.PrintToFile != 'Y') {
    platform::machine().printer.set_cancel_check(escape_typed);
    s.output = OutputKind::printer;
    return 1;
  }
  screen::join_path(s.ldt_path, config::options().ReturnDir, forms::return_name(), ".LDT");
  if (!ldt_name_takes_a_printout(s.ldt_path, s.ldt_existed)) {
    tell_print_problem(PrintProblem::output_not_creatable, s.ldt_path);
    return 0;
  }
  s.output = OutputKind::file;
  return 1;
}

void put_print_byte(uint8_t byte) {
  PrintState& s = state();
  if (s.output_failed) return;
  switch (s.output) {
    case OutputKind::none:
      return;
    case OutputKind::file:
      s.ldt_bytes.push_back(byte);
      return;
    case OutputKind::printer:
      if (!platform::machine().printer.put_byte(printer_port(), byte)) {
        // Esc while the port's command was waited for stops the run without a word.
        if (platform::machine().printer.last_wait() == platform::ChildWait::cancelled)
          s.output_failed = true;
        else
          fail_output();
      }
      return;
  }
}

bool print_output_failed() {
  return state().output_failed;
}

void flush_print_output() {
  PrintState& s = state();
  if (s.output_failed) return;
  if (s.output == OutputKind::printer && !platform::machine().printer.flush_port(printer_port()))
    fail_output();
}

int close_print_output(bool complete) {
  PrintState& s = state();
  bool ok = complete && !s.output_failed;
  if (s.output == OutputKind::file) {
    if (ok) {
      if (const char* why = put_ldt_in_place(); why != nullptr) {
        say_ldt_kept(why, true);
        ok = false;
      }
    } else if (!s.problem_told) {
      // Stopped: a failure has shown its own message already.
      say_ldt_kept("Stopped", false);
    }
  } else if (s.output == OutputKind::printer && !s.job_open) {
    if (end_port_job(ok) != 1 && ok) {
      if (platform::machine().printer.last_wait() != platform::ChildWait::cancelled) fail_output();
      ok = false;
    }
  }
  s.output = OutputKind::none;
  s.ldt_bytes.clear();
  s.ldt_bytes.shrink_to_fit();
  return ok ? 1 : 0;
}

void begin_print_job(const PrintNotice& notice) {
  PrintState& s = state();
  s.job_open = true;
  s.notice = notice;
  // Where the job goes until its first run, if none gets that far.
  s.settings = settings_for_run();
}

void start_print_job_lines() {
  state().LineCounter = 1;
}

int end_print_job(bool complete) {
  PrintState& s = state();
  if (!s.job_open) return complete ? 1 : 0;
  s.job_open = false;
  const int ended = end_port_job(complete);
  if (ended != 1 && complete &&
      platform::machine().printer.last_wait() != platform::ChildWait::cancelled) {
    s.output_failed = false;
    fail_output();
  }
  return ended;
}

void count_printed_page() {
  ++state().pages;
}

int printed_pages() {
  return state().pages;
}

std::string print_destination(bool brief) {
  const PrintState& s = state();
  if (s.settings.PrintToFile == 'Y') return brief ? file_name_of(s.ldt_path) : s.ldt_path;
  const int port = printer_port();
  const std::string lpt = "LPT" + std::to_string(port);
  if (brief) return lpt;
  const std::string& target = platform::machine().printer.target(port);
  std::string printer, file;
  if (!platform::Printer::pdf_target(target, printer, file)) file = target;
  if (file.empty() || file[0] == '|') return lpt;
  std::string dos;
  if (disk().dos_path(file, dos)) return dos;
  return file;
}

}  // namespace print
