#include "screen/text_stream.h"

#include "platform/machine.h"

namespace screen {

TextStream::~TextStream() {
  close();
}

bool TextStream::open(const char* dos_path) {
  close();
  const int handle = platform::machine().disk.open(dos_path, platform::OpenMode::read);
  if (handle < 0) {
    error_ = -handle;
    return false;
  }
  handle_ = handle;
  error_ = 0;
  return true;
}

int TextStream::get_byte() {
  if (handle_ < 0) return -1;
  if (position_ >= length_) {
    const int got = platform::machine().disk.read(handle_, buffer_, sizeof buffer_);
    if (got <= 0) {
      if (got < 0) error_ = -got;
      length_ = position_ = 0;
      return -1;
    }
    length_ = got;
    position_ = 0;
  }
  return buffer_[position_++];
}

void TextStream::close() {
  if (handle_ >= 0) platform::machine().disk.close(handle_);
  handle_ = -1;
  length_ = position_ = 0;
}

// The line reader stores at most capacity - 1 characters and always ends the buffer,
// also when the file ends before a line feed: a line that is longer than the buffer
// is cut and the rest of it, up to its line feed, is skipped, so an unexpected file
// can never overrun a caller's buffer.
int read_line(char* buffer, size_t capacity, TextStream& stream) {
  size_t stored = 0;
  for (;;) {
    const int byte = stream.get_byte();
    if (byte < 0) {
      if (capacity > 0) buffer[stored] = '\0';
      return 0;
    }
    if (byte == '\n') {
      if (capacity > 0) buffer[stored] = '\0';
      return 1;
    }
    if (byte == '\r') continue;
    if (stored + 1 < capacity) buffer[stored++] = static_cast<char>(byte);
  }
}

}  // namespace screen
