// "Recalculate as you type" in the real program, run headless from key scripts: set on
// the directories page of Setup and kept in DE91.OPT, it brings the totals and the
// result line up to date as soon as a changed field is left, with no F4.
#include <gtest/gtest.h>

#include <string>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::cols;
using e2e::ProgramImage;
using e2e::screens_of;
using test_support::read_file;
using test_support::screen_line;

namespace {

// Line 1a on page 2 of a new return, then Tab: what lines 9 and 10 and the result line
// show.
struct Totals {
  std::string line9, line10, tax;
};

Totals totals_after_wages(const ProgramImage& image) {
  auto r = image.run("type 1\ntype 1\nkey PgDn\ntype 50000\nkey Tab\nscreen\n");
  EXPECT_EQ(r.exit_code, 3) << r.err;
  const auto s = screens_of(r.out);
  if (s.empty()) return {};
  return {cols(s.back(), 18, 68, 11), cols(s.back(), 19, 68, 11), cols(s.back(), 24, 10, 15)};
}

TEST(LiveRecalculation, OffByDefaultTheTotalsWaitForF4) {
  ProgramImage image;
  const Totals t = totals_after_wages(image);
  EXPECT_EQ(t.line9, "           ");
  EXPECT_EQ(t.tax, "               ");
}

TEST(LiveRecalculation, OnTheTotalsFollowTheFieldJustLeft) {
  ProgramImage image;
  // Setup, item 1 (directories and preferences): the field before the last.
  auto r = image.run(
      "type 4\ntype 1\nkey End\nkey Shift-Tab\ntype Y\nscreen\nkey Esc\nkey Esc\ntype Q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string page = screens_of(r.out).front();
  EXPECT_NE(screen_line(page, 17).find("Recalculate as you type         Y   Y or N"),
            std::string::npos)
      << page;
  const std::string opt = read_file(image.home() + "/DE91.OPT");
  EXPECT_NE(opt.find("\r\nYY\r\n"), std::string::npos);

  const Totals t = totals_after_wages(image);
  EXPECT_EQ(t.line9, "   50000.00");
  EXPECT_EQ(t.line10, "    1050.00");
  EXPECT_EQ(t.tax, "        1050.00");
}

}  // namespace
