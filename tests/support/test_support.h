#pragma once
// Helpers shared by the tests: a scratch drive image on a temporary folder, a
// headless machine installed for in-process tests, and running the real program
// headless from a key script.
#include <string>

namespace test_support {

// A fresh temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Copies the built program folder (binary and data files) to root/PA91, making root a
// complete drive C: image.
void make_drive_image(const std::string& root);

struct RunResult {
  int exit_code = -1;
  std::string out;  // standard output: the screens the script asked for
  std::string err;
};

// Runs the program at `binary` headless with the key script text; extra arguments
// are added after --script.
RunResult run_program(const std::string& binary, const std::string& script,
                      const std::string& extra_args = "");

// A run of one of the build's tools (s91c, p91c, ...).
struct ToolRun {
  int status;  // the exit status; -1 when the shell could not run it
  std::string out, err;
};

// Runs the tool with `args` (shell words); its output is collected in files of `dir`.
ToolRun run_tool(const std::string& tool, const std::string& args, const TempDir& dir);

// pa91-print, the printout renderer in the build's program folder.
std::string print_tool();
// Runs pa91-print with `args` (shell words) after the shell words `before` (a ulimit,
// an environment setting, a tracer), in a subshell of their own; its output is
// collected in files of `dir`.
ToolRun run_print_tool(const std::string& args, const TempDir& dir, const std::string& before = "");

// What the shell command writes to standard output (its standard error is the test's).
std::string command_output(const std::string& command);

// Whether process `pid` is there and not a zombie waiting to be reaped (by whichever
// process adopted it).
bool process_running(int pid);

// The screens (25 lines each, ended by "--") written to standard output.
std::string last_screen(const std::string& out);
std::string screen_line(const std::string& screen, int row);  // row from 1

}  // namespace test_support
