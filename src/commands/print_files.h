#pragma once
// Printing return files from the command line: the print run the menus start, to
// the bytes of a print file.
#include <string>
#include <vector>

namespace commands {

// The print menu's settings a command gives; 0 leaves the options' own.
struct PrintChoice {
  char mode = 0;     // PrintMode: "1" draft, "2" data only, "3" laser, "4" graphic
  char printer = 0;  // PrinterType "1" to "6"
  char copies = 0;   // CopyCount "1" to "9"
  // The forms to print (1 to 11); empty: every form of the return.
  std::vector<int> forms;
};

// Prints each return file in turn as main-menu "2" prints it to a file (every form,
// or the copies of the forms chosen as if marked on the print menu's list, with the
// options' other settings), appending its bytes to `out` in order. A file
// that cannot be loaded or printed is named on standard error through `bad_file` and
// left out. Returns the number left out, or kLaserNeedsHp (nothing printed) when the
// settings would print Laser on a dot-matrix printer, as the print menu refuses to.
constexpr int kLaserNeedsHp = -1;
// Or kNoPrinterDriver (nothing printed) when a printer other than the options' is
// named and its driver cannot be read.
constexpr int kNoPrinterDriver = -2;
int print_returns_to(const std::vector<std::string>& files, const PrintChoice& choice,
                     std::string& out, void (*bad_file)(const std::string&, const std::string&));

}  // namespace commands
