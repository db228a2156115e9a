#pragma once
// Shared by the fuzz targets of the file readers: one headless machine per process
// with drive C: on a fresh temporary folder and C:\PA91 current, as start-up leaves
// it; a fresh data area for every input; inputs written to the drive through the
// disk layer, so they reach the readers exactly as the program's files do.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "config/options.h"
#include "platform/console_headless.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/text.h"
#include "screen/video.h"

namespace fuzz_support {

// A broken expectation is a finding: say which and stop, so the fuzzer keeps the input.
inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

class FuzzDrive {
 public:
  // Made on first use, kept for the whole process; the folder goes at exit.
  static FuzzDrive& get() {
    static FuzzDrive drive;
    return drive;
  }

  platform::Disk& disk() { return platform::machine().disk; }
  const std::string& root() const { return root_; }

  // The data area as start-up leaves it before the readers run: reset, video
  // cleared, the program's folder known and the default options (and their screen
  // attributes) in place. C:\PA91 is current again.
  void fresh_program_data() {
    reset_program_data();
    screen::init_video();
    config::options_state().StartDrive = 2;
    screen::copy_text(config::options_state().ProgramDir, "C:\\PA91", 24);
    config::options_state() = defaults_;
    disk().set_current_drive(2);
    disk().change_directory("C:\\PA91");
  }

  // Writes the bytes as the file at dos_path (created or emptied first).
  void put(const char* dos_path, const uint8_t* bytes, size_t size) {
    const int handle = disk().create(dos_path);
    check(handle > 0, "the fuzz drive cannot create a file");
    if (size > 0) {
      const int written = disk().write(handle, bytes, static_cast<uint32_t>(size));
      check(written == static_cast<int>(size), "the fuzz drive cannot write a file");
    }
    check(disk().close(handle) == 0, "the fuzz drive cannot close a file");
  }
  void put(const char* dos_path, std::string_view text) {
    put(dos_path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  void remove(const char* dos_path) { disk().remove(dos_path); }

  // Every reader closes what it opens: with no handle left open, the next one is the
  // first DOS hands out.
  void check_handles_closed() {
    const int handle = disk().open("C:\\PA91\\HANDLE.CHK", platform::OpenMode::read);
    check(handle == 5, "a reader left a file handle open");
    disk().close(handle);
  }

 private:
  FuzzDrive() {
    const std::string base = std::filesystem::temp_directory_path().string() + "/pa91-fuzz-XXXXXX";
    std::string made = base;
    check(mkdtemp(made.data()) != nullptr, "no temporary folder for the fuzz drive");
    root_ = made;
    folder_to_remove() = root_;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder_to_remove(), ignored);
    });
    std::filesystem::create_directories(root_ + "/PA91");
    std::filesystem::create_directories(root_ + "/FED91");

    auto machine = std::make_unique<platform::Machine>();
    platform::KeyScript no_keys;
    // The readers never wait for a key; should one, that is a finding.
    machine->console = std::make_unique<platform::HeadlessConsole>(
        std::move(no_keys), machine->clock, machine->memory, false, [](const std::string&) {},
        [] { check(false, "a reader waited for a key"); });
    machine->clock.set_fixed(true);
    machine->disk.mount('C', root_);
    machine->disk.set_critical_error_handler([](int code) {
      forms::work_file_state().CriticalErrorCode = static_cast<uint8_t>(code & 0x0F);
    });
    platform::install_machine(std::move(machine));
    disk().set_current_drive(2);
    check(disk().change_directory("C:\\PA91") == 0, "no C:\\PA91 on the fuzz drive");
    put("C:\\PA91\\HANDLE.CHK", std::string_view("x"));

    reset_program_data();
    screen::init_video();
    screen::screen_state().DisplayKind = 'C';
    config::options_state().StartDrive = 2;
    screen::copy_text(config::options_state().ProgramDir, "C:\\PA91", 24);
    config::apply_defaults();
    defaults_ = config::options_state();
  }

  static std::string& folder_to_remove() {
    static std::string folder;
    return folder;
  }

  std::string root_;
  config::OptionsState defaults_;
};

// A deterministic spread of byte values for records and field storage, a quarter of
// them zero, so the formats meet small and large numbers, signs, and texts of every
// length.
inline void fill_pattern(uint8_t* bytes, size_t size, uint32_t seed) {
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = (x & 3) == 0 ? 0 : static_cast<uint8_t>(x >> 8);
  }
}

// A small hash of the screen cells, to compare two drawings.
inline uint64_t cells_hash() {
  const auto& cells = screen::screen_state().cells;
  static_assert(sizeof cells % 8 == 0);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof cells; i += 8) {
    uint64_t word;
    std::memcpy(&word, cells + i, 8);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  return h;
}

}  // namespace fuzz_support
