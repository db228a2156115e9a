#pragma once
// The ResultsTable: results of multi-copy forms and worksheets, kept with the return.
#include <cstdint>

namespace compute {

using Money = int32_t;  // cents
using Rate = int32_t;   // hundredths of a percent

constexpr int kResultSlots = 34;

struct ResultsState {
  Money ResultsTable[kResultSlots] = {};
};

}  // namespace compute
