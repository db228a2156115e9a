#include "compute/schedule_sp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/record_fields.h"
#include "forms/form_table_state.h"
#include "forms/record_layouts.h"
#include "program_data.h"

namespace {

using compute::Money;
using compute::RecordFields;

class ScheduleSPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    pa40.assign(forms::record_layout(forms::kPA40)->record_size, 0);
    sp.assign(forms::record_layout(forms::kScheduleSP)->record_size, 0);
    ws.assign(forms::record_layout(forms::kSPWorksheet)->record_size, 0);
    P().set_ch(16, '1');
    for (int f = 0; f <= 5; ++f) S().set_ch(f, 'N');
  }
  RecordFields P() { return RecordFields(forms::kPA40, pa40.data()); }
  RecordFields S() { return RecordFields(forms::kScheduleSP, sp.data()); }
  RecordFields W() { return RecordFields(forms::kSPWorksheet, ws.data()); }
  void worksheet() { compute::compute_sp_worksheet_record(ws.data(), pa40.data(), results); }
  void schedule() { compute::compute_schedule_sp_record(sp.data(), pa40.data(), results); }
  std::string sp27() { return reinterpret_cast<const char*>(S().at(27)); }
  // Slots that make the schedule qualify with eligibility income `income`.
  void qualifying_slots(Money income) {
    for (Money& s : results) s = 0;
    results[9] = income;
    results[33] = 10000;
  }
  std::vector<uint8_t> pa40, sp, ws;
  Money results[compute::kResultSlots] = {};
};

TEST_F(ScheduleSPTest, WorksheetGridsTotalsAndSlots) {
  P().set_money(45, 1000000);
  for (int r = 0; r <= 10; ++r) {
    if (r > 0) W().set_money(3 * r + 1, 100 * r);
    W().set_money(3 * r + 2, 10 * r + 1);
  }
  for (int r = 0; r <= 5; ++r) {
    W().set_money(40 + 3 * r, 1000 * (r + 1));
    W().set_money(41 + 3 * r, 7);
  }
  W().set_i16(0, 2);
  worksheet();
  EXPECT_EQ(W().money(1), 1000000);
  EXPECT_EQ(W().money(3), 1000001);
  EXPECT_EQ(W().money(33), 1000 + 101);
  EXPECT_EQ(W().money(34), 5500);  // 100 + 200 + ... + 1000
  EXPECT_EQ(W().money(35), 560);   // 11 + 21 + ... + 101
  EXPECT_EQ(W().money(36), 6060);
  EXPECT_EQ(W().money(37), 1005500);
  EXPECT_EQ(W().money(38), 561);
  EXPECT_EQ(W().money(39), 1006061);
  EXPECT_EQ(W().money(42), 1007);
  EXPECT_EQ(W().money(58), 21000);
  EXPECT_EQ(W().money(59), 42);
  EXPECT_EQ(W().money(60), 21042);
  EXPECT_EQ(W().money(61), 1026500);
  EXPECT_EQ(W().money(62), 603);
  EXPECT_EQ(W().money(63), 1027103);
  EXPECT_EQ(W().money(64), 513551);                // 1027103 / 2, truncated
  EXPECT_EQ(W().money(65), 1026500 - 6000 - 100);  // W61 - W55 - W4
  EXPECT_EQ(W().money(66), 19869);                 // 1020400 / 513551
  for (int r = 0; r <= 10; ++r) {
    EXPECT_EQ(results[9 + 2 * r], W().money(3 * r + 1)) << r;
    EXPECT_EQ(results[10 + 2 * r], W().money(3 * r + 2)) << r;
  }
  EXPECT_EQ(results[31], 21000);
  EXPECT_EQ(results[32], 42);
  EXPECT_EQ(results[33], W().money(66));
}

TEST_F(ScheduleSPTest, WorksheetDivisorBelowOneBecomesOne) {
  for (int16_t divisor : {0, -3}) {
    W().set_i16(0, divisor);
    P().set_money(45, 12345);
    config::options_state().options.RoundWholeDollars = 'N';
    worksheet();
    EXPECT_EQ(W().i16(0), 1);
    EXPECT_EQ(W().money(64), W().money(63));
    EXPECT_EQ(W().money(64), 12345);
    W().set_i16(0, divisor);
    config::options_state().options.RoundWholeDollars = 'Y';
    worksheet();
    EXPECT_EQ(W().money(64), 12300);
  }
}

TEST_F(ScheduleSPTest, WorksheetUnderFilingStatusFourDropsTheSecondColumn) {
  for (int f = 1; f <= 57; ++f) W().set_money(f, 1);
  P().set_ch(16, '4');
  worksheet();
  for (int f : {5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 41, 44, 47, 50, 53, 56})
    EXPECT_EQ(W().money(f), 0) << f;
  EXPECT_EQ(W().money(2), 1);  // row 0's second column stays
  EXPECT_EQ(W().money(35), 0);
  EXPECT_EQ(W().money(59), 0);
}

TEST_F(ScheduleSPTest, AnEmptyWorksheetOnAnEmptyReturnGivesNoShare) {
  worksheet();
  EXPECT_EQ(W().money(64), 0);
  EXPECT_EQ(results[33], 0);
  schedule();
  EXPECT_EQ(sp27(), "NO ");
}

TEST_F(ScheduleSPTest, AnEmptyWorksheetStillCarriesLine45) {
  // W 1 is PA-40 line 45, so on a return with income a worksheet with nothing entered
  // already shows the whole income as the share (10000) and the return qualifies.
  P().set_money(45, 500000);
  P().set_money(46, 10500);
  worksheet();
  EXPECT_EQ(W().i16(0), 1);
  EXPECT_EQ(W().money(63), 500000);
  EXPECT_EQ(W().money(64), 500000);
  EXPECT_EQ(W().money(65), 500000);
  EXPECT_EQ(W().money(66), 10000);
  schedule();
  EXPECT_EQ(sp27(), "");
  EXPECT_EQ(S().money(42), 500000);
  EXPECT_EQ(S().money(46), 10000);
  EXPECT_EQ(P().money(56), 10500);
}

TEST_F(ScheduleSPTest, ShareTestAndDisqualifyingAnswers) {
  const struct {
    Money share;
    const char* answers;
    bool qualifies;
  } cases[] = {
      {5000, "NNN", true},   {4999, "NNN", false}, {10000, "YNN", false}, {10000, "NYN", false},
      {10000, "NNY", false}, {10000, "   ", true}, {-1, "NNN", false},
  };
  for (const auto& c : cases) {
    SetUp();
    qualifying_slots(100000);
    results[33] = c.share;
    results[31] = 11;
    results[32] = 22;
    for (int i = 0; i < 3; ++i) S().set_ch(i, c.answers[i]);
    for (int f = 28; f <= 47; ++f) S().set_money(f, 5);
    P().set_money(46, 50000);
    P().set_money(56, 123);
    P().set_i16(57, 4);
    P().set_money(58, 456);
    schedule();
    EXPECT_EQ(S().money(25), 11);
    EXPECT_EQ(S().money(26), 22);
    if (c.qualifies) {
      EXPECT_EQ(sp27(), "") << c.share << c.answers;
      EXPECT_EQ(S().money(46), 10000);
      EXPECT_EQ(P().money(56), 50000);
      EXPECT_EQ(P().i16(57), 0);
      EXPECT_EQ(P().money(58), 100000);
    } else {
      EXPECT_EQ(sp27(), "NO ") << c.share << c.answers;
      for (int f = 28; f <= 47; ++f) EXPECT_EQ(S().money(f), 0) << f;
      // The PA-40 keeps the forgiveness it had.
      EXPECT_EQ(P().money(56), 123);
      EXPECT_EQ(P().i16(57), 4);
      EXPECT_EQ(P().money(58), 456);
    }
  }
}

TEST_F(ScheduleSPTest, AQualifyingReturnKeepsAnEarlierNo) {
  S().set_text(27, "NO ");
  qualifying_slots(100000);
  schedule();
  EXPECT_EQ(sp27(), "NO ");
  EXPECT_EQ(S().money(46), 10000);
}

TEST_F(ScheduleSPTest, IncomeLinesFromTheWorksheetSlots) {
  for (int k = 0; k < compute::kResultSlots; ++k) results[k] = 0;
  for (int k = 9; k <= 30; ++k) results[k] = k;
  results[33] = 6000;
  schedule();
  EXPECT_EQ(S().money(28), 9);
  EXPECT_EQ(S().money(29), 10);
  EXPECT_EQ(S().money(30), 13);
  EXPECT_EQ(S().money(31), 14);
  EXPECT_EQ(S().money(32), 15 + 11);
  EXPECT_EQ(S().money(33), 16 + 12);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(S().money(34 + k), 2 * (17 + k)) << k;
  EXPECT_EQ(S().money(40), 23 + 25 + 27 + 29);
  EXPECT_EQ(S().money(41), 26 + 24 + 28 + 30);
  // Line 32 counts twice; the second column does not count.
  EXPECT_EQ(S().money(42), 9 + 13 + 26 + 26 + 34 + 38 + 42 + 104);
}

TEST_F(ScheduleSPTest, ForgivenessByEligibilityIncome) {
  const struct {
    char status;
    int16_t dependants;
    Money income;
    compute::Rate percent;
  } cases[] = {
      {'1', 0, 629999, 10000}, {'1', 0, 630000, 9000},   {'1', 0, 639999, 9000},
      {'1', 0, 640000, 8000},  {'1', 0, 710000, 1000},   {'1', 0, 719999, 1000},
      {'1', 0, 720000, 0},     {'1', -2, 629999, 10000}, {'1', 1, 779999, 10000},
      {'1', 1, 780000, 9000},  {'2', 2, 879999, 10000},  {'2', 2, 880000, 9000},
      {'4', 0, 779999, 10000}, {'4', 0, 780000, 9000},   {'4', 2, 979999, 10000},
      {'4', 2, 980000, 9000},  {'4', 2, 1069999, 1000},  {'4', 2, 1070000, 0},
      {'1', 0, -100, 10000},
  };
  for (const auto& c : cases) {
    qualifying_slots(c.income);
    P().set_ch(16, c.status);
    S().set_i16(23, c.dependants);
    P().set_money(46, 100000);
    schedule();
    EXPECT_EQ(S().money(42), c.income);
    EXPECT_EQ(S().money(46), c.percent) << c.status << " " << c.dependants << " " << c.income;
    EXPECT_EQ(S().money(47), c.percent * 10);  // of a 1 000.00 tax
    EXPECT_EQ(P().money(56), S().money(47));
    EXPECT_EQ(P().i16(57), c.dependants);
    EXPECT_EQ(P().money(58), c.income);
  }
}

TEST_F(ScheduleSPTest, TaxLessCreditIsFlooredBeforeForgiveness) {
  const struct {
    Money tax, credit, left, forgiven;
  } cases[] = {{50000, 60000, 0, 0}, {50000, 10000, 40000, 40000}, {12345, 0, 12345, 12345}};
  for (const auto& c : cases) {
    qualifying_slots(0);
    P().set_money(46, c.tax);
    P().set_money(55, c.credit);
    schedule();
    EXPECT_EQ(S().money(43), c.tax);
    EXPECT_EQ(S().money(44), c.credit);
    EXPECT_EQ(S().money(45), c.left);
    EXPECT_EQ(S().money(47), c.forgiven);
    EXPECT_EQ(P().money(56), c.forgiven);
  }
}

TEST_F(ScheduleSPTest, ManyDependantsWrapAsThirtyTwoBitSums) {
  qualifying_slots(0);
  S().set_i16(23, 32767);  // the base wraps; the computation stays defined
  P().set_money(46, 100);
  schedule();
  // 680 000 + 100 000 x 32 767 wraps negative, so no threshold is above the income.
  EXPECT_EQ(S().money(46), 0);
}

}  // namespace
