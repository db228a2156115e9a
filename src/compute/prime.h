#pragma once
// Priming the open return from a federal return file (".R91") that the companion
// federal program wrote: names, home and filing status, interest and dividend payers,
// wages and tax withheld, business income, gains, other income and employee business
// expenses, mapped field by field through the fixed PrimeMap (federal_map.h), from
// the file once federal_file.h has read and checked it.
#include <cstddef>
#include <cstdint>

#include "compute/federal_file.h"

namespace compute {

// Primes the open return from FederalDataDir\ReturnName.R91. Returns 1, or 0 after
// showing a message: 10 when the file cannot be opened or read, 28 when it is
// malformed, 16 when the CopyTable cannot take the copies it needs. Every refusal
// comes before anything is changed; `changed` tells whether the return was changed
// (as prime_records).
int prime_from_federal(bool& changed);
int prime_from_federal();

// Primes the open return from the bytes of a federal return file, whatever they are:
// nothing is read outside the bytes or a record, nothing written outside a form
// record, its LinkBytes or the CopyTable. The whole file is checked first (record
// framing, every record long enough for what is taken from it, a field record only
// after a copy record, the copies the return would need), and a file that fails
// changes nothing: `changed` stays false, the message has been shown and the result
// is 0. Copies of a form beyond what the form allows are left out, the rest primed,
// and row 24 names what was left out. After the check only a failing definition load
// (28) or work-file access (19) can stop it; what was primed by then stays, without
// the recalculation, `changed` is true and the return counts as unsaved. Returns 1
// when primed.
int prime_records(const uint8_t* bytes, size_t size, bool& changed);

// Puts the expense category totals on the first Schedule UE (adding one when the
// return has none and there is tuition or books) or on a new Schedule UE2; nothing
// when every total is 0 or a Schedule UE2 is there already. Returns 0 when a form
// could not be added (its message has been shown), else 1. Leaves the form it wrote
// current.
int place_expense_categories(const PrimeTotals& totals);

}  // namespace compute
