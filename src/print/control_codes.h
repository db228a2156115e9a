#pragma once
// The control codes of the loaded printer driver, as page composition sends them.
#include <cstdint>

namespace print {

// Code `index` (0 to 14 for "A" to "O"): its bytes, ended by a zero byte. Never null;
// an index outside 0..14 or a code the driver did not give reads as an empty code.
// The text stays valid until the next driver load or hand-set codes.
const uint8_t* control_code(int index);

}  // namespace print
