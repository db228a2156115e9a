#pragma once
// The output of a print run: the set-up bytes, the .LDT file or the printer port,
// and the one way every printed byte goes out.
#include <cstdint>

namespace print {

// SetupBytes from PrinterSetupString: "\" starts a byte given by the decimal digits
// that follow (8-bit arithmetic), a blank ends a number and is skipped, any other
// character is itself; a carriage return ends a non-empty result.
void build_setup_bytes();

// Opens PrintOutput: the .LDT file named after the return in ReturnDir (created or
// emptied) when PrintToFile is "Y", else the printer port. Returns 1, or 0 when the
// .LDT file cannot be created: the path and message 10 are shown and PrintOutput
// stays none, so nothing is written anywhere.
int open_print_output();

// Sends one byte to PrintOutput: gathered for the .LDT file, or to printer port
// PrinterPort. Nothing is sent without an open output or after a failure. A byte the
// output cannot take shows message 5 (the file) or 14 (the port, with a wait for a
// key) once, and from then on print_output_failed() is true.
void put_print_byte(uint8_t byte);
bool print_output_failed();

// Hands what is gathered to the .LDT file or the printer port's target now.
void flush_print_output();
// Ends the output of a run: the .LDT file written and closed, or the port's job
// ended. PrintOutput becomes none. Returns 1, or 0 when bytes were lost.
int close_print_output();

// The printer port of a PrinterPort setting: "1" to "3" are LPT1 to LPT3, any other
// setting LPT4, as printer setup shows it.
int printer_port_number(char printer_port);
// The port of PrinterPort, where a run's bytes go.
int printer_port();

}  // namespace print
