/*
 * Recomputes the PA-40 record in place, from the residence boxes through income, tax, credits and
 * payments to the split of an overpayment. compute_pa40 gathers which other forms the return has
 * into a Pa40Supports and passes it with the ResultsTable to compute_pa40_record, which reaches
 * the schedules through the run_schedule callback. Each step reads fields that earlier steps or
 * schedules left in the same record, so the order of the statements is part of the computation.
 * The loss-marker helpers also serve priming.
 */
#include "compute/pa40.h"

#include <initializer_list>

#include "compute/arithmetic.h"
#include "compute/recalculate.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "fields/pa40.h"
#include "forms/copies.h"
#include "forms/form_table.h"
#include "forms/records.h"

namespace compute {

using namespace fields;

namespace {

using forms::kPA40;

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The residence boxes are exclusive: resident wins over part-year resident, and that
// over nonresident. With none marked, the state of the address chooses: Pennsylvania
// (or none) resident, any other nonresident.
void settle_boxes(const RecordFields& p) {
  // Each test sees the boxes as the tests before it left them: with both resident and part-year
  // marked, the first test blanks part-year and the second no longer applies. Only a part-year
  // resident keeps the from and to dates.
  if (p.ch(kPa40Resident) == 'X') {
    p.set_ch(kPa40PartYearResident, ' ');
    p.set_ch(kPa40Nonresident, ' ');
    p.set_text(kPa40PartYearFrom, "        ");
    p.set_text(kPa40PartYearTo, "        ");
  }
  if (p.ch(kPa40PartYearResident) == 'X') {
    p.set_ch(kPa40Resident, ' ');
    p.set_ch(kPa40Nonresident, ' ');
  }
  if (p.ch(kPa40Nonresident) == 'X') {
    p.set_ch(kPa40Resident, ' ');
    p.set_ch(kPa40PartYearResident, ' ');
    p.set_text(kPa40PartYearFrom, "        ");
    p.set_text(kPa40PartYearTo, "        ");
  }
  if (p.ch(kPa40Resident) == ' ' && p.ch(kPa40PartYearResident) == ' ' &&
      p.ch(kPa40Nonresident) == ' ') {
    // The state is compared as two raw characters in any case: "pa" or two blanks marks resident,
    // "NJ" marks nonresident.
    const uint8_t* state = p.at(kPa40State);
    char a = upper(static_cast<char>(state[0])), b = upper(static_cast<char>(state[1]));
    bool pennsylvania = (a == 'P' && b == 'A') || (a == ' ' && b == ' ');
    p.set_ch(pennsylvania ? kPa40Resident : kPa40Nonresident, 'X');
  }
}

void floor_field(const RecordFields& p, int field) {
  p.set_money(field, floor_at_zero(p.money(field)));
}

// Without a callback the schedule is passed over, and the lines it would write keep what the
// record holds.
void run(const Pa40Supports& s, int form) {
  if (s.run_schedule) s.run_schedule(form, s.context);
}

// The schedules run in the return's PA-40 computation have one copy each.
void run_return_schedule(int form, void*) {
  compute_form(form, forms::form_entry(form).first_copy, 1);
}

}  // namespace

// An amount of zero or more leaves the marker alone. Once a loss is floored, only the marker still
// tells of it, so it has to survive the next computation, which finds 0 here.
void floor_as_loss(const RecordFields& p, int amount, int marker) {
  if (p.money(amount) >= 0) return;
  p.set_money(amount, 0);
  p.set_text(marker, "LOSS");
}

// Zero changes nothing: -500 becomes 0 with "LOSS", a second run on that 0 keeps "LOSS", and a
// later 200 blanks it.
void mark_loss(const RecordFields& p, int amount, int marker) {
  floor_as_loss(p, amount, marker);
  if (p.money(amount) > 0) p.set_text(marker, "    ");
}

bool marked_loss(const RecordFields& p, int marker) {
  // The marker's room bounds the reading: a record from a file need not end the text.
  const uint8_t* text = p.at(marker);
  // The range from..to first covers the text up to its zero byte or the end of the room, then
  // shrinks over blanks at both ends. " Loss " ends with from 1 and to 5, four characters that
  // match; an all-blank marker ends empty and is no loss.
  int from = 0, to = 0;
  while (to < p.room(marker) && text[to] != 0) ++to;
  while (from < to && text[from] == ' ') ++from;
  while (to > from && text[to - 1] == ' ') --to;
  static constexpr char kLoss[] = "LOSS";
  if (to - from != 4) return false;
  for (int i = 0; i < 4; ++i)
    if (upper(static_cast<char>(text[from + i])) != kLoss[i]) return false;
  return true;
}

void compute_pa40_record(uint8_t* pa40, const Money* results, const Pa40Supports& s) {
  RecordFields p(kPA40, pa40);
  settle_boxes(p);

  // With no copies of a schedule, the amounts already in the record stand; with copies, the sums
  // of their result slots replace them.
  if (s.ue_copies != 0) {
    p.set_money(kPa40Reimbursements, sum_ordinal_slots(results, kUEExcessSlot, s.ue_copies));
    p.set_money(kPa40UnreimbursedExpenses, sum_ordinal_slots(results, kUEExpenseSlot, s.ue_copies));
  }
  if (s.ue2_copies != 0)
    p.set_money(kPa40UnionDues, sum_ordinal_slots(results, kUE2Slot, s.ue2_copies));
  p.set_money(kPa40TotalExpenses,
              money_sum(p.money(kPa40UnreimbursedExpenses), p.money(kPa40UnionDues)));
  p.set_money(kPa40TotalCompensation,
              money_sum(p.money(kPa40GrossCompensation), p.money(kPa40Reimbursements)));
  // Expenses above compensation give 0, not a negative income: 1000 less 1200 is stored as 0.
  p.set_money(kPa40NetCompensation, floor_at_zero(money_diff(p.money(kPa40TotalCompensation),
                                                             p.money(kPa40TotalExpenses))));

  // Schedules A and B run before the flooring and the total below, so that the lines they write
  // are included in both.
  if (s.schedule_a) run(s, forms::kScheduleA);
  if (s.schedule_b) run(s, forms::kScheduleB);
  floor_as_loss(p, kPa40BusinessIncome, kPa40BusinessLoss);
  // Line 5's marker is computed: Schedule D sets it, or else it follows the amount.
  if (s.schedule_d)
    run(s, forms::kScheduleD);
  else
    mark_loss(p, kPa40PropertyGain, kPa40PropertyLoss);
  // Floors a negative gain that Schedule D may leave, without touching the marker; after mark_loss
  // this changes nothing.
  floor_field(p, kPa40PropertyGain);
  floor_as_loss(p, kPa40EstateIncome, kPa40EstateLoss);
  floor_as_loss(p, kPa40Rents, kPa40RentsLoss);
  for (int field : {kPa40Interest, kPa40Dividends, kPa40OtherIncome}) floor_field(p, field);
  // Classes of income never offset one another: each line enters the total at zero or
  // above, and an amount marked LOSS as zero.
  auto income = [&p](int amount, int marker) {
    return marked_loss(p, marker) ? 0 : p.money(amount);
  };
  p.set_money(kPa40TotalTaxableIncome,
              money_sum(p.money(kPa40NetCompensation),
                        income(kPa40BusinessIncome, kPa40BusinessLoss), p.money(kPa40Interest),
                        p.money(kPa40Dividends), income(kPa40PropertyGain, kPa40PropertyLoss),
                        income(kPa40EstateIncome, kPa40EstateLoss),
                        income(kPa40Rents, kPa40RentsLoss), p.money(kPa40OtherIncome)));
  // Amounts are in cents and the rate in hundredths of a percent: 1000000 x 210 / 10000 gives
  // 21000 before any whole-dollar rounding.
  p.set_money(kPa40TaxLiability, apply_rate(p.money(kPa40TotalTaxableIncome), PaTaxRate));

  if (s.g_copies != 0)
    p.set_money(kPa40OtherStateCredit, sum_ordinal_slots(results, kScheduleGSlot, s.g_copies));
  // Runs once the taxable income and the tax are stored, and before the credits are summed, so
  // that its lines count in the totals below.
  if (s.schedule_sp) run(s, forms::kScheduleSP);

  p.set_money(kPa40TotalLines12To17,
              money_sum(p.money(kPa40PriorOverpayment), p.money(kPa40EstimatedPayments),
                        p.money(kPa40ExtensionPayment), p.money(kPa40PartnershipWithholding),
                        p.money(kPa40PriorFilingPayment), p.money(kPa40OtherPayments)));
  p.set_money(kPa40TotalPaymentsAndCredits,
              money_sum(p.money(kPa40TotalLines12To17), p.money(kPa40OtherCredits),
                        p.money(kPa40TaxWithheld), p.money(kPa40TaxForgivenessCredit),
                        p.money(kPa40OtherStateCredit)));
  // Tax due and overpayment are the same two amounts subtracted both ways, each floored: a tax of
  // 900 against payments of 1000 gives 0 due and 100 overpaid.
  p.set_money(kPa40TaxDue, floor_at_zero(money_diff(p.money(kPa40TaxLiability),
                                                    p.money(kPa40TotalPaymentsAndCredits))));
  p.set_money(kPa40Overpayment, floor_at_zero(money_diff(p.money(kPa40TotalPaymentsAndCredits),
                                                         p.money(kPa40TaxLiability))));

  // The overpayment is split in order; each part is capped by what is left of it.
  Money left = p.money(kPa40Overpayment);
  // An overpayment of 100 with 60, 50 and 10 asked for stores 60, 40 and 0, and leaves a refund of
  // 0. Changing the order of the fields changes which request is cut.
  for (int field : {kPa40CreditToEstimatedTax, kPa40WildResourceDonation, kPa40OtherDonation}) {
    if (p.money(field) > left) p.set_money(field, left);
    left = money_diff(left, p.money(field));
  }
  p.set_money(kPa40Refund, left);

  const Money summary[7] = {p.money(kPa40TaxDue),
                            p.money(kPa40CreditToEstimatedTax),
                            p.money(kPa40Overpayment),
                            p.money(kPa40TaxDue),
                            0,
                            p.money(kPa40Refund),
                            p.money(kPa40TaxLiability)};
  // Written last, when the values are final. Element k goes to byte 4 * k, which
  // pa40_summary_value reads as value k + 1.
  for (int k = 0; k < 7; ++k) forms::put_i32(pa40 + 4 * k, summary[k]);
}

void compute_pa40() {
  auto count = [](int form) { return static_cast<int>(forms::form_entry(form).copy_count); };
  Pa40Supports s;
  // For Schedules UE, UE2 and G the number of copies matters, since it sets how many result slots
  // are summed; those slots must be up to date before this runs. For the other schedules only
  // their presence counts.
  s.ue_copies = count(forms::kScheduleUE);
  s.ue2_copies = count(forms::kScheduleUE2);
  s.g_copies = count(forms::kScheduleG);
  s.schedule_a = count(forms::kScheduleA) != 0;
  s.schedule_b = count(forms::kScheduleB) != 0;
  s.schedule_d = count(forms::kScheduleD) != 0;
  s.schedule_sp = count(forms::kScheduleSP) != 0;
  s.run_schedule = run_return_schedule;
  compute_pa40_record(forms::pa40_record(), compute::results_state().ResultsTable, s);
}

Money pa40_summary_value(const uint8_t* pa40, int k) {
  // Values are numbered from 1, so value 3 is read at byte 8; a number outside the range reads as
  // 0.
  if (k < 1 || k > 7) return 0;
  return forms::get_i32(pa40 + 4 * (k - 1));
}

}  // namespace compute
