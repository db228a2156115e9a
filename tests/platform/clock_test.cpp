/*
 * Checks that the clock gives the host's local date and time until it is fixed, and that a
 * well-formed text fixes it while a malformed one leaves it as it was.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

std::string host_text(const char* format) {
  const time_t t = std::time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  char out[16];
  std::strftime(out, sizeof out, format, &local);
  return out;
}

TEST(Clock, FollowsTheHostClockUnlessFixed) {
  platform::Clock clock;
  // MM/DD/YY and HH:MM:SS take 8 characters each, plus the closing NUL.
  char date[9], time[9];
  // The host is sampled before and after, so a minute or a day that turns in between cannot fail
  // the test: with 10:59 before and 11:00 after, either is accepted.
  const std::string before_date = host_text("%m/%d/%y"), before_time = host_text("%H:%M");
  clock.date_text(date);
  clock.time_text(time);
  const std::string after_date = host_text("%m/%d/%y"), after_time = host_text("%H:%M");
  EXPECT_TRUE(date == before_date || date == after_date) << date;
  EXPECT_EQ(std::string(time).size(), 8u);
  EXPECT_TRUE(std::string(time, 5) == before_time || std::string(time, 5) == after_time) << time;
  EXPECT_EQ(time[5], ':');
}

TEST(Clock, FixedTextsAreWhatWasSet) {
  platform::Clock clock;
  clock.set_fixed(true);
  char date[9], time[9];
  clock.date_text(date);
  clock.time_text(time);
  EXPECT_STREQ(date, "01/02/92");
  EXPECT_STREQ(time, "09:30:00");

  platform::Clock set;
  EXPECT_TRUE(set.set_date("04/15/92"));
  EXPECT_TRUE(set.fixed());
  EXPECT_TRUE(set.set_time("23:59:58"));
  set.date_text(date);
  set.time_text(time);
  EXPECT_STREQ(date, "04/15/92");
  EXPECT_STREQ(time, "23:59:58");
}

TEST(Clock, MalformedTextsChangeNothing) {
  platform::Clock clock;
  for (const char* bad : {"4/15/92", "04-15-92", "04/15/1992", "", "aa/bb/cc", "04/15/9"})
    EXPECT_FALSE(clock.set_date(bad)) << bad;
  for (const char* bad : {"9:30:00", "09.30.00", "09:30", "09:30:000"})
    EXPECT_FALSE(clock.set_time(bad)) << bad;
  // A refused text must not switch the clock to fixed, as an accepted date does.
  EXPECT_FALSE(clock.fixed());
  clock.set_fixed(true);
  char date[9];
  clock.date_text(date);
  EXPECT_STREQ(date, "01/02/92");
}

}  // namespace
