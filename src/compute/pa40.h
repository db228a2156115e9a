#pragma once
// The PA-40 computation: the residence boxes, income, tax, credits and payments,
// the overpayment split and the summary values at the head of the record.
#include <cstdint>

#include "compute/results_state.h"

namespace compute {

class RecordFields;

// What the PA-40 computation needs to know of the return's other forms.
struct Pa40Supports {
  int ue_copies = 0, ue2_copies = 0, g_copies = 0;
  bool schedule_a = false, schedule_b = false, schedule_d = false, schedule_sp = false;
  // Runs the computation of Schedule A, B, D or SP (form 2, 3, 4 or 6), which writes
  // its lines of the PA-40; called at the point of the computation that needs them.
  void (*run_schedule)(int form, void* context) = nullptr;
  void* context = nullptr;
};

// Computes the PA-40 record from its own values, the ResultsTable and the schedules.
void compute_pa40_record(uint8_t* pa40, const Money* results, const Pa40Supports& supports);

// The PA-40 of the open return, with the schedules the return has.
void compute_pa40();

// The income lines with a LOSS marker beside the amount (lines 4 to 7). A negative
// amount becomes 0 and its marker "LOSS".
void floor_as_loss(const RecordFields& pa40, int amount, int marker);
// As floor_as_loss, and a positive amount clears the marker: the rule of a marker that
// follows its amount (set by priming, or line 5's without Schedule D).
void mark_loss(const RecordFields& pa40, int amount, int marker);
// Whether the marker reads LOSS, in any case and with blanks around it.
bool marked_loss(const RecordFields& pa40, int marker);

// Summary value k (1 to 7) kept in the first 28 bytes of the PA-40 record:
// 1 tax due, 2 credit to estimated tax, 3 overpayment, 4 tax due, 5 zero, 6 refund,
// 7 tax liability.
Money pa40_summary_value(const uint8_t* pa40, int k);

}  // namespace compute
