#pragma once
// The identity of the open return and its work file, and the code of the last critical
// disk error (0xFF: none since it was last cleared).
#include <cstdint>

#include "forms/work_file.h"

namespace forms {

struct WorkFileState {
  char ReturnName[9] = "        ";
  char TaxpayerName[26] = "                         ";
  char WorkFilePath[kWorkFilePathSize] = {};
  int16_t WorkFileHandle = -1;
  uint8_t CriticalErrorCode = 0xFF;
  // A copy could not be written to or read from the work file since it was last taken.
  bool WorkFileFault = false;
};

// This room's part of the program-wide data area (program_data.h).
WorkFileState& work_file_state();

}  // namespace forms
