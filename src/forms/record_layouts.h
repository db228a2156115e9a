#pragma once
// The byte layout of every tax form's record: the one source of truth for field
// offsets, read by the binding, the computations, the return files and the
// definition compiler's check.
#include <cstdint>

namespace forms {

struct FieldLayout {
  uint16_t offset;  // from the start of the record
  uint16_t room;    // bytes up to the next field (or the record's end)
};

struct RecordLayout {
  uint16_t record_size;
  uint16_t field_count;
  const FieldLayout* fields;
};

// Layout of form 1..11; null for other numbers.
const RecordLayout* record_layout(int form);

// Checks that a field of type code `type` (its low four bits) and `width` fits a
// room: a text needs width + 1 bytes, "B"/"Y" one byte, "I" two, the number types
// (N $ % Z @ X) four. A room of exactly four bytes holds a number or a short text
// (such as "NO " and its NUL), never a character or a 16-bit number. Returns null
// when it fits, else a short reason for the definition compiler's message.
const char* check_field_fits(uint8_t type, uint8_t width, const FieldLayout& layout);

}  // namespace forms
