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

// Writes the open return to host path `path` with the program's writer: into a new
// file beside it that is renamed over `path` once complete. False, with `why`, when
// it cannot be written; `path` is then as it was.
bool write_return_to(const std::string& path, std::string& why);

// Saves the open return over the return file at host path `path` (a DOS name,
// NAME.PA1) with the program's safe save: the new return written beside it and
// renamed over it, the old one kept as NAME.BKI when `backup`. False, with `why`,
// when it cannot be saved; the file is then as it was.
bool save_return_over(const std::string& path, bool backup, std::string& why);

// Makes CopyTable entry `copy` of the open return the current copy of its form, its
// definition loaded. False when it cannot be.
bool make_copy_current(int copy);

}  // namespace commands
