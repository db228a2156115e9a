#pragma once
// State of the text screen, the keyboard context of the active screen and row 24.
#include <cstdint>

#include "platform/console.h"
#include "screen/keyboard.h"
#include "screen/video.h"

namespace screen {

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
