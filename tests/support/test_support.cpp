/*
 * Gives tests scratch folders, a drive image filled from the build's program folder, and shell
 * runs whose results come back as strings. A run redirects output to files in a TempDir and reads
 * them back once the command has ended; only command_output reads through a pipe. The screen
 * readers then cut that text at its "--" lines. A drive image must exist before a program inside
 * it is run.
 */
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace test_support {

TempDir::TempDir() {
  char tmpl[] = "/tmp/pa91-test-XXXXXX";
  // mkdtemp replaces the X's in place, so the template is a writable array and the path is taken
  // only after the call.
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  fs::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string; process_running relies on this.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  // symlink_status does not follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(path));
}

void make_drive_image(const std::string& root) {
  fs::create_directories(root + "/PA91");
  // Only what the build ships: the program, its .S91 data files, the printer drivers
  // (.DRV), the print files (.P91) and the laser form images (.HP). A DE91.OPT, a
  // work file or a printout left there by running the program by hand must not leak
  // into a test.
  auto ends_with = [](const std::string& name, const char* ext) {
    const size_t n = std::strlen(ext);
    return name.size() > n && name.compare(name.size() - n, n, ext) == 0;
  };
  for (const auto& entry : fs::directory_iterator(PA91_HOME)) {
    const std::string name = entry.path().filename().string();
    const bool shipped = name == "pa91" || (ends_with(name, ".S91") && name != "TEMP!.S91") ||
                         ends_with(name, ".DRV") || ends_with(name, ".P91") ||
                         ends_with(name, ".HP");
    if (entry.is_regular_file() && shipped)
      fs::copy_file(entry.path(), root + "/PA91/" + entry.path().filename().string(),
                    fs::copy_options::overwrite_existing);
  }
  // The renderer the printer ports run for "pdf:" targets, beside the program.
  std::error_code ec;
  // The error code is left unread, so a link already there from an earlier call does not throw.
  fs::create_symlink(print_tool(), root + "/PA91/pa91-print", ec);
}

RunResult run_program(const std::string& binary, const std::string& script,
                      const std::string& extra_args) {
  TempDir tmp;
  std::string script_path = tmp.file("keys.txt");
  write_file(script_path, script);
  std::string out_path = tmp.file("out.txt"), err_path = tmp.file("err.txt");
  // The paths are quoted against blanks, while extra_args stays bare for the shell to split. Input
  // from /dev/null keeps the program from waiting on a terminal.
  std::string cmd = "'" + binary + "' --script='" + script_path + "' " + extra_args + " >'" +
                    out_path + "' 2>'" + err_path + "' </dev/null";
  int status = std::system(cmd.c_str());
  RunResult r;
  // Gives -1 when system() fails or the shell ends by a signal; a signal that kills only the
  // program may instead show as 128 plus its number.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

bool process_running(int pid) {
  if (pid <= 0) return false;
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // pid (name) STATE ...: the name may hold blanks and parentheses.
  const size_t close = stat.rfind(')');
  // In "12 (a) b) S 1" the last ")" is found, and two places on stands the state, S.
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

std::string last_screen(const std::string& out) {
  size_t end = out.rfind("--\n");
  if (end == std::string::npos) return "";
  // With the mark at 0, end - 1 would wrap round and the search would find the same mark again.
  size_t start = end == 0 ? std::string::npos : out.rfind("--\n", end - 1);
  start = start == std::string::npos ? 0 : start + 3;
  return out.substr(start, end - start);
}

std::string screen_line(const std::string& screen, int row) {
  std::istringstream s(screen);
  std::string line;
  for (int r = 1; std::getline(s, line); ++r)
    if (r == row) return line;
  return "";
}

namespace {

// Runs the shell words with their standard output and error collected in files of `dir`.
ToolRun run_collected(const std::string& command, const TempDir& dir) {
  // The status goes through a file, so system() reports only on the shell and its echo: a tool
  // exiting with 3 gives 0 there and "3" in status.txt.
  const std::string cmd = command + " >'" + dir.file("out.txt") + "' 2>'" + dir.file("err.txt") +
                          "'; echo $? >'" + dir.file("status.txt") + "'";
  ToolRun r;
  r.status =
      std::system(cmd.c_str()) == 0 ? std::atoi(read_file(dir.file("status.txt")).c_str()) : -1;
  r.out = read_file(dir.file("out.txt"));
  r.err = read_file(dir.file("err.txt"));
  return r;
}

}  // namespace

ToolRun run_tool(const std::string& tool, const std::string& args, const TempDir& dir) {
  return run_collected(std::string(PA91_TOOLS_DIR) + "/" + tool + " " + args, dir);
}

std::string print_tool() {
  return PA91_HOME "/pa91-print";
}

ToolRun run_print_tool(const std::string& args, const TempDir& dir, const std::string& before) {
  // The parentheses make the redirections cover `before` too, and keep a ulimit set there away
  // from the echo that records the status.
  return run_collected("(" + before + " " + print_tool() + " " + args + ")", dir);
}

// A pipe that cannot be opened gives the same empty string as a silent command; the exit status is
// dropped.
std::string command_output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

}  // namespace test_support
