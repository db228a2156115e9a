#pragma once
// Where the program finds its drive C: and its own folder C:\PA91.
//
// Run from a drive image (the build tree, or any copy of it) the program sits in its
// own folder: a program at <root>/PA91/pa91 has <root> as C:. Installed, the program
// sits in <prefix>/bin and its shipped data files in <prefix>/share/pa91/PA91 (a
// program folder of their own), and C: is the user's own folder $XDG_DATA_HOME/pa91
// (~/.local/share/pa91 when XDG_DATA_HOME is unset, empty or not an absolute path),
// whose PA91 folder is the program's own: it gets the shipped data files on first
// start and again whenever the installed ones are newer, and keeps the user's options
// and returns. Installed under ~/.local the two are the same folder, and nothing
// needs copying.
#include <string>

namespace platform {

struct ProgramHome {
  bool installed = false;
  std::string drive_c;      // host folder of drive C:
  std::string program_dir;  // host folder of C:\PA91, the program's own folder
  std::string shipped_dir;  // installed: the folder of the shipped data files
};

// The folder of the shipped data files as seen from the installed program's folder.
inline constexpr char kShippedDataFromBin[] = "../share/pa91/PA91";

// Works out the home of the program at host path `exe`; `xdg_data_home` and `home`
// are the environment's values (null when unset). `drive_c_override` is the folder
// the command line mounts as C: (empty when it does not): an installed program then
// keeps its own folder there. False, with `error` set, when an installed program has
// neither XDG_DATA_HOME nor HOME to put its drive in.
bool find_program_home(const std::string& exe, const char* xdg_data_home, const char* home,
                       const std::string& drive_c_override, ProgramHome& out, std::string& error);

// Makes `program_dir` (and the folders above it) when missing and copies into it every
// file of `shipped_dir` that is missing there or older than the shipped one. A copy
// keeps the shipped file's time and replaces the old one in one step; other files of
// the folder are never touched. False, with `error` set, when a folder cannot be made
// or a file cannot be copied.
bool refresh_data_files(const std::string& shipped_dir, const std::string& program_dir,
                        std::string& error);

}  // namespace platform
