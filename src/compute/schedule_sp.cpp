#include "compute/schedule_sp.h"

#include "compute/arithmetic.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "forms/copies.h"
#include "forms/form_table.h"
#include "forms/records_state.h"

namespace compute {

namespace {

bool married_filing_separately(const uint8_t* pa40) {
  return RecordFields(forms::kPA40, const_cast<uint8_t*>(pa40)).ch(16) == '4';
}

}  // namespace

void compute_sp_worksheet_record(uint8_t* worksheet, const uint8_t* pa40, Money* results) {
  RecordFields w(forms::kSPWorksheet, worksheet);
  RecordFields p(forms::kPA40, const_cast<uint8_t*>(pa40));
  w.set_money(1, p.money(45));
  if (married_filing_separately(pa40)) {
    for (int r = 1; r <= 10; ++r) w.set_money(3 * r + 2, 0);
    for (int r = 0; r <= 5; ++r) w.set_money(41 + 3 * r, 0);
  }

  // First grid: eleven rows of two columns and a row total.
  Money col1 = 0, col2 = 0, totals = 0;
  for (int r = 0; r <= 10; ++r) {
    w.set_money(3 * r + 3, money_sum(w.money(3 * r + 1), w.money(3 * r + 2)));
    if (r == 0) continue;
    col1 = money_sum(col1, w.money(3 * r + 1));
    col2 = money_sum(col2, w.money(3 * r + 2));
    totals = money_sum(totals, w.money(3 * r + 3));
  }
  w.set_money(34, col1);
  w.set_money(35, col2);
  w.set_money(36, totals);
  w.set_money(37, money_sum(w.money(1), w.money(34)));
  w.set_money(38, money_sum(w.money(35), w.money(2)));
  w.set_money(39, money_sum(w.money(36), w.money(3)));

  // Second grid: six rows.
  col1 = col2 = totals = 0;
  for (int r = 0; r <= 5; ++r) {
    w.set_money(42 + 3 * r, money_sum(w.money(40 + 3 * r), w.money(41 + 3 * r)));
    col1 = money_sum(col1, w.money(40 + 3 * r));
    col2 = money_sum(col2, w.money(41 + 3 * r));
    totals = money_sum(totals, w.money(42 + 3 * r));
  }
  w.set_money(58, col1);
  w.set_money(59, col2);
  w.set_money(60, totals);

  w.set_money(61, money_sum(w.money(58), w.money(37)));
  w.set_money(62, money_sum(w.money(59), w.money(38)));
  w.set_money(63, money_sum(w.money(60), w.money(39)));

  if (w.i16(0) < 1) w.set_i16(0, 1);
  // The divisor is at least 1, so the quotient always exists.
  w.set_money(64, round_to_whole_dollars(w.money(63) / w.i16(0)));
  w.set_money(65, money_diff(money_diff(w.money(61), w.money(55)), w.money(4)));
  w.set_money(66, ratio_rate(w.money(65), w.money(64)));

  for (int r = 0; r <= 10; ++r) {
    results[kWorksheetSlot + 2 * r] = w.money(3 * r + 1);
    results[kWorksheetSlot + 2 * r + 1] = w.money(3 * r + 2);
  }
  results[31] = w.money(58);
  results[32] = w.money(59);
  results[33] = w.money(66);
}

void compute_schedule_sp_record(uint8_t* schedule, uint8_t* pa40, const Money* slot) {
  RecordFields s(forms::kScheduleSP, schedule);
  RecordFields p(forms::kPA40, pa40);
  s.set_money(25, slot[31]);
  s.set_money(26, slot[32]);

  if (s.ch(0) == 'Y' || s.ch(1) == 'Y' || s.ch(2) == 'Y' || slot[33] < 5000) {
    // Not qualified: the PA-40 keeps whatever forgiveness it had.
    s.set_text(27, "NO ");
    s.clear_money(28, 47);
    return;
  }
  s.set_money(28, slot[9]);
  s.set_money(29, slot[10]);
  s.set_money(30, slot[13]);
  s.set_money(31, slot[14]);
  s.set_money(32, money_sum(slot[15], slot[11]));
  s.set_money(33, money_sum(slot[16], slot[12]));
  for (int k = 0; k < 6; ++k) s.set_money(34 + k, money_times(slot[17 + k], 2));
  s.set_money(40, money_sum(slot[23], slot[25], slot[27], slot[29]));
  s.set_money(41, money_sum(slot[26], slot[24], slot[28], slot[30]));
  // Line 32 counts twice and the second column not at all, as on the printed form.
  s.set_money(42, money_sum(s.money(28), s.money(30), s.money(32), s.money(32), s.money(34),
                            s.money(36), s.money(38), s.money(40)));
  s.set_money(43, p.money(46));
  s.set_money(44, p.money(55));
  s.set_money(45, floor_at_zero(money_diff(s.money(43), s.money(44))));

  const int32_t dependants = s.i16(23);
  Money base;
  if (married_filing_separately(pa40))
    base = money_sum(780000, money_times(100000, dependants));
  else
    base = dependants <= 0 ? 630000 : money_sum(680000, money_times(100000, dependants));
  // Each further $100 of eligibility income takes 10 % off the forgiveness.
  Rate forgiveness = 0;
  for (int step = 0; step < 10; ++step) {
    if (s.money(42) < money_sum(base, money_times(10000, step))) {
      forgiveness = 10000 - 1000 * step;
      break;
    }
  }
  s.set_money(46, forgiveness);
  s.set_money(47, apply_rate(s.money(45), s.money(46)));

  p.set_money(56, s.money(47));
  p.set_i16(57, s.i16(23));
  p.set_money(58, s.money(42));
}

void compute_sp_worksheet() {
  forms::make_resident(forms::kSPWorksheet);
  compute_sp_worksheet_record(forms::records_state().FormRecordBuffer,
                              forms::records_state().pa40_record,
                              compute::results_state().ResultsTable);
}

void compute_schedule_sp() {
  forms::make_resident(forms::kScheduleSP);
  if (forms::form_entry(forms::kSPWorksheet).copy_count == 0) forms::add_form(forms::kSPWorksheet);

  const Money* slots = compute::results_state().ResultsTable;
  // Without a worksheet (the table was full) the schedule reads an empty one's
  // values, not whatever an earlier worksheet left in the table.
  static constexpr Money kNoWorksheet[kResultSlots] = {};
  if (forms::form_entry(forms::kSPWorksheet).copy_count != 0)
    compute_sp_worksheet();
  else
    slots = kNoWorksheet;
  forms::make_resident(forms::kScheduleSP);
  compute_schedule_sp_record(forms::records_state().FormRecordBuffer,
                             forms::records_state().pa40_record, slots);
}

}  // namespace compute
