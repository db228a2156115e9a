#include "compute/pa40.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/record_fields.h"
#include "forms/form_table_state.h"
#include "forms/record_layouts.h"
#include "program_data.h"

namespace {

using compute::Money;

class Pa40Test : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    pa40.assign(forms::record_layout(forms::kPA40)->record_size, 0);
    // A new return: blank boxes and state, filing status 1.
    for (int f : {19, 20, 23}) P().set_ch(f, ' ');
    P().set_text(11, "  ");
    P().set_ch(16, '1');
    supports.context = this;
    supports.run_schedule = [](int form, void* self) {
      static_cast<Pa40Test*>(self)->schedule_run(form);
    };
  }
  // Stands in for the schedules: records the order and writes a line of the PA-40.
  void schedule_run(int form) {
    order += std::to_string(form) + " ";
    switch (form) {
      case forms::kScheduleA:
        P().set_money(33, schedule_a_total);
        break;
      case forms::kScheduleB:
        P().set_money(34, 200);
        break;
      case forms::kScheduleD:
        // Schedule D sees line 36 already floored.
        seen_36 = P().money(36);
        P().set_money(38, schedule_d_result);
        break;
      case forms::kScheduleSP:
        seen_46 = P().money(46);
        seen_55 = P().money(55);
        P().set_money(56, forgiven);
        break;
    }
  }
  compute::RecordFields P() { return compute::RecordFields(forms::kPA40, pa40.data()); }
  Money money(int f) { return P().money(f); }
  void set(int f, Money v) { P().set_money(f, v); }
  void compute() { compute::compute_pa40_record(pa40.data(), results, supports); }
  std::string text(int f) { return reinterpret_cast<const char*>(P().at(f)); }
  std::string boxes() { return {P().ch(19), P().ch(20), P().ch(23)}; }

  std::vector<uint8_t> pa40;
  Money results[compute::kResultSlots] = {};
  compute::Pa40Supports supports;
  std::string order;
  Money schedule_a_total = 100, schedule_d_result = 0, forgiven = 0;
  Money seen_36 = -1, seen_46 = -1, seen_55 = -1;
};

TEST_F(Pa40Test, NewReturnMarksBox19AndTotalsAreZero) {
  compute();
  EXPECT_EQ(boxes(), "X  ");
  for (int f = 26; f <= 66; ++f)
    if (f != 35 && f != 37 && f != 40 && f != 42 && f != 57) {
      EXPECT_EQ(money(f), 0) << f;
    }
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(compute::pa40_summary_value(pa40.data(), k), 0);
  EXPECT_EQ(order, "");
}

TEST_F(Pa40Test, ResidenceBoxes) {
  const struct {
    const char* marked;  // boxes 19, 20, 23 before
    const char* state;
    const char* after;
    bool dates_kept;
  } cases[] = {
      {"   ", "  ", "X  ", true},  {"   ", "PA", "X  ", true},  {"   ", "pa", "X  ", true},
      {"   ", "pA", "X  ", true},  {"   ", "NJ", "  X", true},  {"   ", "P ", "  X", true},
      {" X ", "NJ", " X ", true},  // box 20 with dates: no default, dates stay
      {"X X", "PA", "X  ", false}, {"XX ", "PA", "X  ", false}, {" XX", "PA", " X ", true},
      {"  X", "PA", "  X", false}, {"XXX", "NJ", "X  ", false},
  };
  for (const auto& c : cases) {
    P().set_ch(19, c.marked[0]);
    P().set_ch(20, c.marked[1]);
    P().set_ch(23, c.marked[2]);
    P().set_text(11, c.state);
    P().set_text(21, "01-01-91");
    P().set_text(22, "06-30-91");
    compute();
    EXPECT_EQ(boxes(), c.after) << "'" << c.marked << "' " << c.state;
    EXPECT_EQ(text(21), c.dates_kept ? "01-01-91" : "        ") << c.marked;
    EXPECT_EQ(text(22), c.dates_kept ? "06-30-91" : "        ") << c.marked;
  }
}

TEST_F(Pa40Test, CompensationAndTheScheduleUeSlots) {
  set(26, 2000000);
  set(27, 5);  // kept when there is no Schedule UE
  set(29, 7);
  set(30, 9);
  compute();
  EXPECT_EQ(money(28), 2000005);
  EXPECT_EQ(money(31), 16);
  EXPECT_EQ(money(32), 1999989);

  results[2] = 300;
  results[3] = 400;
  results[4] = 1000;
  results[5] = 2000;
  results[6] = 10;
  results[7] = 20;
  results[8] = 99999;  // never part of the UE2 sum
  supports.ue_copies = 1;
  supports.ue2_copies = 1;
  compute();
  EXPECT_EQ(money(27), 300);
  EXPECT_EQ(money(29), 1000);
  EXPECT_EQ(money(30), 10);
  supports.ue_copies = 2;
  supports.ue2_copies = 2;
  compute();
  EXPECT_EQ(money(27), 700);
  EXPECT_EQ(money(29), 3000);
  EXPECT_EQ(money(30), 30);
  EXPECT_EQ(money(31), 3030);
  EXPECT_EQ(money(28), 2000700);
  EXPECT_EQ(money(32), 1997670);
  // A third copy has no slot: the sums stay those of the first two.
  supports.ue_copies = 3;
  supports.ue2_copies = 3;
  compute();
  EXPECT_EQ(money(27), 700);
  EXPECT_EQ(money(29), 3000);
  EXPECT_EQ(money(30), 30);
}

TEST_F(Pa40Test, NetCompensationIsFlooredAtZero) {
  set(26, 100);
  set(29, 500);
  compute();
  EXPECT_EQ(money(32), 0);
  EXPECT_EQ(money(45), 0);
}

TEST_F(Pa40Test, IncomeLinesFloorsAndTax) {
  set(26, 2000000);
  set(36, -100);
  set(38, -200);
  set(41, -300);
  set(43, -400);
  set(44, -50);  // added as it stands
  compute();
  EXPECT_EQ(money(36), 0);
  EXPECT_EQ(money(38), 0);
  EXPECT_EQ(money(41), 0);
  EXPECT_EQ(money(43), 0);
  EXPECT_EQ(money(45), 1999950);
  EXPECT_EQ(money(46), 41999);
}

TEST_F(Pa40Test, TaxOfTwentyThousandDollars) {
  set(26, 2000000);
  compute();
  EXPECT_EQ(money(45), 2000000);
  EXPECT_EQ(money(46), 42000);
  EXPECT_EQ(compute::pa40_summary_value(pa40.data(), 7), 42000);
  EXPECT_EQ(compute::pa40_summary_value(pa40.data(), 1), 42000);
}

TEST_F(Pa40Test, TaxRoundedToWholeDollars) {
  config::options_state().options.RoundWholeDollars = 'Y';
  set(26, 1561119);
  compute();
  EXPECT_EQ(money(46), 32800);
  config::options_state().options.RoundWholeDollars = 'N';
  compute();
  EXPECT_EQ(money(46), 32784);
}

TEST_F(Pa40Test, SchedulesRunInOrderAtTheirPlace) {
  supports.schedule_a = supports.schedule_b = supports.schedule_d = supports.schedule_sp = true;
  set(36, -5);
  set(26, 100000);
  schedule_a_total = 1000;
  schedule_d_result = 3000;
  forgiven = 400;
  results[0] = 11;
  supports.g_copies = 1;
  compute();
  EXPECT_EQ(order, "2 3 4 6 ");
  EXPECT_EQ(seen_36, 0);
  EXPECT_EQ(money(45), 100000 + 1000 + 200 + 3000);
  // Schedule SP sees this computation's tax and Schedule G credit.
  EXPECT_EQ(seen_46, 2188);  // 104 200 at 2.10 %
  EXPECT_EQ(seen_55, 11);
  EXPECT_EQ(money(60), 411);
}

TEST_F(Pa40Test, ScheduleGCreditsAddUp) {
  results[0] = 1000;
  results[1] = 2500;
  results[2] = 777;  // Schedule UE's slot, never a third credit
  supports.g_copies = 2;
  compute();
  EXPECT_EQ(money(55), 3500);
  supports.g_copies = 3;
  compute();
  EXPECT_EQ(money(55), 3500);
  supports.g_copies = 0;
  set(55, 42);  // without Schedule G the line keeps its value
  compute();
  EXPECT_EQ(money(55), 42);
}

TEST_F(Pa40Test, PaymentsAndBalanceDue) {
  set(26, 2000000);  // tax 42 000
  for (int f = 48; f <= 53; ++f) set(f, 1000 * (f - 47));
  set(47, 5);
  set(59, 7);
  set(56, 11);  // no Schedule SP: the line stays as it was
  compute();
  EXPECT_EQ(money(54), 21000);
  EXPECT_EQ(money(60), 21023);
  EXPECT_EQ(money(61), 42000 - 21023);
  EXPECT_EQ(money(62), 0);
  EXPECT_EQ(money(63), 0);
  const int32_t expect[7] = {20977, 0, 0, 20977, 0, 0, 42000};
  for (int k = 1; k <= 7; ++k)
    EXPECT_EQ(compute::pa40_summary_value(pa40.data(), k), expect[k - 1]);
}

TEST_F(Pa40Test, OverpaymentIsSplitInOrder) {
  const struct {
    Money asked64, asked65, asked66;
    Money got64, got65, got66, left63;
  } cases[] = {
      {30000, 80000, 5000, 30000, 70000, 0, 0},
      {0, 0, 0, 0, 0, 0, 100000},
      {10000, 20000, 30000, 10000, 20000, 30000, 40000},
      {150000, 1, 1, 100000, 0, 0, 0},
      {0, 0, 100000, 0, 0, 100000, 0},
  };
  for (const auto& c : cases) {
    set(26, 0);
    set(48, 100000);  // payments exceed the tax (0) by 100 000
    set(64, c.asked64);
    set(65, c.asked65);
    set(66, c.asked66);
    compute();
    EXPECT_EQ(money(62), 100000);
    EXPECT_EQ(money(61), 0);
    EXPECT_EQ(money(64), c.got64);
    EXPECT_EQ(money(65), c.got65);
    EXPECT_EQ(money(66), c.got66);
    EXPECT_EQ(money(63), c.left63);
    const int32_t expect[7] = {0, c.got64, 100000, 0, 0, c.left63, 0};
    for (int k = 1; k <= 7; ++k)
      EXPECT_EQ(compute::pa40_summary_value(pa40.data(), k), expect[k - 1]) << k;
  }
}

TEST_F(Pa40Test, SummaryValueOutsideOneToSevenIsZero) {
  set(26, 2000000);
  compute();
  EXPECT_EQ(compute::pa40_summary_value(pa40.data(), 0), 0);
  EXPECT_EQ(compute::pa40_summary_value(pa40.data(), 8), 0);
}

}  // namespace
