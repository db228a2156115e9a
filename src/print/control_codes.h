#pragma once
// The printer's control codes as page composition reads them.
#include <cstdint>

namespace print {

constexpr int kControlCodeCount = 15;  // "A" .. "O"

// Code `index` (0 "A" .. 14 "O") of the loaded driver: a zero-ended byte string,
// never null; empty until a driver has been loaded, and for an index outside 0..14.
const uint8_t* control_code(int index);

}  // namespace print
