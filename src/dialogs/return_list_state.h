#pragma once
// The ReturnList: the return (or federal) files of one directory, as last read, and
// what the list screen shows on its 16 rows.
#include <cstdint>

namespace dialogs {

constexpr int kMaxListed = 500;
constexpr int kListRows = 16;

struct ReturnListEntry {
  char name[10] = {};  // without extension, at most 8 characters
  uint16_t date = 0;   // packed directory date
  uint16_t time = 0;   // packed directory time
};

// The texts one row of the list screen shows beside the entry's name (41 bytes).
struct ListRow {
  char taxpayer[26] = {};  // 25 characters and a terminator
  char date[9] = {};       // "MM-DD-YY"
  char time[6] = {};       // "HH:MM"
};

struct ReturnListState {
  ReturnListEntry ReturnList[kMaxListed];
  int ReturnListCount = 0;
  bool ReturnListStale = true;
  char list_dir[80] = {};  // directory and extension the cached list was read for
  char list_ext[8] = {};
  char Marks[kMaxListed + 1] = {};

  ListRow rows[kListRows];
  // What rows past the last entry show: a blank mark and empty texts.
  char blank_mark[2] = " ";
  char empty_text[1] = {};
};

// This room's part of the program-wide data area (program_data.h).
ReturnListState& return_list_state();

}  // namespace dialogs
