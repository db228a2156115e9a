#pragma once
// The line editor's insert mode, one flag for the whole run.
#include <cstdint>

namespace entry {

struct LineEditorState {
  bool insert_mode = false;  // one flag for the whole run
};

// This room's part of the program-wide data area (program_data.h).
LineEditorState& line_editor_state();

}  // namespace entry
