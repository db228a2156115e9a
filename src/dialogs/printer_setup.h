#pragma once
// Printer setup (PASCRN2.S91, reached from the print menu): the printer type and its
// driver, the hand-set control codes, the printer port and the set-up string.
namespace dialogs {

// Shows the printer setup menu (page 3) with the current settings. Returns '1' after
// a choice was carried out or the key help (F1) was shown (the caller shows the menu
// and printer setup again) and ' ' when the user left it. The highlighted item is
// remembered between uses. Manual codes asked for an HP printer give message 18.
char printer_setup();
// Page 4: PrinterType, and the driver of the new type loaded (after asking whether
// hand-set codes go back to the driver's when CodeMode is "M").
void choose_printer_type();
// Page 5: the five bytes of codes "A" to "K"; confirmed, they become the codes in
// use (CodeMode "M"); not confirmed, the driver is loaded again.
void edit_manual_codes();
// The driver of the printer type loaded (print::load_driver), and message 32 when none
// was found. Returns 1 when a driver was read, else 0.
int load_printer_driver();
// Page 9: PrinterPort.
void choose_printer_port();
// Page 7: PrinterSetupString, as typed.
void edit_setup_string();

}  // namespace dialogs
