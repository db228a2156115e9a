#pragma once
// The ReturnList: the return (or federal) files of one directory, as last read.
#include <cstdint>

namespace returns {

constexpr int kMaxListed = 500;

struct ReturnListEntry {
  char name[10] = {};  // without extension, at most 8 characters
  uint16_t date = 0;   // packed directory date
  uint16_t time = 0;   // packed directory time
};

struct ReturnListState {
  ReturnListEntry ReturnList[kMaxListed];
  int ReturnListCount = 0;
  bool ReturnListStale = true;
  char list_dir[80] = {};  // directory and extension the cached list was read for
  char list_ext[8] = {};
  char Marks[kMaxListed + 1] = {};
};

}  // namespace returns
