/*
 * Checks the screen cutting on output of two screens, each ended by "--".
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(TestSupport, LastScreenTakesTheFinalBlock) {
  std::string out = "a\n--\nb\nc\n--\n";
  EXPECT_EQ(test_support::last_screen(out), "b\nc\n");
  EXPECT_EQ(test_support::screen_line("b\nc\n", 2), "c");
}
