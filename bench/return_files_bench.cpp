// Saving and loading a return with 100 copies (every form, two-copy forms twice, the
// rest Statements, every field filled: about 230 KB), wall-clock time including the
// flushes to stable storage: a save writes the ".$$$", flushes it, puts it in place
// of the ".PA1" (with or without a backup) and flushes the folder. The drive lies in
// the temporary folder, or under PA91_BENCH_DIR when that is set.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "dialogs/return_list.h"
#include "dialogs/save_dialog.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "return_fixture.h"
#include "returns/return_reader.h"
#include "returns/return_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace forms;

// The program with the return built; its console answers every question with ANSWER.
struct Setup : bench::HundredCopyReturn {
  explicit Setup(uint16_t answer)
      : HundredCopyReturn(
            "pa91-return-bench",
            [answer](platform::Machine&) { return platform::make_answering_console(answer); },
            [](int seed, int j) { return seed * 1000 + j; }) {}
};

// Replacing the saved return: argument 1 keeps a backup, 2 does not.
void BM_SaveReturn(benchmark::State& state) {
  Setup setup(static_cast<uint16_t>('0' + state.range(0)));
  if (!setup.full() || dialogs::save_return_file("C:\\RETURNS") != 1) {
    state.SkipWithError("the return could not be built or saved");
    return;
  }
  for (auto _ : state) {
    if (dialogs::save_return_file("C:\\RETURNS") != 1) {
      state.SkipWithError("save failed");
      break;
    }
  }
  state.counters["bytes"] =
      static_cast<double>(fs::file_size(setup.root / "RETURNS" / "BENCH.PA1"));
}
BENCHMARK(BM_SaveReturn)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LoadReturn(benchmark::State& state) {
  Setup setup('2');
  if (!setup.full() || dialogs::save_return_file("C:\\RETURNS") != 1) {
    state.SkipWithError("the return could not be built or saved");
    return;
  }
  for (auto _ : state) {
    // The return menu gives every load a fresh work file.
    state.PauseTiming();
    create_work_file();
    state.ResumeTiming();
    if (dialogs::load_named_return() != 1) {
      state.SkipWithError("load failed");
      break;
    }
  }
}
BENCHMARK(BM_LoadReturn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
