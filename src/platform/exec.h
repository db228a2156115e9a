#pragma once
// Starting another program in place of this one, and running a command whose end
// the program waits for (a printer port's command, the PDF renderer).
#include <functional>
#include <string>

namespace platform {

enum class ExecError { none, not_found, not_a_program, no_memory, other };

// Replaces this process with the program at the host path, argument 0 being
// `argv0`, same environment. Returns only on failure, telling why. The caller gives
// the terminal back first (Console::release).
ExecError exec_program(const char* host_path, const char* argv0);

// How a host errno from starting a program is told: ENOENT/ENOTDIR not found,
// ENOEXEC/EACCES not a program, ENOMEM/E2BIG no memory, anything else other.
ExecError exec_error_of(int host_errno);

}  // namespace platform

namespace platform {

// How a wait for a child program ended.
enum class ChildWait { done, failed, cancelled, timed_out };

// What may end a wait for a child early: the user (the callback answers true once
// Esc was typed; it is asked many times a second and reads every key typed meanwhile,
// so none reaches the screens afterwards) and a time limit on the waiting, counted
// over every wait for the same child. An ending signal (end_signals.h) ends the child
// and then the program.
struct WaitRules {
  std::function<bool()> cancelled;
  int limit_ms = 0;  // 0: no limit
};

// A command run through the shell (/bin/sh -c) with a pipe to its standard input, in
// a process group of its own so that ending it ends whatever it started. The signals
// this program ignores or catches are the defaults again in the child.
class ChildCommand {
 public:
  ChildCommand() = default;
  ~ChildCommand() { end(); }
  ChildCommand(const ChildCommand&) = delete;
  ChildCommand& operator=(const ChildCommand&) = delete;

  // False when the shell could not be started.
  bool start(const std::string& command);
  bool running() const { return pid_ > 0; }
  // Writes all of `bytes` to its standard input, waiting while the pipe is full.
  ChildWait write(const char* bytes, size_t count, const WaitRules& rules);
  // Closes its standard input and waits for it to end: done when it exited with
  // status 0, failed for any other end.
  ChildWait finish(const WaitRules& rules);
  // Ends it at once (its whole process group: SIGTERM, then SIGKILL if it lingers)
  // and reaps it. Nothing when it is not running.
  void end();

 private:
  // One step of a wait: false (with `out` set) when the wait must stop.
  bool keep_waiting(const WaitRules& rules, ChildWait& out);
  int pid_ = -1;
  int input_ = -1;
  long waited_ms_ = 0;
};

}  // namespace platform
