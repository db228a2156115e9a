/*
 * Hands out one zeroed block, within the reported limit.
 */
#include "platform/memory.h"

#include <new>

namespace platform {

uint8_t* Memory::allocate_units(uint32_t units) {
  if (units > largest_free_units_) return nullptr;
  // Zero units still get 16 bytes, so null means failure.
  const size_t bytes = static_cast<size_t>(units == 0 ? 1 : units) * 16;
  block_.reset(new (std::nothrow) uint8_t[bytes]());
  return block_.get();
}

}  // namespace platform
