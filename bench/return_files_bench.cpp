// Saving and loading a return with 100 copies (every form, two-copy forms twice, the
// rest Statements, every field filled: about 230 KB), wall-clock time including the
// flushes to stable storage: a save writes the ".$$$", flushes it, puts it in place
// of the ".PA1" (with or without a backup) and flushes the folder. The drive lies in
// the temporary folder, or under PA91_BENCH_DIR when that is set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "editor/support.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "platform/machine.h"
#include "program_data.h"
#include "returns/return_reader.h"
#include "returns/return_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace forms;

void fill_every_field(int copy, int seed) {
  const int form = forms::copies_state().CopyTable[copy].form;
  load_definition(form);
  switch_copy(form, copy);
  auto& records = forms::records_state();
  for (int j = 0; j < loaded_field_count(form); ++j) {
    const FieldDescriptor& f = records.current_fields[j];
    if (f.storage == nullptr || f.storage == records.field_scratch) continue;
    switch (f.type & 0x0F) {
      case kTypeA:
        std::memset(f.storage, 'A' + (seed + j) % 26, f.width);
        f.storage[f.width] = 0;
        break;
      case kTypeB:
      case kTypeY:
        *f.storage = 'Y';
        break;
      case kTypeI:
        put_i16(f.storage, static_cast<int16_t>(seed + j));
        break;
      default:
        put_i32(f.storage, seed * 1000 + j);
        break;
    }
  }
}

// The program started on a private copy of the drive image, with the return built.
struct Setup {
  fs::path root;

  explicit Setup(uint16_t answer) {
    // PA91_BENCH_DIR puts the drive elsewhere (another file system, a RAM disk).
    const char* where = std::getenv("PA91_BENCH_DIR");
    root = (where != nullptr ? fs::path(where) : fs::temp_directory_path()) /
           ("pa91-return-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "PA91");
    fs::create_directories(root / "RETURNS");
    for (const auto& e : fs::directory_iterator(PA91_HOME))
      if (e.is_regular_file()) fs::copy_file(e.path(), root / "PA91" / e.path().filename());
    reset_program_data();
    auto machine = std::make_unique<platform::Machine>();
    machine->console = platform::make_answering_console(answer);
    machine->disk.mount('C', root.string());
    machine->clock.set_fixed(true);
    platform::install_machine(std::move(machine));
    platform::machine().disk.set_current_drive(2);
    frame::start_up("C:\\PA91\\PA91");
    std::strcpy(config::options_state().options.ReturnDir, "C:\\RETURNS");
    std::strcpy(config::options_state().options.TempDir, "C:\\");
    std::strcpy(forms::work_file_state().WorkFilePath, "C:\\TEMP!.S91");
    config::options_state().WorkFileMode = 2;
    create_work_file();

    reset_return_state();
    load_definition(kPA40);
    clear_form(kPA40);
    CopyRecord& pa40 = forms::copies_state().CopyTable[0];
    pa40 = CopyRecord{};
    pa40.form = kPA40;
    pa40.ordinal = 1;
    std::memcpy(pa40.line_label, "   ", 4);
    std::memset(pa40.description, ' ', 20);
    for (int f = 2; f <= 10; ++f) add_form(f);
    add_form(kScheduleG);
    add_form(kScheduleUE);
    add_form(kScheduleUE2);
    while (forms::copies_state().last_copy_index < kMaxCopies - 1)
      if (create_supporting_copy(kStatement, 0, 26) < 0) break;
    for (int c = 0; c <= forms::copies_state().last_copy_index; ++c) fill_every_field(c, c);
    load_definition(kPA40);
    std::memcpy(forms::work_file_state().ReturnName, "BENCH   ", 9);
  }
  ~Setup() {
    delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  bool full() const { return forms::copies_state().last_copy_index == kMaxCopies - 1; }
};

// Replacing the saved return: argument 1 keeps a backup, 2 does not.
void BM_SaveReturn(benchmark::State& state) {
  Setup setup(static_cast<uint16_t>('0' + state.range(0)));
  if (!setup.full() || returns::save_return("C:\\RETURNS") != 1) {
    state.SkipWithError("the return could not be built or saved");
    return;
  }
  for (auto _ : state) {
    if (returns::save_return("C:\\RETURNS") != 1) {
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
  if (!setup.full() || returns::save_return("C:\\RETURNS") != 1) {
    state.SkipWithError("the return could not be built or saved");
    return;
  }
  for (auto _ : state) {
    // The return menu gives every load a fresh work file.
    state.PauseTiming();
    create_work_file();
    state.ResumeTiming();
    if (returns::load_return() != 1) {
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
