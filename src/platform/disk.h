#pragma once
// The disks the program believes it has: drive letters mounted on host folders, DOS
// path texts, 8.3 names matched without regard to case, handles, directory search
// with attributes and packed dates and times, free space. Every file operation of
// the program goes through here; host paths never leave this class.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace platform {

// DOS error codes, returned negated by the operations below.
enum DosError : int {
  kErrNone = 0,
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpen = 4,
  kErrAccessDenied = 5,
  kErrInvalidHandle = 6,
  kErrInvalidDrive = 15,
  kErrNoMoreFiles = 18,
  kErrCritical = 83,  // failed through the critical-error handler
};

// Critical-error codes handed to the handler (low 4 bits of the DOS code).
enum CriticalError : int {
  kCritWriteProtect = 0,
  kCritDriveNotReady = 2,
  kCritWriteFault = 0x0A,
  kCritReadFault = 0x0B,
  kCritGeneralFailure = 0x0C,
};

// File attributes.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

enum class OpenMode { read, write, read_write };

struct FindData {
  uint8_t attributes = 0;
  uint16_t time = 0;  // packed: hours<<11 | minutes<<5 | seconds/2
  uint16_t date = 0;  // packed: (year-1980)<<9 | month<<5 | day
  uint32_t size = 0;
  char name[13] = {};  // upper case, "NAME.EXT"
  // Search state; callers do not touch it.
  std::string host_dir, pattern;
  uint8_t search_attributes = 0;
  size_t next_index = 0;
};

// Which operation a fault hook is asked about.
enum class DiskOp { open, create, read, write, seek, close, remove, rename, link, flush, find };

class Disk {
 public:
  Disk();
  ~Disk();
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  // Drive letter 'A'..'Z' onto a host folder. A mapped drive whose folder is
  // missing is "not ready"; an unmapped letter is an invalid drive.
  void mount(char letter, const std::string& host_dir);
  bool mounted(char letter) const;
  const std::string* mount_point(char letter) const;

  // Called with the critical-error code whenever an operation meets a critical error
  // (drive not ready, write fault); the operation then fails with -kErrCritical.
  void set_critical_error_handler(std::function<void(int)> handler);

  // Test hook: asked before every operation; a non-zero result is an errno value
  // (ENOSPC, EIO, ...) with which the operation fails as the host would have failed.
  void set_fault_hook(std::function<int(DiskOp, const std::string& dos_path)> hook);

  // Handles are small non-negative numbers; errors are negative DosError values.
  int open(const char* path, OpenMode mode);
  // Creates or empties the file (upper-case name when new), open for reading and
  // writing. Never follows a symbolic link at the final name.
  int create(const char* path);
  // Creates a fresh file only: an existing entry of any kind at that name is removed
  // first (never reused), the new file has mode 0600.
  int create_private(const char* path);
  int read(int handle, void* buffer, uint32_t count);         // bytes read
  int write(int handle, const void* buffer, uint32_t count);  // bytes written
  // whence 0 start, 1 current, 2 end. Returns the new position or a negative error.
  int32_t seek(int handle, int32_t offset, int whence);
  int flush(int handle);  // to stable storage
  int close(int handle);
  void close_all();

  int remove(const char* path);
  int rename(const char* from, const char* to);  // replaces an existing `to` in one step
  int link(const char* existing, const char* new_path);  // hard link, else a copy
  int flush_directory(const char* path_in_directory);
  int make_directory(const char* path);
  // Attribute byte of a file or directory, or a negative error.
  int attributes(const char* path);

  // Directory search: pattern may hold * and ?; only entries with valid 8.3 names are
  // listed; attrs selects hidden, system and directory entries as DOS does.
  int find_first(const char* pattern, uint8_t attrs, FindData& data);
  int find_next(FindData& data);

  // Bytes free / in all on drive 1 = A, 2 = B, ... (0 = current), saturated at
  // 2,147,483,647; -1 when the drive cannot be queried.
  int32_t free_bytes(int drive);
  int32_t total_bytes(int drive);

  int current_drive() const;  // 0 = A
  int set_current_drive(int drive);
  // Current directory of drive (1 = A, 0 = current) without drive and leading
  // backslash, upper case ("PA91" or ""). Returns 0 or a negative error.
  int current_directory(int drive, std::string& out) const;
  int change_directory(const char* path);

  // The host path that a DOS path names (for starting programs and printing);
  // false when the drive is invalid.
  bool host_path(const char* path, std::string& out) const;
  // The DOS path of a host path on a mounted drive ("C:\PA91\PA91"); false when the
  // host path lies on no mounted drive.
  bool dos_path(const std::string& host, std::string& out) const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace platform
