#pragma once
// The line editor's insert mode, one flag for the whole run, and what its last edit
// left on the message line.
#include <cstdint>

namespace input {

struct LineEditorState {
  bool insert_mode = false;  // one flag for the whole run
  // The last edit showed a message on row 24 (a value refused, a linked line), even
  // when a later key cleared it again.
  bool edit_showed_message = false;
  // A click on another field ended the last edit: that field, and the column of the
  // click in it, where its edit starts.
  int clicked_field = -1;
  // The last edit changed the field's text.
  bool edit_changed = false;
  int clicked_position = 0;
};

// This room's part of the program-wide data area (program_data.h).
LineEditorState& line_editor_state();

}  // namespace input
