// Recalculation speed: recalculate_return over a full return of 100 copies (every
// form, the multi-copy forms swapped through the work file kept open, most copies
// Statements), and recalculate_chain from a Statement three levels deep.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "compute/recalculate.h"
#include "compute/record_fields.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/video.h"
#include "support/tax_forms_fixture.h"
#include "support/test_support.h"

namespace {

using namespace forms;
using compute::RecordFields;

// DE91.S91 with the PA-40's filing status and boxes (fields 16, 19, 20, 23) "B".
std::string tax_forms_file() {
  return test_support::tax_forms_file([](int form, int index, int room) {
    return test_support::kind_for_room(form, index, room, {16, 19, 20, 23});
  });
}

// Limits by form number. The three 2s match the three forms that the constructor below adds twice,
// and 99 leaves room for its 87 Statements.
const uint8_t kMaxCopiesOf[12] = {0, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 99};

CopyRecord& copy(int i) {
  return forms::copies_state().CopyTable[i];
}

// Brings copy `c` into memory and returns a view of its fields. The PA-40 has a record of its own,
// but the other forms share FormRecordBuffer, so finish writing through one view before calling
// this for another copy.
RecordFields edit(int c) {
  const int f = copy(c).form;
  load_definition(f);
  switch_copy(f, c);
  make_resident(f);
  return RecordFields(
      f, f == kPA40 ? forms::records_state().pa40_record : forms::records_state().FormRecordBuffer);
}

// A Statement on a line of a copy, as the supporting-detail command attaches one,
// with `lines` amounts.
int attach_statement(int parent, int field, int lines) {
  const int n = test_support::attach_statement(parent, field);
  // A negative result is no index into CopyTable, so it goes back to the caller before `edit` can
  // use it.
  if (n < 0) return n;
  RecordFields s = edit(n);
  // Amounts go into every second field from 4 and differ by copy: copy 20 with 3 lines gets 1020,
  // 2020 and 3020 in fields 4, 6 and 8.
  for (int j = 0; j < lines; ++j) s.set_money(4 + 2 * j, 1000 * (j + 1) + n);
  return n;
}

// The return of 100 copies on a drive C: in a temporary folder; built once.
class BenchReturn {
 public:
  BenchReturn() {
    ok_ = test_support::start_on_tax_forms(dir_.path(), tax_forms_file(), kMaxCopiesOf, 2);
    RecordFields p(kPA40, forms::records_state().pa40_record);
    p.set_money(26, 5000000);

    const int a = add_form(kScheduleA), b = add_form(kScheduleB), d = add_form(kScheduleD);
    const int dc = add_form(kScheduleDContinuation), sp = add_form(kScheduleSP);
    const int w = add_form(kSPWorksheet);
    int g[2], ue[2], ue2[2];
    for (int k = 0; k < 2; ++k) {
      g[k] = add_form(kScheduleG);
      ue[k] = add_form(kScheduleUE);
      ue2[k] = add_form(kScheduleUE2);
    }
    // Each view is filled before the next `edit` call, which may reuse the buffer under it.
    for (int k = 0; k < 2; ++k) {
      RecordFields gf = edit(g[k]);
      gf.set_money(2, 100000 * (k + 1));
      RecordFields u = edit(ue[k]);
      for (int f : {12, 13, 14}) u.set_ch(f, 'Y');
      u.set_money(28, 1);
      u.set_money(29, 3);
      u.set_money(78, 1000);
    }
    RecordFields wf = edit(w);
    wf.set_i16(0, 2);

    // 87 Statements on lines of every kind of copy.
    for (int f : {44, 59, 48, 49, 50, 51}) attach_statement(0, f, 3);
    for (int r = 0; r < 10; ++r) {
      attach_statement(a, 2 * r + 1, 2);
      attach_statement(b, 2 * r + 1, 2);
    }
    for (int r = 0; r < 3; ++r) attach_statement(d, 8 * r + 4, 1);
    // Each pass overwrites `chain_statement_`, so it ends as the Statement on field 156 (8 * 19 +
    // 4), the starting point of the chain benchmark.
    for (int r = 0; r < 20; ++r) chain_statement_ = attach_statement(dc, 8 * r + 4, 4);
    for (int k = 0; k < 2; ++k) {
      attach_statement(g[k], 3, 1);
      for (int f = 6; f <= 9; ++f) {
        attach_statement(ue[k], f, 2);
        attach_statement(ue2[k], f, 2);
      }
    }
    // The forms and the Statements so far make 13 + 67 = 80 copies. Ten passes of two add the last
    // 20, and both checks keep the index from passing kMaxCopies - 1.
    for (int r = 1; r <= 10 && forms::copies_state().last_copy_index < kMaxCopies - 1; ++r) {
      attach_statement(w, 3 * r + 1, 1);
      if (forms::copies_state().last_copy_index < kMaxCopies - 1) attach_statement(w, 3 * r + 2, 1);
    }
    (void)sp;
    // One untimed run, so that the timed ones start from a return already calculated.
    compute::recalculate_return();
  }
  // The work file is deleted while its machine is still installed. `dir_` is destroyed only after
  // this body has run.
  ~BenchReturn() {
    delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
  }
  int chain_statement() const { return chain_statement_; }
  bool ok() const { return ok_; }

 private:
  test_support::TempDir dir_;
  bool ok_ = false;
  int chain_statement_ = 0;
};

BenchReturn& bench_return() {
  // Built on the first call and shared by both benchmarks and all their repetitions. That call
  // comes before the timed loop, so building is not measured.
  static BenchReturn r;
  return r;
}

void BM_RecalculateReturn(benchmark::State& state) {
  if (!bench_return().ok()) {
    state.SkipWithError("the return could not be built");
    return;
  }
  state.counters["copies"] = forms::copies_state().last_copy_index + 1;
  for (auto _ : state) compute::recalculate_return();
  benchmark::DoNotOptimize(forms::records_state().pa40_record[0]);
}
BENCHMARK(BM_RecalculateReturn)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_RecalculateChainFromStatement(benchmark::State& state) {
  if (!bench_return().ok()) {
    state.SkipWithError("the return could not be built");
    return;
  }
  const int s = bench_return().chain_statement();
  state.counters["depth"] = copy(s).depth;
  // Brings the Statement into memory before timing starts, so the first pass does not pay for
  // loading it.
  edit(s);
  for (auto _ : state) compute::recalculate_chain(s);
  benchmark::DoNotOptimize(forms::records_state().pa40_record[0]);
}
BENCHMARK(BM_RecalculateChainFromStatement)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
