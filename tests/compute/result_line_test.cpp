/*
 * Checks the tax summary that compute::show_result_line writes on screen row 24. Each test plants
 * amounts in the PA-40 record, calls the function and reads columns 1 to 53 back. SetUp first
 * fills 70 columns with '#', so a column left unwritten, or one written beyond 53, shows up.
 */
#include "compute/result_line.h"

#include <gtest/gtest.h>

#include <string>

#include "forms/records.h"
#include "program_data.h"
#include "screen/video.h"

namespace {

std::string row_text(int row, int first, int last) {
  std::string s;
  for (int c = first; c <= last; ++c) s += static_cast<char>(screen::read_char(row, c));
  return s;
}

std::string blanks(int n) {
  return std::string(n, ' ');
}

class ResultLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    screen::init_video();
    screen::screen_state().attrs.MessageAttr = 0x1E;
    // Something on the line beforehand, past column 53 too.
    screen::screen_state().CurrentAttr = 0x07;
    screen::put_text(24, 1, std::string(70, '#').c_str());
  }
  // Summary values count from 1 and take four bytes each, so value 7 sits at byte offset 24 of the
  // record.
  void summary(int k, int32_t v) {
    forms::put_i32(forms::records_state().pa40_record + 4 * (k - 1), v);
  }
};

TEST_F(ResultLineTest, ShowsTaxAndBalanceDueOrOverpayment) {
  const struct {
    int32_t tax, balance, overpaid;
    std::string line;  // columns 1 to 53
  } cases[] = {
      {42000, 20977, 0,
       blanks(3) + "TAX = " + blanks(5) + "    420.00" + "  BALANCE DUE = " + "    209.77" +
           blanks(3)},
      {0, 0, 0, blanks(3) + "TAX = " + blanks(15) + "  BALANCE DUE = " + blanks(13)},
      {2100, 0, 123456,
       blanks(3) + "TAX = " + blanks(5) + "     21.00" + "  OVERPAID = " + "   1234.56" +
           blanks(6)},
      // A negative overpayment is no overpayment.
      {5, 7, -1,
       blanks(3) + "TAX = " + blanks(5) + "       .05" + "  BALANCE DUE = " + "       .07" +
           blanks(3)},
  };
  // The cases share one record, so all three values are written each time, zeros included; a
  // leftover overpayment would change the label.
  for (const auto& c : cases) {
    summary(7, c.tax);
    summary(1, c.balance);
    summary(3, c.overpaid);
    compute::show_result_line();
    EXPECT_EQ(row_text(24, 1, 53), c.line);
    for (int col = 1; col <= 53; ++col) EXPECT_EQ(screen::read_attr(24, col), 0x1E) << col;
    EXPECT_EQ(row_text(24, 54, 70), std::string(17, '#'));  // beyond column 53 untouched
  }
}

TEST_F(ResultLineTest, ReadsOnlySummaryValuesOneThreeAndSeven) {
  summary(2, 999);
  summary(4, 999);
  summary(6, 999);
  compute::show_result_line();
  EXPECT_EQ(row_text(24, 1, 53),
            blanks(3) + "TAX = " + blanks(15) + "  BALANCE DUE = " + blanks(13));
}

}  // namespace
