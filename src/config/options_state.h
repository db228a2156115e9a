#pragma once
// The tables of the config room: the Options record as set, and what start-up and the
// options derive beside it.
#include <cstdint>

#include "config/options.h"

namespace config {

struct OptionsState {
  Options options;
  int WorkFileMode = 2;  // 1: opened for each access; 2: stays open
  char LaserFormsDir[26] = {};
  // Loads the printer driver for PrinterType and applies CodeMode; the options call it
  // at record V and in apply_defaults. Printing sits above the options, so start-up
  // installs printer setup's driver loading here (print::load_driver, and message 32
  // when none was found); while it is null no driver is loaded.
  int (*driver_loader)() = nullptr;
  // Where the program runs, set by start-up: the options and the defaults live there.
  uint16_t StartDrive = 0;   // 0 = A
  char ProgramDir[25] = {};  // "C:\PA91", at most 24 characters
  // A directory chosen in a return list for this run only (0: the federal data
  // directory, 1: the return directory): what it replaced is what DE91.OPT keeps,
  // unless setup changed the directory again since.
  struct SessionDirectory {
    bool active = false;
    char chosen[26] = {};
    char kept[26] = {};
  } SessionDirectories[2];
  // The temporary directory of a run that keeps its work file apart from the one the
  // options name (the command-line verbs): it stands in TempDir whatever options are
  // read, and DE91.OPT keeps the directory it replaced.
  SessionDirectory SessionTempDir;
};

// This room's part of the program-wide data area (program_data.h).
OptionsState& options_state();

}  // namespace config
