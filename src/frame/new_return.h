#pragma once
// Starting a new return from the return menu, continuing the return in memory, and
// the work-space check made before a return is started or loaded.

namespace frame {

// `kind` '1': a new return is about to be started (20,000 bytes needed on the work
// drive); '2': a return is about to be loaded (12,000). Throws away the earlier work
// file and, unless WorkFileMode is 1, creates a fresh one. Returns 1 when work may go
// on, 0 when it may not (message 7, 1 or 3 has then been shown).
int check_work_space(char kind);

// Starts a new return of form `form` (the PA-40) as CopyTable entry 0 and runs the
// form editor on it; returns what the editor returns. The return identity has been
// cleared by the caller (forms::reset_return_state).
int start_new_return(int form);

// Return menu item "3": the editor on CopyTable entry 0 when a return is open (1);
// otherwise message 12 (0).
int continue_return();

}  // namespace frame
