#include "compute/arithmetic.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fields/pa40.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "program_data.h"

namespace {

using namespace fields;
using compute::Money;

class ArithmeticTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_data(); }
  void set_rounding(char c) { config::options_state().options.RoundWholeDollars = c; }
};

TEST_F(ArithmeticTest, RoundingIsOffUnlessTheOptionIsY) {
  for (char option : {'N', 'y', ' ', '\0'}) {
    set_rounding(option);
    for (Money a : {249, -1249, 50, 1, INT32_MIN, INT32_MAX})
      EXPECT_EQ(compute::round_to_whole_dollars(a), a) << "option " << int(option) << " " << a;
  }
}

TEST_F(ArithmeticTest, RoundingHalvesGoAwayFromZero) {
  set_rounding('Y');
  const struct {
    Money in, out;
  } cases[] = {
      {0, 0},
      {49, 0},
      {50, 100},
      {-50, -100},
      {150, 200},
      {250, 300},
      {-250, -300},
      {249, 200},
      {-1249, -1200},
      {99, 100},
      {-1, 0},
      {100, 100},
      {-100, -100},
      {3278451, 3278500},
      // The extremes keep their magnitude: no overflow on the most negative amount.
      {INT32_MIN, -2147483600},
      {INT32_MAX, 2147483600},
      {2147483599, 2147483600},
  };
  for (const auto& c : cases) EXPECT_EQ(compute::round_to_whole_dollars(c.in), c.out) << c.in;
}

TEST_F(ArithmeticTest, ApplyRateRoundsToTheCentThroughSinglePrecision) {
  const struct {
    Money amount;
    compute::Rate rate;
    Money result;
  } cases[] = {
      {0, 210, 0},     // 0 - 0.5 truncates to 0
      {-50, 210, -1},  // -1.05 - 0.5 truncates to -1
      {100000, 210, 2100},
      {-12345, 210, -259},
      {125, 1000, 13},
      {2000000, 210, 42000},
      // Exactly 32783.499 would round down; the single-precision product is 32783.5.
      {1561119, 210, 32784},
      {1, 5000, 1},  // half a cent goes away from zero
      {-1, 5000, -1},
      {12345, 10000, 12345},
      {12345, 0, 0},
      {90000, 3333, 29997},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compute::apply_rate(c.amount, c.rate), c.result) << c.amount << " at " << c.rate;
}

TEST_F(ArithmeticTest, ApplyRateRoundsItsResultToWholeDollarsWhenAsked) {
  set_rounding('Y');
  EXPECT_EQ(compute::apply_rate(1561119, 210), 32800);
  EXPECT_EQ(compute::apply_rate(2000000, 210), 42000);
  EXPECT_EQ(compute::apply_rate(-12345, 210), -300);
}

TEST_F(ArithmeticTest, ApplyRateOutOfRangeIsDefined) {
  // A rate from a ratio of huge amounts: the product leaves the 32-bit range and
  // becomes the integer-indefinite value, not undefined behaviour.
  EXPECT_EQ(compute::apply_rate(INT32_MAX, INT32_MAX), INT32_MIN);
  EXPECT_EQ(compute::apply_rate(INT32_MIN, 10000), INT32_MIN);
}

TEST_F(ArithmeticTest, RatioRate) {
  set_rounding('Y');  // a ratio is never rounded to dollars
  const struct {
    Money n, d;
    compute::Rate rate;
  } cases[] = {
      {1, 3, 3333},
      {2, 3, 6667},
      {1, 2, 5000},
      {-1, 2, -4999},
      {0, 5, 0},
      {5, 0, 0},
      {-7, 0, 0},
      {0, 0, 0},
      {3, 3, 10000},
      {150, 100, 15000},
      {4999, 10000, 4999},
      {1, -3, -3332},
      // Far out of range: defined, not undefined behaviour.
      {INT32_MAX, 1, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(compute::ratio_rate(c.n, c.d), c.rate) << c.n << "/" << c.d;
}

TEST_F(ArithmeticTest, DateDayNumber) {
  const struct {
    const char* text;
    int16_t day;
  } cases[] = {
      {"06-01-71", 4167},
      {"05-31-71", 4166},
      {"06-02-71", 4168},
      {"01-01-60", 1},
      {"02-29-92", 11740},
      {"03-01-92", 11741},  // the leap day counts from March 1992 only
      {"12-31-92", 12046},
      {"01-01-93", 12046},
      {"12-31-59", 0},
      {"13-01-91", 0},
      {"00-15-91", 0},
      {"", 0},
      {"        ", 0},
      {"06/01/71", 4167},   // the separators are not examined
      {" 6- 1-71", 4167},   // leading blanks in a piece
      {"\t6-+1-71", 4167},  // a tab and a sign
      {"6x-01-71", 4167},   // digits up to the first non-digit
      {"06-01-7", 0},       // a one-digit year is 7
      {"06-01", 0},         // no year: 0, before 1960
      {"06-01-71 trailing", 4167},
      {"12-99-99", 14668},  // the day is not checked
      {"01--5-71", 4010},   // a negative day counts back
  };
  for (const auto& c : cases) EXPECT_EQ(compute::date_day_number(c.text), c.day) << c.text;
}

TEST_F(ArithmeticTest, DateDayNumberStopsAtTheTextEnd) {
  // The bytes after the terminator are not part of the date.
  const char text[9] = {'0', '6', '-', '0', '1', '\0', '7', '1', '\0'};
  EXPECT_EQ(compute::date_day_number(text), 0);
}

TEST_F(ArithmeticTest, MoneySumsWrapAt32Bits) {
  EXPECT_EQ(compute::money_sum(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(compute::money_diff(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(compute::money_times(100000, 30000), static_cast<Money>(3000000000u));
  EXPECT_EQ(compute::money_sum(), 0);
  EXPECT_EQ(compute::money_sum(1, 2, 3, -6), 0);
}

// clear_field_pair on the PA-40 with a hand-made field table: the types come from
// the current field table, the places from the layout.
class ClearFieldPairTest : public ArithmeticTest {
 protected:
  void SetUp() override {
    ArithmeticTest::SetUp();
    auto& rec = forms::records_state();
    auto* fields = forms::definition_state().form_fields;
    const forms::RecordLayout* layout = forms::record_layout(forms::kPA40);
    for (int i = 0; i < layout->field_count; ++i) {
      fields[i].type = forms::kTypeMoney;
      fields[i].storage = rec.pa40_record + layout->fields[i].offset;
    }
    fields[kPa40FirstName].type = forms::kTypeA;
    fields[kPa40FilingStatus].type = forms::kTypeB;
    fields[kPa40Nonresident].type = forms::kTypeY;
    fields[kPa40DependentChildren].type = forms::kTypeI;
    forms::form_entry(forms::kPA40).last_field = kPa40OtherDonation;
    rec.current_form = forms::kPA40;
    rec.current_fields = fields;
    rec.current_record = rec.pa40_record;
    std::memset(rec.pa40_record, 0x55, sizeof rec.pa40_record);
  }
  int32_t at(int field) {
    return forms::get_i32(forms::records_state().pa40_record +
                          forms::record_layout(forms::kPA40)->fields[field].offset);
  }
  uint8_t byte_at(int offset) { return forms::records_state().pa40_record[offset]; }
};

TEST_F(ClearFieldPairTest, ClearsBothAmountsByTheFirstFieldsType) {
  compute::clear_field_pair(kPa40OtherIncome, kPa40OtherCredits);
  EXPECT_EQ(at(kPa40OtherIncome), 0);
  EXPECT_EQ(at(kPa40OtherCredits), 0);
  EXPECT_EQ(at(kPa40EstateIncome), 0x55555555);  // neighbours untouched
  EXPECT_EQ(at(kPa40TotalTaxableIncome), 0x55555555);
}

TEST_F(ClearFieldPairTest, SixteenBitFieldClearsTwoBytesOfEach) {
  // A 16-bit count at 494, money at 496.
  compute::clear_field_pair(kPa40DependentChildren, kPa40EligibilityIncome);
  EXPECT_EQ(byte_at(494), 0);
  EXPECT_EQ(byte_at(495), 0);
  EXPECT_EQ(byte_at(496), 0);
  EXPECT_EQ(byte_at(497), 0);
  EXPECT_EQ(byte_at(498), 0x55);  // only two bytes of the amount, by the count's type
}

TEST_F(ClearFieldPairTest, TextCharacterAndYesNoFieldsAreLeftAlone) {
  for (int f : {kPa40FirstName, kPa40FilingStatus, kPa40Nonresident}) {
    compute::clear_field_pair(f, kPa40OtherIncome);
    EXPECT_EQ(at(kPa40OtherIncome), 0x55555555) << f;
  }
  EXPECT_EQ(byte_at(28), 0x55);
}

TEST_F(ClearFieldPairTest, NeverWritesPastAFieldsRoomOrTheTable) {
  // The filing status has one byte of room: an amount's four bytes would reach the
  // next field.
  compute::clear_field_pair(kPa40OtherIncome, kPa40FilingStatus);
  EXPECT_EQ(at(kPa40OtherIncome), 0);
  EXPECT_EQ(byte_at(309), 0x55);
  EXPECT_EQ(byte_at(310), 0x55);
  // Field numbers beyond the form are ignored.
  compute::clear_field_pair(kPa40TotalTaxableIncome, 200);
  EXPECT_EQ(at(kPa40TotalTaxableIncome), 0);
  compute::clear_field_pair(-1, kPa40TaxLiability);
  EXPECT_EQ(at(kPa40TaxLiability), 0x55555555);
}

}  // namespace
