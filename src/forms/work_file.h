#pragma once
// The work file: a scratch file at WorkFilePath that holds the copies of multi-copy
// forms not in their form's record. It is always a file this run created itself:
// whatever stands at that name when it is first needed (a file or a link someone
// else put there) is removed and replaced by a fresh file only we may read (0600).
#include <cstdint>

namespace forms {

// Room of a work file's DOS path and its NUL.
constexpr int kWorkFilePathSize = 80;

// The name of the open return (8 characters, blank-padded, as the ".PA1" file is
// named) and its taxpayer's name (25 characters, blank-padded). The setters take a
// text up to its NUL or its last place and pad the rest with blanks.
const char* return_name();
void set_return_name(const char* name);
const char* taxpayer_name();
void set_taxpayer_name(const char* name);

// The code of the last critical disk error (0-15), noted by the disk's handler;
// pending until it is cleared.
void note_critical_error(int code);
void clear_critical_error();
bool critical_error_pending();
int critical_error_code();

// Where the next work file is made (a DOS path; empty until the directories are set).
const char* work_file_path();
void set_work_file_path(const char* path);
// The handle held open in WorkFileMode 2 (-1: none); close_held_work_file closes it and
// keeps the file, hold_work_file holds a handle from open_work_file.
int work_file_handle();
void close_held_work_file();
void hold_work_file(int handle);
// The work file this run made (empty when none), after it has been moved to `path`
// or has gone.
const char* work_file_made();
void set_work_file_made(const char* path);
void forget_work_file_made();
// Empties the in-memory image of the work file (its bytes may no longer be the file's).
void drop_work_mirror();

// Creates the work file afresh (see above), open for reading and writing, and keeps
// it as WorkFileHandle, closing any handle held before. Returns the handle, or a
// negative DOS error with WorkFileHandle -1. The frame calls this when a return is
// about to be started or loaded in WorkFileMode 2.
int create_work_file();

// Opens the work file for one access: the file this run created, or a freshly
// created one when this run has none yet. A file of this run that has gone or been
// replaced is an error, never made afresh. Returns a handle or a negative DOS error;
// the caller closes it. Used for every access in WorkFileMode 1.
int open_work_file();

// Remembers the file the handle has open as the work file this run made (the file
// itself, whatever its name: a file put at the name later is another); -1 forgets it.
void keep_work_file(int handle);

// The handle for one access in the current WorkFileMode (mode 2: the held handle,
// created first when none is held), and the end of that access (mode 1 closes).
int begin_work_file_access();
void end_work_file_access(int handle);

// Closes the held handle and deletes the work file this run created (a file of
// someone else's at the name is left alone). Before a new return and at shutdown.
void delete_work_file();

// The in-memory image of the work file in WorkFileMode 2 (see CopiesState).
// matches: the image holds exactly these bytes at pos. read: copies them out when the
// image covers them. store: records bytes just written to the file at pos.
bool work_mirror_matches(int32_t pos, const uint8_t* bytes, int count);
bool work_mirror_read(int32_t pos, uint8_t* out, int count);
void work_mirror_store(int32_t pos, const uint8_t* bytes, int count);

// The lock of a temporary folder: two programs whose temporary folders are the same
// would share one work file. Takes the lock of `temp_dir` (held through its file
// TEMP!.LCK, which the system lets go when the program dies) and gives up the one
// held before; true at once when `temp_dir` is the folder already held, and true
// (nothing held) for a folder that can take no lock file. False when another program
// holds it: the lock held before is then kept.
bool lock_temp_folder(const char* temp_dir);
// Gives up the lock and removes its file (at shutdown).
void unlock_temp_folder();

// A copy's record and LinkBytes written to its slot of the work file (appended the
// first time), and read back into the form's tables. 1 when it worked; else 0, the
// tables as they were, and the fault noted for take_work_file_fault.
int save_copy(int copy);
// The taxpayer's name set to at most `length` characters of `name` (to its first
// NUL), unpadded, as priming takes it from the federal return.
void set_taxpayer_name(const char* name, int length);
int load_copy(int copy);
// Whether a copy failed to be saved or loaded since the last call; the screens tell
// the user (message 19). The fault is taken: the next call says false until another.
bool take_work_file_fault();

// Free bytes of the drive named by TempDir's first character (-1 when unknown).
int32_t work_drive_free_bytes();

}  // namespace forms
