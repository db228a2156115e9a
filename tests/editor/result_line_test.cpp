// The editor draws the result line from compute's texts: its cells on row 24.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "forms/records.h"
#include "program_data.h"
#include "screen/screen_state.h"
#include "screen/video.h"

namespace {

// Columns count from 1 and both ends are included, so 54 to 70 gives 17 characters.
std::string row_text(int row, int first, int last) {
  std::string s;
  for (int c = first; c <= last; ++c) s += static_cast<char>(screen::read_char(row, c));
  return s;
}

std::string blanks(int n) {
  return std::string(n, ' ');
}

class EditorResultLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    screen::init_video();
    screen::screen_state().attrs.MessageAttr = 0x1E;
    // Something on the line beforehand, past column 53 too.
    screen::screen_state().CurrentAttr = 0x07;
    // With '#' in attribute 0x07 underneath, a cell up to column 53 that is not drawn keeps its
    // old look, and one drawn beyond it loses its '#'.
    screen::put_text(24, 1, std::string(70, '#').c_str());
  }
  static void summary(int k, int32_t v) {
    // Values take four bytes each and k counts from 1, so k = 7, the tax, starts at byte 24.
    forms::put_i32(forms::records_state().pa40_record + 4 * (k - 1), v);
  }
};

// Amounts are in cents, and zero shows as blanks. The screen is not reset between cases, so the
// second also proves that the first one's 420.00 and 209.77 are overwritten with blanks.
TEST_F(EditorResultLineTest, DrawsTaxAndBalanceDueOrOverpaymentOverColumnsOneTo53) {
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
  };
  for (const auto& c : cases) {
    summary(7, c.tax);
    summary(1, c.balance);
    summary(3, c.overpaid);
    editor::show_result_line();
    EXPECT_EQ(row_text(24, 1, 53), c.line);
    for (int col = 1; col <= 53; ++col) EXPECT_EQ(screen::read_attr(24, col), 0x1E) << col;
    EXPECT_EQ(row_text(24, 54, 70), std::string(17, '#'));  // beyond column 53 untouched
  }
}

}  // namespace
