/*
 * Hands out the live table, not a copy, and restores it slot by slot.
 */
#include "compute/results_table.h"

namespace compute {

const Money* results_table() {
  return results_state().ResultsTable;
}

void restore_result(int slot, Money value) {
  if (slot >= 0 && slot < kResultSlots) results_state().ResultsTable[slot] = value;
}

}  // namespace compute
