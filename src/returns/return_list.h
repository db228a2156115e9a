#pragma once
// The return list (load, prime, copy, delete, restore, print) and the file menu.
#include <cstdint>

namespace returns {

// 1: confirmed with Enter (at least one entry marked); 27: Esc or F10; 0: no such file.
int choose_returns(const char* dir, const char* ext, char mode, char* marks);
int read_return_list(const char* dir, const char* ext);
int return_list_screen(int count, char mode, char* marks);
void format_file_date(uint16_t packed, char* text);
void format_file_time(uint16_t packed, char* text);
void file_menu();
int copy_returns();
int delete_returns();
int restore_backups();

}  // namespace returns
