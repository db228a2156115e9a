// Priming from federal return files of any bytes. The program's own data files come
// from a private copy of the build's drive image (the folder "c" beside this
// program's folder, or PA91_DRIVE_C); the work file goes to a private drive D:.
//
// An input is one byte that shapes the open return (bit 0: a Schedule UE, bit 1: a
// second one, bit 2: a Schedule UE2, bit 3: a Schedule A, bit 4: a full CopyTable),
// then the bytes of the federal file.
//
// After each input: no PA-40 copy beyond entry 0, no form with more copies than it
// may have, a CopyTable inside its 100 entries, and a refused file leaves the PA-40
// and the copies as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compute/prime.h"
#include "editor/support.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "platform/console_headless.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "program_data.h"
#include "program_drive.h"
#include "support/tax_forms_fixture.h"

namespace {

// Once per process, on drives of its own (program_drive.h), so that fuzzers run side
// by side (-jobs, -workers) each hold the lock of their own temporary folder.
bool set_up() {
  fuzz_program::set_up_program_drive();
  auto& m = platform::machine();
  m.console = std::make_unique<platform::HeadlessConsole>(
      platform::KeyScript{}, m.clock, m.memory, false, [](const std::string&) {}, [] {});
  frame::start_up("C:\\PA91\\PA91");
  auto& o = config::options_state().options;
  std::strcpy(o.TempDir, "D:\\");
  std::strcpy(o.FederalDataDir, "D:\\");
  std::strcpy(forms::work_file_state().WorkFilePath, "D:\\TEMP!.S91");
  config::options_state().WorkFileMode = 2;
  return true;
}

void add(int form) {
  if (forms::add_form(form) <= 0) std::abort();
}

void new_return(uint8_t shape) {
  // A fresh work file and a new return of the PA-40 alone, as a new return starts.
  forms::delete_work_file();
  if (forms::create_work_file() < 0 || !test_support::start_pa40_return()) std::abort();

  if (shape & 1) add(forms::kScheduleUE);
  if (shape & 2) add(forms::kScheduleUE);
  if (shape & 4) add(forms::kScheduleUE2);
  if ((shape & 8) || (shape & 16)) add(forms::kScheduleA);
  if (shape & 16) {
    const int schedule_a = forms::form_entry(forms::kScheduleA).first_copy;
    while (forms::copies_state().last_copy_index < forms::kMaxCopies - 1)
      if (editor::create_supporting_copy(forms::kStatement, schedule_a, 1) <= 0) std::abort();
  }
  forms::load_definition(forms::kPA40);
}

struct Snapshot {
  uint8_t pa40[forms::kPA40RecordSize];
  uint8_t last_copy_index;
  uint8_t counts[forms::kFormCount];
  char taxpayer[26];
};

Snapshot take() {
  Snapshot s;
  std::memcpy(s.pa40, forms::records_state().pa40_record, sizeof s.pa40);
  s.last_copy_index = forms::copies_state().last_copy_index;
  for (int f = 0; f < forms::kFormCount; ++f) s.counts[f] = forms::form_entry(f).copy_count;
  std::memcpy(s.taxpayer, forms::work_file_state().TaxpayerName, sizeof s.taxpayer);
  return s;
}

bool same(const Snapshot& a, const Snapshot& b) {
  return std::memcmp(a.pa40, b.pa40, sizeof a.pa40) == 0 &&
         a.last_copy_index == b.last_copy_index &&
         std::memcmp(a.counts, b.counts, sizeof a.counts) == 0 &&
         std::memcmp(a.taxpayer, b.taxpayer, sizeof a.taxpayer) == 0;
}

void check_invariants() {
  const auto& copies = forms::copies_state();
  if (copies.last_copy_index >= forms::kMaxCopies) std::abort();
  for (int i = 1; i <= copies.last_copy_index; ++i)
    if (copies.CopyTable[i].form == forms::kPA40) std::abort();
  for (int f = 2; f < forms::kFormCount; ++f) {
    const forms::FormEntry& e = forms::form_entry(f);
    const int limit = e.max_copies < 1 ? 1 : e.max_copies;
    if (f != forms::kStatement && e.copy_count > limit) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const bool ready = set_up();
  (void)ready;
  if (size == 0) return 0;
  new_return(bytes[0]);
  const Snapshot before = take();
  const compute::PrimeResult result = compute::prime_records(bytes + 1, size - 1);
  check_invariants();
  if (result.status != compute::PrimeStatus::primed && !result.changed && !same(before, take()))
    std::abort();
  return 0;
}
