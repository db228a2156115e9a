#pragma once
// Reads a printer stream byte by byte for the interpreters. Every read says whether
// the bytes were there; a sequence that runs past the end is a truncated one.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace render {

class ByteStream {
 public:
  explicit ByteStream(std::string_view bytes)
      : data_(reinterpret_cast<const uint8_t*>(bytes.data())), size_(bytes.size()) {}
  bool at_end() const { return at_ >= size_; }
  bool next(uint8_t& b) {
    if (at_ >= size_) return false;
    b = data_[at_++];
    return true;
  }
  bool peek(uint8_t& b) const {
    if (at_ >= size_) return false;
    b = data_[at_];
    return true;
  }
  // The next n bytes, or false (and nothing taken) when fewer remain.
  bool take(size_t n, const uint8_t*& p) {
    if (size_ - at_ < n) return false;
    p = data_ + at_;
    at_ += n;
    return true;
  }
  // A 16-bit count, low byte first.
  bool next_u16(size_t& v) {
    uint8_t lo = 0, hi = 0;
    if (!next(lo) || !next(hi)) return false;
    v = lo + 256u * hi;
    return true;
  }
  void skip_to_end() { at_ = size_; }
  size_t position() const { return at_; }
  // The bytes from `from` up to `to`; empty when the two are out of order.
  std::string_view slice(size_t from, size_t to) const {
    to = to < size_ ? to : size_;
    if (from >= to) return {};
    return {reinterpret_cast<const char*>(data_) + from, to - from};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace render
