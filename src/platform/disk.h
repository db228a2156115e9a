#pragma once
// The disks the program believes it has: drive letters mounted on host folders, DOS
// path texts, 8.3 names matched without regard to case, handles, directory search
// with attributes and packed dates and times, free space. Every file operation of
// the program goes through here; host paths never leave this class. Its code stands in
// disk*.cpp, one topic a file (the list heads disk_impl.h).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

// DOS error codes, returned negated by the operations below.
enum DosError : int {
  kErrNone = 0,
  kErrInvalidFunction = 1,  // seek with a bad origin
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpen = 4,
  kErrAccessDenied = 5,
  kErrInvalidHandle = 6,
  kErrInvalidDrive = 15,
  kErrNotSameDevice = 17,  // rename or link across drives
  kErrNoMoreFiles = 18,
  kErrSharingViolation = 32,  // a lock another program holds
  kErrCritical = 83,          // failed through the critical-error handler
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
  std::vector<std::string> matches;  // host names matching the pattern, in listing order
};

// Which operation a fault hook is asked about. flush covers flush_directory and
// create covers create_private; query covers attributes, change_directory and the
// free and total space. A link falling back to a copy asks write and flush too.
enum class DiskOp {
  open,
  create,
  read,
  write,
  seek,
  close,
  remove,
  rename,
  link,
  flush,
  find,
  make_directory,
  query
};

// Bytes in `blocks` blocks of `block_size` bytes, saturated at 2,147,483,647 so that a
// large disk never reads as full or negative.
int32_t saturated_bytes(uint64_t blocks, uint64_t block_size);

// Packed DOS directory date and time of a local calendar time. Times before 1980
// become 01/01/1980 00:00:00, times after 2107 become 12/31/2107 23:59:58.
void pack_date_time(int year, int month, int day, int hour, int minute, int second, uint16_t& date,
                    uint16_t& time);

// A data file (screens, tax forms, the catalogue) the program could not use: its full
// DOS path, the host path it named, and why: a DosError from opening it, or 0 when it
// was read but its contents are damaged.
struct DataFileProblem {
  std::string dos_path;
  std::string host_path;
  int error = 0;
};

// One line for standard error after a fatal stop, without a line feed:
// "pa91: cannot read the data file C:\PA91\PASCRN1.S91 (/home/me/c/PA91/PASCRN1.S91):
// it is missing".
std::string describe_data_file_problem(const DataFileProblem& problem);

class Disk {
 public:
  Disk();
  ~Disk();
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  // Drive letter 'A'..'Z' onto a host folder (an empty folder unmaps the letter). A
  // mapped drive whose folder is missing is "not ready"; an unmapped letter is an
  // invalid drive. Mounting resets the drive's current directory to its root.
  void mount(char letter, const std::string& host_dir);
  bool mounted(char letter) const;
  const std::string* mount_point(char letter) const;

  // Called with the critical-error code whenever an operation meets a critical error
  // (drive not ready, write-protected, read or write fault); the operation then fails
  // with -kErrCritical.
  void set_critical_error_handler(std::function<void(int)> handler);

  // Test hook: asked before every operation, with the DOS path the operation names
  // (the first path for rename and link, the handle's path for handle operations);
  // a non-zero result is an errno value (ENOSPC, EIO, ...) with which the operation
  // fails exactly as a host failure of that errno would.
  void set_fault_hook(std::function<int(DiskOp, const std::string& dos_path)> hook);

  // Paths: "C:\PA91\DE91.OPT", "DE91.OPT" (current directory of the current drive),
  // "B:FILE" (B's current directory), "\X" (root of the current drive); "/" works as
  // "\". Names match host names without regard to case; new names are made upper
  // case. A component is cut to 8.3 as DOS does ("DOTPAABDG.P91" is "DOTPAABD.P91");
  // ".." stops at the drive root. A text over 127 characters or with characters no
  // DOS name may hold fails with -kErrPathNotFound (in a directory) or
  // -kErrFileNotFound (in the last name).
  //
  // Handles are 5..24 (0..4 are DOS's standard devices, so a valid handle is always
  // positive); errors are negative DosError values. Host errors map as DOS reported
  // them: EIO and the like are critical read/write faults or general failures, EROFS
  // is write-protect, ENOSPC (and EFBIG, a file at the size limit) is a short write
  // count (0 when nothing fit) and access
  // denied for the other operations.

  // Opens an existing regular file. Writing modes never follow a symbolic link at
  // the final name.
  int open(const char* path, OpenMode mode);
  // Creates or empties the file (upper-case name when new), open for reading and
  // writing. Never follows a symbolic link at the final name (access denied). A
  // `secret` file (one that holds a return) is made readable by the user alone, 0600.
  int create(const char* path, bool secret = false);
  // Creates a fresh file only: an existing entry of any kind at that name is removed
  // first (never reused), the new file has mode 0600.
  int create_private(const char* path);
  int read(int handle, void* buffer, uint32_t count);  // bytes read, 0 at the end
  // Bytes written; fewer than count when the disk is full. A count of 0 writes
  // nothing (DOS would cut the file there; nothing here relies on that).
  int write(int handle, const void* buffer, uint32_t count);
  // whence 0 start, 1 current, 2 end. Returns the new position or a negative error.
  int32_t seek(int handle, int32_t offset, int whence);
  int flush(int handle);  // to stable storage
  // Keeps the handle's file open beyond the handle (so that no other file can ever
  // take its identity); a token for same_file and release, or a negative error.
  int keep_open(int handle);
  // Whether the handle has the file open that the keep_open token keeps.
  bool same_file(int handle, int token) const;
  // Frees the handle even when the host reports an error (which is still returned).
  int close(int handle);
  void close_all();

  int remove(const char* path);  // files only; a read-only file is access denied
  // Replaces an existing `to` in one step (POSIX rename); -kErrNotSameDevice across
  // drives.
  int rename(const char* from, const char* to);
  // A hard link `new_path` to `existing`; where the host cannot link (EPERM, EXDEV,
  // EMLINK, unsupported) a full copy flushed to stable storage. `new_path` must not
  // exist (access denied).
  int link(const char* existing, const char* new_path);
  // Flushes the directory that holds (or would hold) the named entry.
  int flush_directory(const char* path_in_directory);
  // An exclusive lock on the directory that holds (or would hold) the named entry,
  // shared with every other program on the host that asks for it; the system drops
  // it when the program dies. Waits up to `wait_ms` for another holder to let go.
  // Returns a token (0 or more) for release, or -kErrSharingViolation when the
  // directory stayed locked, or another negative error. Asks no fault hook.
  int lock_directory(const char* path_in_directory, int wait_ms);
  // Gives up a token of keep_open or a lock; a negative token is ignored.
  void release(int token);
  // The same kind of lock held through a file of its own at `path` (created 0600 when
  // missing); never waits: -kErrSharingViolation while another holds it. The token is given up with
  // release; a holder may remove the file first (remove_lock_file), and a lock taken on a file that
  // was removed meanwhile is taken again on the file now at the name.
  int lock_file(const char* path);
  void remove_lock_file(const char* path, int token);
  int make_directory(const char* path);
  // Attribute byte of a file or directory, or a negative error. Files carry
  // kAttrArchive; read-only is the owner's write permission missing (and is
  // honoured: such a file is not opened for writing, emptied or removed). A trailing
  // backslash on a directory and the root itself are accepted.
  int attributes(const char* path);

  // Directory search: pattern may hold * and ? (DOS rules: "*.*" matches every name,
  // "NAME.*" matches NAME with or without an extension); only entries with valid 8.3
  // names are listed, upper case, in name order; "." and ".." in a subdirectory when
  // directories are asked for. attrs selects hidden, system and directory entries as
  // DOS does (host files are never hidden or system). A symbolic link to a directory
  // is never listed, so a search walking the tree cannot loop. No match gives
  // -kErrNoMoreFiles, a missing directory -kErrPathNotFound.
  int find_first(const char* pattern, uint8_t attrs, FindData& data);
  int find_next(FindData& data);

  // Bytes free / in all on drive 1 = A, 2 = B, ... (0 = current), saturated at
  // 2,147,483,647; -1 when the drive cannot be queried (invalid, or not ready: the
  // critical-error handler is then called too).
  int32_t free_bytes(int drive);
  int32_t total_bytes(int drive);

  int current_drive() const;         // 0 = A
  int set_current_drive(int drive);  // 0 = A; -kErrInvalidDrive when unmapped
  // Current directory of drive (1 = A, 0 = current) without drive and leading
  // backslash, upper case ("PA91" or ""). Returns 0 or a negative error.
  int current_directory(int drive, std::string& out) const;
  // Changes the current directory of the drive the path names (not the current
  // drive), as DOS does.
  int change_directory(const char* path);

  // The host path that a DOS path names (for starting programs and printing);
  // false when the path cannot be resolved (invalid drive, drive not ready, bad name).
  bool host_path(const char* path, std::string& out) const;
  // The DOS path of a host path on a mounted drive ("C:\PA91\PA91"); false when the
  // host path lies on no mounted drive or a folder on the way has no 8.3 name. With
  // nested mounts the deepest mount wins.
  bool dos_path(const std::string& host, std::string& out) const;

  // The record of data files the program could not use, kept for the note after a
  // fatal stop: every one since the last data file that was read whole (at most a few,
  // each once). The readers of data files report here; nothing else does.
  void note_data_file_problem(const char* path, int error);
  void note_data_file_read();
  const std::vector<DataFileProblem>& data_file_problems() const { return problems_; }

 private:
  struct Impl;
  Impl* impl_;
  std::vector<DataFileProblem> problems_;
};

}  // namespace platform
