#pragma once
// Page composition: running a copy's print file, the line machinery shared with the
// attached statements, and the control codes.
#include <cstdint>

#include "print/run_result.h"

namespace print {

// Runs the print file of CopyTable entry `copy` (FormClass set by form_copy_wanted).
// Stopped when Esc was pressed; failed when the file was not found or the output
// failed. Another key read during the run is dropped (the last one stays in
// PrintState::last_key).
RunResult print_form_copy(int copy);

// The print file's base name for the copy in the current SectionKey ("DOT" before
// it in Graphic printing): the form's catalogue name, or a combined page's.
void print_file_name(int copy, char* name, int capacity);

// TextBuffer into LineBuffer from `column` on, overwriting; positions outside
// LineBuffer are not written.
void place_text(int column);
// Control code 0..14: inserted into LineBuffer at Column in line mode (taking no
// printing column), sent at once in direct mode.
void send_code(int index);
// The NUL-ended text and a line end.
void print_line(const char* text);
// Carriage return, LineCounter raised, then a line feed (or the laser's relative
// move down in Graphic printing on an HP printer).
void line_end();
// LineBuffer := blanks.
void clear_line();

}  // namespace print
