#pragma once
// Settings of the line editor that each screen sets before it reads keys.
#include <cstdint>

namespace forms {

struct LineEditorState {
  uint16_t run_past_key = 0;  // key that moves past the last field; 0 = none
  bool page_keys = false;     // PgUp/PgDn end input (the form editor's pages)
  uint16_t finish_key = 0;    // returned when the last field of a dialog is left forward
  bool insert_mode = false;   // one flag for the whole run
};

}  // namespace forms
