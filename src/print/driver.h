#pragma once
// Printer drivers (EPSON9.DRV ... HP.DRV): reading one into the control codes and
// number lists, and the hand-set codes that may replace codes "A" to "K".
#include <cstddef>

#include "print/control_codes.h"

namespace print {

// The driver file for PrinterType: "1" EPSON9.DRV, "2" EPSON24.DRV, "3" IBM9.DRV,
// "4" IBM24.DRV, anything else HP.DRV.
const char* driver_file_name(char printer_type);

// Reads the driver for PrinterType from the current directory, else from C:\FED91,
// and then applies CodeMode: "D" copies the first five bytes of codes "A" to "K" into
// ManualCodes, any other mode installs ManualCodes as those codes. When neither place
// has the file, the codes loaded before stay (until a driver has been loaded at all,
// every code is empty); CodeMode is applied all the same. Returns 1 when a driver was
// read, 0 when none was found: the caller shows message 32. Nothing is shown here.
int load_driver();

// Adds one line of a driver (without its line end; `length` bytes, a zero byte among
// them ends the line). A code that does not fit the pool whole is not stored, nor is
// any code after it: the driver is cut at a whole code. A number list is cut at a
// whole number so that it and its closing 9999 fit the table; a list with no room
// left even for its 9999 is dropped and its slot keeps what it held. Nothing is ever
// written past the pool, the number table or the slots.
void parse_driver_line(const char* line, size_t length);

// Codes "A" to "K" become the five bytes of each ManualCodes entry and a zero (a zero
// among them ends the code early); "L" to "O" keep the driver's bytes.
void install_manual_codes();

// The slot of a number line's key character (0 for a key without a slot).
int driver_number_slot(char key);

// Empties the codes, the number lists and the slots (the start of a driver load).
void clear_driver();

}  // namespace print
