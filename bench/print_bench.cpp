// Printing a return of 100 copies (every form, two-copy forms twice, the rest
// Statements, every field filled) into its .LDT file, the whole run, in each of the
// four modes: print files of a full page per form and section (60 lines, a caption
// and a field value on each), a 4 KB laser form image per page in Laser mode. And
// what a look for Esc costs beside the byte it guards.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dialogs/print_jobs.h"
#include "editor/return_forms_list.h"
#include "editor/support.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "platform/console_headless.h"
#include "platform/machine.h"
#include "print/composition.h"
#include "print/output.h"
#include "print/print_run.h"
#include "program_data.h"
#include "return_fixture.h"
#include "screen/keyboard.h"
#include "support/forms_choice.h"

namespace {

namespace fs = std::filesystem;
using namespace forms;

// A page of 60 lines in one section: caption, then a field value (or a symbol on
// the combined pages' first line).
std::string page(char section, int fields, const std::string& symbols) {
  std::string s = "//";
  s += section;
  s += static_cast<char>(228);
  s += '1';
  if (section == '2') s += std::string("\xF4") + "LASER*";
  s += symbols;
  for (int i = 0; i < 60; ++i) {
    s += static_cast<char>(223);
    s += static_cast<char>(3);
    s += "Line " + std::to_string(i + 1) + " ";
    s += static_cast<char>(137);  // "amount"
    s += " of the caption, with dots ........";
    s += static_cast<char>(223);
    s += static_cast<char>(56);
    s += static_cast<char>(225);
    s += static_cast<char>(fields > 0 ? i % fields : 0);
    s += static_cast<char>(221);
  }
  s += static_cast<char>(240);
  return s;
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The program with the return built, on a headless console; printing goes to files.
struct Setup : bench::HundredCopyReturn {
  // With `own_files` the pages below replace the shipped print files and images.
  explicit Setup(bool own_files = true)
      : HundredCopyReturn(
            "pa91-print-bench",
            [](platform::Machine& m) {
              std::string error;
              return platform::make_headless_console("", m.clock, m.memory, false, error);
            },
            [](int seed, int j) { return seed * 100003 + j * 7919; }) {
    std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
    std::strcpy(config::options_state().options.PrinterSetupString, "\\27 E");
    if (!own_files) return;
    const std::pair<const char*, std::string> files[] = {
        {"PA40", ""},
        {"PAUE2SP", "\xE3SP*\xE3UE2*"},
        {"PAU2", ""},
        {"PAABDG",
         "\xE3"
         "A*\xE3"
         "B*\xE3"
         "D*\xE3G*"},
        {"PAG", ""},
        {"PAUE", ""},
        {"PADC", ""},
        {"PASPW", ""},
    };
    for (const auto& [name, symbols] : files) {
      const std::string body = page('1', 20, symbols) + page('2', 20, symbols);
      write(root / "PA91" / (std::string(name) + ".P91"), body);
      // The disk cuts DOT names to 8.3 as DOS does.
      const std::string dot = ("DOT" + std::string(name)).substr(0, 8);
      write(root / "PA91" / (dot + ".P91"), page('4', 20, symbols));
    }
    write(root / "PA91" / "LASER.HP", std::string(4096, '\x1B'));
  }
};

// Prints every form of the return, one copy each, into its .LDT file, once an
// iteration, in the print mode already chosen.
void print_whole_return(benchmark::State& state, const Setup& setup) {
  auto& o = config::options_state().options;
  o.PrintToFile = 'Y';
  o.FormChoice = '1';
  o.CopyCount = '1';
  for (auto _ : state) {
    print::build_setup_bytes();
    if (print::print_run(test_support::editor_forms_choice(), dialogs::print_run_notice()) !=
            print::RunResult::printed ||
        print::close_print_output() != 1) {
      state.SkipWithError("the run failed");
      break;
    }
  }
  state.counters["bytes"] =
      static_cast<double>(fs::file_size(setup.root / "RETURNS" / "BENCH.LDT"));
}

// The whole run of the 100-copy return in mode 1 Draft, 2 Data Only, 3 Laser,
// 4 Graphic.
void BM_PrintReturnToFile(benchmark::State& state) {
  Setup setup;
  if (!setup.full()) {
    state.SkipWithError("the return could not be built");
    return;
  }
  auto& o = config::options_state().options;
  o.PrintMode = o.SubstituteMode = static_cast<char>('0' + state.range(0));
  print_whole_return(state, setup);
}
BENCHMARK(BM_PrintReturnToFile)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same with the shipped print files and laser images.
void BM_PrintReturnShippedFiles(benchmark::State& state) {
  Setup setup(false);
  if (!setup.full()) {
    state.SkipWithError("the return could not be built");
    return;
  }
  auto& o = config::options_state().options;
  o.PrintMode = static_cast<char>('0' + state.range(0));
  o.SubstituteMode = o.PrintMode == '4' ? '1' : o.PrintMode;
  print_whole_return(state, setup);
}
BENCHMARK(BM_PrintReturnShippedFiles)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One print-file byte, all of it: read, looked for Esc before, interpreted, its
// share of the output written (a Draft page of captions and field values).
void BM_PrintFileByte(benchmark::State& state) {
  Setup setup;
  std::string file;
  for (int i = 0; i < 10; ++i) file += page('1', 20, "");
  write(setup.root / "PA91" / "PA40.P91", file);
  config::options_state().options.PrintToFile = 'Y';
  config::options_state().options.PrintMode = '1';
  print::form_copy_wanted(kPA40);
  // Shown and polled for Esc as the program's run is.
  print::open_print_output(config::print_settings(), dialogs::print_run_notice());
  for (auto _ : state)
    if (print::print_form_copy(0) != print::RunResult::printed)
      state.SkipWithError("the copy did not print");
  print::close_print_output();
  // Seconds per print-file byte ("25n" is 25 ns).
  state.counters["per_byte"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(file.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintFileByte);

// One look for Esc, as the interpreter makes it before every byte, on the console
// of a headless run.
void BM_PollForEsc(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) benchmark::DoNotOptimize(screen::poll_key());
}
BENCHMARK(BM_PollForEsc);

// One byte into the .LDT file, the cost the look is weighed against.
void BM_PutPrintByte(benchmark::State& state) {
  Setup setup;
  config::options_state().options.PrintToFile = 'Y';
  print::open_print_output();
  uint8_t b = 0;
  for (auto _ : state) print::put_print_byte(b++);
  print::close_print_output();
}
BENCHMARK(BM_PutPrintByte);

}  // namespace
