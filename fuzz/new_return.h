#pragma once
// Shared by the fuzz targets that prime a return: a fresh work file and an empty
// return of the PA-40 alone, as a new return starts.
#include <cstdlib>
#include <cstring>

#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/records_state.h"
#include "forms/work_file.h"

namespace fuzz_program {

inline void new_pa40_return() {
  forms::delete_work_file();
  if (forms::create_work_file() < 0) std::abort();
  forms::reset_return_state();
  forms::copies_state().last_copy_index = 0;
  forms::definition_state().WorkingForm = 0;
  forms::records_state().resident_form = 0;
  if (forms::load_definition(forms::kPA40) != 1) std::abort();
  forms::clear_form(forms::kPA40);
  forms::CopyRecord& pa40 = forms::copies_state().CopyTable[0];
  pa40 = forms::CopyRecord{};
  pa40.form = forms::kPA40;
  pa40.ordinal = 1;
  std::memcpy(pa40.line_label, "   ", 4);
  std::memset(pa40.description, ' ', 20);
  pa40.work_position = -1;
}

}  // namespace fuzz_program
