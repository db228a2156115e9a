#pragma once
// The fixed map from the fields of a federal return file (".R91", written by the
// companion federal program) to the fields of the state return: which federal form
// and field gives which state field, and how its value is taken.
#include <cstdint>

namespace compute {

enum class PrimeAction : uint8_t {
  text,             // the value's text, cut to the state field's room
  character,        // the value's first byte
  amount,           // 32-bit value, stored (or added, in a run of rows on one field)
  number,           // 16-bit value, the same rule
  description,      // at most 30 bytes of the value's text
  business,         // added to the business income
  category_name,    // the expense category the next amounts belong to
  category_amount,  // stored in the category total the category name begins with
  state_code,       // the state the wages and tax withheld that follow belong to
  wages,            // PA wages when the state code is PA (or XX), else other wages
  withheld,         // PA tax withheld when the state code is PA (or XX)
};

struct PrimeRow {
  uint8_t federal_form;
  uint8_t federal_field;
  PrimeAction action;
  uint8_t state_form;  // the PA-40 (and field 0) on rows that only gather totals
  uint8_t state_field;
};

// The rows, sorted by federal form, and after them one end row of federal form 99.
constexpr int kPrimeRows = 129;
extern const PrimeRow PrimeMap[kPrimeRows + 1];

// The PrimeMap row of a federal form and field, or -1.
int find_prime_row(int federal_form, int federal_field);

}  // namespace compute
