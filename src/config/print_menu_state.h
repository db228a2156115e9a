#pragma once
// What the print menu and printer setup remember between their uses.
namespace config {

struct PrintMenuState {
  int printer_setup_position = 0;  // the highlighted item of the printer setup menu
};

}  // namespace config
