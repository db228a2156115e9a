#pragma once
// The list of the return's forms and its marking screen.
#include "print/print_run.h"

namespace editor {

// Fills ReturnFormsList with every copy of the return (forms 1 to 11, each in chain
// order) and blanks the 100 ListMarks. Returns the index of the last entry (-1 when
// no return is open).
int build_return_forms_list();
// The marking screen over ReturnFormsList under heading page `heading_page` of form 0
// (24 view, 11 delete, 13 print). Returns the key that left it, kKeyEnter, kKeyEsc or
// kKeyF10; the marks stay in ListMarks
// (Enter with nothing marked marks the entry under the bar).
int choose_return_forms(int heading_page);
// The list and its marking screen as a print run chooses its forms from them.
print::ReturnFormsChoice return_forms_choice();

}  // namespace editor
