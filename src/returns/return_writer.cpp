#include "returns/return_writer.h"

#include <cstring>

#include "compute/results_table.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "screen/messages.h"
#include "screen/text.h"

namespace returns {

namespace {

constexpr int kOk = 255;
// How long a save waits for another program's save in the same folder to finish.
constexpr int kSaveLockWaitMs = 30000;

platform::Disk& disk() {
  return platform::machine().disk;
}

int append(ReturnOutput& out, const uint8_t* bytes, int count) {
  if (out.failed) return screen::kMsgDiskFull;
  if (out.used + count > static_cast<int>(sizeof out.buffer) && flush_output(out) != kOk)
    return screen::kMsgDiskFull;
  std::memcpy(out.buffer + out.used, bytes, static_cast<size_t>(count));
  out.used += count;
  return kOk;
}

// A field's value is written only from its place in the record: a field the binding
// left on the scratch area (it does not fit its room) has no value in the return.
bool has_record_storage(const forms::FieldDescriptor& field) {
  return field.storage != nullptr && !forms::is_scratch_storage(field.storage);
}

// The message after a failed rename, link or removal: a critical error is a disk
// error; anything else means the file could not be put in place.
int placing_message() {
  return forms::critical_error_pending() ? screen::kMsgDiskError : screen::kMsgCannotWrite;
}

}  // namespace

void encode_copy_record(const forms::CopyRecord& copy, uint8_t* bytes) {
  bytes[0] = copy.form;
  bytes[1] = copy.ordinal;
  bytes[2] = copy.parent_form;
  bytes[3] = copy.parent_ordinal;
  bytes[4] = copy.parent_field;
  bytes[5] = copy.parent_field2;
  std::memcpy(bytes + 6, copy.line_label, 4);
  bytes[10] = copy.next_copy;
  bytes[11] = copy.depth;
  std::memcpy(bytes + 12, copy.description, 20);
  std::memcpy(bytes + 32, copy.reserved, 2);
  forms::put_i32(bytes + 34, copy.work_position);
}

forms::CopyRecord decode_copy_record(const uint8_t* bytes) {
  forms::CopyRecord copy;
  copy.form = bytes[0];
  copy.ordinal = bytes[1];
  copy.parent_form = bytes[2];
  copy.parent_ordinal = bytes[3];
  copy.parent_field = bytes[4];
  copy.parent_field2 = bytes[5];
  std::memcpy(copy.line_label, bytes + 6, 4);
  copy.next_copy = bytes[10];
  copy.depth = bytes[11];
  std::memcpy(copy.description, bytes + 12, 20);
  copy.description[20] = 0;
  std::memcpy(copy.reserved, bytes + 32, 2);
  copy.work_position = forms::get_i32(bytes + 34);
  return copy;
}

// The end record holds the whole ResultsTable.
static_assert(kResultsBytes == 4 * compute::kResultSlots);

void encode_results(const int32_t* results, uint8_t* bytes) {
  for (int slot = 0; slot < kResultsBytes / 4; ++slot)
    forms::put_i32(bytes + 4 * slot, results[slot]);
}

int flush_output(ReturnOutput& out) {
  if (out.failed) return screen::kMsgDiskFull;
  if (out.used > 0) {
    const int written = disk().write(out.handle, out.buffer, static_cast<uint32_t>(out.used));
    if (written != out.used) {
      out.failed = true;
      return screen::kMsgDiskFull;
    }
  }
  out.used = 0;
  return kOk;
}

int write_header_record(ReturnOutput& out, const char* time_shown) {
  uint8_t record[kHeaderLength];
  forms::put_i16(record, kHeaderLength);
  record[2] = 'H';
  char date[9] = {}, time[9] = {};
  platform::machine().clock.date_text(date);
  // The time last shown on row 1; the clock's own when nothing was shown yet.
  if (time_shown != nullptr && std::strlen(time_shown) == 5)
    std::memcpy(time, time_shown, 5);
  else
    platform::machine().clock.time_text(time);
  std::memcpy(record + 3, date, 8);
  std::memcpy(record + 11, time, 5);
  std::memcpy(record + 16, forms::taxpayer_name(), 25);
  return append(out, record, kHeaderLength);
}

int write_copy_record(ReturnOutput& out, int copy) {
  if (copy < 0 || copy >= forms::kMaxCopies) return screen::kMsgCannotWrite;
  const forms::CopyRecord& entry = forms::copy(copy);
  uint8_t record[kCopyLength];
  forms::put_i16(record, kCopyLength);
  record[2] = 'F';
  encode_copy_record(entry, record + 3);
  if (append(out, record, kCopyLength) != kOk) return screen::kMsgDiskFull;

  const int form = entry.form;
  if (form < 1 || form > 11 || forms::load_definition(form) != 1) return screen::kMsgCannotWrite;
  if (forms::switch_copy(form, copy) != 1) return screen::kMsgLoadError;
  return kOk;
}

int write_field_record(ReturnOutput& out, int field) {
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) return kOk;
  const forms::FieldDescriptor& descriptor = *current;
  const uint8_t link = forms::current_link(field);
  const uint8_t* value = descriptor.storage;
  int size = 0;
  bool empty = true;
  if (has_record_storage(descriptor)) {
    switch (descriptor.type & 0x0F) {
      case forms::kTypeY:
        empty = value[0] == '_';
        size = 1;
        break;
      case forms::kTypeB:
        empty = value[0] == ' ';
        size = 1;
        break;
      case forms::kTypeA: {
        // All blanks (wherever they stand) up to the terminator make an empty text:
        // at least `width` blanks, so at most `spare` other characters. A filled text
        // is told from its first characters.
        const int room = descriptor.width + 1;
        const void* nul = std::memchr(value, 0, static_cast<size_t>(room));
        const uint8_t* end = nul != nullptr ? static_cast<const uint8_t*>(nul) : value + room;
        const long spare = (end - value) - descriptor.width;
        empty = spare >= 0;
        long others = 0;
        for (const uint8_t* p = value; empty && p < end; ++p)
          if (*p != ' ' && ++others > spare) empty = false;
        size = empty ? 0 : descriptor.width + 1;
        break;
      }
      case forms::kTypeI:
        empty = forms::get_i16(value) == 0;
        size = 2;
        break;
      default:
        empty = forms::get_i32(value) == 0;
        size = 4;
        break;
    }
  }
  if (empty && link == 0) return kOk;

  // Built in place in the output buffer: a return has thousands of these.
  const int length = kFieldHeaderLength + size;
  if (out.failed) return screen::kMsgDiskFull;
  if (out.used + length > static_cast<int>(sizeof out.buffer) && flush_output(out) != kOk)
    return screen::kMsgDiskFull;
  uint8_t* record = out.buffer + out.used;
  forms::put_i16(record, static_cast<int16_t>(length));
  record[2] = 'D';
  forms::put_i16(record + 3, static_cast<int16_t>(field));
  record[5] = descriptor.type;
  record[6] = link;
  if (size > 0) std::memcpy(record + kFieldHeaderLength, value, static_cast<size_t>(size));
  out.used += length;
  return kOk;
}

int write_end_record(ReturnOutput& out) {
  uint8_t record[kEndLength + kResultsBytes];
  forms::put_i16(record, kEndLength);
  record[2] = 'S';
  encode_results(compute::results_table(), record + kEndLength);
  return append(out, record, static_cast<int>(sizeof record));
}

SaveResult write_return_file(const char* temp_path, const SaveNotice& notice) {
  forms::clear_critical_error();
  ReturnOutput out;
  out.handle = disk().create_private(temp_path);
  if (out.handle < 0)
    return {SaveStatus::failed,
            forms::critical_error_pending() ? screen::kMsgDiskError : screen::kMsgInvalidFilename};
  if (notice.writing != nullptr) notice.writing();

  int result = write_header_record(out, notice.time_shown);
  const int last = forms::last_copy_index();
  for (int copy = 0; result == kOk && copy <= last && copy < forms::kMaxCopies; ++copy) {
    result = write_copy_record(out, copy);
    const int fields = forms::loaded_field_count(forms::current_form());
    for (int field = 0; result == kOk && field < fields; ++field)
      result = write_field_record(out, field);
  }
  if (result == kOk) result = write_end_record(out);
  if (result == kOk) result = flush_output(out);
  // The file counts as written only once it is on stable storage and closed.
  if (result == kOk && disk().flush(out.handle) != 0) result = screen::kMsgDiskFull;
  if (disk().close(out.handle) != 0 && result == kOk) result = screen::kMsgDiskFull;
  if (result != kOk) return {SaveStatus::failed, result};
  return {SaveStatus::saved};
}

SaveResult save_return(const char* dir, ReplaceAnswer answer, const SaveNotice& notice) {
  char pa1[96], temp[96], backup[96];
  screen::join_path(pa1, dir, forms::return_name(), ".PA1");
  screen::join_path(temp, dir, forms::return_name(), ".$$$");
  screen::join_path(backup, dir, forms::return_name(), ".BKI");

  forms::clear_critical_error();
  const int probe = disk().open(pa1, platform::OpenMode::read_write);
  if (probe >= 0) {
    disk().close(probe);
    if (answer == ReplaceAnswer::not_asked) return {SaveStatus::file_exists};
  } else if (forms::critical_error_pending() ||
             (probe != -platform::kErrFileNotFound && probe != -platform::kErrPathNotFound &&
              probe != -platform::kErrInvalidDrive)) {
    // A file that is there but cannot be replaced (read-only, a directory, a disk
    // error) is never taken for a new name.
    return {SaveStatus::failed, screen::kMsgDiskError};
  }

  // Writing makes every copy current in turn; afterwards each form has the copy it
  // had in its record again, the editor's form last (the dialog runs on form 0; the
  // form the editor had is the one in the tax tables).
  const forms::ReturnPlaceScope keep;
  SaveResult result{SaveStatus::not_saved};
  // Another program saving in this folder waits, so that two saves of one name never
  // share the temporary file: the file in place is the one whose save said so.
  const bool saving = answer == ReplaceAnswer::not_asked || answer == ReplaceAnswer::keep_backup ||
                      answer == ReplaceAnswer::replace;
  const int lock = saving ? disk().lock_directory(temp, kSaveLockWaitMs) : -1;
  const bool busy = lock == -platform::kErrSharingViolation;
  if (busy) result = {SaveStatus::failed, screen::kMsgDiskError};
  if (saving && !busy) {
    result = write_return_file(temp, notice);
    if (result.status == SaveStatus::saved) {
      int failed = 0;
      forms::clear_critical_error();
      if (answer == ReplaceAnswer::keep_backup) {
        // The backup is a second name for the old file: the ".PA1" itself is never
        // removed, so a crash at any moment leaves it whole.
        const int removed = disk().remove(backup);
        if (removed != 0 && removed != -platform::kErrFileNotFound)
          failed = placing_message();
        else if (disk().link(pa1, backup) != 0)
          failed = placing_message();
      }
      if (failed == 0 && disk().rename(temp, pa1) != 0) {
        failed = placing_message();
        if (answer == ReplaceAnswer::keep_backup) disk().remove(backup);
      }
      // Success is reported only once the new name is on stable storage too.
      if (failed == 0 && disk().flush_directory(pa1) != 0) failed = placing_message();
      if (failed != 0) result = {SaveStatus::failed, failed};
    }
  }

  if (saving && !busy) disk().remove(temp);
  disk().release(lock);
  return result;
}

}  // namespace returns
