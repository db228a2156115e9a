#pragma once
// Loading a return file (the one named ReturnName in the return folder, which the
// return list chose): its records read back into the CopyTable, the form records,
// their LinkBytes, the ResultsTable and the taxpayer's name.
#include <cstdint>

#include "compute/recalculate.h"

namespace returns {

// What a load came to; the caller shows why one failed.
enum class LoadStatus : uint8_t {
  loaded,
  cannot_open,    // the file cannot be opened (message 10)
  no_work_space,  // a copy cannot be written to the work file (message 19)
  unreadable,     // malformed, or it does not fit the forms' definitions (message 28)
};

// Loads ReturnDir\ReturnName.PA1, and recalculates it between the notice's calls when
// its header asks for it. A failed load leaves no return open (see discard_return).
LoadStatus load_return(const compute::RecalculationNotice& notice = {});

// Where the loader's bytes come from.
class ReturnBytes {
 public:
  virtual ~ReturnBytes() = default;
  // Up to `count` bytes into `out`; fewer only at the end of the bytes or on an error.
  virtual int read(uint8_t* out, int count) = 0;
};

// Reads the records of a return file into memory, whatever the bytes: nothing is ever
// read or written outside a record, the form records, their LinkBytes, the
// CopyTable or the ResultsTable. Refused with 28, besides what the format itself
// refuses: a record too short for its type, a field record before any copy or for a
// field the form does not have or with a value longer than the field holds, a copy
// of a form other than 1 to 11, a first copy that is not the PA-40 or a PA-40 after
// it, more than 100 copies, and a copy, chain or LinkBytes entry naming a copy the
// file does not hold. Returns 0, or the message number of the first error (19 or
// 28); the caller shows it. `recalculate` tells whether the header asks for a
// recalculation. Expects the state start_loading leaves.
int read_return_records(ReturnBytes& in, bool& recalculate);

// What load_return does before reading: the copy state of forms 1 to 11 and the
// CopyTable emptied.
void start_loading();

// After a failed load: no return is open. The copy state of every form is 0,
// CopyTable entry 0 holds no form (so "continue" finds no return), ReturnName and
// TaxpayerName are blanks (so nothing half-read can be saved over the file it came
// from), and the return counts as saved.
void discard_return();

}  // namespace returns
