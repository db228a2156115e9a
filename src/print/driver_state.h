#pragma once
// The printer driver as loaded: the fifteen control codes "A" to "O" in their shared
// pool, the number lists of the driver and the slot table that finds each list.
#include <cstdint>

#include "config/options.h"
#include "print/control_codes.h"

namespace print {

constexpr int kManualCodeCount = config::kManualCodeCount;  // "A" to "K" may be set by hand
constexpr int kManualCodeBytes = config::kManualCodeBytes;  // bytes of one hand-set code
constexpr int kCodePoolSize = 200;       // bytes shared by the codes of one driver
constexpr int kMinimumCodeRoom = 5;      // a code takes at least this many bytes
constexpr int kDriverNumberCount = 250;  // numbers of all the lists together
constexpr int kDriverSlotCount = 32;
constexpr int16_t kListEnd = 9999;  // closes every number list

struct DriverState {
  // Each code is a zero-ended run of bytes in CodePool, taking its length (at least
  // kMinimumCodeRoom) plus one zero. code_offset is the code's place in the pool, or
  // kNoCode for a code the driver did not give (it reads as empty).
  static constexpr uint8_t kNoCode = 0xFF;
  uint8_t CodePool[kCodePoolSize] = {};
  int pool_used = 0;
  bool pool_cut = false;  // a code did not fit: the driver was cut before it
  uint8_t code_offset[kControlCodeCount] = {kNoCode, kNoCode, kNoCode, kNoCode, kNoCode,
                                            kNoCode, kNoCode, kNoCode, kNoCode, kNoCode,
                                            kNoCode, kNoCode, kNoCode, kNoCode, kNoCode};
  // Codes "A" to "K" as the hand-set codes installed them (five bytes and a zero);
  // they replace the driver's codes while manual_installed is set.
  uint8_t manual[kManualCodeCount][kManualCodeBytes + 1] = {};
  bool manual_installed = false;

  int16_t DriverNumbers[kDriverNumberCount] = {};
  int number_count = 0;
  // For each slot, where its key's list begins in DriverNumbers.
  uint8_t DriverNumberSlots[kDriverSlotCount] = {};
};

// This room's part of the program-wide data area (program_data.h).
DriverState& driver_state();

}  // namespace print
