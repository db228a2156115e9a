#pragma once
#include "forms/form_table_state.h"

namespace forms {

int read_form_catalogue();
FormEntry& form_entry(int form);

// Record sizes of forms 0..11 (constants of the program).
extern const uint16_t kRecordSizes[kFormCount];

}  // namespace forms
