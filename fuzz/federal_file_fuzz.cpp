// The federal return file as priming opens and reads it: the input is written as
// D:\FUZZ.R91 and primed into a new return through the disk layer (the read loop, the
// size limit, the records). Whatever the file holds, the return keeps its shape (no
// PA-40 copy beyond entry 0, no form over its copies, a CopyTable inside its 100
// entries), and a refused file changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compute/prime.h"
#include "config/options_state.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/records_state.h"
#include "forms/work_file.h"
#include "forms/work_file_state.h"
#include "frame/frame.h"
#include "program_data.h"
#include "program_drive.h"
#include "support/tax_forms_fixture.h"

namespace {

void set_up() {
  fuzz_program::set_up_program_drive();
  fuzz_program::play("", [] { frame::start_up("C:\\PA91\\PA91"); });
  auto& o = config::options_state().options;
  std::strcpy(o.FederalDataDir, "D:\\");
  std::strcpy(forms::work_file_state().WorkFilePath, "D:\\TEMP!.S91");
  config::options_state().WorkFileMode = 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  // A fresh work file and a new return of the PA-40 alone, as a new return starts.
  forms::delete_work_file();
  if (forms::create_work_file() < 0 || !test_support::start_pa40_return()) std::abort();
  fuzz_program::put("D:\\FUZZ.R91", std::string(reinterpret_cast<const char*>(bytes), size));
  std::memcpy(forms::work_file_state().ReturnName, "FUZZ    ", 9);
  uint8_t before[forms::kPA40RecordSize];
  std::memcpy(before, forms::records_state().pa40_record, sizeof before);
  const int counts_before = forms::copies_state().last_copy_index;
  const int result = compute::prime_from_federal().status == compute::PrimeStatus::primed ? 1 : 0;
  const auto& copies = forms::copies_state();
  if (copies.last_copy_index >= forms::kMaxCopies) std::abort();
  for (int i = 1; i <= copies.last_copy_index; ++i)
    if (copies.CopyTable[i].form == forms::kPA40) std::abort();
  if (result == 0 && forms::records_state().ReturnSaved == 1 &&
      (std::memcmp(before, forms::records_state().pa40_record, sizeof before) != 0 ||
       copies.last_copy_index != counts_before))
    std::abort();
  return 0;
}
