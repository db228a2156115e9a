#pragma once
// State of the program frame: start key, critical errors, the program's directory and
// the identity of the open return.
#include <cstdint>

namespace frame {

struct FrameState {
  uint8_t StartKey = ' ';
  uint8_t CriticalErrorCode = 0xFF;
  uint16_t StartDrive = 0;   // 0 = A
  char ProgramDir[25] = {};  // "C:\PA91", at most 24 characters
  char ReturnName[9] = "        ";
  char TaxpayerName[26] = "                         ";
  char WorkFilePath[80] = {};
  int16_t WorkFileHandle = -1;
};

}  // namespace frame
