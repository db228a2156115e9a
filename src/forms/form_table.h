#pragma once
// The FormTable: one FormEntry per form number 0..11.
#include <cstdint>

namespace forms {

struct LabelDescriptor;
struct FieldDescriptor;

constexpr int kFormCount = 12;
constexpr int kPageSlots = 27;

// Form numbers.
enum FormNumber : uint8_t {
  kScreens = 0,
  kPA40 = 1,
  kScheduleA = 2,
  kScheduleB = 3,
  kScheduleD = 4,
  kScheduleG = 5,
  kScheduleSP = 6,
  kScheduleUE = 7,
  kScheduleUE2 = 8,
  kScheduleDContinuation = 9,
  kSPWorksheet = 10,
  kStatement = 11,
};

// Forms 1 (the PA-40) to 11 (the Statement); form 0 is the program's screens.
constexpr bool is_tax_form(int form) {
  return form >= kPA40 && form <= kStatement;
}

struct FormEntry {
  const char* name = nullptr;
  const char* title = nullptr;
  uint8_t form_code = 0;
  uint8_t max_copies = 0;
  uint8_t copy_count = 0;
  uint8_t first_copy = 0;
  uint8_t last_copy = 0;
  uint8_t current_copy = 0;
  uint8_t page_count = 0;
  uint8_t page_first_field[kPageSlots] = {};
  uint8_t page_first_label[kPageSlots] = {};
  uint8_t last_field = 0;
  uint8_t last_label = 0;
  uint8_t* cached_strings = nullptr;
  LabelDescriptor* cached_labels = nullptr;
  FieldDescriptor* cached_fields = nullptr;
  uint8_t* record_home = nullptr;
  uint16_t record_size = 0;
  char* string_pool = nullptr;
  uint16_t strings_size = 0;
  int32_t definition_offset = 0;
};

// Fills the FormTable from PAFORMS.S91 (line k describes form k; at most twelve lines
// are read, a line's missing fields are empty and its missing copy limit 0; names
// and titles are cut to their share of the pools) and the directory of DE91.S91.
// Returns 1; 0 when either file is missing in the current directory and in C:\FED91
// (the disk's record names what could not be read), which is the frame's fatal stop.
int read_form_catalogue();
// Entry of form 0..11 (any other number gives form 0's entry, never one outside the
// table).
FormEntry& form_entry(int form);

// Record sizes of forms 0..11 (constants of the program).
extern const uint16_t kRecordSizes[kFormCount];

}  // namespace forms
