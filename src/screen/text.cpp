#include "screen/text.h"

#include <cstring>

#include "platform/machine.h"

namespace screen {

void fill_text(char* buffer, char ch, int n) {
  if (n < 0) n = 0;
  std::memset(buffer, static_cast<unsigned char>(ch), static_cast<size_t>(n));
  buffer[n] = '\0';
}

// A start index past the end of the text finds nothing (the text's end comes first)
// rather than reading beyond its terminator.
int find_char(const char* text, int start, char ch) {
  if (start < 0) start = 0;
  const size_t length = std::strlen(text);
  for (size_t i = static_cast<size_t>(start); i < length; ++i) {
    if (text[i] == ch) return static_cast<int>(i);
  }
  return -1;
}

void copy_text(char* dest, const char* source, int n) {
  int i = 0;
  for (; i < n && source[i] != '\0'; ++i) dest[i] = source[i];
  dest[i] = '\0';
}

int count_blanks(const char* text) {
  int blanks = 0;
  for (; *text != '\0'; ++text) blanks += *text == ' ';
  return blanks;
}

void trim_trailing_blanks(char* text) {
  size_t end = std::strlen(text);
  while (end > 0 && text[end - 1] == ' ') --end;
  text[end] = '\0';
}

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

namespace {

int drive_number(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
}

}  // namespace

// Free and total space come saturated at 2,147,483,647 bytes from the disk layer, so a
// large modern disk never reads as full or negative.
int32_t disk_free_bytes(char drive_letter) {
  const int drive = drive_number(drive_letter);
  return drive == 0 ? -1 : platform::machine().disk.free_bytes(drive);
}

int32_t disk_total_bytes(char drive_letter) {
  const int drive = drive_number(drive_letter);
  return drive == 0 ? -1 : platform::machine().disk.total_bytes(drive);
}

void join_path(char* dest, const char* dir, const char* name, const char* ext) {
  char* out = dest;
  auto append = [&out](const char* text) {
    if (text == nullptr) return;
    for (; *text != '\0'; ++text)
      if (*text != ' ') *out++ = *text;
  };
  append(dir);
  if (dir != nullptr && std::strlen(dir) > 3) *out++ = '\\';
  append(name);
  append(ext);
  *out = '\0';
}

}  // namespace screen
