#pragma once
// What a print run tells its caller while it runs: the printing room draws nothing and
// reads no key; the screens show the pages, the problems and the notes, and answer
// whether the user pressed Esc.
#include <cstdint>

namespace print {

// A problem of a run, for the caller to show. A run goes on after laser_image_missing
// and stops after every other one.
enum class PrintProblem : uint8_t {
  print_file_missing,        // a copy's print file is in neither folder; path: the last tried
  laser_print_file_missing,  // the same for a copy printed as a laser form
  laser_image_missing,       // a laser form image is in neither folder; no path
  output_not_creatable,      // the .LDT name cannot take a printout; path: the .LDT file
  printer_not_ready,         // the printer port did not take a byte; no path
};

struct PrintProblemRecord {
  PrintProblem problem = PrintProblem::print_file_missing;
  const char* path = "";  // never null
};

// A page begins: `page` is the page's character ("1"), `title` the form's title, never
// null. With `pause` the caller waits for the user (paper in) before it returns.
struct PrintPageStart {
  char page = '1';
  const char* title = "";
  const char* return_name = "";  // the return's 8-character name
  bool to_file = false;          // building the .LDT file, not printing
  bool pause = false;
};

// Every hook may be null: then nothing is shown and no key is asked for (a run without
// a user: benchmarks, fuzzing, tests of the bytes).
struct PrintNotice {
  void (*run_started)() = nullptr;  // before the forms are chosen
  void (*page_started)(const PrintPageStart& start) = nullptr;
  void (*statements_started)() = nullptr;
  void (*problem)(const PrintProblemRecord& record) = nullptr;
  // The .LDT file was not put in place: `note` says why and that the old one is kept;
  // `ring` when it is a failure rather than the user's stop.
  void (*ldt_kept)(const char* note, bool ring) = nullptr;
  // The port's command or renderer is being waited for at the end of a job.
  void (*waiting_for_port)() = nullptr;
  // Asked between the bytes of a print file: a key typed meanwhile (a screen::KeyCode),
  // 0 when none. Esc stops the run.
  uint16_t (*key_typed)() = nullptr;
  // Asked while a port's command or the renderer is waited for: takes every key typed
  // meanwhile; true when one was Esc.
  bool (*escape_typed)() = nullptr;
};

}  // namespace print
