#pragma once
// The CopyTable: the copies of the open return.
#include <cstdint>
#include <vector>

#include "forms/copies.h"

namespace forms {

struct CopiesState {
  CopyRecord CopyTable[kMaxCopies];
  uint8_t last_copy_index = 0;  // last record in use; 0 when only the PA-40 exists

  // The work file this run created (its DOS path; empty when none). Only this file
  // is ever reopened or deleted: anything else found at the work-file name is
  // removed and replaced by a fresh private file.
  char work_file_created[80] = {};
  int work_file_kept = -1;  // that file, kept open (Disk::keep_open)
  // Free bytes of the work drive; null means the disk's own figure. Tests set it.
  int32_t (*work_drive_free_bytes)(char drive_letter) = nullptr;
  // While the work file stays open (WorkFileMode 2) its bytes are also kept here, as
  // last written: reading a copy back needs no disk access, and writing a copy whose
  // bytes have not changed is skipped. Emptied whenever the file is created or deleted.
  std::vector<uint8_t> work_file_mirror;
};

// This room's part of the program-wide data area (program_data.h).
CopiesState& copies_state();

}  // namespace forms
