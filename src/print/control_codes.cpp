// Control codes over the stand-in table of the print state, until the driver
// tables are in place (the driver loader then answers control_code itself).
#include "print/control_codes.h"

#include "config/options_state.h"
#include "forms/copies_state.h"
#include "forms/records_state.h"
#include "forms/work_file_state.h"
#include "print/print_state.h"
#include "screen/screen_state.h"
#include "screen/text.h"
#include "screen/text_stream.h"
#include "screen/video.h"

namespace print {

const uint8_t* control_code(int index) {
  static const uint8_t kEmpty[1] = {0};
  if (index < 0 || index >= kControlCodeCount) return kEmpty;
  auto& codes = print::print_state().stand_in_codes;
  codes[index][sizeof codes[index] - 1] = 0;
  return codes[index];
}

}  // namespace print
