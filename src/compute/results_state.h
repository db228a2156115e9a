#pragma once
// The ResultsTable: results of multi-copy forms and worksheets, kept with the return.
#include <cstdint>

namespace compute {

using Money = int32_t;  // cents
using Rate = int32_t;   // hundredths of a percent

constexpr int kResultSlots = 34;

// First slot of each row of the table; a copy with ordinal k writes first + k - 1.
constexpr int kScheduleGSlot = 0;      // slots 0, 1: the copy's credit
constexpr int kUEExcessSlot = 2;       // slots 2, 3: reimbursements over expenses
constexpr int kUEExpenseSlot = 4;      // slots 4, 5: expenses over reimbursements
constexpr int kUE2Slot = 6;            // slots 6, 7: the copy's total
constexpr int kDContinuationSlot = 8;  // the continuation's gains
constexpr int kWorksheetSlot = 9;      // slots 9 to 33: the SP worksheet's values
// The table has room for two copies of Schedule G, UE and UE2.
constexpr int kCopiesWithSlots = 2;

struct ResultsState {
  Money ResultsTable[kResultSlots] = {};
};

// The slot of the copy with `ordinal` in the row starting at `first`; null for an
// ordinal the table has no room for (a third copy stores nothing).
inline Money* ordinal_slot(Money* results, int first, int ordinal) {
  return ordinal >= 1 && ordinal <= kCopiesWithSlots ? &results[first + ordinal - 1] : nullptr;
}
// The sum of the slots of the first `copies` copies of a row (at most two).
inline Money sum_ordinal_slots(const Money* results, int first, int copies) {
  uint32_t s = 0;
  for (int k = 0; k < copies && k < kCopiesWithSlots; ++k)
    s += static_cast<uint32_t>(results[first + k]);
  return static_cast<Money>(s);
}

// This room's part of the program-wide data area (program_data.h).
ResultsState& results_state();

}  // namespace compute
