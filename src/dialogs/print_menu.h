#pragma once
// The print menu of PASCRN2.S91 (page 2), its print options page (page 8) and the
// printer-ready test that comes before a print run.
namespace dialogs {

// How the print menu was left.
enum class PrintMenuResult {
  print,  // FormChoice is "1" (every form) or "2" (the user chooses the forms)
  left,   // Esc, "Q" or F10, or the screen file could not be loaded
};

// Shows the print menu (PASCRN2.S91 loaded as form 0 for its duration; afterwards
// PASCRN1.S91 is the screen file again and form 0 is reloaded). F1 shows the key
// help. Leaves the exit keys reset: the caller redraws.
PrintMenuResult print_menu();
// Edits the ten print settings on page 8 until the page is left with Esc, F2 or F10;
// the integer column and line offsets are then taken again from their texts.
void print_options_page();
// 1 when printing may start; 0 when the printer port is not ready and the user
// pressed Esc at message 14. Printing to a file or a data file is always ready.
int printer_ready();

// The texts the print menu and printer setup show.
// By PrinterType: "Epson 9-pin" ... "HP Laserjet", any other value "HP Deskjet".
const char* printer_name(char printer_type);
// "Draft; Substitute" and the like, from PrintMode and SubstituteMode; `out` holds at
// least 24 bytes.
void print_mode_text(char print_mode, char substitute_mode, char* out);

}  // namespace dialogs
