#pragma once
// Priming the open return from a federal return file (".R91") that the companion
// federal program wrote: names, home and filing status, interest and dividend payers,
// wages and tax withheld, business income, gains, other income and employee business
// expenses, mapped field by field through the fixed PrimeMap (federal_map.h), from
// the file once federal_file.h has read and checked it.
#include <cstddef>
#include <cstdint>

#include "compute/federal_file.h"
#include "compute/recalculate.h"
#include "screen/messages.h"

namespace compute {

// How a priming run ended; the screens show the message that goes with it.
enum class PrimeStatus {
  primed,
  no_return,              // no return is open (its PA-40 is not entry 0)
  refused,                // the file was refused before anything changed: `federal` says why
  definition_unreadable,  // a form's definition could not be loaded midway
  form_not_added,         // a copy could not be added or made current midway: `refusal`
                          // says why
};

// How a part of priming ended: its status and, with form_not_added, the message that
// says why (the forms room's refusal, or 19 when the work file failed).
struct PrimeOutcome {
  PrimeStatus status = PrimeStatus::primed;
  int refusal = screen::kNoMessage;
};

struct PrimeResult {
  PrimeStatus status = PrimeStatus::primed;
  // With form_not_added, the message that says why; when primed, kNoMessage or why the
  // recalculation could not add a worksheet.
  int refusal = screen::kNoMessage;
  FederalStatus federal = FederalStatus::ok;  // with refused
  int refused_form = 0;                       // with refused: form_full, cannot_attach
  // Whether the return was changed; a refusal changes nothing.
  bool changed = false;
  // The first form whose copies beyond what it allows were left out, and how many.
  int skipped_form = 0;
  int skipped_copies = 0;
};

// Primes the open return from FederalDataDir\ReturnName.R91: as prime_records, and
// refused with unreadable or too_large when the file cannot be had.
PrimeResult prime_from_federal(const RecalculationNotice& notice = {});

// Primes the open return from the bytes of a federal return file, whatever they are:
// nothing is read outside the bytes or a record, nothing written outside a form
// record, its LinkBytes or the CopyTable. The whole file is checked first (record
// framing, every record long enough for what is taken from it, a field record only
// after a copy record, the copies the return would need), and a file that fails
// changes nothing: the result is refused (or no_return) and not changed. Copies of a
// form beyond what the form allows are left out, the rest primed, and the result
// names the first such form. After the check only a failing definition load or copy
// can stop it; what was primed by then stays, without the recalculation, the result
// is changed and the return counts as unsaved. A primed return is recalculated
// between the notice's calls; what the recalculation could not do is in the
// result's refusal, not handed to the notice.
PrimeResult prime_records(const uint8_t* bytes, size_t size,
                          const RecalculationNotice& notice = {});

// Puts the expense category totals on the first Schedule UE (adding one when the
// return has none and there is tuition or books) or on a new Schedule UE2; nothing
// when every total is 0 or a Schedule UE2 is there already. Returns primed, or why a
// form could not be had. Leaves the form it wrote current.
PrimeOutcome place_expense_categories(const PrimeTotals& totals);

}  // namespace compute
