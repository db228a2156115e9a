// The form editor headless on the shipped screens and tax forms: a keystroke in the
// PA-40 that changes an amount, as the editor handles it (the line editor, storing
// the value, the field check, then the redraw: recalculate_chain, the key bar and
// header, the page, the title and page number, and the result line).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "frame/new_return.h"
#include "input/line_editor.h"
#include "input/validation.h"
#include "platform/machine.h"
#include "program_data.h"
#include "support/fake_console.h"
#include "support/test_support.h"

namespace {

using namespace forms;

constexpr int kIncomePage = 2;
constexpr int kCompensation = 26;  // PA-40 line 1a, a money field
constexpr uint16_t kTab = 0x0F09;

// The program started on a private copy of the drive image, a new return open.
class OpenReturn {
 public:
  OpenReturn() {
    test_support::make_drive_image(dir_.path());

    reset_program_data();
    auto machine = std::make_unique<platform::Machine>();
    auto console = std::make_unique<screen_test::FakeConsole>();
    console_ = console.get();
    machine->console = std::move(console);
    machine->disk.mount('C', dir_.path());
    platform::install_machine(std::move(machine));
    auto& disk = platform::machine().disk;
    disk.set_current_drive(2);
    disk.change_directory("C:\\PA91");
    frame::start_up("C:\\PA91\\PA91");
    ok_ = frame::check_work_space('1') == 1;
    reset_return_state();
    frame::start_new_return(kPA40);  // no keys: the editor is left at once
    ok_ = ok_ && load_definition(kPA40) == 1;
  }
  ~OpenReturn() {
    delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
  }
  bool ok() const { return ok_; }
  screen_test::FakeConsole& console() { return *console_; }

 private:
  test_support::TempDir dir_;
  screen_test::FakeConsole* console_ = nullptr;
  bool ok_ = false;
};

// One digit typed at the start of line 1a (it replaces the amount), Tab to leave the
// field, the check, and the redraw the editor makes after a change it recalculates.
void BM_EditorAmountKeystroke(benchmark::State& state) {
  OpenReturn r;
  if (!r.ok()) {
    state.SkipWithError("the drive image could not be started");
    return;
  }
  editor::redraw_editor(0, kPA40, kIncomePage);
  int digit = 0;
  for (auto _ : state) {
    r.console().keys = {static_cast<uint16_t>('1' + digit), kTab};
    digit = (digit + 1) % 9;
    const int key = input::edit_field(kCompensation);
    benchmark::DoNotOptimize(key);
    input::validate_field(kPA40, kCompensation);
    editor::redraw_editor(0, kPA40, kIncomePage);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorAmountKeystroke)->Repetitions(5)->ReportAggregatesOnly(true);

// The redraw alone, for comparison.
void BM_EditorRedraw(benchmark::State& state) {
  OpenReturn r;
  if (!r.ok()) {
    state.SkipWithError("the drive image could not be started");
    return;
  }
  for (auto _ : state) editor::redraw_editor(0, kPA40, kIncomePage);
}
BENCHMARK(BM_EditorRedraw)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
