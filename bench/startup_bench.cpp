// Whole-process start-up, headless: from exec to the drawn main menu (the script asks
// for the screen and runs out, so the program exits with status 3 right after).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

static void BM_StartUpToMainMenu(benchmark::State& state) {
  char script[] = "/tmp/pa91-bench-startup-XXXXXX";
  // mkstemp overwrites the X's with the name it chose, so the array must be writable; the same
  // name later forms the argument and is unlinked.
  int fd = mkstemp(script);
  const char text[] = "screen\n";
  // The size leaves out the closing NUL, so 7 bytes reach the script.
  if (fd < 0 || write(fd, text, sizeof text - 1) < 0) {
    state.SkipWithError("cannot write the key script");
    return;
  }
  close(fd);
  std::string binary = PA91_BINARY;
  std::string script_arg = std::string("--script=") + script;
  char* argv[] = {binary.data(), script_arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child's standard output is discarded; its standard error stays visible.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the program");
      break;
    }
    int status = 0;
    // Waiting inside the loop makes each iteration cover the child's whole run and reaps it before
    // the next spawn.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 3) {
      // Leaving by break still reaches the cleanup below.
      state.SkipWithError("the program did not reach the main menu");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  unlink(script);
}
BENCHMARK(BM_StartUpToMainMenu)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
