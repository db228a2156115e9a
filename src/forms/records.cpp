/*
 * Keeps the descriptors, record bytes and link bytes of the current form pointing at one another.
 * Binding gives each descriptor of the shared form_fields table an address in a record, the
 * storage check diverts those that do not fit, and selecting a form sets the current pointers that
 * the accessors and clear_form work through. The PA-40 has a record of its own, while forms 2 to
 * 11 take turns in one buffer and wait in their record homes. The two scope classes put form and
 * copy back when a block ends.
 */
#include "forms/records.h"

#include <cstring>

#include "forms/copies.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records_state.h"
#include "forms/work_file_state.h"

namespace forms {

namespace {

// Gives an address only, without checking whose bytes the shared buffer holds; form_record calls
// make_resident first for that reason.
uint8_t* record_base(int form) {
  auto& records = forms::records_state();
  return form == kPA40 ? records.pa40_record : records.FormRecordBuffer;
}

// Bytes a value of this type occupies (the cleared value is written over them).
int value_size(uint8_t type, uint8_t width) {
  switch (type & 0x0F) {
    case kTypeA:
      // The terminator counts, so a text of width 10 occupies 11 bytes.
      return width + 1;
    case kTypeB:
    case kTypeY:
      return 1;
    case kTypeI:
      return 2;
    default:
      return 4;
  }
}

void clear_value(const FieldDescriptor& field) {
  uint8_t* p = field.storage;
  if (p == nullptr) return;  // a form-0 field its screen has not bound
  const int wanted = value_size(field.type, field.width);
  const int room = room_for(field, wanted);
  // A text may be shortened to its room, but a character or number is written whole or not at all.
  if ((field.type & 0x0F) != kTypeA && room < wanted) return;  // no room for the value
  switch (field.type & 0x0F) {
    case kTypeA:
      // Guards the index below: room 5 gives four blanks and the NUL at p[4], while room 0 would
      // write before the field.
      if (room < 1) return;
      std::memset(p, ' ', static_cast<size_t>(room - 1));
      p[room - 1] = 0;
      break;
    case kTypeB:
      *p = ' ';
      break;
    case kTypeY:
      *p = '_';
      break;
    case kTypeI:
      put_i16(p, 0);
      break;
    default:
      put_i32(p, 0);
      break;
  }
}

}  // namespace

int loaded_field_count(int form) {
  // form_entry answers an impossible number with form 0's entry, so without this test the caller
  // would get the count of the screens.
  if (form < 0 || form > 11) return 0;
  const int capacity = form == kScreens ? kScreenFields : kFormFields;
  const int count = form_entry(form).last_field + 1;
  // More than the table holds is the 8-bit last_field of a definition with no
  // fields at all (0 - 1 = 255).
  return count <= capacity ? count : 0;
}

// Overwrites the storage of the whole shared table. Schedule G has six fields, so field 2 lands at
// offset 22 with room 4, and slots from 6 on go to the scratch area, where a stray write cannot
// reach the record.
void bind_fields(int form) {
  if (!is_tax_form(form)) return;
  const RecordLayout* layout = record_layout(form);
  uint8_t* base = record_base(form);
  FieldDescriptor* fields = forms::definition_state().form_fields;
  for (int i = 0; i < kFormFields; ++i) {
    if (i < layout->field_count)
      bind_storage(fields[i], base + layout->fields[i].offset, layout->fields[i].room);
    else
      bind_storage(fields[i], forms::records_state().field_scratch,
                   sizeof forms::records_state().field_scratch);
  }
}

// Runs after bind_fields, which would undo its moves. A text of width 4 in a four-byte room needs
// 5 bytes, so it is rebound to the scratch area and counted; fields already there are skipped and
// not counted again.
int check_field_storage(int form) {
  if (!is_tax_form(form)) return 0;
  const RecordLayout* layout = record_layout(form);
  FieldDescriptor* fields = forms::definition_state().form_fields;
  uint8_t* scratch = forms::records_state().field_scratch;
  int moved = 0;
  int count = loaded_field_count(form);
  for (int i = 0; i < count && i < layout->field_count; ++i) {
    FieldDescriptor& field = fields[i];
    if (field.storage == scratch) continue;
    if (check_field_fits(field.type, field.width, layout->fields[i]) != nullptr) {
      bind_storage(field, scratch, sizeof forms::records_state().field_scratch);
      ++moved;
    }
  }
  return moved;
}

// Sets pointers but does not fill form_fields, which must hold this form's definition before the
// fields are used.
void select_form(int form) {
  if (form < 0 || form > 11) return;
  auto& records = forms::records_state();
  auto& defs = forms::definition_state();
  records.current_form = static_cast<uint8_t>(form);
  records.current_fields = defs.form_fields;
  records.current_labels = defs.form_labels;
  records.current_record_size = form_entry(form).record_size;
  records.current_link_bytes = records.link_bytes[form];
  // current_record is left alone here, so it still points at the record of the tax form selected
  // before.
  if (form == kScreens) {
    records.current_fields = defs.screen_fields;
    records.current_labels = defs.screen_labels;
  } else if (form == kPA40) {
    records.current_record = records.pa40_record;
  } else {
    records.current_record = records.FormRecordBuffer;
    make_resident(form);
  }
}

void make_resident(int form) {
  // The PA-40 is turned away because its record never enters the shared buffer; selecting it
  // leaves the resident form in place.
  if (form < 2 || form > 11) return;
  auto& records = forms::records_state();
  int old = records.resident_form;
  // With no resident form yet, nothing is copied either way and the buffer's present bytes become
  // the new form's record.
  if (old != form && old != 0) {
    // The record homes hold every non-resident record; the buffer is as large as
    // the largest record, so a size from the table never reaches past it.
    const FormEntry& from = form_entry(old);
    const FormEntry& to = form_entry(form);
    // The old record must go out before the new one comes in over it. Going from form 3 to form 5
    // saves 376 bytes and loads 38; the buffer's bytes beyond those 38 keep their old contents.
    if (from.record_home != nullptr)
      std::memcpy(from.record_home, records.FormRecordBuffer,
                  from.record_size < kRecordBufferSize ? from.record_size : kRecordBufferSize);
    if (to.record_home != nullptr)
      std::memcpy(records.FormRecordBuffer, to.record_home,
                  to.record_size < kRecordBufferSize ? to.record_size : kRecordBufferSize);
  }
  records.resident_form = static_cast<uint8_t>(form);
}

// Clears through current_fields, so the form has to be selected first. Returns the number of
// fields gone through, 0 when there is nothing to clear.
int clear_form(int form) {
  if (form < 0 || form > 11) return 0;
  auto& records = forms::records_state();
  FieldDescriptor* fields = records.current_fields;
  if (fields == nullptr) return 0;  // nothing selected yet
  uint8_t* links =
      records.current_link_bytes ? records.current_link_bytes : records.link_bytes[form];
  const RecordLayout* layout = record_layout(form);
  int count = loaded_field_count(form);
  for (int i = 0; i < count; ++i) {
    links[i] = 0;
    const FieldDescriptor& field = fields[i];
    // A field whose value would not fit its room is cleared only within the room.
    if (layout != nullptr && i < layout->field_count && field.storage != records.field_scratch &&
        value_size(field.type, field.width) > layout->fields[i].room) {
      if (field.storage != nullptr) std::memset(field.storage, 0, layout->fields[i].room);
      continue;
    }
    clear_value(field);
  }
  // Field 16, the single byte at offset 310, starts as '1' instead of blank. This has to follow
  // the loop, which would overwrite it.
  if (form == kPA40 && count > 16 && fields[16].storage != nullptr) *fields[16].storage = '1';
  return count;
}

// Resets the copy chains, the names and the saved flag only; record bytes and link bytes stay
// until clear_form is run.
void reset_return_state() {
  for (int f = 1; f <= 11; ++f) {
    FormEntry& entry = form_entry(f);
    entry.copy_count = 0;
    entry.first_copy = 0;
    entry.last_copy = 0;
    entry.current_copy = 0;
  }
  auto& frame = forms::work_file_state();
  std::memset(frame.ReturnName, ' ', 8);
  frame.ReturnName[8] = 0;
  std::memset(frame.TaxpayerName, ' ', 25);
  frame.TaxpayerName[25] = 0;
  forms::records_state().ReturnSaved = 1;
}

uint8_t* form_record_buffer() {
  return records_state().FormRecordBuffer;
}

uint8_t* form_link_bytes(int form) {
  return records_state().link_bytes[form >= 0 && form < kFormCount ? form : 0];
}

// The type code is the low four bits. The -1 for a field outside the loaded definition also serves
// the helpers below as their range check.
int current_field_type(int field) {
  const RecordsState& records = records_state();
  if (records.current_fields == nullptr || field < 0 ||
      field >= loaded_field_count(records.current_form))
    return -1;
  return records.current_fields[field].type & 0x0F;
}

const char* current_field_line_label(int field) {
  if (current_field_type(field) < 0) return "";
  const char* label = records_state().current_fields[field].line_label;
  return label != nullptr ? label : "";
}

bool current_field_protected(int field) {
  return current_field_type(field) >= 0 &&
         (records_state().current_fields[field].type & kFieldProtected) != 0;
}

// Answers only when the text field is bound exactly at this offset of the current record, so a
// field diverted to the scratch area gives -1.
int bound_text_width(int field, int offset) {
  const RecordsState& records = records_state();
  if (current_field_type(field) != kTypeA || records.current_record == nullptr) return -1;
  const FieldDescriptor& d = records.current_fields[field];
  return d.storage == records.current_record + offset ? d.width : -1;
}

void mark_unsaved() {
  forms::records_state().ReturnSaved = 0;
}

void mark_saved() {
  forms::records_state().ReturnSaved = 1;
}

bool return_saved() {
  return forms::records_state().ReturnSaved == 1;
}

int current_form() {
  return forms::records_state().current_form;
}

const FieldDescriptor* current_fields() {
  return forms::records_state().current_fields;
}

const FieldDescriptor* current_field(int field) {
  const auto& records = forms::records_state();
  if (records.current_fields == nullptr || field < 0 ||
      field >= loaded_field_count(records.current_form))
    return nullptr;
  return &records.current_fields[field];
}

namespace {

// The LinkBytes byte of a field of the current form, or null outside them.
uint8_t* current_link_byte(int field) {
  auto& records = forms::records_state();
  // The limit is a fixed 0 to 254, not the loaded field count.
  if (records.current_link_bytes == nullptr || field < 0 || field >= 255) return nullptr;
  return &records.current_link_bytes[field];
}

}  // namespace

uint8_t current_link(int field) {
  const uint8_t* link = current_link_byte(field);
  return link != nullptr ? *link : 0;
}

// Flips the top bit and keeps the low seven: 03h becomes 83h and returns true, and a second call
// restores 03h and returns false.
bool toggle_override(int field) {
  uint8_t* link = current_link_byte(field);
  if (link == nullptr) return false;
  *link ^= 0x80;
  return (*link & 0x80) != 0;
}

void set_current_link(int field, uint8_t link) {
  // Replaces the whole byte, including the override bit.
  if (uint8_t* byte = current_link_byte(field)) *byte = link;
}

void set_link(int form, int field, uint8_t link) {
  // A bad form number is ignored here, unlike in link_bytes, so no write lands on form 0's row.
  if (form < 0 || form >= kFormCount || field < 0 || field >= 255) return;
  forms::records_state().link_bytes[form][field] = link;
}

void clear_link(int form, int field) {
  set_link(form, field, 0);
}

const uint8_t* link_bytes(int form) {
  return forms::records_state().link_bytes[form >= 0 && form < kFormCount ? form : 0];
}

// Forms 2 to 11 all get the same address. After form_record(2), a call of form_record(7) leaves
// the first pointer showing form 7's bytes, and current_form does not change.
uint8_t* form_record(int form) {
  if (!is_tax_form(form)) return nullptr;
  make_resident(form);
  return record_base(form);
}

uint8_t* current_record() {
  return forms::records_state().current_record;
}

uint8_t* pa40_record() {
  return forms::records_state().pa40_record;
}

bool is_scratch_storage(const uint8_t* storage) {
  return storage == forms::records_state().field_scratch;
}

// A copy of -1 tells the destructor to leave the copy alone.
CurrentFormScope::CurrentFormScope(int form) : form_(form), copy_(-1) {}

CurrentFormScope::CurrentFormScope(int form, int copy) : form_(form), copy_(copy) {}

CurrentFormScope::~CurrentFormScope() {
  load_definition(form_);
  if (copy_ >= 0) switch_copy(form_, copy_);
}

// tax_form_ is worked out from shown_form_, so shown_form_ must be declared before it in the
// class.
ReturnPlaceScope::ReturnPlaceScope()
    : shown_form_(current_form()),
      tax_form_(shown_form_ != kScreens ? shown_form_ : working_form()) {
  for (int f = 0; f < kFormCount; ++f) current_copies_[f] = form_entry(f).current_copy;
}

ReturnPlaceScope::~ReturnPlaceScope() {
  for (int f = kPA40; f <= kStatement; ++f) {
    // The working form waits until after the loop, so that its definition is the last one loaded
    // into the shared table.
    if (f == tax_form_ || form_entry(f).current_copy == current_copies_[f]) continue;
    if (load_definition(f) == 1) switch_copy(f, current_copies_[f]);
  }
  if (is_tax_form(tax_form_)) {
    // Done even when its copy number is unchanged, since the loop may have loaded other forms.
    load_definition(tax_form_);
    switch_copy(tax_form_, current_copies_[tax_form_]);
  }
  if (shown_form_ == kScreens) select_form(kScreens);
}

}  // namespace forms
