#pragma once
// The one large block outside the program's data area (record homes and the
// definition cache) and the "largest free block" the system reports.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class Memory {
 public:
  // Largest free block in 16-byte units, as the system would report it.
  uint32_t largest_free_units() const { return largest_free_units_; }
  void set_largest_free_units(uint32_t units) { largest_free_units_ = units; }

  // Allocates units x 16 bytes, zeroed; null when more than the largest free block
  // is asked for. The block lives until the program ends (a second call replaces it).
  uint8_t* allocate_units(uint32_t units);

 private:
  uint32_t largest_free_units_ = 0x8000;  // 512 KiB, a generous DOS machine
  std::unique_ptr<uint8_t[]> block_;
};

}  // namespace platform
