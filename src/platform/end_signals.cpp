#include "platform/end_signals.h"

#include <signal.h>

#include <utility>

namespace platform {

namespace {

volatile sig_atomic_t g_signalled = 0;
std::function<void()> g_on_signal;

extern "C" void note_end_signal(int) {
  g_signalled = 1;  // nothing else is safe in a handler
}

}  // namespace

void install_end_signals(std::function<void()> on_signal) {
  g_on_signal = std::move(on_signal);
  struct sigaction action {};
  action.sa_handler = note_end_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // a wait in progress ends at once, to look at the flag
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool end_signal_pending() {
  return g_signalled != 0 && g_on_signal != nullptr;
}

void act_on_end_signal() {
  if (g_signalled == 0 || !g_on_signal) return;
  g_signalled = 0;
  const std::function<void()> on_signal = std::move(g_on_signal);
  g_on_signal = nullptr;  // once: what it does may wait for keys itself
  on_signal();
}

}  // namespace platform
