#pragma once
// Writing a return file (the header, every copy with its non-empty fields, the
// results) and the safe save that puts it in place of the old one.
#include <cstdint>

#include "forms/copies.h"

namespace returns {

// Record lengths as the length word counts them (the word included).
constexpr int kHeaderLength = 41;
constexpr int kCopyLength = 3 + forms::kCopyRecordSize;
constexpr int kFieldHeaderLength = 7;  // then the value bytes
constexpr int kEndLength = 3;          // then, uncounted, the ResultsTable
constexpr int kResultsBytes = 136;

// The 38-byte CopyRecord of the file, member by member (work_position little-endian).
void encode_copy_record(const forms::CopyRecord& copy, uint8_t* bytes);
forms::CopyRecord decode_copy_record(const uint8_t* bytes);
// The ResultsTable as 34 little-endian 32-bit values, slot 0 first.
void encode_results(const int32_t* results, uint8_t* bytes);

// The return file being written: an open handle and a buffer of the bytes not yet
// written to it. A write that falls short leaves `failed` set; later records are
// then not written.
struct ReturnOutput {
  int handle = -1;
  int used = 0;
  bool failed = false;
  uint8_t buffer[32768];
};

// The header takes `time_shown` as SaveNotice says. Each returns 255 on success or the number of
// the message to show: 5 when a write falls short; for a copy also 11 (its form's definition cannot
// be loaded) and 28 (it cannot be made current through the work file).
int write_header_record(ReturnOutput& out, const char* time_shown = nullptr);
int write_copy_record(ReturnOutput& out, int copy);
// Field `field` of the current form and copy; a field that is empty and has no
// supporting copy writes nothing.
int write_field_record(ReturnOutput& out, int field);
int write_end_record(ReturnOutput& out);
// Writes what is still buffered; 255 or 5.
int flush_output(ReturnOutput& out);

// What a save came to; the caller shows it.
enum class SaveStatus : uint8_t {
  saved,        // the new return is in place
  file_exists,  // the file is there and no answer was given: nothing was done
  not_saved,    // the answer was not to replace it (or Esc)
  failed,       // `message` is the number of the message that says why
};
struct SaveResult {
  SaveStatus status = SaveStatus::saved;
  int message = 0;  // with failed
};

// The answer to the question whether to replace the return file in place.
enum class ReplaceAnswer : uint8_t {
  not_asked,    // the file is expected not to be there
  keep_backup,  // replace it, the old file becoming the ".BKI"
  replace,      // replace it without a backup
  keep_old,     // do not replace it
  cancelled,    // Esc
};

// What the caller gives a save: the time the header records, and whom to tell once the
// file is created and its bytes are being written ("Saving tax return...").
struct SaveNotice {
  void (*writing)() = nullptr;
  // The time last shown on the clock row ("HH:MM"); the clock's own when it is null
  // or not five characters.
  const char* time_shown = nullptr;
};

// Creates the file at `temp_path` (emptied when it exists) and writes the whole
// return into it, flushed to stable storage and closed. Returns saved, or failed with
// message 10 or 6 when the file cannot be created, 5, 11 or 28 as above. The form
// and copy current before are not made current again here (save_return does).
SaveResult write_return_file(const char* temp_path, const SaveNotice& notice = {});

// Saves the open return as `dir`\ReturnName.PA1 (dir as completed by the dialog; an
// empty dir is the current directory). When the file exists and `answer` is
// not_asked, nothing is done and the result is file_exists: the caller asks and calls
// again with the answer (keep_old and cancelled give not_saved). The new
// return is written to ".$$$" and flushed; on keep_backup the old ".PA1" is linked (or
// copied) to ".BKI" after any older ".BKI" is removed; then the ".$$$" is renamed over
// the ".PA1" in one step and the directory flushed. The ".PA1" therefore holds the
// old or the new return completely at every moment. After a failure no ".$$$" is left
// and the ".PA1" and ".BKI" are as they were, except that after keep_backup an older
// ".BKI" may already have been removed. Afterwards every
// form has the copy it had current before, and the current form is current again.
SaveResult save_return(const char* dir, ReplaceAnswer answer = ReplaceAnswer::not_asked,
                       const SaveNotice& notice = {});

}  // namespace returns
