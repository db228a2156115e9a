/*
 * Checks the text of the tax and balance line, which is built from the summary values at the start
 * of the PA-40 record. Amounts are right-aligned in ten characters and zero shows as blanks.
 */
#include "compute/result_line.h"

#include <gtest/gtest.h>

#include <string>

#include "forms/records.h"
#include "program_data.h"

namespace {

class ResultLineTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_data(); }
  // Summary values count from 1 and take four bytes each, so value 7 lies at byte 24.
  static void summary(int k, int32_t v) {
    forms::put_i32(forms::records_state().pa40_record + 4 * (k - 1), v);
  }
  static compute::ResultLineText line() {
    return compute::result_line_text(forms::records_state().pa40_record);
  }
};

TEST_F(ResultLineTest, GivesTaxAndBalanceDueOrOverpayment) {
  const struct {
    int32_t tax, balance, overpaid;
    std::string tax_text, label, balance_text;
  } cases[] = {
      {42000, 20977, 0, "    420.00", "  BALANCE DUE = ", "    209.77"},
      {0, 0, 0, "          ", "  BALANCE DUE = ", "          "},
      {2100, 0, 123456, "     21.00", "  OVERPAID = ", "   1234.56"},
      // A negative overpayment is no overpayment.
      {5, 7, -1, "       .05", "  BALANCE DUE = ", "       .07"},
  };
  for (const auto& c : cases) {
    summary(7, c.tax);
    summary(1, c.balance);
    summary(3, c.overpaid);
    const compute::ResultLineText text = line();
    SCOPED_TRACE(c.tax);
    EXPECT_EQ(text.tax, c.tax_text);
    EXPECT_EQ(text.balance_label, c.label);
    EXPECT_EQ(text.balance, c.balance_text);
  }
}

// Other values are filled so that reading a wrong slot would show 9.99.
TEST_F(ResultLineTest, ReadsOnlySummaryValuesOneThreeAndSeven) {
  summary(2, 999);
  summary(4, 999);
  summary(6, 999);
  const compute::ResultLineText text = line();
  EXPECT_EQ(std::string(text.tax), std::string(10, ' '));
  EXPECT_EQ(std::string(text.balance_label), "  BALANCE DUE = ");
  EXPECT_EQ(std::string(text.balance), std::string(10, ' '));
}

}  // namespace
