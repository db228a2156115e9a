#include "compute/arithmetic.h"

#include <cmath>
#include <initializer_list>

#include "config/options.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"

namespace compute {

namespace {

// A double truncated toward zero into 32 bits. A value outside the range gives
// 80000000h, the x87's "integer indefinite", instead of undefined behaviour.
int32_t truncate_to_i32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// One two-character piece of a date read as a decimal number: leading blanks and
// tabs skipped, one sign, digits up to the first non-digit.
int date_piece(const char* p, int length) {
  int i = 0;
  while (i < length && (p[i] == ' ' || p[i] == '\t')) ++i;
  bool negative = false;
  if (i < length && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  int value = 0;
  while (i < length && p[i] >= '0' && p[i] <= '9') value = value * 10 + (p[i++] - '0');
  return negative ? -value : value;
}

}  // namespace

Money round_to_whole_dollars(Money a) {
  if (!config::rounds_whole_dollars()) return a;
  // In 64 bits so that the most negative amount has a magnitude.
  int64_t m = a < 0 ? -static_cast<int64_t>(a) : a;
  int64_t r = m % 100;
  m = r < 50 ? m - r : m + (100 - r);
  return static_cast<Money>(a < 0 ? -m : m);
}

Money apply_rate(Money amount, Rate rate) {
  // The constant is the single-precision number nearest 0.0001, and the product is
  // rounded to single precision before the half is added: together they decide the
  // cent once the product passes about 16 000 cents (1561119 at 210 gives 32784).
  const double c = static_cast<double>(0.0001f);
  double p = static_cast<double>(amount) * static_cast<double>(rate) * c;
  float f = static_cast<float>(p);
  f = static_cast<float>(static_cast<double>(f) + (p > 0 ? 0.5 : -0.5));
  return round_to_whole_dollars(truncate_to_i32(static_cast<double>(f)));
}

Rate ratio_rate(Money numerator, Money denominator) {
  if (denominator == 0) return 0;
  double q = static_cast<double>(numerator) / static_cast<double>(denominator);
  return truncate_to_i32((q + static_cast<double>(0.00005f)) * static_cast<double>(10000.0f));
}

int16_t date_day_number(const char* text) {
  static constexpr int kDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};
  char s[8];
  int length = 0;
  while (length < 8 && text[length] != '\0') {
    s[length] = text[length];
    ++length;
  }
  auto piece = [&](int start) {
    int n = length - start;
    return n <= 0 ? 0 : date_piece(s + start, n < 2 ? n : 2);
  };
  int month = piece(0), day = piece(3), year = piece(6);
  if (year == 92 && month > 2) ++day;  // the only leap day the program knows
  if (month < 1 || month > 12 || year < 60) return 0;
  return static_cast<int16_t>((year - 60) * 365 + kDaysBeforeMonth[month - 1] + day);
}

void clear_field_pair(int f1, int f2) {
  const int form = forms::current_form();
  const forms::RecordLayout* layout = forms::record_layout(form);
  uint8_t* record = forms::current_record();
  if (!layout || !record) return;
  int last = forms::form_entry(form).last_field;
  if (f1 < 0 || f1 > last || f1 >= layout->field_count) return;
  const int type = forms::current_field_type(f1);
  if (type <= forms::kTypeY) return;
  int size = type == forms::kTypeI ? 2 : 4;
  for (int f : {f1, f2}) {
    // Only within the field's own room: a pair of fields of different types must
    // not spill into the next field or past the record.
    if (f < 0 || f > last || f >= layout->field_count || layout->fields[f].room < size) continue;
    uint8_t* p = record + layout->fields[f].offset;
    if (size == 2)
      forms::put_i16(p, 0);
    else
      forms::put_i32(p, 0);
  }
}

}  // namespace compute
