#pragma once
// The program's command line and the machine it sets up:
//   pa91 [--drive=L:DIR]... [--lpt=N:TARGET]... [--lpt-timeout=S] [--paper=letter|a4] [--mono]
//        [--no-mouse] [--script=FILE]
//        [--help] [--version] [startkey]
// The first argument that is no option is the start-key argument ("--" ends the
// options, so a start key may begin with "-").
#include <string>
#include <vector>

namespace platform {

struct DriveOption {
  char letter = 'C';  // upper case
  std::string host_dir;
};

struct PrinterOption {
  int port = 1;        // 1..4 = LPT1..LPT4
  std::string target;  // file, device or "|command"
};

struct CommandLine {
  std::vector<DriveOption> drives;      // in the order given; a later one wins
  std::vector<PrinterOption> printers;  // likewise
  // How long a port's command (or the PDF renderer) may be waited for; 0 no limit.
  int lpt_timeout_seconds = 60;
  // The sheet the "pdf:" targets print on: "letter" (the pages' own size) or "a4".
  std::string paper = "letter";
  bool mono = false;
  bool no_mouse = false;  // --no-mouse: the terminal's mouse reports stay off
  std::string script;     // --script=FILE: headless run from that key script
  // No terminal and no key script: the silent console (the command-line verbs).
  bool silent = false;
  bool help = false;
  bool version = false;
  bool has_start_argument = false;
  std::string start_argument;  // the first non-option argument
};

// Fills `out` from the arguments (argv[0] is the program). False, with `error` set
// to a one-line message for the user, on an unknown or malformed option.
bool parse_command_line(int argc, const char* const* argv, CommandLine& out, std::string& error);

std::string usage_text();    // the --help text, ending in a line feed
std::string version_text();  // one line, ending in a line feed

// Builds and installs the machine (platform::machine()) for the parsed command line:
// drive C: is the host folder that holds the program's folder (a program at
// <root>/PA91/pa91 sees <root> as C: and C:\FED91 as <root>/FED91), or for an
// installed program the user's own folder, whose PA91 folder gets the shipped data
// files first (program_home.h); --drive mounts more drives or replaces one; the host working
// directory becomes the current DOS drive and directory when it lies on a mounted drive, else
// C:\ is current; the printer ports write to LPT1.PRN .. LPT4.PRN in the program's folder unless
// --lpt says otherwise; the console is the terminal, or headless with a fixed clock when a script
// is given. False, with `error` set, when the program's own path cannot be read, an installed
// program's drive cannot be set up, the script cannot be read or parsed, or there is no usable
// terminal (or the user ended the wait for one).
bool set_up_machine(const CommandLine& command_line, std::string& error);

// Whether standard error is a terminal (the verbs show their progress there).
bool error_output_is_terminal();

// The program's own path as a DOS path on the installed machine ("C:\PA91\PA91"),
// for start-up; the bare program name when its folder lies on no mounted drive.
std::string program_dos_path();

}  // namespace platform
