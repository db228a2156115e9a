#pragma once
// The work file: a scratch file at WorkFilePath that holds the copies of multi-copy
// forms not in their form's record. It is always a file this run created itself:
// whatever stands at that name when it is first needed (a file or a link someone
// else put there) is removed and replaced by a fresh file only we may read (0600).
#include <cstdint>

namespace forms {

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
// first time), and read back into the form's tables. 1 when it worked; else 0 after
// message 19, the tables as they were.
int save_copy(int copy);
// The open return's name (8 characters, blank-padded), and its taxpayer's name set to
// at most `length` characters of `name` (to its first NUL).
const char* return_name();
void set_taxpayer_name(const char* name, int length);
int load_copy(int copy);

// Free bytes of the drive named by TempDir's first character (-1 when unknown).
int32_t work_drive_free_bytes();

}  // namespace forms
