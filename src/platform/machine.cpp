/*
 * Keeps the single machine in a function-local static, building a default one on first use.
 */
#include "platform/machine.h"

namespace platform {

namespace {
std::unique_ptr<Machine>& slot() {
  static std::unique_ptr<Machine> m;
  return m;
}
}  // namespace

Machine& machine() {
  if (!slot()) slot() = std::make_unique<Machine>();
  return *slot();
}

void use_mouse(bool wanted) {
  Machine& m = machine();
  m.console->set_mouse(wanted && !m.mouse_refused);
}

// A null `m` empties the slot. The old machine is destroyed, so references to it end here.
void install_machine(std::unique_ptr<Machine> m) {
  if (m && !m->console) m->console = make_silent_console();
  slot() = std::move(m);
}

}  // namespace platform
