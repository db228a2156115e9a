#include "screen/disk_space.h"

#include "platform/machine.h"

namespace screen {

namespace {

int drive_number(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
}

}  // namespace

// Free and total space come saturated at 2,147,483,647 bytes from the disk layer, so a
// large modern disk never reads as full or negative.
int32_t disk_free_bytes(char drive_letter) {
  const int drive = drive_number(drive_letter);
  return drive == 0 ? -1 : platform::machine().disk.free_bytes(drive);
}

int32_t disk_total_bytes(char drive_letter) {
  const int drive = drive_number(drive_letter);
  return drive == 0 ? -1 : platform::machine().disk.total_bytes(drive);
}

}  // namespace screen
