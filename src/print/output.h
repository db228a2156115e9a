#pragma once
// The output of a print run: the set-up bytes, the .LDT file or the printer port,
// and the one way every printed byte goes out.
#include <cstdint>

namespace print {

// SetupBytes from PrinterSetupString: "\" starts a byte given by the decimal digits
// that follow (8-bit arithmetic), a blank ends a number and is skipped, any other
// character is itself; a carriage return ends a non-empty result.
void build_setup_bytes();

// Whether printing may start: when PrintToFile, RunFlag4 and DataFileFlag are all
// "N" and printer port PrinterPort reports time-out, I/O error, out of paper or
// acknowledge, message 14 waits for a key: Esc gives 0, any other key 1 (without
// asking the port again). Every other case gives 1.
int printer_ready();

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

// The printer port of PrinterPort, 1..4 (any other setting is LPT1).
int printer_port();

}  // namespace print
