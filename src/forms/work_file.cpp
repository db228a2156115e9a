#include "forms/work_file.h"

#include <cstring>

#include "config/options_state.h"
#include "forms/copies_state.h"
#include "forms/work_file_state.h"
#include "platform/machine.h"
#include "screen/disk_space.h"
#include "screen/text.h"

namespace forms {

namespace {

platform::Disk& disk() {
  return platform::machine().disk;
}

// A fresh private file at WorkFilePath, remembered as this run's work file.
int create_fresh() {
  auto& copies = forms::copies_state();
  copies.work_file_mirror.clear();
  const char* path = forms::work_file_state().WorkFilePath;
  // A work file left at an earlier name (the temporary folder was changed) goes.
  if (copies.work_file_created[0] != 0 && std::strcmp(copies.work_file_created, path) != 0)
    disk().remove(copies.work_file_created);
  copies.work_file_created[0] = 0;
  int handle = disk().create_private(path);
  if (handle >= 0) {
    std::strncpy(copies.work_file_created, path, sizeof copies.work_file_created - 1);
    copies.work_file_created[sizeof copies.work_file_created - 1] = 0;
  }
  return handle;
}

bool created_this_run() {
  const char* created = forms::copies_state().work_file_created;
  return created[0] != 0 && std::strcmp(created, forms::work_file_state().WorkFilePath) == 0;
}

}  // namespace

int create_work_file() {
  auto& frame = forms::work_file_state();
  if (frame.WorkFileHandle >= 0) disk().close(frame.WorkFileHandle);
  frame.WorkFileHandle = -1;
  int handle = create_fresh();
  if (handle >= 0) frame.WorkFileHandle = static_cast<int16_t>(handle);
  return handle;
}

int open_work_file() {
  if (created_this_run()) {
    int handle = disk().open(forms::work_file_state().WorkFilePath, platform::OpenMode::read_write);
    if (handle != -platform::kErrFileNotFound) return handle;
  }
  return create_fresh();
}

int begin_work_file_access() {
  if (config::options_state().WorkFileMode == 1) return open_work_file();
  int handle = forms::work_file_state().WorkFileHandle;
  return handle >= 0 ? handle : create_work_file();
}

void end_work_file_access(int handle) {
  if (config::options_state().WorkFileMode == 1 && handle >= 0) disk().close(handle);
}

void delete_work_file() {
  auto& frame = forms::work_file_state();
  if (frame.WorkFileHandle >= 0) disk().close(frame.WorkFileHandle);
  frame.WorkFileHandle = -1;
  char* created = forms::copies_state().work_file_created;
  if (created[0] != 0) disk().remove(created);
  created[0] = 0;
  forms::copies_state().work_file_mirror.clear();
}

namespace {
bool mirror_in_use() {
  return config::options_state().WorkFileMode == 2;
}
bool mirror_covers(int32_t pos, int count) {
  const auto& mirror = forms::copies_state().work_file_mirror;
  return pos >= 0 && count >= 0 &&
         static_cast<size_t>(pos) + static_cast<size_t>(count) <= mirror.size();
}
}  // namespace

bool work_mirror_matches(int32_t pos, const uint8_t* bytes, int count) {
  return mirror_in_use() && mirror_covers(pos, count) &&
         std::memcmp(forms::copies_state().work_file_mirror.data() + pos, bytes,
                     static_cast<size_t>(count)) == 0;
}

bool work_mirror_read(int32_t pos, uint8_t* out, int count) {
  if (!mirror_in_use() || !mirror_covers(pos, count)) return false;
  std::memcpy(out, forms::copies_state().work_file_mirror.data() + pos, static_cast<size_t>(count));
  return true;
}

void work_mirror_store(int32_t pos, const uint8_t* bytes, int count) {
  if (!mirror_in_use() || pos < 0 || count < 0) return;
  auto& mirror = forms::copies_state().work_file_mirror;
  const size_t end = static_cast<size_t>(pos) + static_cast<size_t>(count);
  if (mirror.size() < end) mirror.resize(end);
  std::memcpy(mirror.data() + pos, bytes, static_cast<size_t>(count));
}

int32_t work_drive_free_bytes() {
  char drive = config::options_state().options.TempDir[0];
  auto probe = forms::copies_state().work_drive_free_bytes;
  return probe != nullptr ? probe(drive) : screen::disk_free_bytes(drive);
}

}  // namespace forms
