#pragma once
// DOS file names for the disk layer: which bytes a name may hold, the 8.3 form, and
// the 11-character blank-padded form in which DOS matched search patterns.
#include <string>
#include <string_view>

namespace platform {

inline char upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// A byte a DOS name may hold (letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and
// the bytes from 80h up; never blanks, controls or separators).
bool valid_name_byte(unsigned char c);

// One component of a DOS path text as DOS stores it: upper case, the name cut to 8
// and the extension to 3 characters, a trailing dot dropped. False when the text is
// no possible name (empty name, two dots, a wildcard or another invalid byte).
bool normalize_component(std::string_view text, std::string& out);

// A host name that is a valid 8.3 name exactly (name 1-8, optional extension 1-3),
// upper-cased into `out`; false for every other host name.
bool listed_name(const char* host_name, std::string& out);

// The 11-character form: name blank-padded to 8, extension to 3.
void name_fcb(const std::string& dos_name, char out[11]);
void dots_fcb(const char* dots, char out[11]);  // "." and ".."
// A search pattern's 11-character form: "*" fills the rest of its part with "?".
// False when the pattern holds a byte no name or wildcard may hold.
bool pattern_fcb(std::string_view pattern, char out[11]);
bool fcb_matches(const char pattern[11], const char name[11]);

}  // namespace platform
