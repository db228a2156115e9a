#include "compute/schedule_sp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/record_fields.h"
#include "fields/pa40.h"
#include "fields/schedule_sp.h"
#include "fields/sp_worksheet.h"
#include "forms/form_table_state.h"
#include "forms/record_layouts.h"
#include "program_data.h"

namespace {

using namespace fields;
using compute::Money;
using compute::RecordFields;

// A worksheet line: you, spouse, total.
constexpr int kLine = kSpWorksheetNontaxableInterestYou - kSpWorksheetPaTaxableIncomeYou;

class ScheduleSPTest : public ::testing::Test {
 protected:
  // The records are zeroed at the size their layouts give, with filing status 1 and N for the
  // three disqualifying questions. The results array is not cleared here, so a test that calls
  // SetUp() again has to refill it through qualifying_slots() or worksheet().
  void SetUp() override {
    reset_program_data();
    pa40.assign(forms::record_layout(forms::kPA40)->record_size, 0);
    sp.assign(forms::record_layout(forms::kScheduleSP)->record_size, 0);
    ws.assign(forms::record_layout(forms::kSPWorksheet)->record_size, 0);
    P().set_ch(kPa40FilingStatus, '1');
    for (int f = kScheduleSpNonresident; f <= kScheduleSpDependentOfParent; ++f) S().set_ch(f, 'N');
  }
  // The three views are made anew at each call and point into the vectors, so what one call writes
  // the next one reads.
  RecordFields P() { return RecordFields(forms::kPA40, pa40.data()); }
  RecordFields S() { return RecordFields(forms::kScheduleSP, sp.data()); }
  RecordFields W() { return RecordFields(forms::kSPWorksheet, ws.data()); }
  void worksheet() { compute::compute_sp_worksheet_record(ws.data(), pa40.data(), results); }
  void schedule() { compute::compute_schedule_sp_record(sp.data(), pa40.data(), results); }
  // The field is read as text up to its terminator: "NO " when the return does not qualify, empty
  // when it does.
  std::string qualifies() { return reinterpret_cast<const char*>(S().at(kScheduleSpQualifies)); }
  // Slots that make the schedule qualify with eligibility income `income`.
  void qualifying_slots(Money income) {
    // All the income goes into slot 9 with the other income slots at zero, so the eligibility
    // income equals the argument. Slot 33 is the share, set to the whole.
    for (Money& s : results) s = 0;
    results[9] = income;
    results[33] = 10000;
  }
  std::vector<uint8_t> pa40, sp, ws;
  Money results[compute::kResultSlots] = {};
};

TEST_F(ScheduleSPTest, WorksheetGridsTotalsAndSlots) {
  P().set_money(kPa40TotalTaxableIncome, 1000000);
  for (int r = 0; r <= 10; ++r) {
    if (r > 0) W().set_money(kSpWorksheetPaTaxableIncomeYou + kLine * r, 100 * r);
    W().set_money(kSpWorksheetPaTaxableIncomeSpouse + kLine * r, 10 * r + 1);
  }
  for (int r = 0; r <= 5; ++r) {
    W().set_money(kSpWorksheetCashGiftsYou + kLine * r, 1000 * (r + 1));
    W().set_money(kSpWorksheetCashGiftsSpouse + kLine * r, 7);
  }
  W().set_i16(kSpWorksheetPersons, 2);
  worksheet();
  EXPECT_EQ(W().money(kSpWorksheetPaTaxableIncomeYou), 1000000);
  EXPECT_EQ(W().money(kSpWorksheetPaTaxableIncomeTotal), 1000001);
  EXPECT_EQ(W().money(kSpWorksheetOtherNontaxableIncomeTotal), 1000 + 101);
  EXPECT_EQ(W().money(kSpWorksheetTotalLines2To11You), 5500);    // 100 + 200 + ... + 1000
  EXPECT_EQ(W().money(kSpWorksheetTotalLines2To11Spouse), 560);  // 11 + 21 + ... + 101
  EXPECT_EQ(W().money(kSpWorksheetTotalLines2To11Total), 6060);
  EXPECT_EQ(W().money(kSpWorksheetTotalIncomeYou), 1005500);
  EXPECT_EQ(W().money(kSpWorksheetTotalIncomeSpouse), 561);
  EXPECT_EQ(W().money(kSpWorksheetTotalIncomeTotal), 1006061);
  EXPECT_EQ(W().money(kSpWorksheetCashGiftsTotal), 1007);
  EXPECT_EQ(W().money(kSpWorksheetTotalLines14To19You), 21000);
  EXPECT_EQ(W().money(kSpWorksheetTotalLines14To19Spouse), 42);
  EXPECT_EQ(W().money(kSpWorksheetTotalLines14To19Total), 21042);
  EXPECT_EQ(W().money(kSpWorksheetTotalReceiptsYou), 1026500);
  EXPECT_EQ(W().money(kSpWorksheetTotalReceiptsSpouse), 603);
  EXPECT_EQ(W().money(kSpWorksheetTotalReceiptsTotal), 1027103);
  EXPECT_EQ(W().money(kSpWorksheetIncomePerPerson), 513551);  // 1027103 / 2, truncated
  EXPECT_EQ(W().money(kSpWorksheetOwnIncome),
            1026500 - 6000 - 100);                 // line 21 less lines 19 and 2, yours
  EXPECT_EQ(W().money(kSpWorksheetShare), 19869);  // 1020400 / 513551
  for (int r = 0; r <= 10; ++r) {
    EXPECT_EQ(results[9 + 2 * r], W().money(kSpWorksheetPaTaxableIncomeYou + kLine * r)) << r;
    EXPECT_EQ(results[10 + 2 * r], W().money(kSpWorksheetPaTaxableIncomeSpouse + kLine * r)) << r;
  }
  EXPECT_EQ(results[31], 21000);
  EXPECT_EQ(results[32], 42);
  EXPECT_EQ(results[33], W().money(kSpWorksheetShare));
}

TEST_F(ScheduleSPTest, WorksheetDivisorBelowOneBecomesOne) {
  for (int16_t divisor : {0, -3}) {
    W().set_i16(kSpWorksheetPersons, divisor);
    P().set_money(kPa40TotalTaxableIncome, 12345);
    config::options_state().options.RoundWholeDollars = 'N';
    worksheet();
    EXPECT_EQ(W().i16(kSpWorksheetPersons), 1);
    EXPECT_EQ(W().money(kSpWorksheetIncomePerPerson), W().money(kSpWorksheetTotalReceiptsTotal));
    EXPECT_EQ(W().money(kSpWorksheetIncomePerPerson), 12345);
    // The divisor has to be entered again, since the first computation wrote the corrected 1 back
    // into the record. With rounding on, 123.45 becomes 123.00.
    W().set_i16(kSpWorksheetPersons, divisor);
    config::options_state().options.RoundWholeDollars = 'Y';
    worksheet();
    EXPECT_EQ(W().money(kSpWorksheetIncomePerPerson), 12300);
  }
}

TEST_F(ScheduleSPTest, WorksheetUnderFilingStatusFourDropsTheSecondColumn) {
  for (int f = kSpWorksheetPaTaxableIncomeYou; f <= kSpWorksheetSupportFromOthersTotal; ++f)
    W().set_money(f, 1);
  P().set_ch(kPa40FilingStatus, '4');
  worksheet();
  for (int f : {kSpWorksheetNontaxableInterestSpouse, kSpWorksheetSocialSecuritySpouse,
                kSpWorksheetNontaxablePensionsSpouse, kSpWorksheetAlimonySpouse,
                kSpWorksheetChildSupportSpouse, kSpWorksheetUnemploymentSpouse,
                kSpWorksheetVeteransCompensationSpouse, kSpWorksheetMilitaryPaySpouse,
                kSpWorksheetScholarshipsSpouse, kSpWorksheetOtherNontaxableIncomeSpouse,
                kSpWorksheetCashGiftsSpouse, kSpWorksheetInheritancesSpouse,
                kSpWorksheetInsuranceProceedsSpouse, kSpWorksheetPublicAssistanceSpouse,
                kSpWorksheetLotteryWinningsSpouse, kSpWorksheetSupportFromOthersSpouse})
    EXPECT_EQ(W().money(f), 0) << f;
  EXPECT_EQ(W().money(kSpWorksheetPaTaxableIncomeSpouse), 1);  // line 1's spouse column stays
  EXPECT_EQ(W().money(kSpWorksheetTotalLines2To11Spouse), 0);
  EXPECT_EQ(W().money(kSpWorksheetTotalLines14To19Spouse), 0);
}

// With no receipts the income per person is 0, and the share would be a division by it. The share
// is 0 instead, which lies below the 5000 needed to qualify.
TEST_F(ScheduleSPTest, AnEmptyWorksheetOnAnEmptyReturnGivesNoShare) {
  worksheet();
  EXPECT_EQ(W().money(kSpWorksheetIncomePerPerson), 0);
  EXPECT_EQ(results[33], 0);
  schedule();
  EXPECT_EQ(qualifies(), "NO ");
}

TEST_F(ScheduleSPTest, AnEmptyWorksheetStillCarriesTheTaxableIncome) {
  // Worksheet line 1 is PA-40 line 9, so on a return with income a worksheet with nothing entered
  // already shows the whole income as the share (10000) and the return qualifies.
  P().set_money(kPa40TotalTaxableIncome, 500000);
  P().set_money(kPa40TaxLiability, 10500);
  worksheet();
  EXPECT_EQ(W().i16(kSpWorksheetPersons), 1);
  EXPECT_EQ(W().money(kSpWorksheetTotalReceiptsTotal), 500000);
  EXPECT_EQ(W().money(kSpWorksheetIncomePerPerson), 500000);
  EXPECT_EQ(W().money(kSpWorksheetOwnIncome), 500000);
  EXPECT_EQ(W().money(kSpWorksheetShare), 10000);
  schedule();
  EXPECT_EQ(qualifies(), "");
  EXPECT_EQ(S().money(kScheduleSpEligibilityIncome), 500000);
  EXPECT_EQ(S().money(kScheduleSpForgivenessPercentage), 10000);
  EXPECT_EQ(P().money(kPa40TaxForgivenessCredit), 10500);
}

// The share must be at least 5000, one half, and none of the three answers may be Y; blanks do not
// disqualify. The cases sit on both sides of the limit and try each answer by itself.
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
    for (int i = 0; i < 3; ++i) S().set_ch(kScheduleSpNonresident + i, c.answers[i]);
    // Old values are planted in the money lines and below in the PA-40, so that the test sees
    // whether a return that fails clears them. The two worksheet totals are outside this range and
    // are carried over in either case.
    for (int f = kScheduleSpTaxableIncomeYou; f <= kScheduleSpTaxForgiveness; ++f)
      S().set_money(f, 5);
    P().set_money(kPa40TaxLiability, 50000);
    P().set_money(kPa40TaxForgivenessCredit, 123);
    P().set_i16(kPa40DependentChildren, 4);
    P().set_money(kPa40EligibilityIncome, 456);
    schedule();
    EXPECT_EQ(S().money(kScheduleSpWorksheetTotalYou), 11);
    EXPECT_EQ(S().money(kScheduleSpWorksheetTotalSpouse), 22);
    if (c.qualifies) {
      EXPECT_EQ(qualifies(), "") << c.share << c.answers;
      EXPECT_EQ(S().money(kScheduleSpForgivenessPercentage), 10000);
      EXPECT_EQ(P().money(kPa40TaxForgivenessCredit), 50000);
      // The 4 planted above is replaced by the schedule's own count of dependants, which is 0
      // after SetUp().
      EXPECT_EQ(P().i16(kPa40DependentChildren), 0);
      EXPECT_EQ(P().money(kPa40EligibilityIncome), 100000);
    } else {
      EXPECT_EQ(qualifies(), "NO ") << c.share << c.answers;
      for (int f = kScheduleSpTaxableIncomeYou; f <= kScheduleSpTaxForgiveness; ++f)
        EXPECT_EQ(S().money(f), 0) << f;
      // A return that stops qualifying gives no forgiveness: none of an earlier one stays.
      EXPECT_EQ(P().money(kPa40TaxForgivenessCredit), 0);
      EXPECT_EQ(P().i16(kPa40DependentChildren), 0);
      EXPECT_EQ(P().money(kPa40EligibilityIncome), 0);
    }
  }
}

// The answer has to be cleared as well as set: a schedule computed once as not qualifying may
// qualify after a later entry.
TEST_F(ScheduleSPTest, AQualifyingReturnNoLongerReadsAnEarlierNo) {
  S().set_text(kScheduleSpQualifies, "NO ");
  qualifying_slots(100000);
  schedule();
  EXPECT_EQ(qualifies(), "");
  EXPECT_EQ(S().money(kScheduleSpForgivenessPercentage), 10000);
}

TEST_F(ScheduleSPTest, IncomeLinesFromTheWorksheetSlots) {
  for (int k = 0; k < compute::kResultSlots; ++k) results[k] = 0;
  // Each slot holds its own number, so a sum shows which slots went into it: 15 + 11 is pensions
  // plus interest, for instance. The eligibility income checked at the end is 429, the sum of 9 to
  // 30, so each slot counts once. The share of 6000 is enough to qualify.
  for (int k = 9; k <= 30; ++k) results[k] = k;
  results[33] = 6000;
  schedule();
  EXPECT_EQ(S().money(kScheduleSpTaxableIncomeYou), 9);
  EXPECT_EQ(S().money(kScheduleSpTaxableIncomeSpouse), 10);
  EXPECT_EQ(S().money(kScheduleSpSocialSecurityYou), 13);
  EXPECT_EQ(S().money(kScheduleSpSocialSecuritySpouse), 14);
  EXPECT_EQ(S().money(kScheduleSpInterestAndPensionsYou), 15 + 11);
  EXPECT_EQ(S().money(kScheduleSpInterestAndPensionsSpouse), 16 + 12);
  // Alimony, child support and unemployment: worksheet lines 5 to 7 as they are.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(S().money(kScheduleSpAlimonyYou + k), 17 + k) << k;
  EXPECT_EQ(S().money(kScheduleSpOtherIncomeYou), 23 + 25 + 27 + 29);
  EXPECT_EQ(S().money(kScheduleSpOtherIncomeSpouse), 26 + 24 + 28 + 30);
  // Both columns of lines 13 to 19, each line once.
  EXPECT_EQ(S().money(kScheduleSpEligibilityIncome),
            (9 + 10) + (13 + 14) + (26 + 28) + (17 + 18) + (19 + 20) + (21 + 22) + (104 + 108));
}

TEST_F(ScheduleSPTest, EligibilityIncomeCountsBothColumnsOnce) {
  // PA-40 line 9 3 500.00; worksheet: nontaxable interest 150.00 (you), social security
  // 4 800.00 (you) and 2 400.00 (spouse), alimony 100.00 (you). Eligibility income
  // 3 500 + 150 + 4 800 + 2 400 + 100 = 10 950.00; tax 73.50.
  const struct {
    int16_t dependants;
    compute::Rate percent;  // base 6 800 + 1 000 a dependant, less 10 % a further 100
    Money forgiven;
  } cases[] = {
      {1, 0, 0},         // 10 950 is past 7 800 + 900
      {4, 8000, 5880},   // 10 950 is below 10 800 + 200: 80 % of 73.50
      {5, 10000, 7350},  // below 11 800
  };
  for (const auto& c : cases) {
    SetUp();
    P().set_money(kPa40TotalTaxableIncome, 350000);
    P().set_money(kPa40TaxLiability, 7350);
    W().set_money(kSpWorksheetNontaxableInterestYou, 15000);
    W().set_money(kSpWorksheetSocialSecurityYou, 480000);
    W().set_money(kSpWorksheetSocialSecuritySpouse, 240000);
    W().set_money(kSpWorksheetAlimonyYou, 10000);
    S().set_i16(kScheduleSpDependentChildren, c.dependants);
    // The return qualifies without a number of persons, which becomes 1. Your receipts of 8 550.00
    // less the 150.00 of interest are 8 400.00, and divided by 10 950.00 that is a share of 7671,
    // above the 5000 needed.
    worksheet();
    EXPECT_EQ(W().money(kSpWorksheetTotalIncomeTotal), 1095000);
    schedule();
    EXPECT_EQ(qualifies(), "");
    EXPECT_EQ(S().money(kScheduleSpTaxableIncomeYou), 350000);
    EXPECT_EQ(S().money(kScheduleSpSocialSecuritySpouse), 240000);
    EXPECT_EQ(S().money(kScheduleSpInterestAndPensionsYou), 15000);
    EXPECT_EQ(S().money(kScheduleSpAlimonyYou), 10000);
    EXPECT_EQ(S().money(kScheduleSpEligibilityIncome), 1095000);
    EXPECT_EQ(S().money(kScheduleSpForgivenessPercentage), c.percent) << c.dependants;
    EXPECT_EQ(S().money(kScheduleSpTaxForgiveness), c.forgiven) << c.dependants;
    EXPECT_EQ(P().money(kPa40TaxForgivenessCredit), c.forgiven) << c.dependants;
    EXPECT_EQ(P().money(kPa40EligibilityIncome), 1095000);
  }
}

// Up to a base amount the whole tax is forgiven; from the base on, each further 100.00 takes off
// 10 %, until nothing is left 900.00 above it. Under status 1 the base is 6 300.00 without
// dependants and 7 800.00 with one. Under status 4 it is 7 800.00 without and 9 800.00 with two.
// The cases stand one cent below and exactly at the steps.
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
  // The records are kept from case to case; what the computation depends on here is entered again
  // each time.
  for (const auto& c : cases) {
    qualifying_slots(c.income);
    P().set_ch(kPa40FilingStatus, c.status);
    S().set_i16(kScheduleSpDependentChildren, c.dependants);
    P().set_money(kPa40TaxLiability, 100000);
    schedule();
    EXPECT_EQ(S().money(kScheduleSpEligibilityIncome), c.income);
    EXPECT_EQ(S().money(kScheduleSpForgivenessPercentage), c.percent)
        << c.status << " " << c.dependants << " " << c.income;
    EXPECT_EQ(S().money(kScheduleSpTaxForgiveness), c.percent * 10);  // of a 1 000.00 tax
    EXPECT_EQ(P().money(kPa40TaxForgivenessCredit), S().money(kScheduleSpTaxForgiveness));
    // The count is passed on to the PA-40 as entered, even -2, although for the base a negative
    // number counts as none.
    EXPECT_EQ(P().i16(kPa40DependentChildren), c.dependants);
    EXPECT_EQ(P().money(kPa40EligibilityIncome), c.income);
  }
}

// A credit larger than the tax leaves 0, not a negative amount to forgive. The income of 0 gives
// 100 %, so the forgiveness equals what is left: 500.00 less 100.00 is 400.00.
TEST_F(ScheduleSPTest, TaxLessCreditIsFlooredBeforeForgiveness) {
  const struct {
    Money tax, credit, left, forgiven;
  } cases[] = {{50000, 60000, 0, 0}, {50000, 10000, 40000, 40000}, {12345, 0, 12345, 12345}};
  for (const auto& c : cases) {
    qualifying_slots(0);
    P().set_money(kPa40TaxLiability, c.tax);
    P().set_money(kPa40OtherStateCredit, c.credit);
    schedule();
    EXPECT_EQ(S().money(kScheduleSpTaxLiability), c.tax);
    EXPECT_EQ(S().money(kScheduleSpOtherStateCredit), c.credit);
    EXPECT_EQ(S().money(kScheduleSpNetTax), c.left);
    EXPECT_EQ(S().money(kScheduleSpTaxForgiveness), c.forgiven);
    EXPECT_EQ(P().money(kPa40TaxForgivenessCredit), c.forgiven);
  }
}

TEST_F(ScheduleSPTest, ManyDependantsWrapAsThirtyTwoBitSums) {
  qualifying_slots(0);
  S().set_i16(kScheduleSpDependentChildren,
              32767);  // the base wraps; the computation stays defined
  P().set_money(kPa40TaxLiability, 100);
  schedule();
  // 680 000 + 100 000 x 32 767 wraps negative, so no threshold is above the income.
  EXPECT_EQ(S().money(kScheduleSpForgivenessPercentage), 0);
}

}  // namespace
