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

namespace {

using namespace forms;
using compute::RecordFields;

// Builds one return on a temporary drive and times two recalculation entry points against it. A
// synthetic definition file supplies the forms, the copy table is filled with forms and
// Statements, and edit brings a copy into the record buffers before its fields are set. Everything
// lives in the program's global state, so both benchmarks share the return that bench_return
// builds on first use. The constructor sets record sizes, definition offsets and the work file
// before it loads the first form.
struct LineLabel {
  int form, field, support;
  const char* label;
};
// A row gives the form, the field index, the support byte and the label that tax_forms_file
// appends to that field; fields without a row get neither.
const LineLabel kLineLabels[] = {
    {1, 29, 7, "UE"}, {1, 30, 8, "UE2"}, {1, 33, 2, "A"},  {1, 34, 3, "B"},   {1, 38, 4, "D"},
    {1, 55, 5, "G"},  {1, 56, 6, "SP"},  {4, 24, 9, "DC"}, {6, 24, 10, "WK"},
};

// DE91.S91 with one page per tax form whose fields fit the record layouts.
std::string tax_forms_file() {
  // The first 48 bytes are a directory of twelve 4-byte slots. Forms 1 to 11 fill slots 0 to 10,
  // and the last slot stays zero.
  std::string out(48, '\0'), body;
  for (int f = 1; f <= 11; ++f) {
    // Offsets count from the start of the file, hence the 48 added to the body written so far:
    // form 1 starts at 48.
    put_i32(reinterpret_cast<uint8_t*>(&out[4 * (f - 1)]), static_cast<int32_t>(48 + body.size()));
    body += "-";
    body += '\0';
    const RecordLayout* layout = record_layout(f);
    for (int i = 0; i < layout->field_count; ++i) {
      const int room = layout->fields[i].room;
      // The type follows from the room the layout gives the field: 1, 2 and 4 bytes become
      // one-character, integer and money fields, and any other size is text one character narrower
      // than its room.
      uint8_t type = kTypeA, width = static_cast<uint8_t>(room - 1);
      if (room == 1) {
        type = f == 1 && (i == 16 || i == 19 || i == 20 || i == 23) ? kTypeB : kTypeY;
        width = 1;
      } else if (room == 2) {
        type = kTypeI, width = 5;
      } else if (room == 4) {
        type = kTypeMoney, width = 12;
      }
      // Two position bytes keep fields apart: the first runs from 1 to 20, the second steps by 10
      // after every 20 fields. Field 45 gets 6 and 21.
      body += static_cast<char>(1 + i % 20);
      body += static_cast<char>(1 + i / 20 * 10);
      body += static_cast<char>(type);
      body += static_cast<char>(width);
      for (const LineLabel& l : kLineLabels)
        if (l.form == f && l.field == i) {
          body += static_cast<char>(l.support);
          body += l.label;
        }
      // This byte closes the field after the optional support byte and label, so those must come
      // before it.
      body += '\xFF';
    }
    body += '~';
  }
  return out + body;
}

// Indexed by form number; entry 11, the Statement, leaves room for the 87 copies attached below.
const uint8_t kMaxCopiesOf[12] = {0, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 99};

CopyRecord& copy(int i) {
  return forms::copies_state().CopyTable[i];
}

// Makes copy c current and resident, then wraps the buffer its form uses. Every form but the PA-40
// shares FormRecordBuffer, so finish setting fields before calling edit for another copy.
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
  auto& copies = forms::copies_state();
  // The new copy takes the next free index in the copy table; the caller makes sure there is room.
  const int n = ++copies.last_copy_index;
  FormEntry& e = form_entry(kStatement);
  CopyRecord& r = copy(n);
  r = CopyRecord{};
  r.form = kStatement;
  r.ordinal = ++e.copy_count;
  r.parent_form = copy(parent).form;
  r.parent_ordinal = copy(parent).ordinal;
  r.parent_field = r.parent_field2 = static_cast<uint8_t>(field);
  // A copy that points to itself ends the chain of its form; the next Statement attached
  // overwrites this link.
  r.next_copy = static_cast<uint8_t>(n);
  r.depth = static_cast<uint8_t>(copy(parent).depth + 1);
  std::memset(r.description, ' ', 20);
  // The previous last copy is linked to the new one before last_copy moves on, or the chain would
  // lose its tail.
  if (r.ordinal == 1)
    e.first_copy = static_cast<uint8_t>(n);
  else
    copy(e.last_copy).next_copy = static_cast<uint8_t>(n);
  e.last_copy = static_cast<uint8_t>(n);
  // The link bytes are kept per form, not per copy, so the parent must be the current copy before
  // its link is written. With two Schedule G copies, the link would otherwise land on whichever
  // was current.
  edit(parent);
  forms::records_state().link_bytes[copy(parent).form][field] = static_cast<uint8_t>(n);
  RecordFields s = edit(n);
  clear_form(kStatement);
  // Amounts go into every second field from 4, and adding n makes them differ between Statements:
  // for copy 20 with three lines, fields 4, 6 and 8 get 1020, 2020 and 3020.
  for (int j = 0; j < lines; ++j) s.set_money(4 + 2 * j, 1000 * (j + 1) + n);
  return n;
}

// The return of 100 copies on a drive C: in a temporary folder; built once.
class BenchReturn {
 public:
  // Copy 0 is the PA-40 and the twelve forms added next follow it, which leaves 87 of the 100
  // places for Statements.
  BenchReturn() {
    char tmpl[] = "/tmp/pa91-bench-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "";
    reset_program_data();
    auto machine = std::make_unique<platform::Machine>();
    machine->disk.mount('C', dir_);
    platform::install_machine(std::move(machine));
    // Drives count from A as 0, so 2 is C.
    platform::machine().disk.set_current_drive(2);
    screen::init_video();
    const std::string de91 = tax_forms_file();
    std::ofstream(dir_ + "/DE91.S91", std::ios::binary) << de91;
    for (int f = 0; f <= 11; ++f) {
      FormEntry& e = form_entry(f);
      e.record_size = kRecordSizes[f];
      e.max_copies = kMaxCopiesOf[f];
      // Form 0 has no slot in the directory, so its offset is not set here.
      if (f >= 1)
        e.definition_offset = get_i32(reinterpret_cast<const uint8_t*>(&de91[4 * (f - 1)]));
    }
    set_up_far_memory();
    config::options_state().WorkFileMode = 2;
    std::strcpy(config::options_state().options.TempDir, "C:\\");
    std::strcpy(forms::work_file_state().WorkFilePath, "C:\\TEMP!.S91");
    create_work_file();

    reset_return_state();
    forms::copies_state().last_copy_index = 0;
    load_definition(kPA40);
    clear_form(kPA40);
    copy(0) = CopyRecord{};
    copy(0).form = kPA40;
    copy(0).ordinal = 1;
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
    // Each copy's fields are set before the next edit, since both schedules use the same record
    // buffer.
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
    // The last of these twenty, on field 156 of the Schedule D continuation, is the one kept as
    // the start of the chain benchmark.
    for (int r = 0; r < 20; ++r) chain_statement_ = attach_statement(dc, 8 * r + 4, 4);
    for (int k = 0; k < 2; ++k) {
      attach_statement(g[k], 3, 1);
      for (int f = 6; f <= 9; ++f) {
        attach_statement(ue[k], f, 2);
        attach_statement(ue2[k], f, 2);
      }
    }
    // The Statements so far number 67; two on each of ten worksheet rows bring them to 87. The
    // limit is tested before each one because a row can fill the table halfway.
    for (int r = 1; r <= 10 && forms::copies_state().last_copy_index < kMaxCopies - 1; ++r) {
      attach_statement(w, 3 * r + 1, 1);
      if (forms::copies_state().last_copy_index < kMaxCopies - 1) attach_statement(w, 3 * r + 2, 1);
    }
    (void)sp;
    // One full pass here keeps the first calculation of the new return out of the timings.
    compute::recalculate_return();
  }
  // The work file goes first, while the machine that mounts its drive is still installed; the
  // folder is removed last.
  ~BenchReturn() {
    delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  int chain_statement() const { return chain_statement_; }

 private:
  std::string dir_;
  int chain_statement_ = 0;
};

// The static is built on the first call and destroyed at program exit, so the costly setup runs
// once across repetitions.
BenchReturn& bench_return() {
  static BenchReturn r;
  return r;
}

void BM_RecalculateReturn(benchmark::State& state) {
  bench_return();
  // The last index counts from 0, so 99 means 100 copies.
  state.counters["copies"] = forms::copies_state().last_copy_index + 1;
  for (auto _ : state) compute::recalculate_return();
  benchmark::DoNotOptimize(forms::records_state().pa40_record[0]);
}
BENCHMARK(BM_RecalculateReturn)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_RecalculateChainFromStatement(benchmark::State& state) {
  const int s = bench_return().chain_statement();
  state.counters["depth"] = copy(s).depth;
  // Brings the Statement in before timing starts, so this first swap is not measured.
  edit(s);
  for (auto _ : state) compute::recalculate_chain(s);
  benchmark::DoNotOptimize(forms::records_state().pa40_record[0]);
}
BENCHMARK(BM_RecalculateChainFromStatement)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
