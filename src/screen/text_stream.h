#pragma once
// A buffered text stream over the disk layer and the shared line reader.
#include <cstddef>
#include <cstdint>

namespace screen {

// A file opened for reading through the disk layer, read one byte at a time through
// a buffer. Closed by close() or the destructor.
class TextStream {
 public:
  TextStream() = default;
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;
  bool open(const char* dos_path);
  bool is_open() const { return handle_ >= 0; }
  int get_byte();  // 0..255, or -1 at the end of the file or on an error
  void close();
  // The DOS error code of the failed open or read (platform::DosError); 0 when none.
  int error() const { return error_; }

 private:
  int handle_ = -1;
  int error_ = 0;
  uint8_t buffer_[512];
  int length_ = 0, position_ = 0;
};

// 1 when a line was read (NUL-ended, carriage returns dropped); 0 when the end of
// the file or an error came before a line feed (a last line without a line feed is
// never delivered as a line; the buffer then holds what came, ended). Never writes
// more than capacity bytes: a longer line is cut to capacity - 1 characters and the
// rest of it, up to its line feed, is skipped.
int read_line(char* buffer, size_t capacity, TextStream& stream);

}  // namespace screen
