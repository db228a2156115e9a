#pragma once
// State of the program frame: the start key.
#include <cstdint>

namespace frame {

struct FrameState {
  uint8_t StartKey = ' ';
};

// This room's part of the program-wide data area (program_data.h).
FrameState& frame_state();

}  // namespace frame
