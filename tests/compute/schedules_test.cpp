/*
 * Checks the schedule arithmetic on raw record bytes. A test fills input fields through the form's
 * layout, runs a compute function and reads the results back from the same bytes. Schedules A, B
 * and D also write into the fixture's PA-40 record, and G and UE2 into its table of result slots,
 * while the Statement and the gain rows return their sum. Repeated rows are reached by adding a
 * stride to the field number of the first row, so the tests depend on evenly numbered rows.
 */
#include "compute/schedules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compute/record_fields.h"
#include "fields/pa40.h"
#include "fields/schedule_a.h"
#include "fields/schedule_b.h"
#include "fields/schedule_d.h"
#include "fields/schedule_d_continuation.h"
#include "fields/schedule_g.h"
#include "fields/schedule_ue2.h"
#include "fields/statement.h"
#include "forms/form_table_state.h"
#include "forms/record_layouts.h"
#include "program_data.h"

namespace {

using namespace fields;
using compute::Money;
using compute::RecordFields;

// A form's record as bytes, with field access through the layout.
struct Record {
  // The vector zero-fills record_size bytes, so a field that a test leaves alone reads as zero or
  // as empty text. The form must have a layout, because the pointer is dereferenced unchecked.
  explicit Record(int form) : form(form), bytes(forms::record_layout(form)->record_size) {}
  // The view is built anew from the current bytes for each access, so the Record keeps no pointer
  // into its vector.
  RecordFields fields() { return RecordFields(form, bytes.data()); }
  Money money(int f) { return fields().money(f); }
  void set(int f, Money v) { fields().set_money(f, v); }
  void set_text(int f, const char* t) { fields().set_text(f, t); }
  // Reads up to the first zero byte, so the field's text has to be terminated.
  std::string text(int f) { return reinterpret_cast<const char*>(fields().at(f)); }
  int form;
  std::vector<uint8_t> bytes;
};

// A payer line of Schedule A, a sales row of Schedule D and its continuation, a page
// and a line of the Statement, in fields.
constexpr int kPayerLine = kScheduleAAmount2 - kScheduleAAmount1;
// The continuation's rows are addressed with this stride too, so both forms must number the fields
// of a row alike.
constexpr int kSaleRow = kScheduleDDescription2 - kScheduleDDescription1;
constexpr int kStatementPage = kStatementStatementForOnPage2 - kStatementStatementFor;
constexpr int kStatementLine = kStatementAmount2 - kStatementAmount1;

// gtest builds a new fixture for each test, but the cases of a loop inside one test share pa40 and
// results. A value left by one case is still there in the next unless the computation overwrites
// it.
class PlainScheduleTest : public ::testing::Test {
 protected:
  // pa40 is a member and so already exists when this runs; its size was taken from the layout
  // before the reset.
  void SetUp() override { reset_program_data(); }
  Record pa40{forms::kPA40};
  Money results[compute::kResultSlots] = {};
  // Indexed by field number. A nonzero entry marks the field as having a supporting copy.
  uint8_t links[255] = {};
};

TEST_F(PlainScheduleTest, ScheduleASumsItsAmountsIntoPa40Line2) {
  Record a(forms::kScheduleA);
  for (int r = 0; r < 10; ++r)
    a.set(kScheduleAAmount1 + kPayerLine * r, 100 * (r + 1));  // 5 500 in all
  a.set(kScheduleAPartnershipInterest, 7);
  a.set(kScheduleAOtherStatesInterest, -2);
  compute::compute_schedule_ab_record(forms::kScheduleA, a.bytes.data(), links, pa40.bytes.data());
  EXPECT_EQ(a.money(kScheduleATotalLines1To10), 5500);
  EXPECT_EQ(a.money(kScheduleATotalInterest), 5505);
  EXPECT_EQ(pa40.money(kPa40Interest), 5505);
  EXPECT_EQ(pa40.money(kPa40Dividends), 0);
}

TEST_F(PlainScheduleTest, ScheduleBWritesPa40Line3) {
  Record b(forms::kScheduleB);
  // The first and last rows are used, so a row loop that stops early or starts late misses one of
  // the two amounts.
  b.set(kScheduleBAmount1, 1234);
  b.set(kScheduleBAmount10, 1);
  compute::compute_schedule_ab_record(forms::kScheduleB, b.bytes.data(), links, pa40.bytes.data());
  EXPECT_EQ(pa40.money(kPa40Dividends), 1235);
  EXPECT_EQ(pa40.money(kPa40Interest), 0);
}

TEST_F(PlainScheduleTest, ALastLineWithASupportingCopyReadsSeeStatement) {
  Record a(forms::kScheduleA);
  a.set_text(kScheduleAPayer10, "my own words");
  compute::compute_schedule_ab_record(forms::kScheduleA, a.bytes.data(), links, pa40.bytes.data());
  EXPECT_EQ(a.text(kScheduleAPayer10), "my own words");
  // The link sits on the amount field, yet it is the payer text of the same line that gets
  // replaced.
  links[kScheduleAAmount10] = 5;
  compute::compute_schedule_ab_record(forms::kScheduleA, a.bytes.data(), links, pa40.bytes.data());
  // 13 characters and 17 blanks make 30, so the notice is padded and no tail of a longer payer
  // name can remain.
  EXPECT_EQ(a.text(kScheduleAPayer10), "See Statement" + std::string(17, ' '));
  EXPECT_EQ(a.money(kScheduleAAmount10), 0);  // the amount after the text is untouched
}

// Schedule D rows: acquired, sales price, cost, June 1971 value -> gain.
TEST_F(PlainScheduleTest, ScheduleDGainFollowsTheJune1971Rule) {
  // Up to and including June 1, 1971 the gain is the price less the larger of cost and June value:
  // 5 000 - 3 000 = 2 000. From the next day on it is the price less the cost: 5 000 - 1 000 = 4
  // 000.
  const struct {
    const char* acquired;
    Money price, cost, june, gain;
  } cases[] = {
      {"05-31-71", 5000, 1000, 3000, 2000},  // before: the larger of cost and June value
      {"06-01-71", 5000, 1000, 3000, 2000},  // on the day itself: still the June value
      {"06-02-71", 5000, 1000, 3000, 4000},  // after: the cost
      {"", 5000, 1000, 3000, 2000},          // blank: day 0, the second rule
      {"xx-yy-zz", 5000, 1000, 3000, 2000},
      {"05-31-71", 5000, 4000, 3000, 1000},  // cost larger than the June value
      {"01-15-91", 1000, 3000, 0, -2000},    // a loss
  };
  for (const auto& c : cases) {
    Record d(forms::kScheduleD);
    // Three equal rows show that the rule is applied per row; the total is then three times the
    // gain, also for a loss: 3 * -2 000 = -6 000.
    for (int r = 0; r < 3; ++r) {
      d.set_text(kScheduleDDateAcquired1 + kSaleRow * r, c.acquired);
      d.set(kScheduleDSalesPrice1 + kSaleRow * r, c.price);
      d.set(kScheduleDCost1 + kSaleRow * r, c.cost);
      d.set(kScheduleDJune1971Value1 + kSaleRow * r, c.june);
    }
    compute::compute_schedule_d_record(d.bytes.data(), 0, pa40.bytes.data());
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(d.money(kScheduleDGain1 + kSaleRow * r), c.gain) << c.acquired << " row " << r;
    EXPECT_EQ(d.money(kScheduleDTotalGains), 3 * c.gain) << c.acquired;
  }
}

TEST_F(PlainScheduleTest, ScheduleDTotalsAndTheLossMarker) {
  const struct {
    Money continuation, row_gain, installment, residence, excludable, total, line5;
    const char* marker;
  } cases[] = {
      {0, 1000, 0, 0, 0, 1000, 1000, "    "},
      {0, 0, 0, 0, 0, 0, 0, "    "},  // zero is no loss
      {0, -500, 0, 0, 0, -500, 0, "LOSS"},
      {700, -500, 0, 0, 0, 200, 200, "    "},   // the continuation's gains count
      {0, 0, 100, 300, 500, 100, 100, "    "},  // line 10 is floored at zero
      {0, 0, 100, 500, 300, 300, 300, "    "},
  };
  for (const auto& c : cases) {
    Record d(forms::kScheduleD);
    d.set_text(kScheduleDDateAcquired1, "01-01-90");
    // Cost and June value stay zero, so the price alone is the row's gain, and a negative price
    // makes a loss.
    d.set(kScheduleDSalesPrice1, c.row_gain);
    d.set(kScheduleDInstallmentGain, c.installment);
    d.set(kScheduleDResidenceGain, c.residence);
    d.set(kScheduleDExcludableGain, c.excludable);
    // The old text must go in both outcomes: the marker is written as LOSS or as four blanks,
    // never left as it was.
    pa40.set_text(kPa40PropertyLoss, "junk");
    compute::compute_schedule_d_record(d.bytes.data(), c.continuation, pa40.bytes.data());
    EXPECT_EQ(d.money(kScheduleDGainFromContinuation), c.continuation);
    EXPECT_EQ(d.money(kScheduleDTaxableResidenceGain),
              c.residence > c.excludable ? c.residence - c.excludable : 0);
    EXPECT_EQ(d.money(kScheduleDNetGain), c.total);
    EXPECT_EQ(pa40.money(kPa40PropertyGain), c.line5);
    EXPECT_EQ(pa40.text(kPa40PropertyLoss), c.marker);
  }
}

TEST_F(PlainScheduleTest, ContinuationGainsOfAllTwentyRows) {
  Record c(forms::kScheduleDContinuation);
  for (int r = 0; r < 20; ++r) {
    // The dates alternate, so a row that used its neighbour's date would show a wrong gain in rows
    // 19 and 20.
    c.set_text(kScheduleDContinuationDateAcquired1 + kSaleRow * r, r % 2 ? "07-04-76" : "01-01-70");
    c.set(kScheduleDContinuationSalesPrice1 + kSaleRow * r, 10000);
    c.set(kScheduleDContinuationCost1 + kSaleRow * r, 1000);
    c.set(kScheduleDContinuationJune1971Value1 + kSaleRow * r, 4000);
  }
  // Ten rows after June 1971 gain 9 000, ten before gain 6 000.
  EXPECT_EQ(compute::compute_gain_rows(forms::kScheduleDContinuation, c.bytes.data(), 20), 150000);
  EXPECT_EQ(c.money(kScheduleDContinuationGain20), 9000);
  EXPECT_EQ(c.money(kScheduleDContinuationGain19), 6000);
}

TEST_F(PlainScheduleTest, ScheduleGCreditIsTheSmallerOfTaxAndEntry) {
  // The tax is 2.1 percent of the income. For 1 561 119 that is 32 783.499 and the expected value
  // is 32 784, so neither cutting off the fraction nor plain rounding to the nearest whole
  // reproduces it.
  const struct {
    Money income, entered, tax, credit;
  } cases[] = {
      {100000, 5000, 2100, 2100},
      {100000, 1000, 2100, 1000},
      {1561119, 99999, 32784, 32784},
      {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Record g(forms::kScheduleG);
    g.set(kScheduleGIncomeTaxedByBoth, c.income);
    g.set(kScheduleGOtherStateTax, c.entered);
    // Ordinal 2 goes to results[1]: for Schedule G the slot is the ordinal less one.
    compute::compute_schedule_g_record(g.bytes.data(), 2, results);
    EXPECT_EQ(g.money(kScheduleGPaTax), c.tax);
    EXPECT_EQ(g.money(kScheduleGCredit), c.credit);
    EXPECT_EQ(results[1], c.credit);
  }
}

TEST_F(PlainScheduleTest, OnlyOrdinalsOneAndTwoHaveResultSlots) {
  Record g(forms::kScheduleG), ue2(forms::kScheduleUE2);
  g.set(kScheduleGIncomeTaxedByBoth, 100000);
  g.set(kScheduleGOtherStateTax, 9999);
  ue2.set(kScheduleUe2UnionDues, 1);
  ue2.set(kScheduleUe2LicensesAndInsurance, 2);
  // A fill value no computation here yields; with zeros, a stray write of zero would go unnoticed.
  for (Money& slot : results) slot = -7;
  // 0 would give index -1 for Schedule G, 3 is the first ordinal above the valid pair, and 255
  // would lie far outside.
  for (int ordinal : {0, 3, 4, 255}) {
    compute::compute_schedule_g_record(g.bytes.data(), ordinal, results);
    compute::compute_schedule_ue2_record(ue2.bytes.data(), ordinal, results);
  }
  for (Money slot : results) EXPECT_EQ(slot, -7);  // no slot written, none past the table
  EXPECT_EQ(g.money(kScheduleGCredit), 2100);      // the copy itself is still computed
  EXPECT_EQ(ue2.money(kScheduleUe2TotalExpenses), 3);
  compute::compute_schedule_g_record(g.bytes.data(), 1, results);
  // Schedule UE2 has its own pair of slots, 6 and 7, so ordinal 1 of both schedules can be stored
  // side by side.
  compute::compute_schedule_ue2_record(ue2.bytes.data(), 1, results);
  EXPECT_EQ(results[0], 2100);
  EXPECT_EQ(results[6], 3);
  compute::compute_schedule_ue2_record(ue2.bytes.data(), 2, results);
  EXPECT_EQ(results[7], 3);
}

TEST_F(PlainScheduleTest, StatementTotalsAllFortyFiveAmounts) {
  Record s(forms::kStatement);
  Money expected = 0;
  for (int page = 0; page < 3; ++page)
    for (int j = 0; j < 15; ++j) {
      // Distinct values, 1000 to 1014 on the first page up to 3014 on the last, add up to 90 315,
      // so a line counted twice in place of another changes the sum.
      Money v = (page + 1) * 1000 + j;
      s.set(kStatementAmount1 + kStatementPage * page + kStatementLine * j, v);
      expected += v;
    }
  s.set_text(kStatementItem1, "a line");  // texts do not count
  EXPECT_EQ(compute::compute_statement_record(s.bytes.data()), expected);
  // The total shows on every page: the three total fields are the same storage.
  EXPECT_EQ(s.money(kStatementTotal), expected);
  EXPECT_EQ(s.money(kStatementTotalOnPage2), expected);
  EXPECT_EQ(s.money(kStatementTotalOnPage3), expected);
}

TEST_F(PlainScheduleTest, StoreLineValueStaysInsideTheField) {
  Record p(forms::kPA40);
  compute::store_line_value(forms::kPA40, p.bytes.data(), kPa40OtherIncome, 12345);
  EXPECT_EQ(p.money(kPa40OtherIncome), 12345);
  // Taken after the accepted write. Comparing the whole record also catches bytes spilled into
  // neighbouring fields by the three calls below, which must change nothing.
  std::vector<uint8_t> before = p.bytes;
  compute::store_line_value(forms::kPA40, p.bytes.data(), kPa40FilingStatus, 1);       // one byte
  compute::store_line_value(forms::kPA40, p.bytes.data(), kPa40OtherDonation + 1, 1);  // none
  compute::store_line_value(forms::kPA40, p.bytes.data(), 255, 1);
  EXPECT_EQ(p.bytes, before);
}

}  // namespace
