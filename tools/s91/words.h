#pragma once
// The word table of page texts (bytes 7Fh to AFh) and the packing of label texts.
#include <string>
#include <string_view>

namespace s91 {

constexpr unsigned char kFirstWordCode = 0x7F;
constexpr unsigned char kLastWordCode = 0xAF;

// The word a code stands for; empty for codes outside 7Fh..AFh and for A9h and AAh,
// which stand for themselves.
std::string_view word_of(unsigned char code);
// The code of a word (exact, case-sensitive), or -1.
int code_of_word(std::string_view word);
// True when the byte would be shown as a word rather than as itself.
bool is_word_code(unsigned char byte);

// Packs plain label bytes: runs of four or more equal bytes become the "<" repeat
// (count, byte) when `repeats`, and words of the table their codes when `words`,
// longest word first. The input holds no "<" and no word-code bytes.
std::string pack_text(std::string_view plain, bool repeats, bool words);

}  // namespace s91
