#pragma once
// The editor's choice of the return's forms, as the print command hands it to
// print_run: for the printing tests and benchmarks (no test framework here).
#include "editor/editor_state.h"
#include "editor/return_forms_list.h"
#include "print/print_run.h"

namespace test_support {

inline print::ReturnFormsChoice editor_forms_choice() {
  print::ReturnFormsChoice c;
  c.build_list = &editor::build_return_forms_list;
  c.choose = &editor::choose_return_forms;
  c.entries = editor::editor_state().ReturnFormsList;
  c.marks = editor::editor_state().ListMarks;
  return c;
}

}  // namespace test_support
