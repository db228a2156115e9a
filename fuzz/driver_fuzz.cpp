// The printer-driver reader: the input is a .DRV file, loaded in both code modes.
// Whatever the bytes, the codes stay inside the 200-byte pool, the numbers inside the
// 250-number table with every list closed by 9999 and every slot pointing into it,
// each code reads as a zero-ended text, and the file is closed again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/options_state.h"
#include "fuzz_machine.h"
#include "print/driver.h"
#include "print/driver_state.h"
#include "program_data.h"

namespace {

using fuzz_support::check;
using fuzz_support::FuzzDrive;

void check_tables() {
  const print::DriverState& d = print::driver_state();
  check(d.pool_used >= 0 && d.pool_used <= print::kCodePoolSize, "the code pool overflowed");
  check(d.number_count >= 0 && d.number_count <= print::kDriverNumberCount,
        "the number table overflowed");
  if (d.number_count > 0)
    check(d.DriverNumbers[d.number_count - 1] == print::kListEnd, "the last list is not closed");
  for (int s = 0; s < print::kDriverSlotCount; ++s)
    check(d.number_count == 0 || d.DriverNumberSlots[s] < d.number_count,
          "a slot points past the numbers");
  for (int i = -1; i <= print::kControlCodeCount; ++i) {
    const uint8_t* code = print::control_code(i);
    check(code != nullptr, "a code is null");
    const uint8_t* pool = d.CodePool;
    if (code >= pool && code < pool + print::kCodePoolSize)
      check(
          std::memchr(code, 0, static_cast<size_t>(pool + print::kCodePoolSize - code)) != nullptr,
          "a code runs off the pool");
  }
  const config::Options& o = config::options_state().options;
  if (o.CodeMode == 'D') {
    for (int i = 0; i < print::kManualCodeCount; ++i)
      check(std::memcmp(o.ManualCodes[i], print::control_code(i),
                        std::min<size_t>(5, std::strlen(reinterpret_cast<const char*>(
                                                print::control_code(i))))) == 0,
            "mode D did not copy the codes into ManualCodes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  for (char mode : {'D', 'M'}) {
    drive.fresh_program_data();
    config::options_state().options.PrinterType = '3';
    config::options_state().options.CodeMode = mode;
    drive.put("C:\\PA91\\IBM9.DRV", bytes, size);
    check(print::load_driver() == 1, "the driver was not read");
    check_tables();
  }
  drive.check_handles_closed();
  return 0;
}
