#pragma once
// The options file DE91.OPT: reading, defaults, taking over the federal program's
// options, writing, and the attribute bytes derived from the colours.
#include <cstddef>
#include <cstdint>

#include "screen/text.h"
#include "screen/text_stream.h"

namespace config {

// The hand-set printer codes "A" to "K", five bytes each.
constexpr int kManualCodeCount = 11;
constexpr int kManualCodeBytes = 5;

// The Options record (the settings kept in DE91.OPT).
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
  // Y: "Y" when leaving a changed field recalculates the copy's chain at once. The
  // record is written only then, so a file without it reads as "N".
  char RecalculateAsYouType = 'N';
  // Z: "N" when the program leaves the mouse to the terminal. The record is written
  // only then, so a file without it reads as "Y".
  char UseMouse = 'Y';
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
  uint8_t ManualCodes[kManualCodeCount][kManualCodeBytes] = {};
  char FederalProgramDir[26] = {};  // X
};

// Reads the stream to its end, applying each record (a text longer than its field is
// cut to the field; a fixed-layout record shorter than its layout leaves the settings
// it does not reach empty or 0; a record that is missing changes nothing), then
// derives WorkFileMode and closes the stream.
void load_options(screen::TextStream& stream);
// Every setting to its default for DisplayKind, then take_federal_options.
void apply_defaults();
// The folder of the federal returns (FederalDataDir).
const char* federal_data_dir();
void take_federal_options();
// Writes DE91.OPT in the current directory (23 lines, CR LF). The lines go to a
// scratch file first that replaces DE91.OPT only when all of it was written, so the
// old file survives a failed write. Returns 0 when the file cannot be created, else
// the result of closing it (0; negative when a write, the close or the replacing
// failed).
int save_options();
// Makes dir the return directory (federal false) or the federal data directory for the
// rest of the run; save_options keeps writing the directory it replaced.
void use_directory_for_session(bool federal, const char* dir);
// Makes dir the temporary directory for the rest of the run, also over options read or
// defaulted later; save_options keeps writing the directory the options had.
void use_temp_directory_for_session(const char* dir);
// Converts the ten ColourScheme texts into colours and recomputes ScreenAttributes.
void derive_attributes();
// Searches start_dir and everything below it for an ordinary file called name; on
// success copies the directory holding it into result (at most result_size bytes with
// the NUL; deeper directories whose path would not fit are not searched) and returns
// 0, else -1. Only entries whose attribute byte is exactly "directory" are descended.
int find_file_on_drive(const char* start_dir, const char* name, char* result,
                       size_t result_size = 26);
// Recomputes WorkFileMode from ReturnDir, TempDir and the free space of TempDir's drive.
void derive_work_file_mode();

// Reading: the settings as they stand. Other rooms change them only through the
// operations below.
const Options& options();
// Money entered is rounded to whole dollars (setup's RoundWholeDollars).
bool rounds_whole_dollars();
// The work file stays open between accesses, else it is opened for each one (as
// derive_work_file_mode and the defaults decide from the drives' free space).
bool work_file_stays_open();
// Where the laser form images (*.HP) are read from.
const char* laser_forms_dir();

// Start-up: where the program runs (drive 0 = A; the directory, "C:\PA91", is cut to
// 24 characters), read by the defaults and the federal options; and the print room's
// driver loader, which the options call at record V and in apply_defaults.
void set_program_location(uint16_t drive, const char* dir);
const char* program_dir();
void set_driver_loader(int (*loader)());

// The setup's edit path. The setup pages (directories, colours, texts, print options,
// printer setup, the federal program's directory) bind their entry fields to the
// settings by name: setting_storage gives a setting's storage (a flag has size 1, a
// text its array with the NUL) for the page to copy from and store the edited value
// back into. No other room writes through it.
enum class Setting : uint8_t {
  ReturnDir,             // B
  FederalDataDir,        // A
  TempDir,               // C
  FederalProgramDir,     // X
  RoundWholeDollars,     // F
  AutoAdvance,           // F
  ShowNamesInList,       // F
  ReturnListOrder,       // F
  PrintMode,             // D
  SubstituteMode,        // D
  UnderlineFlag,         // D
  CopyCount,             // D
  CollateCopies,         // D
  PrintToFile,           // D
  PauseEachPage,         // D
  DataFileFlag,          // D
  ColumnOffsetText,      // H
  LineOffsetText,        // I
  PrinterSetupString,    // G
  FreeFlag,              // J
  PrintedTextP9,         // L
  PrintedTextP10,        // R
  FreeText1,             // U
  FreeText2,             // M
  FreeText3,             // N
  FreeText4,             // T
  FreeText5,             // O
  FreeText6,             // P
  FreeText7,             // K
  FreeText8,             // Q
  RecalculateAsYouType,  // Y
  UseMouse,              // Z
};
struct SettingStorage {
  char* text;
  int size;
};
SettingStorage setting_storage(Setting setting);
// The text of colour `colour` (0 to 9) of the colour scheme; derive_attributes applies it.
SettingStorage colour_storage(int colour);
// After the directories page: the three directories are kept in capitals.
void upper_case_directories();
// Setup takes back a temporary directory it could not lock.
void set_temp_dir(const char* dir);
// The print offsets the print options page read from its texts.
void set_print_offsets(int column, int line);
// Printer setup: the printer (type "1" to "6", port "1" to "4"), whether the driver's
// codes or the hand-set ones are used (CodeMode "D" or "M"), and one byte of hand-set
// code "A" to "K" (code 0 to 10, byte 0 to 4); loading a driver with CodeMode "D"
// sets the hand-set codes to the driver's.
void set_printer_type(char type);
void set_printer_port(char port);
void set_code_mode(char mode);
void set_manual_code_byte(int code, int byte, uint8_t value);

// The print menu: "1" prints every form of the return, "2" the forms the user marks.
void set_form_choice(char choice);
// A print run from the command line: the copies of each form, "1" to "9".
void set_copy_count(char count);

// The print settings of the options; a print run works on its own copy of them.
struct PrintSettings {
  char FormChoice, PrintMode, SubstituteMode, UnderlineFlag, PrintToFile;
  int LineOffset, ColumnOffset;
};
PrintSettings print_settings();
// Makes `settings` the print settings of the options, for a caller that prints with
// settings of its own rather than the user's (the command-line verbs, which never
// write DE91.OPT).
void use_print_settings(const PrintSettings& settings);
// Whether the settings would print Laser (as the mode or as the substitute mode) on a
// dot-matrix printer: Laser sends each page's form image in PCL, which only the HP
// printers take, so such a run is refused. A data file prints in Data Only whatever
// the modes say.
bool laser_needs_hp_printer();
// A print run of the open return starts with RunFlag4 "N".
void reset_run_flag4();

// The calculator types plain amounts: while one of these lives, entries are not
// rounded to whole dollars; the setting comes back at end() or when it goes.
class WholeDollarRoundingSuspended {
 public:
  WholeDollarRoundingSuspended();
  ~WholeDollarRoundingSuspended();
  WholeDollarRoundingSuspended(const WholeDollarRoundingSuspended&) = delete;
  WholeDollarRoundingSuspended& operator=(const WholeDollarRoundingSuspended&) = delete;
  // Puts the setting back now; later calls and the destructor change nothing more.
  void end();

 private:
  char saved_;
  bool ended_ = false;
};

}  // namespace config
