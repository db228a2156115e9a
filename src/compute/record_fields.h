#pragma once
// Field access over a form's record bytes through the record layout, for the
// computations. Field numbers are the fixed numbers of the layouts.
#include <cstdint>

#include "compute/results_state.h"
#include "forms/record_layouts.h"
#include "forms/records.h"

namespace compute {

class RecordFields {
 public:
  RecordFields(int form, uint8_t* record)
      : fields_(forms::record_layout(form)->fields), record_(record) {}

  uint8_t* at(int field) const { return record_ + fields_[field].offset; }
  int room(int field) const { return fields_[field].room; }
  Money money(int field) const { return forms::get_i32(at(field)); }
  void set_money(int field, Money v) const { forms::put_i32(at(field), v); }
  int16_t i16(int field) const { return forms::get_i16(at(field)); }
  void set_i16(int field, int16_t v) const { forms::put_i16(at(field), v); }
  char ch(int field) const { return static_cast<char>(*at(field)); }
  void set_ch(int field, char c) const { *at(field) = static_cast<uint8_t>(c); }
  // Writes the text and its terminator, cut to the field's room.
  void set_text(int field, const char* text) const {
    uint8_t* p = at(field);
    int room = fields_[field].room, i = 0;
    for (; i + 1 < room && text[i] != '\0'; ++i) p[i] = static_cast<uint8_t>(text[i]);
    if (room > 0) p[i] = 0;
  }
  void clear_money(int first, int last) const {
    for (int f = first; f <= last; ++f) set_money(f, 0);
  }

 private:
  const forms::FieldLayout* fields_;
  uint8_t* record_;
};

}  // namespace compute
