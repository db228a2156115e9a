// Swapping the copies of a multi-copy form through the work file: one switch writes
// the current copy's slot and reads the other's, in both work-file modes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/video.h"

namespace {

using namespace forms;

// Two Schedule UE copies (the largest multi-copy record) already in the work file,
// with the definition in the working tables so no definition file is read.
struct Setup {
  std::filesystem::path dir;

  explicit Setup(int mode) {
    dir = std::filesystem::temp_directory_path() /
          ("pa91-copies-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    reset_program_data();
    auto machine = std::make_unique<platform::Machine>();
    machine->disk.mount('C', dir.string());
    platform::install_machine(std::move(machine));
    screen::init_video();
    config::options_state().WorkFileMode = mode;
    std::strcpy(config::options_state().options.TempDir, "C:\\");
    std::strcpy(forms::work_file_state().WorkFilePath, "C:\\TEMP!.S91");
    if (mode == 2) create_work_file();

    for (int f = 0; f < kFormCount; ++f) form_entry(f).record_size = kRecordSizes[f];
    set_up_far_memory();
    FormEntry& ue = form_entry(kScheduleUE);
    ue.max_copies = 2;
    ue.last_field = 79;
    for (int i = 0; i < 80; ++i) forms::definition_state().form_fields[i].type = kTypeMoney;
    bind_fields(kScheduleUE);
    forms::definition_state().WorkingForm = kScheduleUE;
    select_form(kScheduleUE);
    auto& copies = forms::copies_state();
    copies.last_copy_index = 2;
    copies.CopyTable[1].form = copies.CopyTable[2].form = kScheduleUE;
    ue.current_copy = 1;
    switch_copy(kScheduleUE, 2);
    switch_copy(kScheduleUE, 1);
  }
  ~Setup() {
    delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_SwitchCopy(benchmark::State& state) {
  Setup setup(static_cast<int>(state.range(0)));
  int next = 2;
  for (auto _ : state) {
    if (switch_copy(kScheduleUE, next) != 1) {
      state.SkipWithError("switch_copy failed");
      break;
    }
    next = 3 - next;
  }
}
BENCHMARK(BM_SwitchCopy)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Bringing another form into the record buffer (the Statement, the largest record).
void BM_MakeResident(benchmark::State& state) {
  Setup setup(2);
  int form = kScheduleA;
  for (auto _ : state) {
    make_resident(form);
    form = form == kScheduleA ? kStatement : kScheduleA;
  }
}
BENCHMARK(BM_MakeResident);

}  // namespace
