#include "compute/schedule_ue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compute/record_fields.h"
#include "fields/pa40.h"
#include "fields/schedule_ue.h"
#include "forms/form_table_state.h"
#include "forms/record_layouts.h"
#include "program_data.h"

namespace {

using namespace fields;
using compute::Money;

class ScheduleUETest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    ue.assign(forms::record_layout(forms::kScheduleUE)->record_size, 0);
    // The answers start as blanks, because the zero bytes left by assign are not the blank
    // character.
    for (int f : {kScheduleUeOfficeOnlyForWork, kScheduleUeOfficePrincipalPlace,
                  kScheduleUeOfficeForEmployer, kScheduleUeMovedForJob, kScheduleUeWorkedFullTime,
                  kScheduleUeEducationRequired, kScheduleUeEducationForBasicNeeds,
                  kScheduleUeEducationForNewTrade})
      f_().set_ch(f, ' ');
  }
  compute::RecordFields f_() { return compute::RecordFields(forms::kScheduleUE, ue.data()); }
  Money money(int f) { return f_().money(f); }
  void set(int f, Money v) { f_().set_money(f, v); }
  // Writes one character to each consecutive field id from first until the string ends, so "YNN"
  // fills three answers.
  void answers(int first, const char* yes_no) {
    for (int i = 0; yes_no[i]; ++i) f_().set_ch(first + i, yes_no[i]);
  }
  void compute(int ordinal = 1) {
    compute::compute_schedule_ue_record(ue.data(), links, ordinal, results);
  }
  std::vector<uint8_t> ue;
  // Indexed by field id; a nonzero entry marks an amount that has a supporting copy.
  uint8_t links[255] = {};
  Money results[compute::kResultSlots] = {};
};

TEST_F(ScheduleUETest, ExpensesAgainstReimbursementsFillTheSlotsOfTheOrdinal) {
  const struct {
    int ordinal;
    Money expenses, reimbursed, line50, excess_slot, expense_slot;
  } cases[] = {
      {1, 50000, 80000, 0, 30000, 0},
      {2, 50000, 80000, 0, 30000, 0},
      {1, 80000, 50000, 30000, 0, 30000},
      {2, 50000, 50000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // No case produces -1, so it tells an untouched slot from one written with 0.
    for (Money& s : results) s = -1;
    set(kScheduleUeUnionDues, c.expenses);
    set(kScheduleUeReimbursements, c.reimbursed);
    compute(c.ordinal);
    EXPECT_EQ(money(kScheduleUeTotalDirectExpenses), c.expenses);
    EXPECT_EQ(money(kScheduleUeTotalLines5To24), c.expenses);
    EXPECT_EQ(money(kScheduleUeTotalExpenses), c.expenses);
    EXPECT_EQ(money(kScheduleUeExcessExpenses), c.line50);
    EXPECT_EQ(results[2 + c.ordinal - 1], c.excess_slot);
    EXPECT_EQ(results[4 + c.ordinal - 1], c.expense_slot);
    // The other ordinal's slots are not touched.
    EXPECT_EQ(results[2 + (2 - c.ordinal)], -1);
    EXPECT_EQ(results[4 + (2 - c.ordinal)], -1);
  }
}

TEST_F(ScheduleUETest, AThirdCopyStoresNoSlot) {
  for (Money& s : results) s = -1;
  set(kScheduleUeUnionDues, 100);
  compute(3);
  EXPECT_EQ(money(kScheduleUeExcessExpenses), 100);
  for (Money s : results) EXPECT_EQ(s, -1);
}

// The ratio 1 / 3 becomes 3333 with the fraction dropped, and 90000 * 3333 / 10000 gives 29997,
// not 30000. The direct expenses of 500 are added in full, outside the ratio.
TEST_F(ScheduleUETest, OfficeInTheHomeAppliesTheRatioToItsNineAmounts) {
  answers(kScheduleUeOfficeOnlyForWork, "YYY");
  set(kScheduleUeOfficeDirectExpenses, 500);
  const int nine[] = {
      kScheduleUeRent,      kScheduleUeMortgageInterest,   kScheduleUeRealEstateTaxes,
      kScheduleUeInsurance, kScheduleUeUtilities,          kScheduleUeRepairs,
      kScheduleUeCleaning,  kScheduleUeOtherOfficeExpense, kScheduleUeDepreciation};
  for (int f : nine) set(f, 10000);
  set(kScheduleUeOfficeArea, 1);
  set(kScheduleUeHomeArea, 3);
  compute();
  EXPECT_EQ(money(kScheduleUeTotalLines10To18), 90000);
  EXPECT_EQ(money(kScheduleUeBusinessPercentage), 3333);
  EXPECT_EQ(money(kScheduleUeBusinessPart), 29997);
  EXPECT_EQ(money(kScheduleUeOfficeInHome), 30497);
  EXPECT_EQ(money(kScheduleUeTotalLines5To24), 30497);
}

// A home area of 0 makes the percentage 0 instead of dividing by zero; the direct expenses do not
// depend on the ratio and still count.
TEST_F(ScheduleUETest, OfficeInTheHomeWithAZeroDenominatorCountsOnlyLine9) {
  answers(kScheduleUeOfficeOnlyForWork, "YYY");
  set(kScheduleUeOfficeDirectExpenses, 500);
  set(kScheduleUeRent, 90000);
  set(kScheduleUeOfficeArea, 1);
  set(kScheduleUeHomeArea, 0);
  compute();
  EXPECT_EQ(money(kScheduleUeBusinessPercentage), 0);
  EXPECT_EQ(money(kScheduleUeBusinessPart), 0);
  EXPECT_EQ(money(kScheduleUeOfficeInHome), 500);
}

// All three answers have to be a capital Y; a blank or a lower-case y fails like an N.
TEST_F(ScheduleUETest, OfficeInTheHomeNotQualifiedErasesItsAmounts) {
  for (const char* a : {"YYN", "NYY", "Y Y", "   ", "yyy"}) {
    answers(kScheduleUeOfficeOnlyForWork, a);
    // The section is walked by field id, skipping the one text field, which set() would overwrite
    // with a binary amount.
    for (int f = kScheduleUeOfficeDirectExpenses; f <= kScheduleUeOfficeInHome; ++f)
      if (f != kScheduleUeOtherOfficeItem) set(f, 777);
    f_().set_text(kScheduleUeOtherOfficeItem, "described");
    compute();
    for (int f : {kScheduleUeOfficeDirectExpenses, kScheduleUeRent, kScheduleUeMortgageInterest,
                  kScheduleUeRealEstateTaxes, kScheduleUeInsurance, kScheduleUeUtilities,
                  kScheduleUeRepairs, kScheduleUeCleaning, kScheduleUeOtherOfficeExpense,
                  kScheduleUeDepreciation, kScheduleUeTotalLines10To18,
                  kScheduleUeBusinessPercentage, kScheduleUeBusinessPart, kScheduleUeOfficeInHome})
      EXPECT_EQ(money(f), 0) << a << f;
    // The description and the ratio's two amounts stay.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f_().at(kScheduleUeOtherOfficeItem))),
              "described");
    EXPECT_EQ(money(kScheduleUeOfficeArea), 777);
    EXPECT_EQ(money(kScheduleUeHomeArea), 777);
  }
}

TEST_F(ScheduleUETest, LineWithASupportingCopyReadsSeeStatement) {
  answers(kScheduleUeOfficeOnlyForWork, "YYY");
  f_().set_text(kScheduleUeOtherOfficeItem, "description");
  compute();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f_().at(kScheduleUeOtherOfficeItem))),
            "description");
  links[kScheduleUeOtherOfficeExpense] = 9;
  compute();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f_().at(kScheduleUeOtherOfficeItem))),
            "See Statement" + std::string(12, ' '));
  // The link is still set at this point, so the answers alone explain why the text is kept.
  answers(kScheduleUeOfficeOnlyForWork, "NNN");
  f_().set_text(kScheduleUeOtherOfficeItem, "other");
  compute();  // only a qualifying section relabels the line
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f_().at(kScheduleUeOtherOfficeItem))), "other");
}

TEST_F(ScheduleUETest, MovingNeedsBothAnswersAndThirtyFiveMiles) {
  const struct {
    const char* answers;
    int16_t miles_new, miles_old;
    int16_t line29;
    Money line32;
  } cases[] = {
      {"YY", 50, 16, 34, 0},  // 34 miles: erased
      {"YY", 50, 15, 35, 300},
      {"YN", 50, 0, 50, 0},
      {"NY", 50, 0, 50, 0},
      {"YY", 10, 20, 0, 0},  // negative difference becomes 0
      // The difference is taken in 16 bits: 30000 - (-10000) wraps negative, so 0.
      {"YY", 30000, -10000, 0, 0},
      {"YY", -30000, 10000, 25536, 300},
  };
  for (const auto& c : cases) {
    answers(kScheduleUeMovedForJob, c.answers);
    f_().set_i16(kScheduleUeMilesToNewWorkplace, c.miles_new);
    f_().set_i16(kScheduleUeMilesToOldWorkplace, c.miles_old);
    set(kScheduleUeMovingGoods, 100);
    set(kScheduleUeMovingTravel, 200);
    compute();
    EXPECT_EQ(f_().i16(kScheduleUeMilesDifference), c.line29)
        << c.answers << " " << c.miles_new << " " << c.miles_old;
    EXPECT_EQ(money(kScheduleUeMovingExpenses), c.line32);
    EXPECT_EQ(money(kScheduleUeMovingGoods), c.line32 ? 100 : 0);
    EXPECT_EQ(money(kScheduleUeMovingTravel), c.line32 ? 200 : 0);
    EXPECT_EQ(money(kScheduleUeTotalExpenses), c.line32);
  }
}

// An answer that is neither Y nor N becomes Y when an amount above zero is present, and a given N
// is kept. This has to happen before the section is judged, or blank answers would erase the very
// amounts that call for the default.
TEST_F(ScheduleUETest, MovingAnswersDefaultToYesOnceAmountsExist) {
  const struct {
    char asked26a, asked26b;
    Money goods, travel;
    char got26a, got26b;
  } cases[] = {
      {' ', ' ', 100, 0, 'Y', 'Y'}, {' ', ' ', 0, 100, 'Y', 'Y'},
      {'N', ' ', 100, 0, 'N', 'Y'}, {' ', ' ', 0, 0, ' ', ' '},  // no amounts: no defaults
      {' ', ' ', -5, 0, ' ', ' '},  {'x', 'N', 1, 1, 'Y', 'N'},
  };
  for (const auto& c : cases) {
    f_().set_ch(kScheduleUeMovedForJob, c.asked26a);
    f_().set_ch(kScheduleUeWorkedFullTime, c.asked26b);
    // The old workplace distance is 0, so the difference of 100 passes and only the answers
    // decide.
    f_().set_i16(kScheduleUeMilesToNewWorkplace, 100);
    set(kScheduleUeMovingGoods, c.goods);
    set(kScheduleUeMovingTravel, c.travel);
    compute();
    EXPECT_EQ(f_().ch(kScheduleUeMovedForJob), c.got26a);
    EXPECT_EQ(f_().ch(kScheduleUeWorkedFullTime), c.got26b);
  }
  // With a "N" to line 26a the moving expenses are erased.
  f_().set_ch(kScheduleUeMovedForJob, 'N');
  set(kScheduleUeMovingGoods, 100);
  compute();
  EXPECT_EQ(money(kScheduleUeMovingGoods), 0);
  EXPECT_EQ(money(kScheduleUeMovingExpenses), 0);
}

// The first answer has to be Y and the other two N. Unlike the moving answers, a blank is not
// filled in from the amounts, so "YN " loses them.
TEST_F(ScheduleUETest, EducationNeedsYesNoNo) {
  const struct {
    const char* answers;
    bool counts;
  } cases[] = {{"YNN", true}, {"YN ", false}, {"NNN", false}, {"YYN", false}, {"YNY", false}};
  for (const auto& c : cases) {
    answers(kScheduleUeEducationRequired, c.answers);
    set(kScheduleUeTuition, 1);
    set(kScheduleUeBooks, 20);
    set(kScheduleUeOtherEducation, 300);
    compute();
    EXPECT_EQ(money(kScheduleUeEducationExpenses), c.counts ? 321 : 0) << c.answers;
    EXPECT_EQ(money(kScheduleUeTuition), c.counts ? 1 : 0) << c.answers;
    EXPECT_EQ(money(kScheduleUeOtherEducation), c.counts ? 300 : 0) << c.answers;
  }
}

// The amounts are chosen so that a missing or doubled one shows in the total: 31 + 33300 + 700000
// = 733331. The vehicle miles are large enough to be noticed if they were added.
TEST_F(ScheduleUETest, TotalsOfTheGroupsAndDescribedAmounts) {
  set(kScheduleUeUnionDues, 1);
  set(kScheduleUeWorkClothes, 2);
  set(kScheduleUeSmallTools, 4);
  set(kScheduleUeLicensesAndInsurance, 8);
  set(kScheduleUeTravel, 16);
  set(kScheduleUeVehicleMiles1, 99999);  // takes no part
  set(kScheduleUeVehicleCosts1, 100);
  set(kScheduleUeVehicleTolls1, 200);
  set(kScheduleUeVehicleMiles2, 99999);
  set(kScheduleUeVehicleCosts2, 1000);
  set(kScheduleUeVehicleTolls2, 2000);
  set(kScheduleUeVehicleMiles3, 99999);
  set(kScheduleUeVehicleCosts3, 10000);
  set(kScheduleUeVehicleTolls3, 20000);
  set(kScheduleUeOtherExpense1, 100000);
  set(kScheduleUeOtherExpense2, 200000);
  set(kScheduleUeOtherExpense3, 400000);
  compute();
  EXPECT_EQ(money(kScheduleUeTotalDirectExpenses), 15);
  EXPECT_EQ(money(kScheduleUeTotalLines5To24), 31);
  EXPECT_EQ(money(kScheduleUeVehicleTotal1), 300);
  EXPECT_EQ(money(kScheduleUeVehicleTotal2), 3000);
  EXPECT_EQ(money(kScheduleUeVehicleTotal3), 30000);
  EXPECT_EQ(money(kScheduleUeVehicleExpenses), 33300);
  EXPECT_EQ(money(kScheduleUeOtherExpenses), 700000);
  EXPECT_EQ(money(kScheduleUeTotalExpenses), 733331);
}

// Owner 2 selects the spouse's name; 1, a blank and 3 all give the taxpayer's. The 25-character
// names are cut to 20 characters in the label.
TEST_F(ScheduleUETest, CopyIsLabelledWithTheOwnersName) {
  std::vector<uint8_t> pa40(forms::record_layout(forms::kPA40)->record_size, 0);
  compute::RecordFields p(forms::kPA40, pa40.data());
  p.set_text(kPa40FirstName, "TAXPAYER, TERRY Q        ");
  p.set_text(kPa40SpouseFirstName, "SPOUSE, SAM              ");
  auto& table = forms::copies_state().CopyTable;
  // The entry must be marked as a Schedule UE first, since labelling leaves entries of other forms
  // alone.
  table[3].form = forms::kScheduleUE;
  const struct {
    char owner;
    const char* name;
  } cases[] = {{'2', "SPOUSE, SAM         "},
               {'1', "TAXPAYER, TERRY Q   "},
               {' ', "TAXPAYER, TERRY Q   "},
               {'3', "TAXPAYER, TERRY Q   "}};
  for (const auto& c : cases) {
    f_().set_ch(kScheduleUeWhose, c.owner);
    compute::label_schedule_ue_copy(3, ue.data(), pa40.data());
    EXPECT_EQ(std::string(table[3].description), c.name) << c.owner;
  }
  // A short name is copied as it stands, terminator and all.
  p.set_text(kPa40FirstName, "LEE");
  f_().set_ch(kScheduleUeWhose, '1');
  compute::label_schedule_ue_copy(3, ue.data(), pa40.data());
  // The entry still held a 20-character name from the last case, so the copied terminator is what
  // ends the text after LEE.
  EXPECT_EQ(std::string(table[3].description), "LEE");
  // An entry that is not a Schedule UE is never relabelled.
  std::memcpy(table[0].description, "PA-40 COPY          ", 21);
  compute::label_schedule_ue_copy(0, ue.data(), pa40.data());
  EXPECT_EQ(std::string(table[0].description), "PA-40 COPY          ");
}

}  // namespace
