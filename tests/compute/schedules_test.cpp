#include "compute/schedules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compute/record_fields.h"
#include "forms/form_table_state.h"
#include "forms/record_layouts.h"
#include "program_data.h"

namespace {

using compute::Money;
using compute::RecordFields;

// A form's record as bytes, with field access through the layout.
struct Record {
  explicit Record(int form) : form(form), bytes(forms::record_layout(form)->record_size) {}
  RecordFields fields() { return RecordFields(form, bytes.data()); }
  Money money(int f) { return fields().money(f); }
  void set(int f, Money v) { fields().set_money(f, v); }
  void set_text(int f, const char* t) { fields().set_text(f, t); }
  std::string text(int f) { return reinterpret_cast<const char*>(fields().at(f)); }
  int form;
  std::vector<uint8_t> bytes;
};

class PlainScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_data(); }
  Record pa40{forms::kPA40};
  Money results[compute::kResultSlots] = {};
  uint8_t links[255] = {};
};

TEST_F(PlainScheduleTest, ScheduleASumsItsAmountsIntoPa40Line33) {
  Record a(forms::kScheduleA);
  for (int r = 0; r < 10; ++r) a.set(2 * r + 1, 100 * (r + 1));  // 5 500 in all
  a.set(21, 7);
  a.set(22, -2);
  compute::compute_schedule_ab_record(forms::kScheduleA, a.bytes.data(), links, pa40.bytes.data());
  EXPECT_EQ(a.money(20), 5500);
  EXPECT_EQ(a.money(23), 5505);
  EXPECT_EQ(pa40.money(33), 5505);
  EXPECT_EQ(pa40.money(34), 0);
}

TEST_F(PlainScheduleTest, ScheduleBWritesPa40Line34) {
  Record b(forms::kScheduleB);
  b.set(1, 1234);
  b.set(19, 1);
  compute::compute_schedule_ab_record(forms::kScheduleB, b.bytes.data(), links, pa40.bytes.data());
  EXPECT_EQ(pa40.money(34), 1235);
  EXPECT_EQ(pa40.money(33), 0);
}

TEST_F(PlainScheduleTest, ALastLineWithASupportingCopyReadsSeeStatement) {
  Record a(forms::kScheduleA);
  a.set_text(18, "my own words");
  compute::compute_schedule_ab_record(forms::kScheduleA, a.bytes.data(), links, pa40.bytes.data());
  EXPECT_EQ(a.text(18), "my own words");
  links[19] = 5;
  compute::compute_schedule_ab_record(forms::kScheduleA, a.bytes.data(), links, pa40.bytes.data());
  EXPECT_EQ(a.text(18), "See Statement" + std::string(17, ' '));
  EXPECT_EQ(a.money(19), 0);  // the amount after the text is untouched
}

// Schedule D rows: acquired, sales price, cost, June 1971 value -> gain.
TEST_F(PlainScheduleTest, ScheduleDGainFollowsTheJune1971Rule) {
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
    for (int r = 0; r < 3; ++r) {
      d.set_text(8 * r + 3, c.acquired);
      d.set(8 * r + 4, c.price);
      d.set(8 * r + 5, c.cost);
      d.set(8 * r + 7, c.june);
    }
    compute::compute_schedule_d_record(d.bytes.data(), 0, pa40.bytes.data());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(d.money(8 * r + 6), c.gain) << c.acquired << " row " << r;
    EXPECT_EQ(d.money(25), 3 * c.gain) << c.acquired;
  }
}

TEST_F(PlainScheduleTest, ScheduleDTotalsAndTheLossMarker) {
  const struct {
    Money continuation, row_gain, f26, f30, f31, total, line38;
    const char* marker;
  } cases[] = {
      {0, 1000, 0, 0, 0, 1000, 1000, "    "},
      {0, 0, 0, 0, 0, 0, 0, "    "},  // zero is no loss
      {0, -500, 0, 0, 0, -500, 0, "LOSS"},
      {700, -500, 0, 0, 0, 200, 200, "    "},   // the continuation's gains count
      {0, 0, 100, 300, 500, 100, 100, "    "},  // line 32 is floored at zero
      {0, 0, 100, 500, 300, 300, 300, "    "},
  };
  for (const auto& c : cases) {
    Record d(forms::kScheduleD);
    d.set_text(3, "01-01-90");
    d.set(4, c.row_gain);
    d.set(26, c.f26);
    d.set(30, c.f30);
    d.set(31, c.f31);
    pa40.set_text(37, "junk");
    compute::compute_schedule_d_record(d.bytes.data(), c.continuation, pa40.bytes.data());
    EXPECT_EQ(d.money(24), c.continuation);
    EXPECT_EQ(d.money(32), c.f30 > c.f31 ? c.f30 - c.f31 : 0);
    EXPECT_EQ(d.money(33), c.total);
    EXPECT_EQ(pa40.money(38), c.line38);
    EXPECT_EQ(pa40.text(37), c.marker);
  }
}

TEST_F(PlainScheduleTest, ContinuationGainsOfAllTwentyRows) {
  Record c(forms::kScheduleDContinuation);
  for (int r = 0; r < 20; ++r) {
    c.set_text(8 * r + 3, r % 2 ? "07-04-76" : "01-01-70");
    c.set(8 * r + 4, 10000);
    c.set(8 * r + 5, 1000);
    c.set(8 * r + 7, 4000);
  }
  // Ten rows after June 1971 gain 9 000, ten before gain 6 000.
  EXPECT_EQ(compute::compute_gain_rows(forms::kScheduleDContinuation, c.bytes.data(), 20), 150000);
  EXPECT_EQ(c.money(158), 9000);
  EXPECT_EQ(c.money(150), 6000);
}

TEST_F(PlainScheduleTest, ScheduleGCreditIsTheSmallerOfTaxAndEntry) {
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
    g.set(2, c.income);
    g.set(3, c.entered);
    compute::compute_schedule_g_record(g.bytes.data(), 2, results);
    EXPECT_EQ(g.money(4), c.tax);
    EXPECT_EQ(g.money(5), c.credit);
    EXPECT_EQ(results[1], c.credit);
  }
}

TEST_F(PlainScheduleTest, OnlyOrdinalsOneAndTwoHaveResultSlots) {
  Record g(forms::kScheduleG), ue2(forms::kScheduleUE2);
  g.set(2, 100000);
  g.set(3, 9999);
  ue2.set(6, 1);
  ue2.set(9, 2);
  for (Money& slot : results) slot = -7;
  for (int ordinal : {0, 3, 4, 255}) {
    compute::compute_schedule_g_record(g.bytes.data(), ordinal, results);
    compute::compute_schedule_ue2_record(ue2.bytes.data(), ordinal, results);
  }
  for (Money slot : results) EXPECT_EQ(slot, -7);  // no slot written, none past the table
  EXPECT_EQ(g.money(5), 2100);                     // the copy itself is still computed
  EXPECT_EQ(ue2.money(10), 3);
  compute::compute_schedule_g_record(g.bytes.data(), 1, results);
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
      Money v = (page + 1) * 1000 + j;
      s.set(33 * page + 4 + 2 * j, v);
      expected += v;
    }
  s.set_text(3, "a line");  // texts do not count
  EXPECT_EQ(compute::compute_statement_record(s.bytes.data()), expected);
  // The total shows on every page: fields 1, 34 and 67 are the same storage.
  EXPECT_EQ(s.money(1), expected);
  EXPECT_EQ(s.money(34), expected);
  EXPECT_EQ(s.money(67), expected);
}

TEST_F(PlainScheduleTest, StoreLineValueStaysInsideTheField) {
  Record p(forms::kPA40);
  compute::store_line_value(forms::kPA40, p.bytes.data(), 44, 12345);
  EXPECT_EQ(p.money(44), 12345);
  std::vector<uint8_t> before = p.bytes;
  compute::store_line_value(forms::kPA40, p.bytes.data(), 16, 1);  // one-byte room
  compute::store_line_value(forms::kPA40, p.bytes.data(), 67, 1);  // no such field
  compute::store_line_value(forms::kPA40, p.bytes.data(), 255, 1);
  EXPECT_EQ(p.bytes, before);
}

}  // namespace
