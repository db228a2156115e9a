#pragma once
// What a definition describes: the labels and fields of a page, how a field is bound to
// its storage, the field types and the sizes of the working tables.
#include <cstdint>

namespace forms {

struct LabelDescriptor {
  uint8_t position = 0;  // bits 0-4 row, bit 5 selectable, bits 6-7 colour class
  uint8_t column = 0;
  char* text = nullptr;  // NUL-ended, in the string block
};

struct FieldDescriptor {
  uint8_t row = 0;
  uint8_t column = 0;
  uint8_t type = 0;  // bits 0-3 type, bit 6 alternate colour, bit 7 protected
  uint8_t width = 0;
  uint8_t support_form = 0;
  char* line_label = nullptr;  // in the StringPool; null when none
  uint8_t* storage = nullptr;  // set by the field binding, never by the reader
  // Bytes at `storage` the binding gave the field; every read and store of its value
  // stays inside them (0: bound without a room, the whole value is taken).
  uint16_t room = 0;
};

// Bytes of the field's storage a value of `wanted` bytes may take: fewer when the
// binding gave less room.
inline int room_for(const FieldDescriptor& field, int wanted) {
  return field.room != 0 && field.room < wanted ? field.room : wanted;
}

// A field's binding, kept to be put back.
struct Binding {
  uint8_t* storage = nullptr;
  uint16_t room = 0;
};
inline Binding binding_of(const FieldDescriptor& field) {
  return {field.storage, field.room};
}
inline void rebind(FieldDescriptor& field, const Binding& binding) {
  field.storage = binding.storage;
  field.room = binding.room;
}

// Binds a field to `room` bytes at `storage` (nullptr: unbound).
inline void bind_storage(FieldDescriptor& field, void* storage, int room) {
  field.storage = static_cast<uint8_t*>(storage);
  field.room = static_cast<uint16_t>(storage == nullptr || room < 0 ? 0 : room);
}

// Field type codes.
enum FieldType : uint8_t {
  kTypeA = 0,        // text of the field's width
  kTypeB = 1,        // one character
  kTypeY = 2,        // yes/no
  kTypeI = 3,        // 16-bit whole number
  kTypeN = 4,        // 32-bit whole number
  kTypeMoney = 5,    // "$"
  kTypePercent = 6,  // "%"
  kTypeZ = 7,        // money, zero shown as 0.00
  kTypeAt = 8,       // "@"
  kTypeX = 9,        // whole amount stored in hundredths
};
// Bits of a field's type byte above its type number, and of a label's position byte
// below its colour class.
constexpr uint8_t kFieldAlternate = 0x40;
constexpr uint8_t kFieldProtected = 0x80;
constexpr uint8_t kLabelRowBits = 0x1F;
constexpr uint8_t kLabelSelectable = 0x20;

constexpr int kScreenStringBlock = 6000;
constexpr int kScreenLabels = 255;
constexpr int kScreenFields = 255;
constexpr int kFormStringBlock = 6500;
constexpr int kFormLabels = 200;
constexpr int kFormFields = 200;
constexpr int kStringPoolSize = 2600;
constexpr int kCacheUnits = 3000;

}  // namespace forms
