#include "compute/pa40.h"

#include <initializer_list>

#include "compute/arithmetic.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "compute/schedule_sp.h"
#include "compute/schedules.h"
#include "forms/form_table.h"
#include "forms/records_state.h"

namespace compute {

namespace {

using forms::kPA40;

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Boxes 19, 20 and 23 are exclusive: 19 wins over 20, and 20 over 23. With none
// marked, the state code chooses: Pennsylvania (or none) box 19, any other box 23.
void settle_boxes(const RecordFields& p) {
  if (p.ch(19) == 'X') {
    p.set_ch(20, ' ');
    p.set_ch(23, ' ');
    p.set_text(21, "        ");
    p.set_text(22, "        ");
  }
  if (p.ch(20) == 'X') {
    p.set_ch(19, ' ');
    p.set_ch(23, ' ');
  }
  if (p.ch(23) == 'X') {
    p.set_ch(19, ' ');
    p.set_ch(20, ' ');
    p.set_text(21, "        ");
    p.set_text(22, "        ");
  }
  if (p.ch(19) == ' ' && p.ch(20) == ' ' && p.ch(23) == ' ') {
    const uint8_t* state = p.at(11);
    char a = upper(static_cast<char>(state[0])), b = upper(static_cast<char>(state[1]));
    bool pennsylvania = (a == 'P' && b == 'A') || (a == ' ' && b == ' ');
    p.set_ch(pennsylvania ? 19 : 23, 'X');
  }
}

void floor_field(const RecordFields& p, int field) {
  p.set_money(field, floor_at_zero(p.money(field)));
}

void run(const Pa40Supports& s, int form) {
  if (s.run_schedule) s.run_schedule(form, s.context);
}

void run_return_schedule(int form, void*) {
  switch (form) {
    case forms::kScheduleA:
      compute_schedule_a();
      break;
    case forms::kScheduleB:
      compute_schedule_b();
      break;
    case forms::kScheduleD:
      compute_schedule_d();
      break;
    case forms::kScheduleSP:
      compute_schedule_sp();
      break;
    default:
      break;
  }
}

}  // namespace

void compute_pa40_record(uint8_t* pa40, const Money* results, const Pa40Supports& s) {
  RecordFields p(kPA40, pa40);
  settle_boxes(p);

  if (s.ue_copies != 0) {
    p.set_money(27, sum_ordinal_slots(results, kUEExcessSlot, s.ue_copies));
    p.set_money(29, sum_ordinal_slots(results, kUEExpenseSlot, s.ue_copies));
  }
  if (s.ue2_copies != 0) p.set_money(30, sum_ordinal_slots(results, kUE2Slot, s.ue2_copies));
  p.set_money(31, money_sum(p.money(29), p.money(30)));
  p.set_money(28, money_sum(p.money(26), p.money(27)));
  p.set_money(32, floor_at_zero(money_diff(p.money(28), p.money(31))));

  if (s.schedule_a) run(s, forms::kScheduleA);
  if (s.schedule_b) run(s, forms::kScheduleB);
  floor_field(p, 36);
  if (s.schedule_d) run(s, forms::kScheduleD);
  floor_field(p, 38);
  floor_field(p, 43);
  floor_field(p, 41);
  p.set_money(45, money_sum(p.money(32), p.money(36), p.money(33), p.money(34), p.money(38),
                            p.money(43), p.money(41), p.money(44)));
  p.set_money(46, apply_rate(p.money(45), PaTaxRate));

  if (s.g_copies != 0) p.set_money(55, sum_ordinal_slots(results, kScheduleGSlot, s.g_copies));
  if (s.schedule_sp) run(s, forms::kScheduleSP);

  p.set_money(
      54, money_sum(p.money(48), p.money(49), p.money(50), p.money(51), p.money(52), p.money(53)));
  p.set_money(60, money_sum(p.money(54), p.money(59), p.money(47), p.money(56), p.money(55)));
  p.set_money(61, floor_at_zero(money_diff(p.money(46), p.money(60))));
  p.set_money(62, floor_at_zero(money_diff(p.money(60), p.money(46))));

  // The overpayment is split in order; each part is capped by what is left of it.
  Money left = p.money(62);
  for (int field : {64, 65, 66}) {
    if (p.money(field) > left) p.set_money(field, left);
    left = money_diff(left, p.money(field));
  }
  p.set_money(63, left);

  const Money summary[7] = {p.money(61), p.money(64), p.money(62), p.money(61),
                            0,           p.money(63), p.money(46)};
  for (int k = 0; k < 7; ++k) forms::put_i32(pa40 + 4 * k, summary[k]);
}

void compute_pa40() {
  auto count = [](int form) { return static_cast<int>(forms::form_entry(form).copy_count); };
  Pa40Supports s;
  s.ue_copies = count(forms::kScheduleUE);
  s.ue2_copies = count(forms::kScheduleUE2);
  s.g_copies = count(forms::kScheduleG);
  s.schedule_a = count(forms::kScheduleA) != 0;
  s.schedule_b = count(forms::kScheduleB) != 0;
  s.schedule_d = count(forms::kScheduleD) != 0;
  s.schedule_sp = count(forms::kScheduleSP) != 0;
  s.run_schedule = run_return_schedule;
  compute_pa40_record(forms::records_state().pa40_record, compute::results_state().ResultsTable, s);
}

Money pa40_summary_value(const uint8_t* pa40, int k) {
  if (k < 1 || k > 7) return 0;
  return forms::get_i32(pa40 + 4 * (k - 1));
}

}  // namespace compute
