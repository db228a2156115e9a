#pragma once
// The ResultsTable as the return file keeps it: the results of multi-copy forms and
// worksheets, written with the return and put back when it is read.
#include "compute/results_state.h"

namespace compute {

// The kResultSlots values of the table as they stand.
const Money* results_table();
// Puts back one value a return file held; a slot outside the table changes nothing.
void restore_result(int slot, Money value);

}  // namespace compute
