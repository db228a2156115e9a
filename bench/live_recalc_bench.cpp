// "Recalculate as you type": what leaving a changed field costs on top of the keystroke
// when the setting is on, in the 100-copy return: the editor's redraw as F4 gives it
// (recalculate_chain of the copy, the key bar and header, the page, the title and page
// number, the result line). Argument 0 edits the PA-40 (page 2, its chain is itself),
// argument 1 the return's last Statement (its chain runs up to the PA-40).
#include <benchmark/benchmark.h>

#include "editor/editor.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/records.h"
#include "platform/console.h"
#include "return_fixture.h"

namespace {

using namespace forms;

struct Setup : bench::HundredCopyReturn {
  Setup()
      : HundredCopyReturn(
            "pa91-live-recalc-bench",
            [](platform::Machine&) { return platform::make_answering_console(0x011B); },
            [](int seed, int j) { return seed * 1000 + j; }) {}
};

void BM_LeaveChangedFieldWithLiveRecalculation(benchmark::State& state) {
  Setup setup;
  if (!setup.full()) {
    state.SkipWithError("the return could not be built");
    return;
  }
  const int copy = state.range(0) == 0 ? 0 : forms::copies_state().last_copy_index;
  const int form = forms::copies_state().CopyTable[copy].form;
  const int page = form == kPA40 ? 2 : 1;
  if (load_definition(form) != 1) {
    state.SkipWithError("the form could not be loaded");
    return;
  }
  switch_copy(form, copy);
  state.counters["depth"] = forms::copies_state().CopyTable[copy].depth;
  for (auto _ : state) editor::redraw_editor(copy, form, page);
  benchmark::DoNotOptimize(forms::records_state().pa40_record[0]);
}
BENCHMARK(BM_LeaveChangedFieldWithLiveRecalculation)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
