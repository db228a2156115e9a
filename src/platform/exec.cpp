/*
 * Replaces this process with another program, or runs a shell command as a child fed through a
 * pipe. For a child the order is start, write as often as needed, then finish, which closes the
 * pipe and collects the exit status. Both waits go in short steps, and between steps keep_waiting
 * looks at ending signals, the user's cancel and the time limit. Whatever stops a wait there has
 * already ended the child through end().
 */
#include "platform/exec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/end_signals.h"

extern char** environ;

namespace platform {

ExecError exec_error_of(int e) {
  switch (e) {
    case 0:
      return ExecError::none;
    case ENOENT:
    case ENOTDIR:
      return ExecError::not_found;
    case ENOEXEC:
    case EACCES:
      return ExecError::not_a_program;
    case ENOMEM:
    case E2BIG:
      return ExecError::no_memory;
    default:
      return ExecError::other;
  }
}

// The program gets argv0 as its only argument, or the path when argv0 is null. execve returns only
// when it failed, so errno is valid on the next line.
ExecError exec_program(const char* host_path, const char* argv0) {
  if (!host_path || !*host_path) return ExecError::not_found;
  char* argv[] = {const_cast<char*>(argv0 ? argv0 : host_path), nullptr};
  ::execve(host_path, argv, environ);
  return exec_error_of(errno);
}

namespace {

// How often a wait looks at the keyboard, the signals and the clock.
constexpr int kWaitStepMs = 50;
// How long an ended child may take to go before it is killed.
constexpr int kEndGraceMs = 1000;

// The monotonic clock keeps a change of the system time from stretching or cutting a wait.
long now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A reader that went away must fail the write, not end this program.
class PipeSignalIgnored {
 public:
  // The disposition belongs to the whole process, so the earlier one is saved and put back when
  // the write ends.
  PipeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~PipeSignalIgnored() { ::sigaction(SIGPIPE, &saved_, nullptr); }
  PipeSignalIgnored(const PipeSignalIgnored&) = delete;
  PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

 private:
  struct sigaction saved_ {};
};

}  // namespace

bool ChildCommand::start(const std::string& command) {
  // A child still running from an earlier start is ended and reaped first, so its pid and pipe are
  // not lost.
  end();
  waited_ms_ = 0;
  int fds[2];
  // Close-on-exec keeps the write end out of the child. If the child held a copy, it would never
  // see end of input after finish closes ours. The copy made on descriptor 0 does stay open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across an exec, so without this the command would inherit the
  // ignored SIGXFSZ of install_end_signals.
  for (int sig : {SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGCHLD})
    sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  // Group 0 makes the child the leader of a new group numbered by its own pid, which is why end()
  // can signal -pid_.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  char sh[] = "sh", dash_c[] = "-c";
  std::string text = command;
  char* argv[] = {sh, dash_c, text.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (spawned != 0) {
    ::close(fds[1]);
    return false;
  }
  pid_ = pid;
  input_ = fds[1];
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool ChildCommand::keep_waiting(const WaitRules& rules, ChildWait& out) {
  if (end_signal_pending()) {
    // The child goes first, then the program (which does not come back here).
    end();
    act_on_end_signal();
    out = ChildWait::cancelled;
    return false;
  }
  if (rules.cancelled && rules.cancelled()) {
    end();
    out = ChildWait::cancelled;
    return false;
  }
  // Tested before each step, so a wait may overrun: a limit of 120 with full steps of 50 ms stops
  // at 150. waited_ms_ is reset only by start, so write and finish draw on one limit.
  if (rules.limit_ms > 0 && waited_ms_ >= rules.limit_ms) {
    end();
    out = ChildWait::timed_out;
    return false;
  }
  return true;
}

ChildWait ChildCommand::write(const char* bytes, size_t count, const WaitRules& rules) {
  if (input_ < 0) return ChildWait::failed;
  PipeSignalIgnored guard;
  size_t done = 0;
  ChildWait result = ChildWait::done;
  while (done < count) {
    const ssize_t n = ::write(input_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // A full pipe gives EAGAIN because the write end is non-blocking. Any other error, such as
    // EPIPE from a reader that is gone, fails at once but leaves the child for finish or end.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return ChildWait::failed;
    if (!keep_waiting(rules, result)) return result;
    pollfd p{input_, POLLOUT, 0};
    const long before = now_ms();
    ::poll(&p, 1, kWaitStepMs);
    waited_ms_ += now_ms() - before;
  }
  return ChildWait::done;
}

ChildWait ChildCommand::finish(const WaitRules& rules) {
  if (pid_ <= 0) return ChildWait::failed;
  // Closed before waiting: a command that reads to the end of its input would otherwise never
  // finish.
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  ChildWait result = ChildWait::done;
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      pid_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildWait::done : ChildWait::failed;
    }
    // The child can no longer be waited for, so the pid is dropped and end() cannot signal a
    // number that may be reused.
    if (got < 0 && errno != EINTR) {
      pid_ = -1;
      return ChildWait::failed;
    }
    if (!keep_waiting(rules, result)) return result;
    const long before = now_ms();
    ::poll(nullptr, 0, kWaitStepMs);
    waited_ms_ += now_ms() - before;
  }
}

void ChildCommand::end() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  // This test must come before the kills: with pid_ at -1, kill would address every process this
  // one may signal.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  ::kill(pid_, SIGTERM);
  const long until = now_ms() + kEndGraceMs;
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_ || (got < 0 && errno != EINTR)) break;
    // With the grace of 1000 ms used up, SIGKILL cannot be caught or ignored, so the blocking
    // waitpid after it can be relied on to reap the child.
    if (now_ms() >= until) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    ::poll(nullptr, 0, 10);
  }
  // What the shell started and left behind in its group goes too.
  ::kill(-pid_, SIGKILL);
  pid_ = -1;
}

}  // namespace platform
