#pragma once
// Priming the open return from a federal return file (".R91") that the companion
// federal program wrote: names, home and filing status, interest and dividend payers,
// wages and tax withheld, business income, gains, other income and employee business
// expenses, mapped field by field through the fixed PrimeMap.
#include <cstddef>
#include <cstdint>

#include "compute/results_state.h"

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

// What one priming run gathers besides the fields it writes; all 0 at its start.
struct PrimeTotals {
  Money pa_withheld = 0;
  Money business_income = 0;
  Money pa_wages = 0;
  Money other_wages = 0;
  Money union_dues = 0;
  Money work_clothes = 0;
  Money tools = 0;
  Money license = 0;
  Money insurance = 0;
  Money tuition = 0;
  Money books = 0;
};

// The form editor's F3 and its menu's "P": the list of ".R91" files of FederalDataDir
// (mode "M"), then prime_from_federal on the first marked one; the editor's key bar is
// drawn again before returning. 1 when the return was primed; 27 when the list was
// left or empty, or priming failed (its message stays on row 24). A refused file
// leaves the return as it was, ReturnName included. The caller redraws its page; the
// form and copy that were current before are current again.
int prime_command();

// Primes the open return from FederalDataDir\ReturnName.R91. Returns 1, or 0 after
// showing a message: 10 when the file cannot be opened or read, 28 when it is
// malformed, 22 when it holds more copies of a form than the return may have, 16 when
// the CopyTable cannot take the copies it needs. Every refusal comes before anything
// is changed.
int prime_from_federal();

// Primes the open return from the bytes of a federal return file, whatever they are:
// nothing is read outside the bytes or a record, nothing written outside a form
// record, its LinkBytes or the CopyTable. The whole file is checked first (record
// framing, every record long enough for what is taken from it, a field record only
// after a copy record, the copies the return would need), and a file that fails
// changes nothing: `changed` stays false, the message has been shown and the result
// is 0. After the check only a failing definition load (28) or work-file access (19)
// can stop it; what was primed by then stays, without the recalculation, `changed`
// is true and the return counts as unsaved. Returns 1 when primed.
int prime_records(const uint8_t* bytes, size_t size, bool& changed);

// The PrimeMap row of a federal form and field, or -1.
int find_prime_row(int federal_form, int federal_field);

// Puts the expense category totals on the first Schedule UE (adding one when the
// return has none and there is tuition or books) or on a new Schedule UE2; nothing
// when every total is 0 or a Schedule UE2 is there already. Returns 0 when a form
// could not be added (its message has been shown), else 1. Leaves the form it wrote
// current.
int place_expense_categories(const PrimeTotals& totals);

}  // namespace compute
