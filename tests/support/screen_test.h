#pragma once
// The fixture of in-process tests of the screen layer: a fresh data area, a text
// screen and the fake console for every test.
#include <gtest/gtest.h>

#include <memory>

#include "platform/machine.h"
#include "program_data.h"
#include "screen/video.h"
#include "support/fake_console.h"

namespace screen_test {

// Every test starts with a fresh data area, a text screen and the fake console.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    auto machine = std::make_unique<platform::Machine>();
    auto fake = std::make_unique<FakeConsole>();
    console = fake.get();
    machine->console = std::move(fake);
    platform::install_machine(std::move(machine));
    screen::init_video();
  }
  void TearDown() override {
    EXPECT_FALSE(console->ran_dry) << "the code under test asked for more keys than given";
    platform::install_machine(std::make_unique<platform::Machine>());
  }
  FakeConsole* console = nullptr;
};

}  // namespace screen_test
