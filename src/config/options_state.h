#pragma once
// The Options record (the settings kept in DE91.OPT) and the attribute bytes the
// screen writes with.
#include <cstdint>

namespace config {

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

// Texts are NUL-ended; the array sizes leave room for the terminator.
struct Options {
  char FederalDataDir[26] = {};  // A
  char ReturnDir[26] = {};       // B
  char TempDir[26] = {};         // C
  // D: the thirteen print flags in file order.
  char FormChoice = '1', PrintMode = '1', PauseEachPage = 'N', RunFlag4 = 'N', SubstituteMode = '1',
       Reserved6 = 'Y', UnderlineFlag = 'N', Reserved8 = 'Y', Reserved9 = 'Y', PrintToFile = 'N',
       DataFileFlag = 'N', CopyCount = '1', CollateCopies = 'Y';
  char ColourScheme[10][3] = {};  // E: ten two-character colour numbers
  uint8_t colours[10] = {};       // their values
  // F
  char RoundWholeDollars = 'N', ReturnListOrder = '2', ShowNamesInList = 'Y', AutoAdvance = 'Y';
  char PrinterSetupString[41] = {};  // G
  char ColumnOffsetText[4] = {};     // H
  int ColumnOffset = 0;
  char LineOffsetText[4] = {};  // I
  int LineOffset = 0;
  char TextJ = 'X';                           // J
  char TextK[12] = {};                        // K
  char TextL[31] = {};                        // L
  char TextM[31] = {};                        // M
  char TextN[21] = {};                        // N
  char TextO[11] = {};                        // O
  char TextP[12] = {};                        // P
  char TextQ[7] = {};                         // Q
  char TextR[13] = {};                        // R
  char PrinterType = '1', PrinterPort = '1';  // S
  char TextT[3] = {};                         // T
  char TextU[31] = {};                        // U
  char CodeMode = 'D';                        // V
  uint8_t ManualCodes[11][5] = {};
  char FederalProgramDir[26] = {};  // X
};

struct OptionsState {
  Options options;
  ScreenAttributes attrs;
  char DisplayKind = 'C';  // "M" monochrome, "C" colour; set by start-up
  int WorkFileMode = 2;    // 1: opened for each access; 2: stays open
  char LaserFormsDir[26] = {};
  // Loads the printer driver for PrinterType and applies CodeMode; the options call it
  // at record V and in apply_defaults. Printing sits above the options, so start-up
  // installs the print room's load_driver here; while it is null no driver is loaded.
  int (*driver_loader)() = nullptr;
};

}  // namespace config
