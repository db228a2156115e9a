#pragma once
// The CopyTable: the copies of the open return.
#include <cstdint>

namespace forms {

constexpr int kMaxCopies = 100;
constexpr int kCopyRecordSize = 38;

// One copy of a form. The 38-byte file layout is written and read field by field
// by the return files; this struct is the in-memory form.
struct CopyRecord {
  uint8_t form = 0;
  uint8_t ordinal = 0;
  uint8_t parent_form = 0;
  uint8_t parent_ordinal = 0;
  uint8_t parent_field = 0;
  uint8_t parent_field2 = 0;
  char line_label[4] = {};
  uint8_t next_copy = 0;
  uint8_t depth = 0;
  char description[21] = {};  // 20 characters and a NUL
  uint8_t reserved[2] = {};
  int32_t work_position = -1;
};

struct CopiesState {
  CopyRecord CopyTable[kMaxCopies];
  uint8_t last_copy_index = 0;  // last record in use; 0 when only the PA-40 exists
};

}  // namespace forms
