#pragma once
// Reads a printer stream byte by byte for the interpreters, from memory or from a
// source read as it goes (a pipe, a port, a file of any length). Every read says
// whether the bytes were there; a sequence that runs past the end is a truncated one.
// A stream holds at most kMaxInput bytes: what follows is not read, and cut() says so.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// The control codes both printer languages read, by name.
namespace control {
constexpr uint8_t kNul = 0;
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kVerticalTab = 11;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kShiftOut = 14;  // Epson: double width for the line; PCL: secondary font
constexpr uint8_t kShiftIn = 15;   // Epson: condensed; PCL: primary font
constexpr uint8_t kDc1 = 17;
constexpr uint8_t kDc2 = 18;  // Epson: condensed off
constexpr uint8_t kDc3 = 19;
constexpr uint8_t kDc4 = 20;  // Epson: double width off
constexpr uint8_t kCancel = 24;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDelete = 127;
}  // namespace control

// Where a read stream's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes into `to`; 0 at the end of the bytes (or on an error the source
  // keeps for its owner).
  virtual size_t read(uint8_t* to, size_t n) = 0;
};

class ByteStream {
 public:
  // The longest run of bytes take() gives at once.
  static constexpr size_t kMaxTake = size_t{256} * 1024;
  // The most bytes one printout is read from.
  static constexpr uint64_t kMaxInput = uint64_t{256} * 1024 * 1024;

  explicit ByteStream(std::string_view bytes)
      : data_(reinterpret_cast<const uint8_t*>(bytes.data())),
        end_(std::min<uint64_t>(bytes.size(), kMaxInput)),
        cut_(bytes.size() > kMaxInput) {}
  // `max_input` bytes at most are read from the source.
  explicit ByteStream(ByteSource& source, uint64_t max_input = kMaxInput)
      : source_(&source), max_input_(max_input) {}
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  bool next(uint8_t& b) {
    if (at_ >= end_ && !fill(1)) [[unlikely]]
      return false;
    b = data_[at_++];
    return true;
  }
  bool peek(uint8_t& b) {
    if (at_ >= end_ && !fill(1)) [[unlikely]]
      return false;
    b = data_[at_];
    return true;
  }
  // The next n bytes (n at most kMaxTake), or false (and nothing taken) when fewer
  // remain. They stay valid up to the next read.
  bool take(size_t n, const uint8_t*& p) {
    if (n > kMaxTake || (end_ - at_ < n && !fill(n))) return false;
    p = data_ + at_;
    at_ += n;
    return true;
  }
  // Passes over the next n bytes of any number; false when fewer remain.
  bool skip(uint64_t n) {
    while (n > 0) {
      if (at_ >= end_ && !fill(1)) return false;
      const size_t step = static_cast<size_t>(std::min<uint64_t>(n, end_ - at_));
      at_ += step;
      n -= step;
    }
    return true;
  }
  // A 16-bit count, low byte first.
  bool next_u16(size_t& v) {
    uint8_t lo = 0, hi = 0;
    if (!next(lo) || !next(hi)) return false;
    v = lo + 256u * hi;
    return true;
  }
  // The number of bytes read so far.
  uint64_t position() const { return base_ + at_; }
  // Whether the bytes went on past kMaxInput.
  bool cut() const { return cut_; }

  // From now on every byte read is appended to `to`, up to `limit` bytes; past it the
  // copy stops and overflowed() says so.
  void start_copy(std::string& to, size_t limit) {
    copy_ = &to;
    copy_limit_ = limit;
    copy_from_ = at_;
    overflow_ = false;
  }
  void stop_copy() {
    if (copy_) flush_copy();
    copy_ = nullptr;
  }
  bool overflowed() const { return overflow_; }

 private:
  // The bytes read since the copy began or was last flushed go to the copy.
  void flush_copy() {
    const size_t n = at_ - copy_from_;
    if (!overflow_ && copy_->size() + n > copy_limit_) overflow_ = true;
    if (!overflow_) copy_->append(reinterpret_cast<const char*>(data_) + copy_from_, n);
    copy_from_ = at_;
  }

  // Makes at least n bytes ready at at_, reading more from the source.
  [[gnu::noinline]] bool fill(size_t n) {
    if (!source_) return false;
    if (copy_) flush_copy();  // before the bytes read move away
    if (at_ > 0) {            // what is left moves to the front
      std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
      base_ += at_;
      end_ -= at_;
      at_ = 0;
      copy_from_ = 0;
    }
    const size_t want = std::max(n, kChunk);
    if (buffer_.size() < want) buffer_.resize(want);
    data_ = buffer_.data();
    while (end_ < n && !done_) {
      const uint64_t room = max_input_ - (base_ + end_);
      if (room == 0) {
        uint8_t probe = 0;  // the stream is cut only when there is more
        cut_ = source_->read(&probe, 1) > 0;
        done_ = true;
        break;
      }
      const size_t got =
          source_->read(buffer_.data() + end_,
                        static_cast<size_t>(std::min<uint64_t>(buffer_.size() - end_, room)));
      if (got == 0) done_ = true;
      end_ += got;
    }
    return end_ >= n;
  }

  static constexpr size_t kChunk = 64 * 1024;

  const uint8_t* data_ = nullptr;
  size_t end_ = 0;     // bytes held at data_
  size_t at_ = 0;      // the next byte's place at data_
  uint64_t base_ = 0;  // bytes read before data_[0]
  bool cut_ = false;
  ByteSource* source_ = nullptr;
  uint64_t max_input_ = kMaxInput;
  std::vector<uint8_t> buffer_;
  bool done_ = false;
  std::string* copy_ = nullptr;
  size_t copy_limit_ = 0;
  size_t copy_from_ = 0;  // where at data_ the bytes not yet copied begin
  bool overflow_ = false;
};

}  // namespace render
