#pragma once
// Printing as the user starts it: the open return from the form editor, or any
// number of saved returns from the main menu. Both go through the print menu and the
// printer-ready test, then hand the return to the print run.
#include "print/print_run.h"

namespace dialogs {

// The editor's F7 and its menu's "4": the print menu (leaving it ends the command),
// the printer-ready test (Esc there ends it), then the open return printed (a return
// never saved is printed as "TAX"). `forms` is the editor's list of the return's
// forms and its marks, which the run chooses from. Returns as the editor's commands
// do: 1 when the return was printed, kKeyEsc when the run was stopped or failed,
// kKeyF10 when the print menu was left and 0 when the printer was not ready. A data
// file's forced settings hold for the run alone. The caller loads its form and copy
// again and redraws.
int print_current_return(const print::ReturnFormsChoice& forms);

// How a print run is shown: the page being printed or built (and the wait for paper
// before each page when pages are paused), "Printing Attaching Statements", a missing
// print file as "Error with PATH" on row 13 and its message, the notes on row 24; Esc
// typed while printing stops the run.
const print::PrintNotice& print_run_notice();

// What printing saved returns needs from the rooms above the screens.
struct PrintJob {
  print::ReturnFormsChoice forms;
  // Makes the work file ready for a return about to be loaded ("2"); the result does
  // not stop the job.
  int (*check_work_space)(char need) = nullptr;
};

// The main menu's "2": the list of the returns of ReturnDir in marking mode "P", the
// print menu, the printer-ready test, then each marked return in list order loaded
// and printed. A return that cannot be loaded is skipped: the job goes on with the
// next, and when it ends the message line names the returns left out. A run stopped
// with Esc (or one that cannot go on) ends the job. Returns 0 when the
// directory holds no returns (the list said so), else 1.
int print_returns(const PrintJob& job);

}  // namespace dialogs
