#include "platform/console.h"

namespace platform {

namespace {

// Shows nothing and answers every look for a key with Esc: a machine set up without
// a terminal or a key script still has a console that ends whatever waits for keys.
class SilentConsole : public Console {
 public:
  void present(const uint8_t*, int, int, bool) override {}
  bool key_waiting() override { return true; }
  uint16_t read_key() override { return kEscBiosKey; }
  uint16_t shift_state() override { return 0; }
  void set_numeric_keypad(bool) override {}
  void bell() override {}
  bool monochrome() const override { return false; }
  void release(const uint8_t*) override {}

 private:
  static constexpr uint16_t kEscBiosKey = 0x011B;
};

}  // namespace

std::unique_ptr<Console> make_silent_console() {
  return std::make_unique<SilentConsole>();
}

}  // namespace platform
