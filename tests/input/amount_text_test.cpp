// Normalising amount texts to their stored form and parsing them into hundredths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/definitions/definition_state.h"
#include "input/line_editor.h"
#include "program_data.h"

namespace input {
namespace {

using namespace forms;

struct Case {
  const char* typed;  // as it stands in the edit buffer (padded to the width)
  uint8_t type;
  int width;
  char round;         // RoundWholeDollars
  const char* shown;  // the text after normalising, right-justified
  int32_t stored;
};

std::string normalised(const Case& c) {
  std::string text(c.typed);
  text.resize(static_cast<size_t>(c.width), ' ');
  char buffer[kMaxEditWidth + 1] = {};
  std::memcpy(buffer, text.data(), text.size());
  normalise_amount(buffer, c.width, c.type);
  return std::string(buffer, static_cast<size_t>(c.width));
}

std::string pad(const char* s, int width) {
  std::string t(s);
  return std::string(static_cast<size_t>(width) - t.size(), ' ') + t;
}

class AmountText : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_data(); }
};

TEST_F(AmountText, NormalisesAndParsesByType) {
  const Case cases[] = {
      // Two decimals are made up to, extra ones dropped without rounding.
      {"12", kTypeMoney, 10, 'N', "12.00", 1200},
      {"12.5", kTypeMoney, 10, 'N', "12.50", 1250},
      {"12.345", kTypeMoney, 10, 'N', "12.34", 1234},
      {"12.349", kTypeMoney, 10, 'Y', "12.34", 1234},  // dropped, so never rounded
      {"12.", kTypeMoney, 10, 'N', "12.00", 1200},
      {"  12", kTypeMoney, 10, 'N', "12.00", 1200},
      {"$1,234.5", kTypeMoney, 10, 'N', "$1,234.50", 123450},
      {"12.5", kTypePercent, 8, 'N', "12.50", 1250},
      {"3", kTypeAt, 8, 'N', "3.00", 300},
      {"0", kTypeZ, 8, 'N', "0.00", 0},
      // A minus sign anywhere makes the value negative.
      {"-12", kTypeMoney, 10, 'N', "-12.00", -1200},
      {"12-", kTypeMoney, 10, 'N', "12-.00", -1200},
      {"1-2.5", kTypeMoney, 10, 'N', "1-2.50", -1250},
      // X: a whole number with a trailing point, stored in hundredths.
      {"7", kTypeX, 8, 'N', "7.", 700},
      {"7.", kTypeX, 8, 'N', "7.", 700},
      {"7.25", kTypeX, 8, 'N', "7.", 700},
      {"-7", kTypeX, 8, 'Y', "-7.", -700},
      {"12", 0x0C, 8, 'N', "12.", 1200},  // type codes past X are X
      // Empty money stays empty; Z and @ fields get their decimals all the same.
      {"", kTypeMoney, 10, 'N', "", 0},
      {"", kTypePercent, 10, 'N', "", 0},
      {"", kTypeX, 10, 'N', "", 0},
      {"", kTypeZ, 10, 'N', ".00", 0},
      {"", kTypeAt, 10, 'N', ".00", 0},
      // Rounding to whole dollars: "$" and "Z" only, the carry moving left.
      {"12.50", kTypeMoney, 10, 'Y', "13.00", 1300},
      {"12.49", kTypeMoney, 10, 'Y', "12.00", 1200},
      {"99.50", kTypeMoney, 10, 'Y', "100.00", 10000},
      {"99.5", kTypeMoney, 10, 'Y', "100.00", 10000},
      {"9", kTypeZ, 10, 'Y', "9.00", 900},
      {"19.99", kTypeZ, 10, 'Y', "20.00", 2000},
      {".5", kTypeMoney, 10, 'Y', "1.00", 100},
      {"-9.50", kTypeMoney, 10, 'Y', "-10.00", -1000},
      {"$99.75", kTypeMoney, 10, 'Y', "$100.00", 10000},
      {"12-.50", kTypeMoney, 10, 'Y', "13-.00", -1300},
      {"12.50", kTypePercent, 10, 'Y', "12.50", 1250},
      {"12.50", kTypeAt, 10, 'Y', "12.50", 1250},
  };
  for (const Case& c : cases) {
    config::options_state().options.RoundWholeDollars = c.round;
    const std::string shown = normalised(c);
    EXPECT_EQ(shown, pad(c.shown, c.width)) << c.typed << " type " << int(c.type);
    EXPECT_EQ(parse_amount(shown.c_str(), c.type), c.stored) << c.typed;
  }
}

TEST_F(AmountText, AValueThatDoesNotFitBecomesStarsAndStoresZero) {
  const Case cases[] = {
      {"1234567", kTypeMoney, 10, 'N', "1234567.00", 123456700},  // exactly fits
      {"12345678", kTypeMoney, 10, 'N', "**********", 0},
      {"123456.", kTypeMoney, 8, 'N', "********", 0},
      {"12345.5", kTypeMoney, 8, 'N', "12345.50", 1234550},
      {"123456.5", kTypeMoney, 8, 'N', "********", 0},
      {"1234567", kTypeX, 7, 'N', "*******", 0},
      {"", kTypeZ, 2, 'N', "**", 0},
      // The carry of rounding runs off the left edge.
      {"999.50", kTypeMoney, 6, 'Y', "******", 0},
      {"-99.50", kTypeMoney, 6, 'Y', "******", 0},
  };
  for (const Case& c : cases) {
    config::options_state().options.RoundWholeDollars = c.round;
    const std::string shown = normalised(c);
    EXPECT_EQ(shown, pad(c.shown, c.width)) << c.typed;
    EXPECT_EQ(parse_amount(shown.c_str(), c.type), c.stored) << c.typed;
  }
}

TEST_F(AmountText, ParsingFollowsThePointAndTheSign) {
  struct P {
    const char* text;
    uint8_t type;
    int32_t value;
  };
  const P cases[] = {
      {"12", kTypeMoney, 1200},
      {"12.", kTypeMoney, 1200},
      {"12.3", kTypeMoney, 1230},
      {"12.34", kTypeMoney, 1234},
      {"12.3456", kTypeMoney, 1234},
      {"(12.50)", kTypeMoney, -1250},
      {"(5", kTypeN, -5},
      {"12.5", kTypeN, 125},
      {"1 2 3", kTypeN, 123},
      {"  42", kTypeI, 42},
      {"5%", kTypePercent, 500},
      {"****", kTypeMoney, 0},
      {"", kTypeMoney, 0},
      {"abc", kTypeZ, 0},
      {"$-.05", kTypeZ, -5},
      {"-0", kTypeMoney, 0},
  };
  for (const P& c : cases) EXPECT_EQ(parse_amount(c.text, c.type), c.value) << c.text;
  EXPECT_EQ(parse_amount(nullptr, kTypeMoney), 0);
}

TEST_F(AmountText, RightJustifyMovesTrailingBlanksToTheFront) {
  struct R {
    const char* in;
    const char* out;
  };
  const R cases[] = {{"12  ", "  12"}, {"1 2 ", " 1 2"}, {"    ", "    "}, {"abcd", "abcd"}};
  for (const R& c : cases) {
    char text[8] = {};
    std::strcpy(text, c.in);
    right_justify(text, 4);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST_F(AmountText, WidestFieldStaysInsideItsText) {
  // A text of the widest field, with a guard byte after it.
  char text[kMaxEditWidth + 2];
  std::memset(text, '9', kMaxEditWidth);
  text[kMaxEditWidth] = '\0';
  text[kMaxEditWidth + 1] = 'G';
  normalise_amount(text, kMaxEditWidth, kTypeMoney);
  EXPECT_EQ(std::string(text, kMaxEditWidth), std::string(kMaxEditWidth, '*'));
  EXPECT_EQ(text[kMaxEditWidth + 1], 'G');
  normalise_amount(text, 0, kTypeMoney);  // nothing to do, nothing touched
  normalise_amount(nullptr, 10, kTypeMoney);
}

}  // namespace
}  // namespace input
