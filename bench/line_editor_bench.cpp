// Typing into the PA-40 headless, with the shipped DE91.S91 and PASCRN1.S91 of the
// drive image: the line editor alone (keys into a money field, normalising, storing
// and the field check), and an amount changed as the form editor then goes on with it
// (recalculate_chain, the page drawn again, the result line).
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "compute/recalculate.h"
#include "config/options.h"
#include "editor/editor.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "input/line_editor.h"
#include "input/validation.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "support/fake_console.h"

namespace {

using namespace forms;

constexpr int kPage = 2;
constexpr int kAmountField = 26;  // line 1a, gross compensation ($)
constexpr uint16_t kTab = 0x0F09;

class Pa40 {
 public:
  Pa40() {
    reset_program_data();
    auto machine = std::make_unique<platform::Machine>();
    auto console = std::make_unique<screen_test::FakeConsole>();
    console_ = console.get();
    machine->console = std::move(console);
    const std::string home = PA91_HOME;
    machine->disk.mount('C', home.substr(0, home.rfind('/')));
    platform::install_machine(std::move(machine));
    auto& disk = platform::machine().disk;
    disk.set_current_drive(2);
    disk.change_directory("C:\\PA91");
    screen::init_video();
    config::apply_defaults();
    read_form_catalogue();
    set_up_far_memory();
    std::strcpy(forms::definition_state().ScreenFile, "PASCRN1.S91");
    ok_ = load_definition(0) == 1;
    reset_return_state();
    ok_ = ok_ && load_definition(kPA40) == 1;
    clear_form(kPA40);
    auto& copy = forms::copies_state().CopyTable[0];
    copy.form = kPA40;
    copy.ordinal = 1;
    form_entry(kPA40).copy_count = 1;
    screen::screen_state().keys.page_keys = true;
    redraw();
  }
  ~Pa40() { platform::install_machine(std::make_unique<platform::Machine>()); }
  bool ok() const { return ok_; }

  // Types the keys into the amount field and checks it, as the form editor does.
  void type(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) console_->keys.push_back(static_cast<uint8_t>(*p));
    console_->keys.push_back(kTab);
    select_form(kPA40);
    input::edit_field(kAmountField);
    input::validate_field(kPA40, kAmountField);
  }

  // The editor's redraw after an entry.
  void redraw() {
    compute::recalculate_chain(0);
    screen::screen_state().CurrentAttr = screen::screen_state().attrs.ClearAttr;
    screen::clear_window(1, 1, 25, 80);
    select_form(0);
    screen::draw_key_bar();
    draw_page(0, 1, 1);
    select_form(kPA40);
    draw_page(kPA40, kPage, 1);
    editor::show_result_line();
  }

 private:
  screen_test::FakeConsole* console_ = nullptr;
  bool ok_ = false;
};

// Four digits and Tab into line 1a: five keystrokes per iteration.
void BM_LineEditorAmount(benchmark::State& state) {
  Pa40 pa40;
  if (!pa40.ok()) {
    state.SkipWithError("the drive image has no PA-40 definition");
    return;
  }
  int n = 0;
  const char* amounts[] = {"1234", "5678"};
  for (auto _ : state) pa40.type(amounts[n++ & 1]);
  state.counters["keys"] = benchmark::Counter(
      5, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineEditorAmount);

// One digit typed over the amount and Tab, then the editor's recalculation and
// redraw: the whole cost of changing an amount by a keystroke.
void BM_AmountChangeWithRedraw(benchmark::State& state) {
  Pa40 pa40;
  if (!pa40.ok()) {
    state.SkipWithError("the drive image has no PA-40 definition");
    return;
  }
  int n = 0;
  const char* digits[] = {"7", "8"};
  for (auto _ : state) {
    pa40.type(digits[n++ & 1]);
    pa40.redraw();
  }
}
BENCHMARK(BM_AmountChangeWithRedraw);

}  // namespace
