#pragma once
// Drive C: on a temporary folder, current, with the critical-error code recorded as
// the program records it, and the program's screen file PASCRN1.S91 copied there and
// loaded as form 0: what the return list and the file menu draw on.
#include <cstdint>
#include <filesystem>
#include <string>

#include "forms/definitions/definitions.h"
#include "forms/work_file_state.h"
#include "platform/machine.h"
#include "support/test_support.h"

namespace test_support {

// False when the screen file could not be loaded.
inline bool mount_drive_with_screens(const TempDir& tmp) {
  platform::Disk& disk = platform::machine().disk;
  disk.mount('C', tmp.path());
  disk.set_current_drive(2);
  disk.set_critical_error_handler([](int code) {
    forms::work_file_state().CriticalErrorCode = static_cast<uint8_t>(code & 0x0F);
  });
  std::filesystem::copy_file(std::string(PA91_HOME) + "/PASCRN1.S91", tmp.file("PASCRN1.S91"));
  return forms::load_definition(0) == 1;
}

}  // namespace test_support
