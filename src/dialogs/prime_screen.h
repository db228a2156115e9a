#pragma once
// The prime command: priming the open return from a federal return file the user
// picks from the list of FederalDataDir.
#include "compute/prime.h"

namespace dialogs {

// The message that says why priming stopped or what it could not do (a copy that
// could not be had); screen::kNoMessage when it needs none.
int prime_message(const compute::PrimeResult& result);
// Shows what priming ended with on row 24: its message, or after a priming that left
// copies out "Not primed: N more copies of <form>".
void show_prime_result(const compute::PrimeResult& result);

// The form editor's F3 and its menu's "P": the list of ".R91" files of FederalDataDir
// (mode "M"), then priming from the first marked one; the editor's key bar is drawn
// again before returning. 1 when the return was primed; kKeyEsc when the list was left or
// empty, or priming failed (its message stays on row 24). A refused file leaves the
// return as it was, ReturnName included. The caller redraws its page; the form and
// copy that were current before are current again.
int prime_command();

}  // namespace dialogs
