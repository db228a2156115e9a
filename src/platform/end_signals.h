#pragma once
// Ending on a signal: SIGTERM, SIGHUP (the terminal window closed) and SIGINT (sent
// from outside: the terminal's keys send none) end the program the way quitting does. The handler
// only notes the signal; the program acts on it where it always comes back to, the consoles' wait
// for a key.
#include <functional>

namespace platform {

// Installs the handlers for SIGTERM, SIGHUP and SIGINT (and ignores SIGXFSZ: a file
// grown past the size limit is a write that fails, reported as a full disk), and what to do when
// one came (it should not return; when it does, the wait goes on).
void install_end_signals(std::function<void()> on_signal);

// Called by the consoles while they wait for a key: runs the handler given above,
// once, when a signal has come since.
void act_on_end_signal();

// Whether a signal has come that act_on_end_signal has not acted on yet: for waits
// that must end what they wait for first (a child program).
bool end_signal_pending();

}  // namespace platform
