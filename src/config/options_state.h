#pragma once
// The Options record (the settings kept in DE91.OPT).
#include <cstdint>

namespace config {

// Texts are NUL-ended; the array sizes leave room for the terminator.
struct Options {
  char FederalDataDir[26] = {};  // A
  char ReturnDir[26] = {};       // B
  char TempDir[26] = {};         // C
  // D: the thirteen print flags in file order; 6, 8 and 9 are only kept.
  char FormChoice = '1', PrintMode = '1', PauseEachPage = 'N', RunFlag4 = 'N', SubstituteMode = '1',
       KeptPrintFlag6 = 'Y', UnderlineFlag = 'N', KeptPrintFlag8 = 'Y', KeptPrintFlag9 = 'Y',
       PrintToFile = 'N', DataFileFlag = 'N', CopyCount = '1', CollateCopies = 'Y';
  char ColourScheme[10][3] = {};  // E: ten two-character colour numbers
  uint8_t colours[10] = {};       // their values
  // F
  char RoundWholeDollars = 'N', ReturnListOrder = '2', ShowNamesInList = 'Y', AutoAdvance = 'Y';
  char PrinterSetupString[41] = {};  // G
  char ColumnOffsetText[4] = {};     // H
  int ColumnOffset = 0;
  char LineOffsetText[4] = {};  // I
  int LineOffset = 0;
  // J..U but S: the free settings of setup page 5, kept and written back; the free
  // texts are numbered in the page's order. L and R are also printed (symbols P9, P10).
  char FreeFlag = 'X';                        // J
  char FreeText7[12] = {};                    // K
  char PrintedTextP9[31] = {};                // L
  char FreeText2[31] = {};                    // M
  char FreeText3[21] = {};                    // N
  char FreeText5[11] = {};                    // O
  char FreeText6[12] = {};                    // P
  char FreeText8[7] = {};                     // Q
  char PrintedTextP10[13] = {};               // R
  char PrinterType = '1', PrinterPort = '1';  // S
  char FreeText4[3] = {};                     // T
  char FreeText1[31] = {};                    // U
  char CodeMode = 'D';                        // V
  uint8_t ManualCodes[11][5] = {};
  char FederalProgramDir[26] = {};  // X
};

struct OptionsState {
  Options options;
  int WorkFileMode = 2;  // 1: opened for each access; 2: stays open
  char LaserFormsDir[26] = {};
  // Loads the printer driver for PrinterType and applies CodeMode; the options call it
  // at record V and in apply_defaults. Printing sits above the options, so start-up
  // installs the print room's load_driver here; while it is null no driver is loaded.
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
};

// This room's part of the program-wide data area (program_data.h).
OptionsState& options_state();

}  // namespace config
