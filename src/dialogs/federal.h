#pragma once
// The federal program screen and the hand-over to the federal program FED91.EXE.
namespace dialogs {

// Shows the federal program's directory for checking or correcting; Enter starts the
// program, Esc or F10 go back (PASCRN1.S91 is then the screen file again).
void federal_program_screen();
// Saves the options and starts FED91.EXE from FederalProgramDir in place of this
// program. Returns only when it could not be started (message 17 or 4 shown, or none).
void run_federal_program();

}  // namespace dialogs
