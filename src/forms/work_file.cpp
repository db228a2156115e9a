/*
 * Stores form copies in a scratch file, each in a slot made of its record followed by its
 * LinkBytes. save_copy and load_copy get a handle from begin_work_file_access, have
 * load_definition make the copy's form current, move one slot between the current tables and the
 * file, and give the handle to end_work_file_access. Depending on the options, one handle is held
 * between accesses, with an image of the file in memory, or the file is opened for each access. A
 * failed save or load leaves a flag for take_work_file_fault. The folder lock keeps two running
 * programs from sharing one file.
 */
#include "forms/work_file.h"

#include <algorithm>
#include <cstring>

#include "config/options.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/records_state.h"
#include "forms/work_file_state.h"
#include "platform/machine.h"
#include "screen/disk_space.h"
#include "screen/text.h"

namespace forms {

// The file kept before is released first, so at most one is remembered. open_work_file compares
// what it opens with this one through same_file; the handle itself stays the caller's to close.
void keep_work_file(int handle) {
  auto& copies = forms::copies_state();
  platform::machine().disk.release(copies.work_file_kept);
  copies.work_file_kept = handle >= 0 ? platform::machine().disk.keep_open(handle) : -1;
}

namespace {

// A fresh private file at WorkFilePath, remembered as this run's work file.
int create_fresh() {
  auto& copies = forms::copies_state();
  // A new file is empty. Bytes of the old one left in the image could make save_copy find a match
  // and skip a write the new file needs.
  copies.work_file_mirror.clear();
  const char* path = forms::work_file_state().WorkFilePath;
  // A work file left at an earlier name (the temporary folder was changed) goes.
  if (copies.work_file_created[0] != 0 && std::strcmp(copies.work_file_created, path) != 0)
    platform::machine().disk.remove(copies.work_file_created);
  // Forgotten before the attempt, so that a failed creation leaves no name behind for
  // created_this_run or delete_work_file to act on.
  copies.work_file_created[0] = 0;
  int handle = platform::machine().disk.create_private(path);
  if (handle >= 0) {
    keep_work_file(handle);
    std::strncpy(copies.work_file_created, path, sizeof copies.work_file_created - 1);
    copies.work_file_created[sizeof copies.work_file_created - 1] = 0;
  }
  return handle;
}

// False also after set_work_file_path has named another place: open_work_file then creates a file
// there, and create_fresh removes the one at the earlier name.
bool created_this_run() {
  const char* created = forms::copies_state().work_file_created;
  return created[0] != 0 && std::strcmp(created, forms::work_file_state().WorkFilePath) == 0;
}

}  // namespace

int create_work_file() {
  auto& frame = forms::work_file_state();
  if (frame.WorkFileHandle >= 0) platform::machine().disk.close(frame.WorkFileHandle);
  frame.WorkFileHandle = -1;
  // WorkFileHandle is already -1 here, so a failure leaves no closed handle behind to be used
  // again.
  int handle = create_fresh();
  if (handle >= 0) frame.WorkFileHandle = static_cast<int16_t>(handle);
  return handle;
}

int open_work_file() {
  if (created_this_run()) {
    // Gone or replaced, it no longer holds the copies: a fresh file in its place would
    // give them back empty, another's would give them another's values.
    int handle = platform::machine().disk.open(forms::work_file_state().WorkFilePath,
                                               platform::OpenMode::read_write);
    if (handle >= 0 &&
        !platform::machine().disk.same_file(handle, forms::copies_state().work_file_kept)) {
      // The caller gets only the error and has no handle to close, so it is closed here.
      platform::machine().disk.close(handle);
      return -platform::kErrAccessDenied;
    }
    return handle;
  }
  return create_fresh();
}

int begin_work_file_access() {
  if (!config::work_file_stays_open()) return open_work_file();
  int handle = forms::work_file_state().WorkFileHandle;
  return handle >= 0 ? handle : create_work_file();
}

// Accepts a negative handle, so save_copy and load_copy can call it on every path, even when no
// access was begun.
void end_work_file_access(int handle) {
  if (!config::work_file_stays_open() && handle >= 0) platform::machine().disk.close(handle);
}

// Can be called again without effect on the file, since the handle is then -1 and the name empty;
// the frame relies on this, calling it in shut_down and once more at exit.
void delete_work_file() {
  auto& frame = forms::work_file_state();
  if (frame.WorkFileHandle >= 0) platform::machine().disk.close(frame.WorkFileHandle);
  frame.WorkFileHandle = -1;
  // Goes by the name the file was made under, because WorkFilePath may have been changed since.
  char* created = forms::copies_state().work_file_created;
  if (created[0] != 0) platform::machine().disk.remove(created);
  created[0] = 0;
  keep_work_file(-1);
  forms::copies_state().work_file_mirror.clear();
}

namespace {
bool mirror_in_use() {
  return config::work_file_stays_open();
}
// The range must lie wholly inside the image: with 600 bytes held, 100 bytes at 500 are covered
// and 101 are not. Negative values are refused before the casts, which would turn them into huge
// sizes.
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

namespace {
// The lock belongs to the running program, not to one return: it is kept outside the
// program's data.
int g_temp_lock = -1;
char g_temp_lock_path[96] = {};
}  // namespace

bool lock_temp_folder(const char* temp_dir) {
  char path[sizeof g_temp_lock_path];
  screen::join_path(path, temp_dir, "TEMP!", ".LCK");
  if (g_temp_lock >= 0 && std::strcmp(path, g_temp_lock_path) == 0) return true;
  // The new lock is taken while the old one is still held, so a refusal leaves the program with
  // the lock it had.
  const int token = platform::machine().disk.lock_file(path);
  if (token == -platform::kErrSharingViolation) return false;
  // A folder that takes no lock file (missing, read-only) holds no work file either:
  // making one there fails on its own, with its message.
  if (token < 0) return true;
  // Must come before the two assignments below, because it resets both the token and the path.
  unlock_temp_folder();
  g_temp_lock = token;
  std::memcpy(g_temp_lock_path, path, sizeof path);
  return true;
}

void unlock_temp_folder() {
  platform::machine().disk.remove_lock_file(g_temp_lock_path, g_temp_lock);
  g_temp_lock = -1;
  g_temp_lock_path[0] = 0;
}

int32_t work_drive_free_bytes() {
  char drive = config::options().TempDir[0];
  auto probe = forms::copies_state().work_drive_free_bytes;
  return probe != nullptr ? probe(drive) : screen::disk_free_bytes(drive);
}

namespace {

// Capped at the size of FormRecordBuffer, for which the slot arrays also have room: an entry of
// 532 stays 532, one of 2000 would give 1662.
int record_size_of(int form) {
  int size = form_entry(form).record_size;
  return size < kRecordBufferSize ? size : kRecordBufferSize;
}

// A copy in use whose form has a record to write or read.
bool copy_with_record(int copy) {
  // The test for use comes first, so CopyTable is read only for a copy that passed it.
  return copy_in_use(copy) && is_tax_form(forms::copies_state().CopyTable[copy].form);
}

}  // namespace

int save_copy(int copy) {
  bool ok = false;
  int handle = -1;
  if (copy_with_record(copy)) {
    CopyRecord& record = forms::copies_state().CopyTable[copy];
    const bool mode1 = !config::work_file_stays_open();
    handle = begin_work_file_access();
    // Free space is checked only when the file is opened for each access. load_definition must
    // succeed before the slot is built, since it makes current_record and current_link_bytes those
    // of this copy's form.
    if (handle >= 0 && (!mode1 || work_drive_free_bytes() >= kWorkFileSpaceNeeded) &&
        load_definition(record.form) == 1) {
      auto& disk = platform::machine().disk;
      const bool fresh = record.work_position == -1;
      const int size = record_size_of(record.form);
      const int links = loaded_field_count(record.form);
      // Record and LinkBytes go out in one write: one system call per slot.
      uint8_t slot[kRecordBufferSize + kScreenFields];
      const auto& records = forms::records_state();
      std::memcpy(slot, records.current_record, size);
      std::memcpy(slot + size, records.current_link_bytes, links);
      if (!fresh && work_mirror_matches(record.work_position, slot, size + links)) {
        ok = true;  // the file holds these very bytes already
      } else {
        // A first save appends at the end of the file, and later ones overwrite in place. With a
        // record of 532 bytes and 60 fields a slot takes 592 bytes, so a second such copy would
        // start at 592. A form's slot length must therefore not change while its copies are in the
        // file.
        int32_t position =
            fresh ? disk.seek(handle, 0, 2) : disk.seek(handle, record.work_position, 0);
        if (position >= 0) {
          ok = disk.write(handle, slot, static_cast<uint32_t>(size + links)) == size + links;
          if (ok) work_mirror_store(position, slot, size + links);
          // A slot counts only once it has been written whole: a copy whose first
          // write failed is still "never written" and comes back empty.
          if (ok && fresh) record.work_position = position;
        }
      }
    }
  }
  end_work_file_access(handle);
  // Also set when the copy is not in use or its form has no record, as ok is still false then.
  if (!ok) forms::work_file_state().WorkFileFault = true;
  return ok ? 1 : 0;
}

// The flag keeps no count: several failures between two calls are reported once.
bool take_work_file_fault() {
  auto& state = forms::work_file_state();
  const bool fault = state.WorkFileFault;
  state.WorkFileFault = false;
  return fault;
}

int load_copy(int copy) {
  bool ok = false;
  int handle = -1;
  if (copy_with_record(copy)) {
    const CopyRecord& record = forms::copies_state().CopyTable[copy];
    handle = begin_work_file_access();
    auto& disk = platform::machine().disk;
    // A copy never written has position -1; it fails here, returning 0 with the fault noted.
    if (handle >= 0 && record.work_position >= 0 && load_definition(record.form) == 1) {
      // Read the whole slot first: a short read changes neither record nor links.
      uint8_t slot[kRecordBufferSize + kScreenFields];
      const int size = record_size_of(record.form);
      const int links = loaded_field_count(record.form);
      const int count = size + links;
      // The image is tried first, and the file is read only when the image does not cover the
      // slot.
      if (work_mirror_read(record.work_position, slot, count) ||
          (disk.seek(handle, record.work_position, 0) == record.work_position &&
           disk.read(handle, slot, static_cast<uint32_t>(count)) == count)) {
        auto& records = forms::records_state();
        // Overwrites what the form's tables held, so a changed copy still in them has to be saved
        // beforehand.
        std::memcpy(records.current_record, slot, size);
        std::memcpy(records.current_link_bytes, slot + size, links);
        ok = true;
      }
    }
  }
  end_work_file_access(handle);
  if (!ok) forms::work_file_state().WorkFileFault = true;
  return ok ? 1 : 0;
}

namespace {

// `text` up to its NUL or `length` characters into `to`, blank-padded to `length`
// and NUL-ended.
void put_padded(char* to, const char* text, int length) {
  // `to` needs length + 1 places. With length 8, "JONES" becomes the five letters, three blanks
  // and the NUL.
  int n = 0;
  for (; n < length && text[n] != 0; ++n) to[n] = text[n];
  for (; n < length; ++n) to[n] = ' ';
  to[length] = 0;
}

}  // namespace

const char* return_name() {
  return forms::work_file_state().ReturnName;
}

void set_return_name(const char* name) {
  put_padded(forms::work_file_state().ReturnName, name, 8);
}

const char* taxpayer_name() {
  return forms::work_file_state().TaxpayerName;
}

void set_taxpayer_name(const char* name) {
  put_padded(forms::work_file_state().TaxpayerName, name, 25);
}

// `length` may be at most 25, as TaxpayerName has 26 places including the NUL.
void set_taxpayer_name(const char* name, int length) {
  screen::copy_text(forms::work_file_state().TaxpayerName, name, length);
}

void note_critical_error(int code) {
  // The mask keeps a noted code within 0 to 15, so it can never equal 0xFF, the mark for none
  // pending: 0x13 is kept as 3.
  forms::work_file_state().CriticalErrorCode = static_cast<uint8_t>(code & 0x0F);
}

void clear_critical_error() {
  forms::work_file_state().CriticalErrorCode = 0xFF;
}

bool critical_error_pending() {
  return forms::work_file_state().CriticalErrorCode != 0xFF;
}

int critical_error_code() {
  return forms::work_file_state().CriticalErrorCode;
}

const char* work_file_path() {
  return forms::work_file_state().WorkFilePath;
}

// Only changes the name, cut to 79 characters; a file already made stays where it is until the
// next creation or deletion.
void set_work_file_path(const char* path) {
  auto& frame = forms::work_file_state();
  std::strncpy(frame.WorkFilePath, path, sizeof frame.WorkFilePath - 1);
  frame.WorkFilePath[sizeof frame.WorkFilePath - 1] = 0;
}

int work_file_handle() {
  return forms::work_file_state().WorkFileHandle;
}

void close_held_work_file() {
  auto& frame = forms::work_file_state();
  if (frame.WorkFileHandle < 0) return;
  platform::machine().disk.close(frame.WorkFileHandle);
  frame.WorkFileHandle = -1;
}

// Does not close a handle held before; close_held_work_file has to come first.
void hold_work_file(int handle) {
  forms::work_file_state().WorkFileHandle = static_cast<int16_t>(handle);
}

const char* work_file_made() {
  return forms::copies_state().work_file_created;
}

// Leaves the kept file as it is, so a moved file still passes same_file. WorkFilePath must be set
// to the same path, or open_work_file takes the file for another's and creates an empty one.
void set_work_file_made(const char* path) {
  auto& copies = forms::copies_state();
  const size_t length = std::min(std::strlen(path), sizeof copies.work_file_created - 1);
  std::memcpy(copies.work_file_created, path, length);
  copies.work_file_created[length] = '\0';
}

// Drops the name only: the file is not deleted, and the next open_work_file creates a fresh one.
void forget_work_file_made() {
  forms::copies_state().work_file_created[0] = '\0';
}

void drop_work_mirror() {
  forms::copies_state().work_file_mirror.clear();
}

}  // namespace forms
