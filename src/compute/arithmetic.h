#pragma once
// The arithmetic every form computation rests on: whole-dollar rounding, rates,
// ratios, the day count of a date text, and wrapping 32-bit sums.
#include <cstdint>

#include "compute/results_state.h"

namespace compute {

constexpr Rate PaTaxRate = 210;  // 2.10 %

// Sums and differences of amounts wrap at 32 bits, as the program's arithmetic
// always did; these keep that behaviour defined.
template <class... T>
constexpr Money money_sum(T... values) {
  uint32_t s = 0;
  ((s += static_cast<uint32_t>(values)), ...);
  return static_cast<Money>(s);
}
constexpr Money money_diff(Money a, Money b) {
  return static_cast<Money>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr Money money_times(Money a, int32_t k) {
  return static_cast<Money>(static_cast<uint32_t>(a) * static_cast<uint32_t>(k));
}
constexpr Money floor_at_zero(Money a) {
  return a < 0 ? 0 : a;
}

// Rounds to whole dollars, halves away from zero, when RoundWholeDollars is "Y";
// otherwise returns the value unchanged.
Money round_to_whole_dollars(Money a);

// amount x rate / 10000 to the cent through the program's single-precision steps
// (which decide the cent of large products), then round_to_whole_dollars.
Money apply_rate(Money amount, Rate rate);

// numerator / denominator as a Rate (hundredths of a percent); 0 when the
// denominator is 0. Not rounded to whole dollars.
Rate ratio_rate(Money numerator, Money denominator);

// Day count of an "MM-DD-YY" text for comparing dates; 0 when it is not a valid
// date (so a blank date is earlier than every valid one). Reads at most 8
// characters and stops at the text's end.
int16_t date_day_number(const char* text);

// Sets fields f1 and f2 of the current form to zero, both by the type of f1
// (numbers only; text, character and yes/no fields are left alone).
void clear_field_pair(int f1, int f2);

}  // namespace compute
