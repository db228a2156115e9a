#include "compute/schedule_ue.h"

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

class ScheduleUETest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    ue.assign(forms::record_layout(forms::kScheduleUE)->record_size, 0);
    for (int f : {12, 13, 14, 34, 35, 42, 43, 44}) f_().set_ch(f, ' ');
  }
  compute::RecordFields f_() { return compute::RecordFields(forms::kScheduleUE, ue.data()); }
  Money money(int f) { return f_().money(f); }
  void set(int f, Money v) { f_().set_money(f, v); }
  void answers(int first, const char* yes_no) {
    for (int i = 0; yes_no[i]; ++i) f_().set_ch(first + i, yes_no[i]);
  }
  void compute(int ordinal = 1) {
    compute::compute_schedule_ue_record(ue.data(), links, ordinal, results);
  }
  std::vector<uint8_t> ue;
  uint8_t links[255] = {};
  Money results[compute::kResultSlots] = {};
};

TEST_F(ScheduleUETest, ExpensesAgainstReimbursementsFillTheSlotsOfTheOrdinal) {
  const struct {
    int ordinal;
    Money expenses, reimbursed, line79, excess_slot, expense_slot;
  } cases[] = {
      {1, 50000, 80000, 0, 30000, 0},
      {2, 50000, 80000, 0, 30000, 0},
      {1, 80000, 50000, 30000, 0, 30000},
      {2, 50000, 50000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    for (Money& s : results) s = -1;
    set(6, c.expenses);
    set(78, c.reimbursed);
    compute(c.ordinal);
    EXPECT_EQ(money(10), c.expenses);
    EXPECT_EQ(money(33), c.expenses);
    EXPECT_EQ(money(77), c.expenses);
    EXPECT_EQ(money(79), c.line79);
    EXPECT_EQ(results[2 + c.ordinal - 1], c.excess_slot);
    EXPECT_EQ(results[4 + c.ordinal - 1], c.expense_slot);
    // The other ordinal's slots are not touched.
    EXPECT_EQ(results[2 + (2 - c.ordinal)], -1);
    EXPECT_EQ(results[4 + (2 - c.ordinal)], -1);
  }
}

TEST_F(ScheduleUETest, AThirdCopyStoresNoSlot) {
  for (Money& s : results) s = -1;
  set(6, 100);
  compute(3);
  EXPECT_EQ(money(79), 100);
  for (Money s : results) EXPECT_EQ(s, -1);
}

TEST_F(ScheduleUETest, SectionOneAppliesTheRatioToItsNineAmounts) {
  answers(12, "YYY");
  set(16, 500);
  const int nine[] = {17, 18, 19, 20, 21, 22, 23, 25, 26};
  for (int f : nine) set(f, 10000);
  set(28, 1);
  set(29, 3);
  compute();
  EXPECT_EQ(money(27), 90000);
  EXPECT_EQ(money(30), 3333);
  EXPECT_EQ(money(31), 29997);
  EXPECT_EQ(money(32), 30497);
  EXPECT_EQ(money(33), 30497);
}

TEST_F(ScheduleUETest, SectionOneWithAZeroDenominatorCountsOnlyLine16) {
  answers(12, "YYY");
  set(16, 500);
  set(17, 90000);
  set(28, 1);
  set(29, 0);
  compute();
  EXPECT_EQ(money(30), 0);
  EXPECT_EQ(money(31), 0);
  EXPECT_EQ(money(32), 500);
}

TEST_F(ScheduleUETest, SectionOneNotQualifiedErasesItsAmounts) {
  for (const char* a : {"YYN", "NYY", "Y Y", "   ", "yyy"}) {
    answers(12, a);
    for (int f = 16; f <= 32; ++f)
      if (f != 24) set(f, 777);
    f_().set_text(24, "described");
    compute();
    for (int f : {16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 30, 31, 32})
      EXPECT_EQ(money(f), 0) << a << f;
    // The description and the ratio's two amounts stay.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f_().at(24))), "described");
    EXPECT_EQ(money(28), 777);
    EXPECT_EQ(money(29), 777);
  }
}

TEST_F(ScheduleUETest, LineWithASupportingCopyReadsSeeStatement) {
  answers(12, "YYY");
  f_().set_text(24, "description");
  compute();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f_().at(24))), "description");
  links[25] = 9;
  compute();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f_().at(24))),
            "See Statement" + std::string(12, ' '));
  answers(12, "NNN");
  f_().set_text(24, "other");
  compute();  // only a qualifying section relabels the line
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f_().at(24))), "other");
}

TEST_F(ScheduleUETest, SectionTwoNeedsBothAnswersAndThirtyFiveOfTheCount) {
  const struct {
    const char* answers;
    int16_t count36, count37;
    int16_t line38;
    Money line41;
  } cases[] = {
      {"YY", 50, 16, 34, 0},  // 34: erased
      {"YY", 50, 15, 35, 300},
      {"YN", 50, 0, 50, 0},
      {"NY", 50, 0, 50, 0},
      {"YY", 10, 20, 0, 0},  // negative difference becomes 0
      // The difference is taken in 16 bits: 30000 - (-10000) wraps negative, so 0.
      {"YY", 30000, -10000, 0, 0},
      {"YY", -30000, 10000, 25536, 300},
  };
  for (const auto& c : cases) {
    answers(34, c.answers);
    f_().set_i16(36, c.count36);
    f_().set_i16(37, c.count37);
    set(39, 100);
    set(40, 200);
    compute();
    EXPECT_EQ(f_().i16(38), c.line38) << c.answers << " " << c.count36 << " " << c.count37;
    EXPECT_EQ(money(41), c.line41);
    EXPECT_EQ(money(39), c.line41 ? 100 : 0);
    EXPECT_EQ(money(40), c.line41 ? 200 : 0);
    EXPECT_EQ(money(77), c.line41);
  }
}

TEST_F(ScheduleUETest, SectionTwoAnswersDefaultToYesOnceAmountsExist) {
  const struct {
    char a34, a35;
    Money f39, f40;
    char r34, r35;
  } cases[] = {
      {' ', ' ', 100, 0, 'Y', 'Y'}, {' ', ' ', 0, 100, 'Y', 'Y'},
      {'N', ' ', 100, 0, 'N', 'Y'}, {' ', ' ', 0, 0, ' ', ' '},  // no amounts: no defaults
      {' ', ' ', -5, 0, ' ', ' '},  {'x', 'N', 1, 1, 'Y', 'N'},
  };
  for (const auto& c : cases) {
    f_().set_ch(34, c.a34);
    f_().set_ch(35, c.a35);
    f_().set_i16(36, 100);
    set(39, c.f39);
    set(40, c.f40);
    compute();
    EXPECT_EQ(f_().ch(34), c.r34);
    EXPECT_EQ(f_().ch(35), c.r35);
  }
  // With line 34 "N" the section is erased.
  f_().set_ch(34, 'N');
  set(39, 100);
  compute();
  EXPECT_EQ(money(39), 0);
  EXPECT_EQ(money(41), 0);
}

TEST_F(ScheduleUETest, SectionThreeNeedsYesNoNo) {
  const struct {
    const char* answers;
    bool counts;
  } cases[] = {{"YNN", true}, {"YN ", false}, {"NNN", false}, {"YYN", false}, {"YNY", false}};
  for (const auto& c : cases) {
    answers(42, c.answers);
    set(47, 1);
    set(48, 20);
    set(49, 300);
    compute();
    EXPECT_EQ(money(50), c.counts ? 321 : 0) << c.answers;
    EXPECT_EQ(money(47), c.counts ? 1 : 0) << c.answers;
    EXPECT_EQ(money(49), c.counts ? 300 : 0) << c.answers;
  }
}

TEST_F(ScheduleUETest, TotalsOfTheGroupsAndDescribedAmounts) {
  set(6, 1);
  set(7, 2);
  set(8, 4);
  set(9, 8);
  set(11, 16);
  set(52, 99999);  // takes no part
  set(54, 100);
  set(55, 200);
  set(58, 99999);
  set(60, 1000);
  set(61, 2000);
  set(64, 99999);
  set(66, 10000);
  set(67, 20000);
  set(71, 100000);
  set(73, 200000);
  set(75, 400000);
  compute();
  EXPECT_EQ(money(10), 15);
  EXPECT_EQ(money(33), 31);
  EXPECT_EQ(money(56), 300);
  EXPECT_EQ(money(62), 3000);
  EXPECT_EQ(money(68), 30000);
  EXPECT_EQ(money(69), 33300);
  EXPECT_EQ(money(76), 700000);
  EXPECT_EQ(money(77), 733331);
}

TEST_F(ScheduleUETest, CopyIsLabelledWithTheOwnersName) {
  std::vector<uint8_t> pa40(forms::record_layout(forms::kPA40)->record_size, 0);
  compute::RecordFields p(forms::kPA40, pa40.data());
  p.set_text(0, "TAXPAYER, TERRY Q        ");
  p.set_text(4, "SPOUSE, SAM              ");
  auto& table = forms::copies_state().CopyTable;
  table[3].form = forms::kScheduleUE;
  const struct {
    char owner;
    const char* name;
  } cases[] = {{'2', "SPOUSE, SAM         "},
               {'1', "TAXPAYER, TERRY Q   "},
               {' ', "TAXPAYER, TERRY Q   "},
               {'3', "TAXPAYER, TERRY Q   "}};
  for (const auto& c : cases) {
    f_().set_ch(0, c.owner);
    compute::label_schedule_ue_copy(3, ue.data(), pa40.data());
    EXPECT_EQ(std::string(table[3].description), c.name) << c.owner;
  }
  // A short name is copied as it stands, terminator and all.
  p.set_text(0, "LEE");
  f_().set_ch(0, '1');
  compute::label_schedule_ue_copy(3, ue.data(), pa40.data());
  EXPECT_EQ(std::string(table[3].description), "LEE");
  // An entry that is not a Schedule UE is never relabelled.
  std::memcpy(table[0].description, "PA-40 COPY          ", 21);
  compute::label_schedule_ue_copy(0, ue.data(), pa40.data());
  EXPECT_EQ(std::string(table[0].description), "PA-40 COPY          ");
}

}  // namespace
