#pragma once
// What the print menu and printer setup remember between their uses.
namespace dialogs {

struct PrintMenuState {
  int printer_setup_position = 0;  // the highlighted item of the printer setup menu
};

// This room's part of the program-wide data area (program_data.h).
PrintMenuState& print_menu_state();

}  // namespace dialogs
