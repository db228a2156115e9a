/*
 * Text helpers that write into buffers whose capacity they are not told, so callers must leave
 * room for the terminator as well: n + 1 bytes for fill_text and copy_text.
 */
#include "screen/text.h"

#include <cstring>

#include "platform/machine.h"

namespace screen {

void fill_text(char* buffer, char ch, int n) {
  // A negative count cast to size_t would become a huge length.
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

void join_path(char* dest, const char* dir, const char* name, const char* ext) {
  char* out = dest;
  auto append = [&out](const char* text) {
    if (text == nullptr) return;
    for (; *text != '\0'; ++text)
      if (*text != ' ') *out++ = *text;
  };
  append(dir);
  // The length is taken before blanks are dropped: "C:\" has three characters and gets no
  // separator, "C:\TAX" has six and gets one.
  if (dir != nullptr && std::strlen(dir) > 3) *out++ = '\\';
  append(name);
  append(ext);
  *out = '\0';
}

}  // namespace screen
