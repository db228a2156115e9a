#pragma once
// Schedule SP (tax forgiveness) and its worksheet, which hands its values to the
// schedule through ResultsTable slots 9 to 33.
#include <cstdint>

#include "compute/results_state.h"

namespace compute {

// Computes an SP worksheet record from PA-40 values; writes slots 9 to 33.
void compute_sp_worksheet_record(uint8_t* worksheet, const uint8_t* pa40, Money* results);
// Computes a Schedule SP record from the worksheet slots (9 to 33 of `results`);
// when the return qualifies, sets PA-40 fields 56, 57 and 58.
void compute_schedule_sp_record(uint8_t* schedule, uint8_t* pa40, const Money* results);

void compute_sp_worksheet();
// Computes the return's SP worksheet (the recalculation adds it first), then the
// schedule; without a worksheet, the schedule as with an empty one.
void compute_schedule_sp();

}  // namespace compute
