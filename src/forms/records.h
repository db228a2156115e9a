#pragma once
// Form records: binding fields to storage, selecting the current form, the shared
// record buffer, clearing a form, resetting the copy state for a new return, and
// little-endian access to record bytes.
#include <cstdint>
#include <cstring>

#include "forms/definitions/descriptors.h"
#include "forms/form_table.h"

namespace forms {

constexpr int kPA40RecordSize = 532;
constexpr int kRecordBufferSize = 1662;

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

// Whether the open return has changes not yet saved. Every change (a typed value, a
// transferred one, a deleted form) marks it unsaved; a save, a load or a new return
// marks it saved. Quitting asks only while it is unsaved.
void mark_unsaved();
void mark_saved();
bool return_saved();

// The current form (select_form) and its tables.
int current_form();
// The field table of the current form (null before a form is first selected).
const FieldDescriptor* current_fields();
// Field `field` of the current form, or null when no form is selected yet or the field
// is not one of its loaded definition's.
const FieldDescriptor* current_field(int field);
// The LinkBytes byte of a field of the current form (0 for a field it has not):
// the supporting copy in bits 0-6, the override mark in bit 7.
uint8_t current_link(int field);
// Turns the override mark of a field of the current form on or off; true when it is
// now on. A field outside the current form's LinkBytes changes nothing (false).
bool toggle_override(int field);
// Sets the LinkBytes byte of a field of the current form, as a return file holds it.
void set_current_link(int field, uint8_t link);
// Sets or clears the LinkBytes byte of field `field` of form 0..11 (clear: no
// supporting copy, no override mark). Other numbers change nothing.
void set_link(int form, int field, uint8_t link);
void clear_link(int form, int field);
// The LinkBytes of form 0..11 (one byte per field); form 0's for any other number.
const uint8_t* link_bytes(int form);

// The record of tax form 1..11 as it stands now: the PA-40 record, or the
// FormRecordBuffer with the form made resident (make_resident). Null for other numbers.
uint8_t* form_record(int form);
// The record of the current form as select_form left it (the PA-40 record or the
// FormRecordBuffer; form 0 keeps the one selected before it; null before any).
uint8_t* current_record();
// The PA-40 record (the computations write it).
uint8_t* pa40_record();
// Whether a field's storage is the scratch area of fields that have no place in their
// record (bind_fields, check_field_storage): such a field holds no value of the return.
bool is_scratch_storage(const uint8_t* storage);

// Puts the current form back when it goes out of scope: the form's definition is
// loaded again (load_definition) and, when a copy is named, that copy is made the
// form's current copy again (switch_copy). A caller that shows other forms or screens
// in between and must come back to its own declares one first:
//   forms::CurrentFormScope keep(form, copy);
class CurrentFormScope {
 public:
  // Returns to `form` (its definition) when the scope ends.
  explicit CurrentFormScope(int form);
  // Returns to `form` and then to `copy` as its current copy.
  CurrentFormScope(int form, int copy);
  ~CurrentFormScope();
  CurrentFormScope(const CurrentFormScope&) = delete;
  CurrentFormScope& operator=(const CurrentFormScope&) = delete;

 private:
  int form_;
  int copy_;  // -1: the copy is left as it is
};

// Keeps the place of the whole return: the current form, the tax form whose
// definition is loaded and the current copy of every form. When the scope ends each
// other form whose current copy changed gets it back, then the tax form (its
// definition loaded, its copy current), and form 0 is selected again when it was the
// current form. Around work that makes every copy current in turn (writing or
// printing the return):
//   forms::ReturnPlaceScope keep;
class ReturnPlaceScope {
 public:
  ReturnPlaceScope();
  ~ReturnPlaceScope();
  ReturnPlaceScope(const ReturnPlaceScope&) = delete;
  ReturnPlaceScope& operator=(const ReturnPlaceScope&) = delete;

 private:
  int shown_form_;
  int tax_form_;
  uint8_t current_copies_[kFormCount];
};

// Number of fields of the form's loaded definition (last_field + 1); 0 for a
// definition without fields. Never more than its working field table holds.
int loaded_field_count(int form);

// For the rooms that compute with the records: the FormRecordBuffer (the resident
// form's record) and the LinkBytes of form 0..11 (form 0's for any other number).
uint8_t* form_record_buffer();
uint8_t* form_link_bytes(int form);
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
