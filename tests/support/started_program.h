#pragma once
// The program started in-process on a private drive C: image holding the shipped
// screens and tax forms, with a fake console, as start-up leaves it. The editor, its
// lists and the supporting-detail tests build on this.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/records.h"
#include "frame/frame.h"
#include "frame/new_return.h"
#include "platform/machine.h"
#include "program_data.h"
#include "support/fake_console.h"
#include "support/test_support.h"

namespace forms_test {

// A console that gives up loudly instead of answering Esc for ever: a test whose keys
// ran out inside a loop that Esc does not end would otherwise hang.
class StrictConsole : public screen_test::FakeConsole {
 public:
  uint16_t read_key() override {
    if (keys.empty() && ++dry_reads > 200) {
      std::fprintf(stderr, "the code under test keeps asking for keys\n");
      std::abort();
    }
    return FakeConsole::read_key();
  }
  int dry_reads = 0;
};

// Free bytes the work drive reports; a test may lower it.
inline int32_t g_free_bytes = 1 << 30;

class StartedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    test_support::make_drive_image(tmp_.path());
    auto machine = std::make_unique<platform::Machine>();
    auto fake = std::make_unique<StrictConsole>();
    console = fake.get();
    machine->console = std::move(fake);
    machine->disk.mount('C', tmp_.path());
    platform::install_machine(std::move(machine));
    auto& disk = platform::machine().disk;
    disk.set_current_drive(2);
    ASSERT_EQ(disk.change_directory("C:\\PA91"), 0);
    frame::start_up("C:\\PA91\\PA91");
    g_free_bytes = 1 << 30;
    forms::copies_state().work_drive_free_bytes = [](char) { return g_free_bytes; };
  }
  void TearDown() override { platform::install_machine(std::make_unique<platform::Machine>()); }

  // A new return open, as the return menu's "1" leaves it before the editor: copy 0
  // the PA-40, loaded and selected (the editor it would start is left at once).
  void open_new_return() {
    ASSERT_EQ(frame::check_work_space('1'), 1);
    forms::reset_return_state();
    console->keys.push_back(screen_test::key(screen::kKeyEsc));
    frame::start_new_return(forms::kPA40);
    ASSERT_EQ(forms::copies_state().CopyTable[0].form, forms::kPA40);
    ASSERT_EQ(forms::load_definition(forms::kPA40), 1);
  }

  test_support::TempDir tmp_;
  StrictConsole* console = nullptr;
};

}  // namespace forms_test
