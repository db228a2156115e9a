#pragma once
// The machine: every platform service the program uses, set up once by the entry
// point (or by a test) before anything else runs.
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/memory.h"
#include "platform/printer.h"

namespace platform {

struct Machine {
  std::unique_ptr<Console> console = make_silent_console();  // never null
  Disk disk;
  Clock clock;
  Memory memory;
  Printer printer;
  // The program's host path as the drive sees it: its own file, or for an installed
  // program its place in its folder on the user's drive.
  std::string program_file;
  // --no-mouse: the terminal keeps the mouse, whatever the options say.
  bool mouse_refused = false;
};

// Turns the terminal's mouse reports on or off for the program (off, whatever is
// asked, after --no-mouse).
void use_mouse(bool wanted);

// The machine in use. Set by install_machine; the program never runs without one.
Machine& machine();
void install_machine(std::unique_ptr<Machine> m);

}  // namespace platform
