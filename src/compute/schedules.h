#pragma once
// The computations of the plain schedules: A, B, D, D continuation, G, UE2 and the
// Statement. Each record-level function works on the record bytes it is given;
// the others make their form resident first and work on the shared buffer.
#include <cstdint>

#include "compute/results_state.h"

namespace compute {

// Schedule A (form 2) or B (form 3): sums the amounts, labels a last line that
// has a supporting copy "See Statement", and writes the total into PA-40 line 2
// (interest, Schedule A) or line 3 (dividends, Schedule B).
void compute_schedule_ab_record(int form, uint8_t* record, const uint8_t* link_bytes,
                                uint8_t* pa40);
// The gain of each of `rows` rows of a Schedule D (form 4) or continuation (form 9)
// record, by the June 1, 1971 rule; returns the sum of the gains.
Money compute_gain_rows(int form, uint8_t* record, int rows);
// Schedule D; continuation_total is what the continuation gave (0 without one).
void compute_schedule_d_record(uint8_t* record, Money continuation_total, uint8_t* pa40);
// Schedule G copy with ordinal k: sets its credit and its result slot (ordinals 1
// and 2 only).
void compute_schedule_g_record(uint8_t* record, int ordinal, Money* results);
void compute_schedule_ue2_record(uint8_t* record, int ordinal, Money* results);
// Sets the Statement's total from its 45 amounts and returns it.
Money compute_statement_record(uint8_t* record);
// Stores a 32-bit value into field `field` of a form's record, when the field
// exists and has room for it.
void store_line_value(int form, uint8_t* record, int field, Money value);

void compute_schedule_a();
void compute_schedule_b();
void compute_schedule_d();
void compute_schedule_d_continuation();
void compute_schedule_g(int ordinal);
void compute_schedule_ue2(int ordinal);
void compute_statement(int copy);

}  // namespace compute
