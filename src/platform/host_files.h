#pragma once
// Files at host paths, for the command-line verbs, which take the user's own paths
// (any name, any folder) rather than DOS paths of a mounted drive.
#include <string>

namespace platform {

// Makes a new folder for this run alone in the host's temporary folder ($TMPDIR, else
// /tmp), named "<prefix>XXXXXX" and open to the user only (0700); its path in `path`.
// False, with `why`, when it cannot be made.
bool make_private_folder(const std::string& prefix, std::string& path, std::string& why);

// Puts `bytes` at host path `path` whole or not at all, as the program's safe save
// does: a new file beside it (0600), written and flushed to stable storage, renamed
// over `path` in one step, the folder flushed. With a `backup` path (in the same
// folder), a file already at `path` is kept there: any older backup is removed first,
// then the backup is made a second name of the old file (a flushed copy where the
// folder takes no second names), so `path` itself is never missing. Saves in one
// folder take turns with the program's own (the same folder lock), waiting up to
// `wait_ms`. A file at `path` that the user may not write (read-only) is not replaced.
// False, with `why`, when it cannot be done; `path` is then as it was (and
// with a backup, an older backup may already be gone).
bool replace_host_file(const std::string& path, const std::string& bytes, const std::string& backup,
                       int wait_ms, std::string& why);

}  // namespace platform
