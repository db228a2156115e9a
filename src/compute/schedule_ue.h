#pragma once
// Schedule UE: one person's employee business expenses against the reimbursements.
#include <cstdint>

#include "compute/results_state.h"

namespace compute {

// Computes a Schedule UE record (copy with ordinal k): the three sections, the
// totals, and the two result slots of ordinals 1 and 2.
void compute_schedule_ue_record(uint8_t* record, const uint8_t* link_bytes, int ordinal,
                                Money* results);
// Labels CopyTable entry `copy` with the first 20 characters of the taxpayer's
// (PA-40 field 0) or, when the owner field 0 is "2", the spouse's name (field 4).
void label_schedule_ue_copy(int copy, const uint8_t* record, const uint8_t* pa40);

// The Schedule UE copy with ordinal k whose values are in the form's record.
void compute_schedule_ue(int ordinal);

}  // namespace compute
