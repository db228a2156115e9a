#include "compute/schedules.h"

#include "compute/arithmetic.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records_state.h"

namespace compute {

namespace {

using forms::kPA40;

uint8_t* record_buffer() {
  return forms::records_state().FormRecordBuffer;
}
Money* results() {
  return compute::results_state().ResultsTable;
}
uint8_t* pa40_record() {
  return forms::records_state().pa40_record;
}

}  // namespace

void compute_schedule_ab_record(int form, uint8_t* record, const uint8_t* link_bytes,
                                uint8_t* pa40) {
  RecordFields s(form, record);
  if (link_bytes[19] != 0) s.set_text(18, "See Statement                 ");
  Money amounts = 0;
  for (int r = 0; r < 10; ++r) amounts = money_sum(amounts, s.money(2 * r + 1));
  s.set_money(20, amounts);
  s.set_money(23, money_sum(s.money(20), s.money(21), s.money(22)));
  RecordFields(kPA40, pa40).set_money(form == forms::kScheduleB ? 34 : 33, s.money(23));
}

Money compute_gain_rows(int form, uint8_t* record, int rows) {
  RecordFields s(form, record);
  const int16_t june_1971 = date_day_number("06-01-71");
  Money gains = 0;
  for (int r = 0; r < rows; ++r) {
    const int f = 8 * r;
    // date_day_number reads at most eight characters, which the date's room of ten
    // always holds, whatever bytes a loaded record brings.
    const char* acquired = reinterpret_cast<const char*>(s.at(f + 3));
    Money price = s.money(f + 4), cost = s.money(f + 5), june_value = s.money(f + 7);
    Money basis =
        date_day_number(acquired) > june_1971 ? cost : (cost > june_value ? cost : june_value);
    s.set_money(f + 6, money_diff(price, basis));
    gains = money_sum(gains, s.money(f + 6));
  }
  return gains;
}

void compute_schedule_d_record(uint8_t* record, Money continuation_total, uint8_t* pa40) {
  RecordFields s(forms::kScheduleD, record);
  compute_gain_rows(forms::kScheduleD, record, 3);
  s.set_money(24, continuation_total);
  s.set_money(25, money_sum(s.money(24), s.money(6), s.money(14), s.money(22)));
  s.set_money(32, floor_at_zero(money_diff(s.money(30), s.money(31))));
  s.set_money(
      33, money_sum(s.money(25), s.money(26), s.money(27), s.money(28), s.money(29), s.money(32)));
  RecordFields p(kPA40, pa40);
  if (s.money(33) >= 0) {
    p.set_money(38, s.money(33));
    p.set_text(37, "    ");
  } else {
    p.set_money(38, 0);
    p.set_text(37, "LOSS");
  }
}

void compute_schedule_g_record(uint8_t* record, int ordinal, Money* results) {
  RecordFields s(forms::kScheduleG, record);
  s.set_money(4, apply_rate(s.money(2), PaTaxRate));
  s.set_money(5, s.money(3) < s.money(4) ? s.money(3) : s.money(4));
  if (Money* slot = ordinal_slot(results, kScheduleGSlot, ordinal)) *slot = s.money(5);
}

void compute_schedule_ue2_record(uint8_t* record, int ordinal, Money* results) {
  RecordFields s(forms::kScheduleUE2, record);
  s.set_money(10, money_sum(s.money(6), s.money(7), s.money(8), s.money(9)));
  if (Money* slot = ordinal_slot(results, kUE2Slot, ordinal)) *slot = s.money(10);
}

Money compute_statement_record(uint8_t* record) {
  RecordFields s(forms::kStatement, record);
  Money total = 0;
  for (int page = 0; page < 3; ++page)
    for (int j = 0; j < 15; ++j) total = money_sum(total, s.money(33 * page + 4 + 2 * j));
  s.set_money(1, total);
  return total;
}

void store_line_value(int form, uint8_t* record, int field, Money value) {
  const forms::RecordLayout* layout = forms::record_layout(form);
  if (!layout || field < 0 || field >= layout->field_count || layout->fields[field].room < 4)
    return;
  forms::put_i32(record + layout->fields[field].offset, value);
}

void compute_schedule_a() {
  forms::make_resident(forms::kScheduleA);
  compute_schedule_ab_record(forms::kScheduleA, record_buffer(),
                             forms::records_state().link_bytes[forms::kScheduleA], pa40_record());
}

void compute_schedule_b() {
  forms::make_resident(forms::kScheduleB);
  compute_schedule_ab_record(forms::kScheduleB, record_buffer(),
                             forms::records_state().link_bytes[forms::kScheduleB], pa40_record());
}

void compute_schedule_d() {
  forms::make_resident(forms::kScheduleD);
  Money continuation = forms::form_entry(forms::kScheduleDContinuation).copy_count != 0
                           ? results()[kDContinuationSlot]
                           : 0;
  compute_schedule_d_record(record_buffer(), continuation, pa40_record());
}

void compute_schedule_d_continuation() {
  forms::make_resident(forms::kScheduleDContinuation);
  results()[kDContinuationSlot] =
      compute_gain_rows(forms::kScheduleDContinuation, record_buffer(), 20);
}

void compute_schedule_g(int ordinal) {
  forms::make_resident(forms::kScheduleG);
  compute_schedule_g_record(record_buffer(), ordinal, results());
}

void compute_schedule_ue2(int ordinal) {
  forms::make_resident(forms::kScheduleUE2);
  compute_schedule_ue2_record(record_buffer(), ordinal, results());
}

void compute_statement(int copy) {
  if (copy < 0 || copy >= forms::kMaxCopies) return;
  forms::make_resident(forms::kStatement);
  Money total = compute_statement_record(record_buffer());

  const forms::CopyRecord entry = forms::copies_state().CopyTable[copy];
  const int parent_form = entry.parent_form;
  if (parent_form < kPA40 || parent_form >= forms::kFormCount) {
    forms::load_definition(forms::kStatement);
    forms::switch_copy(forms::kStatement, copy);
    return;
  }
  const int parent = forms::nth_copy(parent_form, entry.parent_ordinal);
  // A parent of one copy keeps its values in its record, and the total goes in through
  // the record layout, so with the Statement's definition loaded there is no need to
  // load the parent's and then the Statement's again: the state afterwards is the same.
  // A parent of several copies may be swapped through the work file, which needs its
  // definition.
  const bool direct = forms::definition_state().WorkingForm == forms::kStatement &&
                      (parent_form == kPA40 || forms::form_entry(parent_form).max_copies <= 1);
  if (direct)
    forms::select_form(parent_form);
  else
    forms::load_definition(parent_form);
  forms::switch_copy(parent_form, parent);
  uint8_t* parent_record = pa40_record();
  if (parent_form != kPA40) {
    forms::make_resident(parent_form);
    parent_record = record_buffer();
  }
  store_line_value(parent_form, parent_record, entry.parent_field, total);
  if (direct)
    forms::select_form(forms::kStatement);
  else
    forms::load_definition(forms::kStatement);
  forms::switch_copy(forms::kStatement, copy);
}

}  // namespace compute
