/*
 * Brings DOS path parts, host file names and search patterns into one upper-case 8.3 form, as text
 * or as 11 blank-padded characters, so that a search becomes a comparison place by place. The text
 * functions split at the first dot and test bytes with valid_name_byte. A directory search would
 * pair pattern_fcb with name_fcb or dots_fcb and pass both results to fcb_matches.
 */
#include "platform/disk_names.h"

#include <cstring>

namespace platform {

bool valid_name_byte(unsigned char c) {
  // This test must precede strchr, which would find a zero byte as the string's terminator.
  if (c < 0x21 || c == 0x7F) return false;
  if (c >= 0x80) return true;
  return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

namespace {

bool valid_part(std::string_view part) {
  for (char c : part)
    if (!valid_name_byte(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper_ascii(c);
  return out;
}

// Fills `width` places from a pattern part; false on a byte that cannot appear.
bool fill_pattern(std::string_view part, char* out, size_t width) {
  size_t i = 0;
  for (char c : part) {
    // Bytes beyond the width, like those after a "*", are dropped unchecked.
    if (i == width) break;
    if (c == '*') {
      while (i < width) out[i++] = '?';
      break;
    }
    if (c != '?' && !valid_name_byte(static_cast<unsigned char>(c))) return false;
    out[i++] = upper_ascii(c);
  }
  while (i < width) out[i++] = ' ';
  return true;
}

}  // namespace

bool normalize_component(std::string_view text, std::string& out) {
  const size_t dot = text.find('.');
  std::string_view name = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (name.empty() || ext.find('.') != std::string_view::npos) return false;
  // The whole parts are checked before cutting: "readme.text" becomes "README.TEX", but a bad
  // ninth byte still fails.
  if (!valid_part(name) || !valid_part(ext)) return false;
  out = upper(name.substr(0, 8));
  if (!ext.empty()) out += "." + upper(ext.substr(0, 3));
  return true;
}

bool listed_name(const char* host_name, std::string& out) {
  std::string_view text(host_name);
  const size_t dot = text.find('.');
  std::string_view name = text.substr(0, dot);
  // Longer names are refused, not cut. A second dot fails too, as valid_part rejects dots in the
  // extension.
  if (name.empty() || name.size() > 8 || !valid_part(name)) return false;
  if (dot != std::string_view::npos) {
    std::string_view ext = text.substr(dot + 1);
    if (ext.empty() || ext.size() > 3 || !valid_part(ext)) return false;
  }
  out = upper(text);
  return true;
}

void name_fcb(const std::string& dos_name, char out[11]) {
  std::memset(out, ' ', 11);
  const size_t dot = dos_name.find('.');
  const std::string_view all(dos_name);
  const std::string_view name = all.substr(0, dot);
  std::memcpy(out, name.data(), name.size() < 8 ? name.size() : 8);
  if (dot != std::string::npos) {
    const std::string_view ext = all.substr(dot + 1);
    std::memcpy(out + 8, ext.data(), ext.size() < 3 ? ext.size() : 3);
  }
}

void dots_fcb(const char* dots, char out[11]) {
  std::memset(out, ' ', 11);
  std::memcpy(out, dots, std::strlen(dots) < 2 ? std::strlen(dots) : 2);
}

bool pattern_fcb(std::string_view pattern, char out[11]) {
  if (pattern.empty()) return false;
  if (pattern == "." || pattern == "..") {
    dots_fcb(pattern == "." ? "." : "..", out);
    return true;
  }
  const size_t dot = pattern.find('.');
  const std::string_view name = pattern.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  // Without a dot the extension becomes three blanks, so "*" matches only names that have no
  // extension.
  return fill_pattern(name, out, 8) && fill_pattern(ext, out + 8, 3);
}

bool fcb_matches(const char pattern[11], const char name[11]) {
  for (int i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

}  // namespace platform
