#pragma once
// The FormTable: one FormEntry per form number 0..11.
#include <cstdint>

#include "forms/form_table.h"

namespace forms {

struct FormTableState {
  FormEntry entries[kFormCount];
  // The name and title texts of the catalogue, one after the other.
  char name_pool[12 * 16] = {};
  char title_pool[12 * 48] = {};
};

// This room's part of the program-wide data area (program_data.h).
FormTableState& form_table_state();

}  // namespace forms
