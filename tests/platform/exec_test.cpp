/*
 * Runs a program in place of the calling process and checks what comes back when that fails. The
 * failing paths are tried in the test process itself, which works because each of those calls
 * returns an error. A successful call never returns, so that case runs in a forked child, and the
 * parent judges it by exit status and by a file the new program writes.
 */
#include "platform/exec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/test_support.h"

namespace {

using platform::ExecError;

TEST(Exec, FailuresAreToldApart) {
  test_support::TempDir tmp;
  test_support::write_file(tmp.file("data.txt"), "not a program\n");
  ::chmod(tmp.file("data.txt").c_str(), 0644);
  test_support::write_file(tmp.file("junk"), "\x01\x02\x03 garbage that is no program");
  ::chmod(tmp.file("junk").c_str(), 0755);
  struct Case {
    std::string path;
    ExecError error;
  } cases[] = {
      {tmp.file("FED91.EXE"), ExecError::not_found},
      {tmp.file("data.txt/FED91.EXE"), ExecError::not_found},  // a file on the way
      {tmp.file("missing/FED91.EXE"), ExecError::not_found},
      {tmp.file("data.txt"), ExecError::not_a_program},  // not executable
      {tmp.file("junk"), ExecError::not_a_program},      // executable, but no program
      {tmp.path(), ExecError::not_a_program},            // a folder
      {"", ExecError::not_found},
  };
  for (const auto& t : cases)
    EXPECT_EQ(platform::exec_program(t.path.c_str(), "X"), t.error) << t.path;
  EXPECT_EQ(platform::exec_program(nullptr, nullptr), ExecError::not_found);
}

TEST(Exec, ErrnoMapping) {
  struct Case {
    int e;
    ExecError error;
  } cases[] = {
      {ENOENT, ExecError::not_found},
      {ENOTDIR, ExecError::not_found},
      {ENOEXEC, ExecError::not_a_program},
      {EACCES, ExecError::not_a_program},
      {ENOMEM, ExecError::no_memory},
      {E2BIG, ExecError::no_memory},
      {ELOOP, ExecError::other},
      {ETXTBSY, ExecError::other},
      {EIO, ExecError::other},
  };
  // The errno value is passed in, so conditions that are hard to provoke, such as ENOMEM or EIO,
  // need no real failure.
  for (const auto& t : cases) EXPECT_EQ(platform::exec_error_of(t.e), t.error) << t.e;
}

TEST(Exec, ReplacesTheProcessWithArgumentZeroAndTheEnvironment) {
  test_support::TempDir tmp;
  const std::string commands = tmp.file("commands.sh"), out = tmp.file("out.txt");
  // The shell reads its commands from standard input and knows itself by argument 0.
  test_support::write_file(commands,
                           "printf '%s|%s' \"$0\" \"$PA91_EXEC_CHECK\" > \"$OUT\"\nexit 7\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int in = ::open(commands.c_str(), O_RDONLY);
    // The exit codes tell the outcomes apart: 98 is a failed setup, 99 means exec_program
    // returned, and 7 can come only from the script's last line. _exit keeps the child from
    // running the test process's exit handlers.
    if (in < 0 || ::dup2(in, 0) < 0) ::_exit(98);
    ::setenv("PA91_EXEC_CHECK", "same environment", 1);
    ::setenv("OUT", out.c_str(), 1);
    platform::exec_program("/bin/sh", "C:\\FED91\\FED91.EXE");
    ::_exit(99);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  // The part before the bar is the shell's $0, so the program that runs and the name it is given
  // are independent.
  EXPECT_EQ(test_support::read_file(out), "C:\\FED91\\FED91.EXE|same environment");
}

}  // namespace
