#pragma once
// Return files at host paths for the command-line verbs: loading one as the open
// return, and writing the open return to one.
#include <cstdint>
#include <string>
#include <vector>

namespace commands {

// The largest file taken as a return (a return of 100 copies is far smaller).
constexpr size_t kMaxReturnFileBytes = 8u << 20;

// Reads the whole host file into `bytes`; false with `why` when it cannot be read or
// is larger than `limit`.
bool read_host_file(const std::string& path, size_t limit, std::string& bytes, std::string& why);

// Makes the return file's bytes the open return, as the return list's load does
// (recalculated when its header asks for it). False, with `why`, when they are no
// return; no return is open then.
bool open_return_bytes(const std::string& bytes, std::string& why);
// The same for the file at host path `path`.
bool open_return_file(const std::string& path, std::string& why);

// How long a save waits for another program saving in the same folder, as the
// program's own saves wait.
constexpr int kSaveWaitMs = 30000;

// Writes the open return to host path `path` (any name, any folder) with the program's
// writer and safe save: written to a new file beside it, flushed and renamed over it
// (platform::replace_host_file). False, with `why`, when it cannot be written; `path`
// is then as it was.
bool write_return_to(const std::string& path, std::string& why);

// Saves the open return over the return file at host path `path` in the same way,
// the old file kept as its backup when `backup` (backup_path_of). False, with `why`,
// when it cannot be saved; the file is then as it was.
bool save_return_over(const std::string& path, bool backup, std::string& why);

// The backup of the return file at `path`, beside it: its name with ".BKI" for its
// extension, as the program keeps NAME.BKI for NAME.PA1 ("smith 1991.PA1" keeps
// "smith 1991.BKI", "notes" keeps "notes.BKI"); a name whose extension is BKI already
// gets ".BKI" added, so that a file is never its own backup.
std::string backup_path_of(const std::string& path);

// Makes CopyTable entry `copy` of the open return the current copy of its form, its
// definition loaded. False when it cannot be.
bool make_copy_current(int copy);

}  // namespace commands
