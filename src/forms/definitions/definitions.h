#pragma once
// Reading .S91 definitions into the working tables, the definition cache, the path
// rule and the far memory block.
namespace forms {

int load_definition(int form);
int read_definition(int form, const char* path);
void cache_definition(int form);
void restore_definition(int form);
// Directory (blanks removed, a backslash only when the directory as passed is
// longer than three characters), name and extension, blanks removed.
void join_path(char* dest, const char* dir, const char* name, const char* ext);
void set_up_far_memory();

}  // namespace forms
