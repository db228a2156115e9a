#pragma once
// Shared by the fuzz targets that run the program's own screens: a private copy of
// the build's drive image (the folder "c" beside this program's folder, or
// PA91_DRIVE_C) mounted as C: with C:\PA91 current, a private empty drive D:, and
// flows of the program played from key scripts on a headless console. When a script
// has no more keys the flow is abandoned (KeysOut), as a user who walks away.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/console_headless.h"
#include "platform/key_script.h"
#include "platform/machine.h"

namespace fuzz_program {

struct KeysOut {};

inline std::string drive_image() {
  if (const char* dir = std::getenv("PA91_DRIVE_C")) return dir;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path().parent_path() / "c").string();
}

inline std::string& private_root() {
  static std::string root;
  return root;
}

// Once per process: the private drives and a machine on them.
inline void set_up_program_drive() {
  static bool done = false;
  if (done) return;
  done = true;
  namespace fs = std::filesystem;
  const std::string image = drive_image();
  if (!fs::exists(image + "/PA91/PASCRN1.S91")) {
    std::fprintf(stderr, "fuzz: no drive image at %s (set PA91_DRIVE_C)\n", image.c_str());
    std::abort();
  }
  private_root() = (fs::temp_directory_path() / ("pa91-fuzz-" + std::to_string(getpid()))).string();
  std::error_code ec;
  fs::remove_all(private_root(), ec);
  fs::create_directories(private_root() + "/D");
  fs::create_directories(private_root() + "/C/PA91");
  fs::create_directories(private_root() + "/C/FED91");
  for (const auto& entry : fs::directory_iterator(image + "/PA91"))
    if (entry.is_regular_file() && entry.path().extension() == ".S91")
      fs::copy_file(entry.path(), private_root() + "/C/PA91/" + entry.path().filename().string(),
                    fs::copy_options::overwrite_existing);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(private_root(), ignored);
  });
  auto machine = std::make_unique<platform::Machine>();
  machine->clock.set_fixed(true);
  machine->disk.mount('C', private_root() + "/C");
  machine->disk.mount('D', private_root() + "/D");
  platform::install_machine(std::move(machine));
  platform::machine().disk.set_current_drive(2);
  platform::machine().disk.change_directory("C:\\PA91");
}

// Runs `flow` with the keys of the script; a flow that wants more keys is abandoned.
inline void play(const std::string& script_text, const std::function<void()>& flow) {
  platform::KeyScript script;
  std::string error;
  if (!platform::parse_key_script(script_text, script, error)) {
    std::fprintf(stderr, "fuzz: bad key script: %s\n", error.c_str());
    std::abort();
  }
  auto& m = platform::machine();
  m.console = std::make_unique<platform::HeadlessConsole>(
      std::move(script), m.clock, m.memory, false, [](const std::string&) {},
      [] { throw KeysOut{}; });
  try {
    flow();
  } catch (const KeysOut&) {
  }
}

// Writes the bytes as the file at dos_path (created or emptied first).
inline void put(const char* dos_path, std::string_view bytes) {
  auto& disk = platform::machine().disk;
  const int handle = disk.create(dos_path);
  if (handle < 0) std::abort();
  if (!bytes.empty() && disk.write(handle, bytes.data(), static_cast<uint32_t>(bytes.size())) !=
                            static_cast<int>(bytes.size()))
    std::abort();
  disk.close(handle);
}

}  // namespace fuzz_program
