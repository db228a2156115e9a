#pragma once
// Small helpers on NUL-ended texts, blank-padded fields and DOS paths.
#include <cstddef>
#include <cstdint>

namespace screen {

void fill_text(char* buffer, char ch, int n);
int find_char(const char* text, int start, char ch);
void copy_text(char* dest, const char* source, int n);
int count_blanks(const char* text);
void trim_trailing_blanks(char* text);

// Directory (blanks removed, a backslash only when the directory as passed is
// longer than three characters), name and extension, blanks removed. dest must hold
// the three texts and a backslash.
void join_path(char* dest, const char* dir, const char* name, const char* ext);

}  // namespace screen
