#pragma once
// What the pieces of the disk layer share and no caller sees: the drive table with
// the open handles (Disk::Impl), one resolved DOS path, and the few host helpers more
// than one piece uses. Each piece defines its own part of Disk::Impl:
//   disk.cpp          the drives: mounts, current drive and directory, free space
//   disk_paths.cpp    resolving DOS path texts to host paths and back (8.3 names in
//                     disk_names.*)
//   disk_errors.cpp   host errors as DOS errors, the critical-error handler, the
//                     fault hook
//   disk_handles.cpp  handles: open, create, read, write, seek, flush, close
//   disk_entries.cpp  directory entries: remove, rename, link, make directory,
//                     attributes, flushing a directory
//   disk_find.cpp     directory search with attributes and packed dates
//   disk_locks.cpp    the folder lock and the lock file
//   disk_problems.cpp the record of data files that could not be used
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace platform {

namespace disk_detail {

constexpr size_t kMaxPathText = 127;  // DOS takes 128 bytes with the NUL
constexpr int kDriveCount = 26;

inline bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// The text of a path argument; "" for none.
inline std::string path_text(const char* path) {
  return path ? path : "";
}

// The disk is full, or the file at the size limit.
inline bool is_disk_full(int e) {
  return e == ENOSPC || e == EDQUOT || e == EFBIG;
}

std::string join_host(const std::string& dir, const std::string& name);

// DOS's read-only attribute is the owner's write permission, so that it reads the
// same whoever runs the program.
inline bool read_only(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

// The DOS attribute byte of a host entry (stat, not lstat, for what a link names).
uint8_t attribute_byte(const struct stat& st);

// Drive 0..25 of a letter in either case; -1 for any other byte.
int drive_of_letter(char letter);
// "C:" of drive 2.
inline std::string drive_name(int drive) {
  return {static_cast<char>('A' + drive), ':'};
}

// One resolved DOS path.
struct Resolved {
  int drive = 0;                   // 0 = A
  std::vector<std::string> names;  // DOS components below the root
  std::string parent_host;         // host folder holding the final component
  std::string name_host;           // host name of the final component; "" for the root
  bool exists = false;             // the final component exists (lstat)
  struct stat st {};               // lstat of the final component when it exists
  int critical = -1;               // critical-error code when resolution met one

  bool is_root() const { return names.empty(); }
  std::string host() const { return join_host(parent_host, name_host); }
  // The host path a new entry at this name gets: the DOS name itself, upper case.
  std::string new_host() const { return join_host(parent_host, names.back()); }
  std::string below_root() const;  // "PA91\SUB"
  std::string dos() const;         // "C:\PA91\SUB"
  bool is_directory() const;       // also through a symbolic link
};

struct ResolveMode {
  bool trailing_separator = false;  // "C:\PA91\" names the folder
  bool empty_is_current = false;    // "" and "C:" name the current directory
};

}  // namespace disk_detail

struct Disk::Impl {
  using Resolved = disk_detail::Resolved;
  using ResolveMode = disk_detail::ResolveMode;

  static constexpr int kFirstHandle = 5;  // 0..4 are DOS's standard devices
  static constexpr int kHandleCount = 20;

  struct Handle {
    int fd = -1;
    std::string dos_path;
  };

  std::string mounts[disk_detail::kDriveCount];
  std::string cwd[disk_detail::kDriveCount];  // DOS form below the root: "PA91\SUB"
  int current = 2;                            // C:
  Handle handles[kHandleCount];
  std::function<void(int)> critical;
  std::function<int(DiskOp, const std::string&)> fault;

  // The drives (disk.cpp).
  bool mapped(int drive) const;       // 0 = A; a letter with a folder
  bool drive_ready(int drive) const;  // its folder is there
  int drive_index(int drive) const;   // 1 = A, 0 = current; -1 when out of range
  int32_t space(int drive, bool free_space);

  // Resolution (disk_paths.cpp).
  // The host name in `dir` that the DOS name stands for: the exact upper-case name
  // first, else the smallest host name that is the same 8.3 name in another case.
  bool lookup(const std::string& dir, const std::string& dos_name, std::string& host_name,
              struct stat& st) const;
  int resolve(const char* path, Resolved& r, ResolveMode mode = {}) const;
  // Resolution for an operation: reports a critical error through the handler.
  int locate(const char* path, Resolved& r, ResolveMode mode = {});
  // What an operation on a named entry asks first: the fault hook, then locate.
  int prepare(DiskOp op, const char* path, Resolved& r, ResolveMode mode = {});

  // Errors (disk_errors.cpp).
  void report(int code);
  // The host's errno as the DOS error the operation gives.
  int failure(int e, DiskOp op);
  // The fault hook's errno for this operation, 0 to go on.
  int injected(DiskOp op, const std::string& dos_path);
  // The fault hook's answer as the DOS error the operation fails with, 0 to go on.
  int refused(DiskOp op, const std::string& dos_path);

  // Handles (disk_handles.cpp).
  Handle* handle(int h);
  int free_slot() const;
  // Keeps a freshly opened descriptor: only regular files may be handles.
  int adopt(int fd, const std::string& dos_path);
  // What create and create_private ask first: the fault hook, the path, and no
  // folder (nor the root) at the name.
  int creatable(const char* path, Resolved& r);

  // Entries (disk_entries.cpp).
  // The two paths of a rename or link: the first must exist, both on one drive,
  // neither the root.
  int locate_pair(const char* from, Resolved& a, const char* to, Resolved& b);
  // A descriptor on the folder that holds (or would hold) the named entry, or a
  // negative error (a host failure as `op` gives it).
  int open_folder(const char* path_in_directory, DiskOp op);

  // Search (disk_find.cpp): fills data from the next listable match; false when none
  // is left.
  bool next_match(FindData& data) const;
};

}  // namespace platform
