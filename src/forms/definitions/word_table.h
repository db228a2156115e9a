#pragma once
// The word table of page texts, shared by the page drawing, the print composition and
// the page compiler.
#include <cstdint>

namespace forms {

// The words that bytes 7Fh..AFh of page texts stand for (element code - 7Fh); codes
// A9h and AAh stand for themselves. Shared with the print composition.
constexpr uint8_t kFirstWordCode = 0x7F;
constexpr int kWordCount = 49;
extern const char* const WordTable[kWordCount];

}  // namespace forms
