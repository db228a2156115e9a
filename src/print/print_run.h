#pragma once
// The print run of the open return: the fixed order of the forms, the copies and
// their collation, which copies are wanted.
#include <cstdint>

#include "config/options.h"
#include "print/print_notice.h"
#include "print/run_result.h"

namespace print {

// PrintOrder: form numbers in printing order; 254 the attached statements, 255 ends.
extern const uint8_t PrintOrder[13];

// What the forms choice of a run takes from the list of the return's forms, which
// belongs to the form editor (a room above printing).
struct ReturnFormsChoice {
  // Lists every copy of the return into `entries` (CopyTable indexes) with every mark
  // blank; returns the last entry's index, -1 when there is none.
  int (*build_list)() = nullptr;
  // Lets the user mark entries under heading page `heading_page` of form 0; returns
  // the key that ended it (kKeyEnter, or kKeyEsc and kKeyF10 to cancel).
  int (*choose)(int heading_page) = nullptr;
  const uint8_t* entries = nullptr;  // 100 entries
  char* marks = nullptr;             // 100 marks, "+" or blank: ListMarks
};

// Sets FormClass for `form` and tells whether its next copy still needs printing:
// the combined-page schedules (A, B, D, SP) while their first copy is unprinted, G
// and UE2 while any copy is; every other form always.
bool form_copy_wanted(int form);

// The print settings a run of the open return uses: those of Options, and for a data
// file (DataFileFlag "Y") the data file's: to the file, in Data Only, without underline.
config::PrintSettings settings_for_run();

// Prints the open return with settings_for_run(), on its own copy of them (Options
// stay as they are); PrintOutput is opened here and left open for the caller to close
// (close_print_output). Stopped when the user pressed Esc while printing or cancelled
// the forms choice; failed when it could not go on (print file missing, output that
// cannot be created or written).
RunResult print_run(const ReturnFormsChoice& choice, const PrintNotice& notice = {});

// The part of printing the open return that follows the print menu and the
// printer-ready test: a return never saved is printed as "TAX" (its .LDT file is
// TAX.LDT), the run gets fresh set-up bytes and RunFlag4 "N", and its output is
// closed afterwards. Returns what print_run returned, or failed when a whole printout
// could not be delivered.
RunResult print_open_return(const ReturnFormsChoice& choice, const PrintNotice& notice = {});

}  // namespace print
