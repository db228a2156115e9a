#pragma once
// State of the text screen, the keyboard context of the active screen and row 24.
#include <cstdint>

#include "platform/console.h"

namespace screen {

// The attribute bytes the screen writes with, computed from the colour scheme.
struct ScreenAttributes {
  uint8_t PanelBackground = 0x10;
  uint8_t PlainTextAttr = 0x17;
  uint8_t BrightTextAttr = 0x1F;
  uint8_t FieldAttr = 0x17;
  uint8_t MessageAttr = 0x1B;
  uint8_t TitleAttr = 0x1B;
  uint8_t ClearAttr = 0x17;
  uint8_t HighlightBackground = 0x40;
  uint8_t HighlightTextAttr = 0x47;
  uint8_t HighlightBrightAttr = 0x4F;
  uint8_t HighlightAccentAttr = 0x4F;
  uint8_t EditFieldAttr = 0x71;
  uint8_t SelectionBarAttr = 0x70;
};

// What the active screen offers: the labels of F1..F10, the keys that end an entry or
// a menu, and how the line editor ends an entry. Set whole by set_key_context.
struct KeyContext {
  uint8_t FunctionKeyBar[10] = {};  // KeyLabels number on F1..F10; 0: not offered
  uint16_t ExitKeyList[20] = {};
  bool page_keys = false;   // PgUp/PgDn end input (the form editor's pages)
  uint16_t finish_key = 0;  // returned when the last field of a dialog is left forward
};

struct ScreenState {
  // The text buffer: character then attribute per cell, row by row (as at B800h).
  uint8_t cells[platform::kScreenBytes] = {};
  uint8_t cursor_row = 1, cursor_col = 1;
  uint8_t cursor_start = 6, cursor_end = 7;  // shape; start 20h = hidden
  uint8_t saved_cursor_start = 6, saved_cursor_end = 7;
  uint8_t CurrentAttr = 0x07;

  KeyContext keys;
  int MenuPosition = 0;

  char last_time[6] = {};         // "HH:MM" last shown; empty forces a redraw
  uint16_t last_shift_state = 0;  // last shift-state word shown

  ScreenAttributes attrs;
  char DisplayKind = 'C';  // "M" monochrome, "C" colour; set by start-up

  bool MessageShown = false;
  // The text of the yes/no question's label points here while the question is asked
  // (the screen file's own text may be shorter than the question).
  char question[81] = {};
};

// This room's part of the program-wide data area (program_data.h).
ScreenState& screen_state();

}  // namespace screen
