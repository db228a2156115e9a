#include "forms/work_file.h"

#include <cstring>

#include "forms/definitions/definitions.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/text.h"

namespace forms {

namespace {

platform::Disk& disk() {
  return platform::machine().disk;
}

}  // namespace

void keep_work_file(int handle) {
  auto& copies = data().copies;
  disk().release(copies.work_file_kept);
  copies.work_file_kept = handle >= 0 ? disk().keep_open(handle) : -1;
}

namespace {

// A fresh private file at WorkFilePath, remembered as this run's work file.
int create_fresh() {
  auto& copies = data().copies;
  copies.work_file_mirror.clear();
  const char* path = data().frame.WorkFilePath;
  // A work file left at an earlier name (the temporary folder was changed) goes.
  if (copies.work_file_created[0] != 0 && std::strcmp(copies.work_file_created, path) != 0)
    disk().remove(copies.work_file_created);
  copies.work_file_created[0] = 0;
  int handle = disk().create_private(path);
  if (handle >= 0) {
    keep_work_file(handle);
    std::strncpy(copies.work_file_created, path, sizeof copies.work_file_created - 1);
    copies.work_file_created[sizeof copies.work_file_created - 1] = 0;
  }
  return handle;
}

bool created_this_run() {
  const char* created = data().copies.work_file_created;
  return created[0] != 0 && std::strcmp(created, data().frame.WorkFilePath) == 0;
}

}  // namespace

int create_work_file() {
  auto& frame = data().frame;
  if (frame.WorkFileHandle >= 0) disk().close(frame.WorkFileHandle);
  frame.WorkFileHandle = -1;
  int handle = create_fresh();
  if (handle >= 0) frame.WorkFileHandle = static_cast<int16_t>(handle);
  return handle;
}

int open_work_file() {
  if (created_this_run()) {
    // Gone or replaced, it no longer holds the copies: a fresh file in its place would
    // give them back empty, another's would give them another's values.
    int handle = disk().open(data().frame.WorkFilePath, platform::OpenMode::read_write);
    if (handle >= 0 && !disk().same_file(handle, data().copies.work_file_kept)) {
      disk().close(handle);
      return -platform::kErrAccessDenied;
    }
    return handle;
  }
  return create_fresh();
}

int begin_work_file_access() {
  if (data().options.WorkFileMode == 1) return open_work_file();
  int handle = data().frame.WorkFileHandle;
  return handle >= 0 ? handle : create_work_file();
}

void end_work_file_access(int handle) {
  if (data().options.WorkFileMode == 1 && handle >= 0) disk().close(handle);
}

void delete_work_file() {
  auto& frame = data().frame;
  if (frame.WorkFileHandle >= 0) disk().close(frame.WorkFileHandle);
  frame.WorkFileHandle = -1;
  char* created = data().copies.work_file_created;
  if (created[0] != 0) disk().remove(created);
  created[0] = 0;
  keep_work_file(-1);
  data().copies.work_file_mirror.clear();
}

namespace {
bool mirror_in_use() {
  return data().options.WorkFileMode == 2;
}
bool mirror_covers(int32_t pos, int count) {
  const auto& mirror = data().copies.work_file_mirror;
  return pos >= 0 && count >= 0 &&
         static_cast<size_t>(pos) + static_cast<size_t>(count) <= mirror.size();
}
}  // namespace

bool work_mirror_matches(int32_t pos, const uint8_t* bytes, int count) {
  return mirror_in_use() && mirror_covers(pos, count) &&
         std::memcmp(data().copies.work_file_mirror.data() + pos, bytes,
                     static_cast<size_t>(count)) == 0;
}

bool work_mirror_read(int32_t pos, uint8_t* out, int count) {
  if (!mirror_in_use() || !mirror_covers(pos, count)) return false;
  std::memcpy(out, data().copies.work_file_mirror.data() + pos, static_cast<size_t>(count));
  return true;
}

void work_mirror_store(int32_t pos, const uint8_t* bytes, int count) {
  if (!mirror_in_use() || pos < 0 || count < 0) return;
  auto& mirror = data().copies.work_file_mirror;
  const size_t end = static_cast<size_t>(pos) + static_cast<size_t>(count);
  if (mirror.size() < end) mirror.resize(end);
  std::memcpy(mirror.data() + pos, bytes, static_cast<size_t>(count));
}

namespace {
// The lock belongs to the running program, not to one return: it is kept outside the
// program's data.
int g_temp_lock = -1;
char g_temp_lock_path[96] = {};
}  // namespace

bool lock_temp_folder(const char* temp_dir) {
  char path[sizeof g_temp_lock_path];
  join_path(path, temp_dir, "TEMP!", ".LCK");
  if (g_temp_lock >= 0 && std::strcmp(path, g_temp_lock_path) == 0) return true;
  const int token = disk().lock_file(path);
  if (token == -platform::kErrSharingViolation) return false;
  // A folder that takes no lock file (missing, read-only) holds no work file either:
  // making one there fails on its own, with its message.
  if (token < 0) return true;
  unlock_temp_folder();
  g_temp_lock = token;
  std::memcpy(g_temp_lock_path, path, sizeof path);
  return true;
}

void unlock_temp_folder() {
  disk().remove_lock_file(g_temp_lock_path, g_temp_lock);
  g_temp_lock = -1;
  g_temp_lock_path[0] = 0;
}

int32_t work_drive_free_bytes() {
  char drive = data().options.options.TempDir[0];
  auto probe = data().copies.work_drive_free_bytes;
  return probe != nullptr ? probe(drive) : screen::disk_free_bytes(drive);
}

}  // namespace forms
