#pragma once
// Form records: binding fields to storage, selecting the current form, the shared
// record buffer, clearing a form, resetting the copy state for a new return, and
// little-endian access to record bytes.
#include <cstdint>
#include <cstring>

#include "forms/definitions/definition_state.h"  // the field type codes

namespace forms {

// Points every field of tax form 1..11 in the tax-form field table at its place in
// the record (the PA-40 record for form 1, the FormRecordBuffer for 2..11), by the
// record layout alone. Fields past the layout get the field scratch area, so no
// field is ever left pointing nowhere. Does nothing for form 0.
void bind_fields(int form);
// After the field table has been read: a field whose type and width do not fit its
// room in the layout is re-pointed at the field scratch area, so that no value
// written through it can reach past its room. Returns the number re-pointed.
int check_field_storage(int form);

// Makes the form current: field table, label list, LinkBytes, record and its size.
// Forms 2..11 are made resident. Numbers outside 0..11 are ignored.
void select_form(int form);
// Brings form 2..11 into the FormRecordBuffer, writing the previous resident form's
// record back to its home first. Other numbers are ignored.
void make_resident(int form);
// Clears every field of the current form (and its LinkBytes) to the cleared value
// of its type; the PA-40's filing status becomes "1". Returns the fields cleared.
int clear_form(int form);
// Copy state of forms 1..11 to 0, ReturnName and TaxpayerName to blanks, and the
// return counted as saved.
void reset_return_state();

// Number of fields of the form's loaded definition (last_field + 1); 0 for a
// definition without fields. Never more than its working field table holds.
int loaded_field_count(int form);

// The open return's records and the current form, for the rooms that compute with
// them: the PA-40's record, the FormRecordBuffer (the resident form's record) and
// the LinkBytes of form 0..11 (form 0's for any other number).
uint8_t* pa40_record();
uint8_t* form_record_buffer();
uint8_t* form_link_bytes(int form);
// The form select_form made current, and its record (null before any).
int current_form();
uint8_t* current_record();
// The type (its low four bits) of field `field` of the current form; -1 when the form
// has no loaded field table or no such field.
int current_field_type(int field);
// The line label of field `field` of the current form ("" for none or no such field),
// and whether it is protected (a computed line the editor does not enter).
const char* current_field_line_label(int field);
bool current_field_protected(int field);
// The width of field `field` of the current form when it is a text stored at `offset`
// of the current record (bound to its own room); -1 for any other field.
int bound_text_width(int field, int offset);
// The open return has a change that is not saved yet.
void mark_unsaved();

inline int32_t get_i32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}
inline void put_i32(uint8_t* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  p[0] = u & 0xFF;
  p[1] = (u >> 8) & 0xFF;
  p[2] = (u >> 16) & 0xFF;
  p[3] = (u >> 24) & 0xFF;
}
inline int16_t get_i16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
inline void put_i16(uint8_t* p, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  p[0] = u & 0xFF;
  p[1] = u >> 8;
}

}  // namespace forms
