#pragma once
// A federal return file (".R91") read and checked before anything of the return is
// changed: its records, what they ask the return to take, and whether the return can
// take the copies they need.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compute/federal_map.h"
#include "compute/results_state.h"
#include "forms/form_table.h"

namespace compute {

// What reading and checking a federal return found; the screens show the message
// that goes with each refusal.
enum class FederalStatus {
  ok,
  unreadable,       // the file cannot be opened or read
  too_large,        // larger than a federal return can be
  malformed,        // its records break the format (read_federal_return)
  copy_table_full,  // the CopyTable cannot take the copies the file needs
  form_full,        // a form the file needs allows no more copies
  cannot_attach,    // a form the file needs cannot be attached: forms::can_attach says why
};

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

// One federal field record that writes into the return, as the check found it.
struct PrimeStep {
  int16_t row = 0;
  int16_t copy = 1;       // the state copy it goes to (1 = first); 1 for the PA-40
  bool adds = false;      // adds to what the run before it stored in the same field
  uint32_t value_at = 0;  // the value's offset in the file's bytes
  uint16_t value_length = 0;
};

constexpr int kFederalNameLength = 25;

// Everything the file asks for, gathered before anything is changed.
struct FederalReturn {
  bool has_name = false;
  char taxpayer[kFederalNameLength + 1] = {};
  PrimeTotals totals;
  std::vector<PrimeStep> steps;
  // Per state form, the federal copies left out: the form allows no more copies.
  int skipped_copies[forms::kFormCount] = {};
  // The form check_federal_copies refused (form_full, cannot_attach); 0 else.
  int refused_form = 0;
};

// A federal return is some tens of kilobytes; anything far larger is not one, and is
// not read into memory whole.
constexpr size_t kLargestFederalFile = 8u << 20;

// Reads the whole file's records into `out`. Returns ok, or malformed: a length
// outside 3 to 258, a record or a following block that the file ends inside, a
// record too short for what its type takes from it, a field record before the first
// copy record, a number shorter than its action reads.
FederalStatus read_federal_return(const uint8_t* bytes, size_t size, FederalReturn& out);

// Whether the return can take the copies the file and the expense categories ask
// for. A copy beyond what its form allows is left out: its steps are dropped and it
// is counted in skipped_copies. Returns ok, copy_table_full when the CopyTable would
// overflow, or form_full or cannot_attach with the form in refused_form.
FederalStatus check_federal_copies(FederalReturn& f);

// Whether any expense category total is not 0.
bool any_expense_category(const PrimeTotals& t);

// Reads FederalDataDir\ReturnName.R91 whole. Returns ok, unreadable when it cannot be
// opened or read, too_large when it is larger than a federal return can be.
FederalStatus load_federal_file(std::vector<uint8_t>& bytes);

}  // namespace compute
