#pragma once
// State of the form editor that outlives one editor call: the list of the return's
// forms with its marks, and the forms menu's last pick.
#include <cstdint>

namespace forms {

struct EditorState {
  uint8_t ReturnFormsList[100] = {};  // CopyTable indexes, form order then chain order
  char ListMarks[100] = {};           // '+' marked, ' ' not
  int return_forms_last = 0;          // index of the list's last entry
  int forms_menu_position = 0;
};

}  // namespace forms
