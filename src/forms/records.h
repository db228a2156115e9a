#pragma once
// Form records: binding fields to storage, selecting the current form, the shared
// record buffer, clearing a form, resetting the copy state for a new return, and
// little-endian access to record bytes.
#include <cstdint>
#include <cstring>

namespace forms {

void bind_fields(int form);
void select_form(int form);
void make_resident(int form);
int clear_form(int form);
void reset_return_state();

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
