#pragma once
// The free and total space of a drive.
#include <cstdint>

namespace screen {

// Free / total bytes of the drive named by a letter (either case), saturated at
// 2,147,483,647; -1 when the drive cannot be queried or the letter names no drive.
int32_t disk_free_bytes(char drive_letter);
int32_t disk_total_bytes(char drive_letter);

}  // namespace screen
