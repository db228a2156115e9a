#pragma once
// The output of a print run: the set-up bytes, the .LDT file or the printer port,
// and the one way every printed byte goes out.
#include <cstdint>
#include <string>

#include "config/options.h"
#include "print/print_notice.h"

namespace print {

// SetupBytes from PrinterSetupString: "\" starts a byte given by the decimal digits
// that follow (8-bit arithmetic), a blank ends a number and is skipped, any other
// character is itself; a carriage return ends a non-empty result.
void build_setup_bytes();

// Opens PrintOutput with the run's print settings (kept for the run; the options are
// not changed) and whom the run tells what happens (kept until the next output): the .LDT file
// named after the return in ReturnDir when their PrintToFile is "Y", else the printer port. The
// .LDT file is not touched yet: its bytes are gathered, and close_print_output puts them in its
// place. Returns 1, or 0 when the name cannot take a printout (its folder is missing, a read-only
// file, a link or a pipe stands there): the notice is told output_not_creatable with the path and
// PrintOutput stays none, so nothing is written anywhere.
int open_print_output(const config::PrintSettings& settings = config::print_settings(),
                      const PrintNotice& notice = {});

// Tells the run's notice of a problem (and remembers that it was told).
void tell_print_problem(PrintProblem problem, const char* path = "");

// Sends one byte to PrintOutput: gathered for the .LDT file, or to printer port
// PrinterPort. Nothing is sent without an open output or after a failure. A byte the
// port cannot take is told as printer_not_ready once, and from then on
// print_output_failed() is true.
void put_print_byte(uint8_t byte);
bool print_output_failed();

// Hands what is gathered to the printer port's target now (a page the user waits
// for); the .LDT file's bytes wait for the end of the run.
void flush_print_output();
// Ends the output of a run; PrintOutput becomes none. A run that ended `complete`
// delivers: the .LDT file is written as a return is saved (a fresh private file
// beside it, flushed, renamed over the .LDT under the folder's lock), or the port's
// job is ended (unless a job of several returns keeps it open). A run that did not
// (stopped with Esc, or failed) delivers nothing: the .LDT file stays as it was and
// the port's job is cancelled. When the .LDT file is not replaced, the notice's
// ldt_kept says why and that the old one is kept. Returns 1, or 0 when the printout was not
// delivered.
int close_print_output(bool complete = true);

// A job of several returns: between the two calls the printer port's job stays open
// across the runs, so that it gets the job's returns as one job; `notice` is told what
// happens until a run's output gives its own. end_print_job ends
// (`complete`) or cancels the port's job; 1, or 0 when its bytes were not delivered.
void begin_print_job(const PrintNotice& notice = {});
int end_print_job(bool complete);
// A job of several returns starts its line count afresh, at the first line of a page.
void start_print_job_lines();

// Counts a page begun (form pages and statement pages); printed_pages() is the count
// of the run since open_print_output.
void count_printed_page();
int printed_pages();

// Where the last run's printout goes (by the run's settings), for the message after it: the .LDT
// file's DOS path, or the port's target (a file or a PDF by its DOS path where a drive holds it, a
// device by its host path, a command as the port, "LPT1"). `brief`: the file name alone, or the
// port.
std::string print_destination(bool brief);

// The printer port of a PrinterPort setting: "1" to "3" are LPT1 to LPT3, any other
// setting LPT4, as printer setup shows it.
int printer_port_number(char printer_port);
// The port of PrinterPort, where a run's bytes go.
int printer_port();

}  // namespace print
