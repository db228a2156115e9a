#pragma once
// The return list (load, prime, copy, delete, restore, print) and the file menu.
#include <cstdint>

namespace dialogs {

// Mode characters of the list: "C" load one return, "M" prime from one federal
// return, "O" copy, "D" delete, "R" restore from backups, "P" print.
//
// `marks` holds kMaxListed + 1 bytes: the list fills it with blanks and a "+" for
// every chosen entry of ReturnList (dialogs::return_list_state().Marks serves every caller).

// 1: confirmed with Enter (at least one entry marked); kKeyEsc: Esc or F10; 0: no such file
// (message 13, or 10 after a disk error, has been shown). F3 on the list asks for
// another directory and lists it; it becomes the options' return directory (mode
// "M": federal directory) for the rest of the run.
int choose_returns(const char* dir, const char* ext, char mode, char* marks);
// The directory dialog of F3 on a list (screen 22), offering `dir`: true when the
// user gave a directory that fits `room` bytes (it is then in `dir`), false on Esc.
bool ask_list_directory(char* dir, int room);
// Fills the ReturnList from the ordinary files "*" + ext of dir, or keeps the cached
// list when it is still good; returns ReturnListCount (at most kMaxListed).
int read_return_list(const char* dir, const char* ext);
// Runs the list screen over the first `count` entries: 0 for Enter, else the key that
// left it, kKeyEsc, kKeyF10 or kKeyF3 (ReturnListStale is then set).
int return_list_screen(int count, char mode, char* marks);
// "MM-DD-YY" and "HH:MM" of packed directory values; `text` holds 9 and 6 bytes.
// The year is shown in two digits (2005 as 05).
void format_file_date(uint16_t packed, char* text);
void format_file_time(uint16_t packed, char* text);
// The taxpayer name of entry `index` for row `row` (0..15) of the list screen, read
// from the "H" record at the head of the entry's .PA1 (mode "M": .R91) file; 25
// blanks when the file cannot be read or does not begin with one.
void read_list_name(int index, int row, char mode);

// The return file menu (main menu "5", the editor's Alt-F and menu item "8").
void file_menu();
// Each returns what choose_returns returned.
int copy_returns();
int delete_returns();
int restore_backups();

// The path of a list entry's file: directory, name and extension joined as
// join_path does, a doubled backslash (a drive root in a blank-padded field) made
// single. False, with an empty path, when it would not fit `size` bytes.
bool list_file_path(char* out, int size, const char* dir, const char* name, const char* ext);

// Loads the return named ReturnName (returns::load_return, "Re-calculating..." shown
// while it is recalculated); a failed load shows its message (10, 19 or 28), which
// stays on row 24. Returns 1 when the return is loaded, else 0.
int load_named_return();

// The return menu's "2": the list of ".PA1" files of ReturnDir, then load_return on
// the first marked one. 1: loaded (the caller opens the editor on CopyTable entry 0);
// kKeyEsc: the user left the list, or loading failed (its message stays on row 24); 0: the
// list had no returns (the list said so).
int load_return_command();

}  // namespace dialogs
