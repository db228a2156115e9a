/*
 * Runs the PA-40 computation on a raw record and checks the lines it leaves there, from the
 * residence boxes through income, tax and credits to the refund. A test sets input fields,
 * schedule results and copy counts in the fixture, calls compute() and reads the same record back.
 * Schedules are reached through a callback into the fixture, which writes a line of the record and
 * notes what earlier steps had already stored. The computation works in place, so a second
 * compute() starts from the first one's output unless the test sets the fields again. Amounts are
 * in cents.
 */
#include "compute/pa40.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "compute/record_fields.h"
#include "fields/pa40.h"
#include "forms/form_table_state.h"
#include "forms/record_layouts.h"
#include "program_data.h"

namespace {

using namespace fields;
using compute::Money;

class Pa40Test : public ::testing::Test {
 protected:
  // Also called in the middle of a test to start over with a fresh record. It does not clear
  // results, order, the schedule flags or the copy counts; a test that changes those and calls it
  // again has to reset them itself.
  void SetUp() override {
    reset_program_data();
    pa40.assign(forms::record_layout(forms::kPA40)->record_size, 0);
    // A new return: blank boxes and state, filing status 1.
    for (int f : {kPa40Resident, kPa40PartYearResident, kPa40Nonresident}) P().set_ch(f, ' ');
    P().set_text(kPa40State, "  ");
    P().set_ch(kPa40FilingStatus, '1');
    // The callback captures nothing and gets the fixture back through this pointer, which arrives
    // as self.
    supports.context = this;
    supports.run_schedule = [](int form, void* self) {
      static_cast<Pa40Test*>(self)->schedule_run(form);
    };
  }
  // Stands in for the schedules: records the order and writes a line of the PA-40.
  void schedule_run(int form) {
    // Form numbers in call order, each followed by a blank, so an expected string ends in a blank
    // as well.
    order += std::to_string(form) + " ";
    switch (form) {
      case forms::kScheduleA:
        P().set_money(kPa40Interest, schedule_a_total);
        break;
      case forms::kScheduleB:
        P().set_money(kPa40Dividends, 200);
        break;
      case forms::kScheduleD:
        // Schedule D sees the business income (line 4) already floored.
        seen_business_income = P().money(kPa40BusinessIncome);
        P().set_money(kPa40PropertyGain, schedule_d_result);
        break;
      case forms::kScheduleSP:
        // Both values are copied at the moment of the call. They show whether the tax and the
        // Schedule G credit were stored before Schedule SP ran, which the final record could not
        // tell.
        seen_tax_liability = P().money(kPa40TaxLiability);
        seen_other_state_credit = P().money(kPa40OtherStateCredit);
        P().set_money(kPa40TaxForgivenessCredit, forgiven);
        break;
    }
  }
  // A view made anew over the record's bytes at each use, so writes through it go straight into
  // pa40 and no view outlives a reassignment of the vector.
  compute::RecordFields P() { return compute::RecordFields(forms::kPA40, pa40.data()); }
  Money money(int f) { return P().money(f); }
  void set(int f, Money v) { P().set_money(f, v); }
  void compute() { compute::compute_pa40_record(pa40.data(), results, supports); }
  // Reads up to the first zero byte, so the field must hold a terminator; a marker filled to its
  // whole room must not be read this way.
  std::string text(int f) { return reinterpret_cast<const char*>(P().at(f)); }
  std::string boxes() {
    return {P().ch(kPa40Resident), P().ch(kPa40PartYearResident), P().ch(kPa40Nonresident)};
  }

  std::vector<uint8_t> pa40;
  // Slots go in pairs, first copy then second: 0 and 1 for the Schedule G credit, 2 and 3 for
  // reimbursements, 4 and 5 for unreimbursed expenses, 6 and 7 for union dues.
  Money results[compute::kResultSlots] = {};
  compute::Pa40Supports supports;
  std::string order;
  Money schedule_a_total = 100, schedule_d_result = 0, forgiven = 0;
  // -1 means the schedule has not run; a floored or empty line would read 0, so the two cannot be
  // confused.
  Money seen_business_income = -1, seen_tax_liability = -1, seen_other_state_credit = -1;
};

TEST_F(Pa40Test, NewReturnMarksResidentAndTotalsAreZero) {
  compute();
  EXPECT_EQ(boxes(), "X  ");
  // Every amount line from line 1a on; the LOSS markers and the children count are not
  // amounts.
  for (int f = kPa40GrossCompensation; f <= kPa40OtherDonation; ++f)
    if (f != kPa40BusinessLoss && f != kPa40PropertyLoss && f != kPa40RentsLoss &&
        f != kPa40EstateLoss && f != kPa40DependentChildren) {
      EXPECT_EQ(money(f), 0) << f;
    }
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(compute::pa40_summary_value(pa40.data(), k), 0);
  // With no schedule flag set the callback is not called at all.
  EXPECT_EQ(order, "");
}

// The first marked box in the order resident, part-year, nonresident wins and the others are
// blanked. With none marked the state decides: blank or PA in either case gives resident, anything
// else nonresident. The part-year dates survive when part-year wins or when no box was marked
// before, and are blanked otherwise.
TEST_F(Pa40Test, ResidenceBoxes) {
  const struct {
    const char* marked;  // resident, part-year, nonresident before
    const char* state;
    const char* after;
    bool dates_kept;
  } cases[] = {
      {"   ", "  ", "X  ", true},  {"   ", "PA", "X  ", true},  {"   ", "pa", "X  ", true},
      {"   ", "pA", "X  ", true},  {"   ", "NJ", "  X", true},  {"   ", "P ", "  X", true},
      {" X ", "NJ", " X ", true},  // part-year with dates: no default, dates stay
      {"X X", "PA", "X  ", false}, {"XX ", "PA", "X  ", false}, {" XX", "PA", " X ", true},
      {"  X", "PA", "  X", false}, {"XXX", "NJ", "X  ", false},
  };
  // The cases share one record, so the boxes, the state and both dates are all written again each
  // time; the run before may have changed them.
  for (const auto& c : cases) {
    P().set_ch(kPa40Resident, c.marked[0]);
    P().set_ch(kPa40PartYearResident, c.marked[1]);
    P().set_ch(kPa40Nonresident, c.marked[2]);
    P().set_text(kPa40State, c.state);
    P().set_text(kPa40PartYearFrom, "01-01-91");
    P().set_text(kPa40PartYearTo, "06-30-91");
    compute();
    EXPECT_EQ(boxes(), c.after) << "'" << c.marked << "' " << c.state;
    // A cleared date is eight blanks, not an empty text.
    EXPECT_EQ(text(kPa40PartYearFrom), c.dates_kept ? "01-01-91" : "        ") << c.marked;
    EXPECT_EQ(text(kPa40PartYearTo), c.dates_kept ? "06-30-91" : "        ") << c.marked;
  }
}

TEST_F(Pa40Test, CompensationAndTheScheduleUeSlots) {
  set(kPa40GrossCompensation, 2000000);
  set(kPa40Reimbursements, 5);  // kept when there is no Schedule UE
  set(kPa40UnreimbursedExpenses, 7);
  set(kPa40UnionDues, 9);
  compute();
  // 2 000 000 + 5 of reimbursements, less 7 + 9 of expenses, leaves 1 999 989.
  EXPECT_EQ(money(kPa40TotalCompensation), 2000005);
  EXPECT_EQ(money(kPa40TotalExpenses), 16);
  EXPECT_EQ(money(kPa40NetCompensation), 1999989);

  results[2] = 300;
  results[3] = 400;
  results[4] = 1000;
  results[5] = 2000;
  results[6] = 10;
  results[7] = 20;
  results[8] = 99999;  // never part of the UE2 sum
  // With one copy only the first slot of each pair counts, and it replaces the typed 5, 7 and 9
  // instead of adding to them.
  supports.ue_copies = 1;
  supports.ue2_copies = 1;
  compute();
  EXPECT_EQ(money(kPa40Reimbursements), 300);
  EXPECT_EQ(money(kPa40UnreimbursedExpenses), 1000);
  EXPECT_EQ(money(kPa40UnionDues), 10);
  // Both slots now count: 300 + 400, 1000 + 2000 and 10 + 20. The net is 2 000 700 - 3030 = 1 997
  // 670.
  supports.ue_copies = 2;
  supports.ue2_copies = 2;
  compute();
  EXPECT_EQ(money(kPa40Reimbursements), 700);
  EXPECT_EQ(money(kPa40UnreimbursedExpenses), 3000);
  EXPECT_EQ(money(kPa40UnionDues), 30);
  EXPECT_EQ(money(kPa40TotalExpenses), 3030);
  EXPECT_EQ(money(kPa40TotalCompensation), 2000700);
  EXPECT_EQ(money(kPa40NetCompensation), 1997670);
  // A third copy has no slot: the sums stay those of the first two.
  supports.ue_copies = 3;
  // Reading on for a third copy would run into the next pair: reimbursements would take in slot 4
  // and become 1700, and union dues would take in the 99 999 of slot 8.
  supports.ue2_copies = 3;
  compute();
  EXPECT_EQ(money(kPa40Reimbursements), 700);
  EXPECT_EQ(money(kPa40UnreimbursedExpenses), 3000);
  EXPECT_EQ(money(kPa40UnionDues), 30);
}

TEST_F(Pa40Test, NetCompensationIsFlooredAtZero) {
  set(kPa40GrossCompensation, 100);
  set(kPa40UnreimbursedExpenses, 500);
  compute();
  // 100 - 500 would be -400; the floor keeps it from reducing the other income in the total.
  EXPECT_EQ(money(kPa40NetCompensation), 0);
  EXPECT_EQ(money(kPa40TotalTaxableIncome), 0);
}

// A marker counts as a loss when it reads LOSS in either case, leading blanks skipped; LOST and a
// cut-off LOS do not count. A marked positive amount stays on its line but is left out of the
// total, so 200 000 marked LOSS gives 2 000 000, and unmarked 2 200 000.
TEST_F(Pa40Test, IncomeClassesNeverOffsetAndLossesCountAsZero) {
  // Each case on a return with 20 000.00 of compensation: one line typed, with the text
  // in its LOSS marker (nullptr: the line has none).
  const struct {
    // marker is -1 for a line without one. It is not used as a field number then, because both
    // marker texts are nullptr in those rows.
    int amount, marker;
    Money typed;
    const char* marker_before;
    Money stored;
    const char* marker_after;
    Money total, tax;  // lines 9 and 10
  } cases[] = {
      // Line 4: a negative amount becomes 0 marked LOSS; a marked amount counts as zero.
      {kPa40BusinessIncome, kPa40BusinessLoss, -10000, "    ", 0, "LOSS", 2000000, 42000},
      {kPa40BusinessIncome, kPa40BusinessLoss, 200000, "LOSS", 200000, "LOSS", 2000000, 42000},
      {kPa40BusinessIncome, kPa40BusinessLoss, 200000, "loss", 200000, "loss", 2000000, 42000},
      {kPa40BusinessIncome, kPa40BusinessLoss, 200000, " LOS", 200000, " LOS", 2200000, 46200},
      {kPa40BusinessIncome, kPa40BusinessLoss, 200000, "    ", 200000, "    ", 2200000, 46200},
      // Line 6 and line 7 alike.
      {kPa40Rents, kPa40RentsLoss, 200000, "LOSS", 200000, "LOSS", 2000000, 42000},
      {kPa40Rents, kPa40RentsLoss, -300, "", 0, "LOSS", 2000000, 42000},
      {kPa40Rents, kPa40RentsLoss, 1000, "", 1000, "", 2001000, 42021},
      {kPa40EstateIncome, kPa40EstateLoss, 200000, " LOSS", 200000, " LOSS", 2000000, 42000},
      {kPa40EstateIncome, kPa40EstateLoss, -400, "    ", 0, "LOSS", 2000000, 42000},
      {kPa40EstateIncome, kPa40EstateLoss, 200000, "LOST", 200000, "LOST", 2200000, 46200},
      // Line 5 without Schedule D: its marker follows the amount.
      {kPa40PropertyGain, kPa40PropertyLoss, -200, "    ", 0, "LOSS", 2000000, 42000},
      {kPa40PropertyGain, kPa40PropertyLoss, 5000, "LOSS", 5000, "    ", 2005000, 42105},
      {kPa40PropertyGain, kPa40PropertyLoss, 0, "LOSS", 0, "LOSS", 2000000, 42000},
      // Lines 2, 3 and 8 have no marker: a negative amount is stored as 0.
      {kPa40Interest, -1, -100, nullptr, 0, nullptr, 2000000, 42000},
      {kPa40Dividends, -1, -100, nullptr, 0, nullptr, 2000000, 42000},
      {kPa40OtherIncome, -1, -100000, nullptr, 0, nullptr, 2000000, 42000},
      {kPa40OtherIncome, -1, 100000, nullptr, 100000, nullptr, 2100000, 44100},
  };
  for (const auto& c : cases) {
    // A fresh record for each row; otherwise the amount and marker of the row before would still
    // count in the total.
    SetUp();
    set(kPa40GrossCompensation, 2000000);
    if (c.marker_before != nullptr) P().set_text(c.marker, c.marker_before);
    set(c.amount, c.typed);
    compute();
    EXPECT_EQ(money(c.amount), c.stored) << c.amount << " " << c.typed;
    if (c.marker_after != nullptr) {
      EXPECT_EQ(text(c.marker), c.marker_after) << c.amount;
    }
    EXPECT_EQ(money(kPa40TotalTaxableIncome), c.total) << c.amount << " " << c.typed;
    EXPECT_EQ(money(kPa40TaxLiability), c.tax) << c.amount << " " << c.typed;
  }
}

TEST_F(Pa40Test, EveryLossAtOnceLeavesTheCompensation) {
  set(kPa40GrossCompensation, 2000000);
  set(kPa40BusinessIncome, -100);
  set(kPa40PropertyGain, -200);
  set(kPa40Rents, -300);
  set(kPa40EstateIncome, -400);
  set(kPa40OtherIncome, -50);
  compute();
  for (int f :
       {kPa40BusinessIncome, kPa40PropertyGain, kPa40Rents, kPa40EstateIncome, kPa40OtherIncome})
    EXPECT_EQ(money(f), 0) << f;
  // Interest, dividends and other income have no marker, so only these four lines can show the
  // loss.
  for (int f : {kPa40BusinessLoss, kPa40PropertyLoss, kPa40RentsLoss, kPa40EstateLoss})
    EXPECT_EQ(text(f), "LOSS") << f;
  EXPECT_EQ(money(kPa40TotalTaxableIncome), 2000000);
  EXPECT_EQ(money(kPa40TaxLiability), 42000);
}

TEST_F(Pa40Test, AMarkerFilledToItsRoomIsReadWithinIt) {
  // A record read from a file may hold a marker without its terminator.
  set(kPa40GrossCompensation, 2000000);
  set(kPa40Rents, 100000);
  const uint8_t full[] = {' ', 'L', 'O', 'S', 'S', ' '};
  // The test means something only if the six bytes fill the field exactly, leaving no room for a
  // zero byte. If the layout changes, this stops the test before the copy overruns the field.
  ASSERT_EQ(P().room(kPa40RentsLoss), static_cast<int>(sizeof full));
  std::copy(std::begin(full), std::end(full), P().at(kPa40RentsLoss));
  compute();
  EXPECT_EQ(money(kPa40TotalTaxableIncome), 2000000);
  // Written again so that the second run starts from known bytes, whatever the first one left in
  // the marker.
  std::copy(std::begin(full), std::end(full), P().at(kPa40RentsLoss));
  // The text becomes XOSS, no longer a loss, so the 100 000 of rents joins the total.
  P().at(kPa40RentsLoss)[1] = 'X';
  compute();
  EXPECT_EQ(money(kPa40TotalTaxableIncome), 2100000);
}

TEST_F(Pa40Test, TaxOfTwentyThousandDollars) {
  set(kPa40GrossCompensation, 2000000);
  compute();
  EXPECT_EQ(money(kPa40TotalTaxableIncome), 2000000);
  EXPECT_EQ(money(kPa40TaxLiability), 42000);
  EXPECT_EQ(compute::pa40_summary_value(pa40.data(), 7), 42000);
  // Nothing has been paid, so the tax due, summary value 1, equals the whole tax, value 7.
  EXPECT_EQ(compute::pa40_summary_value(pa40.data(), 1), 42000);
}

TEST_F(Pa40Test, TaxRoundedToWholeDollars) {
  config::options_state().options.RoundWholeDollars = 'Y';
  set(kPa40GrossCompensation, 1561119);
  compute();
  // 1 561 119 at 2.10 % comes to 32 784 cents, which rounds to 328 dollars.
  EXPECT_EQ(money(kPa40TaxLiability), 32800);
  config::options_state().options.RoundWholeDollars = 'N';
  // The tax is worked out again from the income, not from the rounded 32 800 already on the line.
  compute();
  EXPECT_EQ(money(kPa40TaxLiability), 32784);
}

TEST_F(Pa40Test, SchedulesRunInOrderAtTheirPlace) {
  supports.schedule_a = supports.schedule_b = supports.schedule_d = supports.schedule_sp = true;
  set(kPa40BusinessIncome, -5);
  set(kPa40GrossCompensation, 100000);
  schedule_a_total = 1000;
  schedule_d_result = 3000;
  forgiven = 400;
  results[0] = 11;
  supports.g_copies = 1;
  compute();
  EXPECT_EQ(order, "2 3 4 6 ");
  // 0 and not the initial -1 also proves that Schedule D ran.
  EXPECT_EQ(seen_business_income, 0);
  EXPECT_EQ(money(kPa40TotalTaxableIncome), 100000 + 1000 + 200 + 3000);
  // Schedule SP sees this computation's tax and Schedule G credit.
  EXPECT_EQ(seen_tax_liability, 2188);  // 104 200 at 2.10 %
  EXPECT_EQ(seen_other_state_credit, 11);
  // 11 from Schedule G plus the 400 that Schedule SP wrote during this run, so the credits are
  // totalled after Schedule SP returns.
  EXPECT_EQ(money(kPa40TotalPaymentsAndCredits), 411);
}

TEST_F(Pa40Test, ScheduleGCreditsAddUp) {
  results[0] = 1000;
  results[1] = 2500;
  results[2] = 777;  // Schedule UE's slot, never a third credit
  supports.g_copies = 2;
  compute();
  EXPECT_EQ(money(kPa40OtherStateCredit), 3500);
  // The count goes past the two slots, but the sum stays 1000 + 2500; reading slot 2 would make it
  // 4277.
  supports.g_copies = 3;
  compute();
  EXPECT_EQ(money(kPa40OtherStateCredit), 3500);
  supports.g_copies = 0;
  set(kPa40OtherStateCredit, 42);  // without Schedule G the line keeps its value
  compute();
  EXPECT_EQ(money(kPa40OtherStateCredit), 42);
}

TEST_F(Pa40Test, PaymentsAndBalanceDue) {
  set(kPa40GrossCompensation, 2000000);  // tax 42 000
  // Lines 12 to 17: 1000, 2000, ... 6000.
  for (int f = kPa40PriorOverpayment; f <= kPa40OtherPayments; ++f)
    set(f, 1000 * (f - kPa40PriorOverpayment + 1));
  set(kPa40TaxWithheld, 5);
  set(kPa40OtherCredits, 7);
  set(kPa40TaxForgivenessCredit, 11);  // no Schedule SP: the line stays as it was
  compute();
  EXPECT_EQ(money(kPa40TotalLines12To17), 21000);
  // 21 000 plus the tax withheld 5, other credits 7 and tax forgiveness 11.
  EXPECT_EQ(money(kPa40TotalPaymentsAndCredits), 21023);
  EXPECT_EQ(money(kPa40TaxDue), 42000 - 21023);
  EXPECT_EQ(money(kPa40Overpayment), 0);
  EXPECT_EQ(money(kPa40Refund), 0);
  // Values 1 and 4 both show the tax due here, and value 7 shows the tax before payments.
  const int32_t expect[7] = {20977, 0, 0, 20977, 0, 0, 42000};
  for (int k = 1; k <= 7; ++k)
    EXPECT_EQ(compute::pa40_summary_value(pa40.data(), k), expect[k - 1]);
}

// Each request is cut to what is left after the ones before it, and the rest is refunded. In the
// first row 30 000 of 100 000 goes to estimated tax, the 80 000 asked next gets the remaining 70
// 000, and the 5000 gets nothing.
TEST_F(Pa40Test, OverpaymentIsSplitInOrder) {
  const struct {
    Money asked_estimated, asked_wild, asked_other;
    Money got_estimated, got_wild, got_other, refund;
  } cases[] = {
      {30000, 80000, 5000, 30000, 70000, 0, 0},
      {0, 0, 0, 0, 0, 0, 100000},
      {10000, 20000, 30000, 10000, 20000, 30000, 40000},
      {150000, 1, 1, 100000, 0, 0, 0},
      {0, 0, 100000, 0, 0, 100000, 0},
  };
  // The computation overwrites the requests with what was granted, so every row has to set all
  // three again.
  for (const auto& c : cases) {
    set(kPa40GrossCompensation, 0);
    set(kPa40PriorOverpayment, 100000);  // payments exceed the tax (0) by 100 000
    set(kPa40CreditToEstimatedTax, c.asked_estimated);
    set(kPa40WildResourceDonation, c.asked_wild);
    set(kPa40OtherDonation, c.asked_other);
    compute();
    EXPECT_EQ(money(kPa40Overpayment), 100000);
    EXPECT_EQ(money(kPa40TaxDue), 0);
    EXPECT_EQ(money(kPa40CreditToEstimatedTax), c.got_estimated);
    EXPECT_EQ(money(kPa40WildResourceDonation), c.got_wild);
    EXPECT_EQ(money(kPa40OtherDonation), c.got_other);
    EXPECT_EQ(money(kPa40Refund), c.refund);
    // With an overpayment, value 2 is the credit to estimated tax, 3 the whole overpayment and 6
    // the refund.
    const int32_t expect[7] = {0, c.got_estimated, 100000, 0, 0, c.refund, 0};
    for (int k = 1; k <= 7; ++k)
      EXPECT_EQ(compute::pa40_summary_value(pa40.data(), k), expect[k - 1]) << k;
  }
}

// The record holds a tax of 42 000, so a zero here comes from the number being out of range and
// not from an empty return.
TEST_F(Pa40Test, SummaryValueOutsideOneToSevenIsZero) {
  set(kPa40GrossCompensation, 2000000);
  compute();
  EXPECT_EQ(compute::pa40_summary_value(pa40.data(), 0), 0);
  EXPECT_EQ(compute::pa40_summary_value(pa40.data(), 8), 0);
}

}  // namespace
