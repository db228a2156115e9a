#pragma once
#include "forms/form_table_state.h"

namespace forms {

// Fills the FormTable from PAFORMS.S91 (line k describes form k; at most twelve lines
// are read, a line's missing fields are empty and its missing copy limit 0; names
// and titles are cut to their share of the pools) and the directory of DE91.S91.
// Either file missing in the current directory and in C:\FED91: message 0 and the
// fatal stop. Returns 1.
int read_form_catalogue();
// Entry of form 0..11 (any other number gives form 0's entry, never one outside the
// table).
FormEntry& form_entry(int form);

// Record sizes of forms 0..11 (constants of the program).
extern const uint16_t kRecordSizes[kFormCount];

}  // namespace forms
