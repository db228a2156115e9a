#include "platform/console.h"

namespace platform {

namespace {

// Shows nothing and answers every look for a key with the same key.
class AnsweringConsole : public Console {
 public:
  explicit AnsweringConsole(uint16_t bios_key) : key_(bios_key) {}
  void present(const uint8_t*, int, int, bool) override {}
  bool key_waiting() override { return true; }
  uint16_t read_key() override { return key_; }
  uint16_t shift_state() override { return 0; }
  void set_numeric_keypad(bool) override {}
  void bell() override {}
  bool monochrome() const override { return false; }
  void release(const uint8_t*) override {}

 private:
  uint16_t key_;
};

}  // namespace

std::unique_ptr<Console> make_answering_console(uint16_t bios_key) {
  return std::make_unique<AnsweringConsole>(bios_key);
}

// A machine set up without a terminal or a key script still has a console, one that
// ends whatever waits for keys.
std::unique_ptr<Console> make_silent_console() {
  constexpr uint16_t kEscBiosKey = 0x011B;
  return make_answering_console(kEscBiosKey);
}

}  // namespace platform
