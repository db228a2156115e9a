#include "compute/schedule_ue.h"

#include <cstring>

#include "compute/arithmetic.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/form_table_state.h"
#include "forms/records_state.h"

namespace compute {

void compute_schedule_ue_record(uint8_t* record, const uint8_t* link_bytes, int ordinal,
                                Money* results) {
  RecordFields s(forms::kScheduleUE, record);
  s.set_money(10, money_sum(s.money(6), s.money(7), s.money(8), s.money(9)));

  // Section 1 counts only with all three answers "Y"; otherwise it erases its amounts.
  if (s.ch(12) == 'Y' && s.ch(13) == 'Y' && s.ch(14) == 'Y') {
    if (link_bytes[25] != 0) s.set_text(24, "See Statement            ");
    s.set_money(27, money_sum(s.money(17), s.money(18), s.money(19), s.money(20), s.money(21),
                              s.money(22), s.money(23), s.money(25), s.money(26)));
    s.set_money(30, ratio_rate(s.money(28), s.money(29)));
    s.set_money(31, apply_rate(s.money(27), s.money(30)));
    s.set_money(32, money_sum(s.money(16), s.money(31)));
  } else {
    for (int f : {16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 30, 31, 32}) s.set_money(f, 0);
  }
  s.set_money(33, money_sum(s.money(11), s.money(32), s.money(10)));

  // Section 2: its answers default to "Y" once amounts exist.
  if (s.money(39) > 0 || s.money(40) > 0) {
    if (s.ch(34) != 'N') s.set_ch(34, 'Y');
    if (s.ch(35) != 'N') s.set_ch(35, 'Y');
  }
  // The difference of the two counts is taken in 16 bits.
  auto difference = static_cast<int16_t>(s.i16(36) - s.i16(37));
  s.set_i16(38, difference < 0 ? 0 : difference);
  if (s.ch(34) == 'Y' && s.ch(35) == 'Y' && s.i16(38) >= 35)
    s.set_money(41, money_sum(s.money(39), s.money(40)));
  else
    s.clear_money(39, 41);

  // Section 3.
  if (s.ch(42) == 'Y' && s.ch(43) == 'N' && s.ch(44) == 'N')
    s.set_money(50, money_sum(s.money(49), s.money(47), s.money(48)));
  else
    s.clear_money(47, 50);

  s.set_money(56, money_sum(s.money(54), s.money(55)));
  s.set_money(62, money_sum(s.money(60), s.money(61)));
  s.set_money(68, money_sum(s.money(66), s.money(67)));
  s.set_money(69, money_sum(s.money(68), s.money(56), s.money(62)));
  s.set_money(76, money_sum(s.money(71), s.money(75), s.money(73)));
  s.set_money(77, money_sum(s.money(50), s.money(33), s.money(69), s.money(41), s.money(76)));

  Money excess = 0, expenses = 0;
  if (s.money(77) < s.money(78)) {
    s.set_money(79, 0);
    excess = money_diff(s.money(78), s.money(77));
  } else {
    s.set_money(79, money_diff(s.money(77), s.money(78)));
    expenses = s.money(79);
  }
  if (Money* slot = ordinal_slot(results, kUEExcessSlot, ordinal)) *slot = excess;
  if (Money* slot = ordinal_slot(results, kUEExpenseSlot, ordinal)) *slot = expenses;
}

void label_schedule_ue_copy(int copy, const uint8_t* record, const uint8_t* pa40) {
  if (copy < 0 || copy >= forms::kMaxCopies) return;
  forms::CopyRecord& entry = forms::copies_state().CopyTable[copy];
  if (entry.form != forms::kScheduleUE) return;
  RecordFields s(forms::kScheduleUE, const_cast<uint8_t*>(record));
  RecordFields p(forms::kPA40, const_cast<uint8_t*>(pa40));
  // The 20 bytes are taken as they stand, blanks and terminator included.
  std::memcpy(entry.description, p.at(s.ch(0) == '2' ? 4 : 0), 20);
  entry.description[20] = '\0';
}

void compute_schedule_ue(int ordinal) {
  forms::make_resident(forms::kScheduleUE);
  uint8_t* record = forms::records_state().FormRecordBuffer;
  label_schedule_ue_copy(forms::nth_copy(forms::kScheduleUE, ordinal), record,
                         forms::records_state().pa40_record);
  compute_schedule_ue_record(record, forms::records_state().link_bytes[forms::kScheduleUE], ordinal,
                             compute::results_state().ResultsTable);
}

}  // namespace compute
