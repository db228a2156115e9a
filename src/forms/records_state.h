#pragma once
// Where the form records live, the LinkBytes of every form and the current form.
#include <cstdint>

#include "forms/definitions/descriptors.h"
#include "forms/records.h"

namespace forms {

struct RecordsState {
  uint8_t pa40_record[kPA40RecordSize] = {};
  uint8_t FormRecordBuffer[kRecordBufferSize] = {};
  uint8_t resident_form = 0;  // form whose record is in the buffer; 0 = none

  // Storage of fields that have no place in their form's record (a definition with
  // more fields than the layout, or a field too wide for its room): writes to them
  // land here, harmlessly. Room for the widest text field and its NUL.
  uint8_t field_scratch[128] = {};

  // One LinkBytes array per form 0..11 (one byte per field; 255 is room for form 0).
  uint8_t link_bytes[12][255] = {};

  // The current form, as selected by select_form.
  uint8_t current_form = 0;
  FieldDescriptor* current_fields = nullptr;
  LabelDescriptor* current_labels = nullptr;
  uint8_t* current_link_bytes = nullptr;
  uint8_t* current_record = nullptr;
  uint16_t current_record_size = 0;

  // 1 when the open return has no unsaved change.
  uint8_t ReturnSaved = 1;
};

// This room's part of the program-wide data area (program_data.h).
RecordsState& records_state();

}  // namespace forms
