#include "commands/verbs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/field_names.h"
#include "commands/json.h"
#include "commands/print_files.h"
#include "commands/return_files.h"
#include "commands/return_json.h"
#include "compute/recalculate.h"
#include "compute/return_problems.h"
#include "config/options.h"
#include "frame/frame.h"
#include "platform/command_line.h"
#include "platform/end_signals.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "screen/messages.h"

namespace commands {

namespace {

constexpr int kOk = 0;
constexpr int kProblems = 1;
constexpr int kUsage = 2;
constexpr int kBadFile = 3;
constexpr int kNotWritten = 4;
constexpr int kEnded = 5;

const char* const kVerbs[] = {"show", "check", "recalc", "print", "export", "import"};

// The verb's own command line: its options and its files.
struct VerbLine {
  std::string verb;
  bool json = false;
  bool backup = true;    // recalc: keep the old file as NAME.BKI
  PrintChoice print;     // print: the settings given
  std::string pdf, out;  // print: where the PDF or the printer's bytes go
  std::vector<std::string> files;
  std::vector<std::string> machine_args;  // --drive, --lpt, ... for the machine
};

// An option of the machine, taken before the verb as after it.
bool machine_option(const std::string& arg) {
  for (const char* name : {"--drive=", "--lpt=", "--lpt-timeout=", "--paper="})
    if (arg.rfind(name, 0) == 0) return true;
  return arg == "--mono";
}

bool parse_verb_line(int argc, char** argv, int verb_at, VerbLine& out, std::string& error) {
  out.verb = argv[verb_at];
  for (int i = 1; i < verb_at; ++i) out.machine_args.emplace_back(argv[i]);
  bool options_ended = false;
  for (int i = verb_at + 1; i < argc; ++i) {
    const std::string arg = argv[i] != nullptr ? argv[i] : "";
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      out.files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (machine_option(arg)) {
      out.machine_args.push_back(arg);
    } else if (arg == "--json" && (out.verb == "show" || out.verb == "export")) {
      out.json = true;
    } else if (arg == "--no-backup" && out.verb == "recalc") {
      out.backup = false;
    } else if (out.verb == "print" && arg.rfind("--mode=", 0) == 0) {
      const std::string mode = arg.substr(7);
      const char* const modes[] = {"draft", "data", "laser", "graphic"};
      for (int m = 0; m < 4; ++m)
        if (mode == modes[m]) out.print.mode = static_cast<char>('1' + m);
      if (out.print.mode == 0) {
        error = "pa91 print: --mode is draft, data, laser or graphic";
        return false;
      }
    } else if (out.verb == "print" && arg.rfind("--printer=", 0) == 0) {
      const std::string printer = arg.substr(10);
      const char* const printers[] = {"epson9", "epson24", "ibm9", "ibm24", "laserjet", "deskjet"};
      for (int p = 0; p < 6; ++p)
        if (printer == printers[p] || printer == std::string(1, static_cast<char>('1' + p)))
          out.print.printer = static_cast<char>('1' + p);
      if (out.print.printer == 0) {
        error =
            "pa91 print: --printer is epson9, epson24, ibm9, ibm24, laserjet, deskjet or 1 to 6";
        return false;
      }
    } else if (out.verb == "print" && arg.rfind("--copies=", 0) == 0) {
      const std::string n = arg.substr(9);
      if (n.size() != 1 || n[0] < '1' || n[0] > '9') {
        error = "pa91 print: --copies is 1 to 9";
        return false;
      }
      out.print.copies = n[0];
    } else if (out.verb == "print" && arg.rfind("--forms=", 0) == 0) {
      // Form names, separated by commas: --forms=Pa40,ScheduleA
      std::string names = arg.substr(8) + ",";
      for (size_t at = 0, comma; (comma = names.find(',', at)) != std::string::npos;
           at = comma + 1) {
        const std::string name = names.substr(at, comma - at);
        const int form = form_of_name(name);
        if (form == 0) {
          error = "pa91 print: --forms names no form " + name +
                  " (Pa40, ScheduleA, ScheduleB, ScheduleD, ScheduleG, ScheduleSp, ScheduleUe, "
                  "ScheduleUe2, ScheduleDContinuation, SpWorksheet, Statement)";
          return false;
        }
        out.print.forms.push_back(form);
      }
    } else if (out.verb == "print" && arg.rfind("--pdf=", 0) == 0 && arg.size() > 6) {
      out.pdf = arg.substr(6);
    } else if (out.verb == "print" && arg.rfind("--out=", 0) == 0 && arg.size() > 6) {
      out.out = arg.substr(6);
    } else {
      error = "pa91 " + out.verb + ": unknown option " + arg + " (pa91 --help lists them)";
      return false;
    }
  }
  if (out.verb == "print" && out.pdf.empty() == out.out.empty()) {
    error = "pa91 print needs one of --pdf=FILE and --out=FILE";
    return false;
  }
  const bool two = out.verb == "import";
  const bool one = out.verb == "export";
  if (two ? out.files.size() != 2 : one ? out.files.size() != 1 : out.files.empty()) {
    error = "pa91 " + out.verb + " needs " +
            (two   ? std::string("a JSON file and the return file to write")
             : one ? std::string("one return file")
                   : std::string("one or more return files"));
    return false;
  }
  return true;
}

// This run's own temporary folder (its work file and scratch files), removed however
// the run ends: by the exit's handlers, after the program's own have removed the work
// file.
std::string g_private_folder;

void remove_private_folder() {
  if (g_private_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_private_folder, ignored);
  g_private_folder.clear();
}

// SIGTERM, SIGHUP or SIGINT: the verb ends before its next file (the exit's handlers
// remove the work file and the folder); a file being written is whole or not written.
void end_on_signal() {
  std::fputs("pa91: ended by a signal\n", stderr);
  std::exit(kEnded);
}

// The machine of the drive image, without a terminal, started as the program starts,
// its work file in a temporary folder of its own: the drive image's folder may be held
// by a full-screen program, and the verbs never need its work file.
bool start_machine(const VerbLine& line, std::string& error) {
  std::vector<const char*> args{"pa91"};
  for (const std::string& a : line.machine_args) args.push_back(a.c_str());
  platform::CommandLine command_line;
  if (!platform::parse_command_line(static_cast<int>(args.size()), args.data(), command_line,
                                    error))
    return false;
  command_line.silent = true;
  if (!platform::set_up_machine(command_line, error)) return false;
  // From here on a signal ends the run through the exit's handlers.
  platform::install_end_signals(end_on_signal);
  static const bool at_exit = std::atexit(remove_private_folder) == 0;
  (void)at_exit;
  if (!platform::make_private_folder("pa91-", g_private_folder, error)) return false;
  auto& disk = platform::machine().disk;
  char letter = 'Z';
  while (letter > 'D' && disk.mounted(letter)) --letter;
  if (disk.mounted(letter)) {
    error = "no drive letter is left for the temporary folder (D: to Z: are all mounted)";
    return false;
  }
  disk.mount(letter, g_private_folder);
  const char temp_dir[] = {letter, ':', '\\', '\0'};
  config::use_temp_directory_for_session(temp_dir);
  const std::string own_path = platform::program_dos_path();
  frame::start_up(own_path.c_str());
  // Start-up ends a run on a signal as quitting does, writing the options: a verb never
  // writes them.
  platform::install_end_signals(end_on_signal);
  return true;
}

// More files than this get a progress line on a terminal.
constexpr size_t kFewFiles = 3;

// The progress line on standard error: the current file's number of the total and its name,
// rewritten in place; only with more than a few files and a terminal there.
class Progress {
 public:
  explicit Progress(size_t total)
      : total_(total), shown_(total > kFewFiles && platform::error_output_is_terminal()) {}
  ~Progress() { clear(); }
  void at(size_t done, const std::string& name) {
    if (!shown_) return;
    std::string line =
        "pa91: file " + std::to_string(done) + " of " + std::to_string(total_) + ": " + name;
    if (line.size() > 79) line = line.substr(0, 76) + "...";
    std::fprintf(stderr, "\r%-79s\r", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
  }
  // Takes the line away (before any other line goes to standard error).
  void clear() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r%79s\r", "");
    std::fflush(stderr);
    drawn_ = false;
  }

 private:
  size_t total_;
  bool shown_;
  bool drawn_ = false;
};

Progress* g_progress = nullptr;

void bad_file(const std::string& path, const std::string& why) {
  if (g_progress != nullptr) g_progress->clear();
  std::fprintf(stderr, "pa91: %s: %s\n", path.c_str(), why.c_str());
}

// Opens the next file of a verb, telling the progress line first; a signal that came
// meanwhile ends the run here.
bool open_next(const std::string& path, size_t done, std::string& why) {
  platform::act_on_end_signal();
  if (g_progress != nullptr) g_progress->at(done + 1, path);
  const bool opened = open_return_file(path, why);
  // What the verb writes next may go to the same terminal.
  if (g_progress != nullptr) g_progress->clear();
  return opened;
}

// The values of every copy of a return's JSON, "Form copy N Field" to value.
std::vector<std::pair<std::string, std::string>> values_of(const JsonValue& doc) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const JsonValue& copy : doc.find("copies")->items) {
    const std::string where = copy.find("form")->text + " copy " + copy.find("ordinal")->text + " ";
    for (const auto& [name, value] : copy.find("fields")->members)
      out.emplace_back(where + name, value.text);
  }
  return out;
}

// What changed between two pictures of a return, one line each: "was -> is".
std::vector<std::string> changes(const JsonValue& before, const JsonValue& after) {
  const auto a = values_of(before), b = values_of(after);
  std::vector<std::string> out;
  const auto value_in = [](const auto& list, const std::string& key) {
    for (const auto& [k, v] : list)
      if (k == key) return v;
    return std::string();
  };
  for (const auto& [key, was] : a) {
    const std::string is = value_in(b, key);
    if (is != was)
      out.push_back(key + ": " + (was.empty() ? "(empty)" : was) + " -> " +
                    (is.empty() ? "(empty)" : is));
  }
  for (const auto& [key, is] : b)
    if (value_in(a, key).empty()) out.push_back(key + ": (empty) -> " + is);
  return out;
}

int show(const VerbLine& line) {
  int status = kOk;
  JsonValue all = JsonValue::array();
  for (size_t i = 0; i < line.files.size(); ++i) {
    const std::string& path = line.files[i];
    std::string why;
    if (!open_next(path, i, why)) {
      bad_file(path, why);
      status = kBadFile;
      continue;
    }
    if (line.json) {
      JsonValue doc = return_json();
      if (line.files.size() == 1) {
        std::fputs(write_json(doc).c_str(), stdout);
      } else {
        doc.members.insert(doc.members.begin(), {"file", JsonValue::string_of(path)});
        all.items.push_back(std::move(doc));
      }
    } else {
      if (line.files.size() > 1) std::printf("== %s ==\n", path.c_str());
      std::fputs(return_text().c_str(), stdout);
      // A return file holds no result line: it is the return computed, as the editor
      // shows it once the return is open. The file itself is left as it is.
      const JsonValue before = return_json();
      compute::recalculate_return();
      const size_t changed = changes(before, return_json()).size();
      std::fputs(result_line_of_return().c_str(), stdout);
      if (changed > 0)
        std::printf("(recalculating changes %zu value%s of this return; pa91 recalc saves them)\n",
                    changed, changed == 1 ? "" : "s");
      if (line.files.size() > 1) std::fputs("\n", stdout);
    }
  }
  if (line.json && line.files.size() > 1) std::fputs(write_json(all).c_str(), stdout);
  return status;
}

int export_return(const VerbLine& line) {
  std::string why;
  if (!open_return_file(line.files[0], why)) {
    bad_file(line.files[0], why);
    return kBadFile;
  }
  std::fputs(write_json(return_json()).c_str(), stdout);
  return kOk;
}

int import_return(const VerbLine& line) {
  const std::string& in = line.files[0];
  const std::string& out = line.files[1];
  std::string bytes, why;
  JsonValue json;
  if (!read_host_file(in, kMaxJsonBytes, bytes, why) ||
      !read_json(bytes.data(), bytes.size(), json, why) || !open_return_json(json, why)) {
    bad_file(in, why);
    return kBadFile;
  }
  if (!write_return_to(out, why)) {
    bad_file(out, why);
    return kNotWritten;
  }
  return kOk;
}

int check(const VerbLine& line) {
  bool bad = false, problems = false;
  for (size_t i = 0; i < line.files.size(); ++i) {
    const std::string& path = line.files[i];
    std::string why;
    if (!open_next(path, i, why)) {
      bad_file(path, why);
      bad = true;
      continue;
    }
    for (const compute::ReturnProblem& p : compute::find_return_problems()) {
      problems = true;
      const char* form = form_name(p.form);
      std::printf("%s: %s copy %d", path.c_str(), form != nullptr ? form : "?", p.ordinal);
      if (!p.line.empty()) std::printf(" line %s", p.line.c_str());
      std::printf(" %s: %s\n", field_name(p.form, p.field), p.text.c_str());
    }
  }
  return bad ? kBadFile : problems ? kProblems : kOk;
}

int recalc(const VerbLine& line) {
  int status = kOk;
  for (size_t i = 0; i < line.files.size(); ++i) {
    const std::string& path = line.files[i];
    std::string why;
    if (!open_next(path, i, why)) {
      bad_file(path, why);
      status = status == kOk ? kBadFile : status;
      continue;
    }
    const JsonValue before = return_json();
    compute::recalculate_return();
    const JsonValue after = return_json();
    const std::vector<std::string> changed = changes(before, after);
    const bool results_changed =
        before.find("results")->items.size() != after.find("results")->items.size() ||
        write_json(*before.find("results")) != write_json(*after.find("results"));
    if (changed.empty() && !results_changed) {
      std::printf("%s: nothing changed\n", path.c_str());
      continue;
    }
    if (!save_return_over(path, line.backup, why)) {
      bad_file(path, why);
      status = kNotWritten;
      continue;
    }
    for (const std::string& c : changed) std::printf("%s: %s\n", path.c_str(), c.c_str());
    if (changed.empty()) std::printf("%s: the results table changed\n", path.c_str());
  }
  return status;
}

int print_verb(const VerbLine& line) {
  std::string bytes;
  const int left_out = print_returns_to(line.files, line.print, bytes, bad_file);
  if (left_out == kNoPrinterDriver) {
    std::fprintf(stderr, "pa91 print: %s\n", screen::message_text(screen::kMsgNoPrintDriver) + 1);
    return kBadFile;
  }
  if (left_out == kLaserNeedsHp) {
    std::fprintf(stderr,
                 "pa91 print: laser mode needs an HP printer (--printer=laserjet or deskjet)\n");
    return kUsage;
  }
  if (left_out == static_cast<int>(line.files.size())) return kBadFile;
  std::string why;
  if (!line.out.empty()) {
    if (!platform::replace_host_file(line.out, bytes, "", kSaveWaitMs, why)) {
      bad_file(line.out, why);
      return kNotWritten;
    }
  } else {
    // The printer ports' PDF path: the renderer reads the bytes as the printer would.
    auto& printer = platform::machine().printer;
    const char type = config::options().PrinterType;
    const std::string name(1, type >= '1' && type <= '6' ? type : '6');
    std::error_code ec;
    const std::string pdf = std::filesystem::absolute(line.pdf, ec).string();
    printer.set_target(4, "pdf=" + name + ":" + pdf);
    bool sent = true;
    for (const char b : bytes) sent = sent && printer.put_byte(4, static_cast<uint8_t>(b));
    if (!printer.close_port(4) || !sent) {
      bad_file(line.pdf, "the PDF could not be made");
      return kNotWritten;
    }
  }
  return left_out > 0 ? kBadFile : kOk;
}

}  // namespace

namespace {
int run_started_verb(const VerbLine& line);
}  // namespace

int verb_position(int argc, const char* const* argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    for (const char* verb : kVerbs)
      if (std::strcmp(argv[i], verb) == 0) return i;
    if (!machine_option(argv[i])) return 0;
  }
  return 0;
}

int run_verb(int argc, char** argv) {
  VerbLine line;
  std::string error;
  const int verb_at = verb_position(argc, argv);
  if (verb_at == 0 || !parse_verb_line(argc, argv, verb_at, line, error)) {
    std::fprintf(stderr, "%s\n", error.empty() ? "pa91: no verb" : error.c_str());
    return kUsage;
  }
  if (!start_machine(line, error)) {
    const bool named = error.rfind("pa91", 0) == 0;
    std::fprintf(stderr, "%s%s\n", named ? "" : "pa91: ", error.c_str());
    return kUsage;
  }
  Progress progress(line.files.size());
  g_progress = &progress;
  const int status = run_started_verb(line);
  g_progress = nullptr;
  return status;
}

namespace {

int run_started_verb(const VerbLine& line) {
  if (line.verb == "show") return show(line);
  if (line.verb == "export") return export_return(line);
  if (line.verb == "check") return check(line);
  if (line.verb == "recalc") return recalc(line);
  if (line.verb == "print") return print_verb(line);
  return import_return(line);
}

}  // namespace

}  // namespace commands
