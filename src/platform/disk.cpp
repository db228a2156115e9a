#include "platform/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/disk_names.h"

namespace platform {

int32_t saturated_bytes(uint64_t blocks, uint64_t block_size) {
  constexpr uint64_t kMax = 2147483647u;
  if (blocks == 0 || block_size == 0) return 0;
  if (blocks > kMax / block_size) return static_cast<int32_t>(kMax);
  return static_cast<int32_t>(blocks * block_size);
}

void pack_date_time(int year, int month, int day, int hour, int minute, int second, uint16_t& date,
                    uint16_t& time) {
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
  }
  month = std::clamp(month, 1, 12);
  day = std::clamp(day, 1, 31);
  hour = std::clamp(hour, 0, 23);
  minute = std::clamp(minute, 0, 59);
  second = std::clamp(second, 0, 59);  // a leap second 60 packs as 58
  date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

namespace {

constexpr size_t kMaxPathText = 127;  // DOS takes 128 bytes with the NUL
constexpr int kFirstHandle = 5;       // 0..4 are DOS's standard devices
constexpr int kHandleCount = 20;

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// Host errors that mean the medium failed rather than the request.
bool is_io_failure(int e) {
  return e == EIO || e == ENXIO || e == ENODEV || e == ETIMEDOUT || e == ESTALE || e == ENOMEDIUM;
}

// The errno values with which the host says it cannot make hard links here.
bool link_unsupported(int e) {
  return e == EPERM || e == EXDEV || e == EMLINK || e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS;
}

std::string join_host(const std::string& dir, const std::string& name) {
  if (name.empty()) return dir;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// DOS's read-only attribute is the owner's write permission, so that it reads the
// same whoever runs the program.
bool read_only(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

void fill_stamp(const struct stat& st, FindData& data) {
  struct tm local {};
  time_t t = st.st_mtime;
  if (!localtime_r(&t, &local)) {
    pack_date_time(1980, 1, 1, 0, 0, 0, data.date, data.time);
    return;
  }
  pack_date_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                 local.tm_sec, data.date, data.time);
}

uint8_t attribute_byte(const struct stat& st) {
  uint8_t a;
  if (S_ISDIR(st.st_mode))
    a = kAttrDirectory;
  else if (S_ISREG(st.st_mode))
    a = kAttrArchive;
  else
    a = kAttrSystem;  // devices, pipes, sockets: nothing the program should touch
  if (read_only(st)) a |= kAttrReadOnly;
  return a;
}

// DOS lists an entry when its hidden, system and directory bits are all among the
// ones asked for.
bool attributes_selected(uint8_t entry, uint8_t asked) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (entry & kSpecial & ~asked) == 0;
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
  std::string dos() const {
    std::string s(1, static_cast<char>('A' + drive));
    s += ":\\";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) s += '\\';
      s += names[i];
    }
    return s;
  }
  bool is_directory() const {
    if (!exists) return false;
    if (S_ISDIR(st.st_mode)) return true;
    struct stat target {};
    return S_ISLNK(st.st_mode) && ::stat(host().c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  }
};

struct ResolveMode {
  bool trailing_separator = false;  // "C:\PA91\" names the folder
  bool empty_is_current = false;    // "" and "C:" name the current directory
};

}  // namespace

struct Disk::Impl {
  struct Handle {
    int fd = -1;
    std::string dos_path;
  };

  std::string mounts[26];
  std::string cwd[26];  // DOS form below the root: "PA91\SUB"
  int current = 2;      // C:
  Handle handles[kHandleCount];
  std::function<void(int)> critical;
  std::function<int(DiskOp, const std::string&)> fault;

  bool drive_ready(int drive) const {
    struct stat st {};
    return ::stat(mounts[drive].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // The host name in `dir` that the DOS name stands for: the exact upper-case name
  // first, else the smallest host name that is the same 8.3 name in another case.
  bool lookup(const std::string& dir, const std::string& dos_name, std::string& host_name,
              struct stat& st) const {
    if (::lstat(join_host(dir, dos_name).c_str(), &st) == 0) {
      host_name = dos_name;
      return true;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    std::string best, upper;
    while (const dirent* e = ::readdir(d)) {
      if (!listed_name(e->d_name, upper) || upper != dos_name) continue;
      if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
    }
    ::closedir(d);
    if (best.empty() || ::lstat(join_host(dir, best).c_str(), &st) != 0) return false;
    host_name = best;
    return true;
  }

  int resolve(const char* path, Resolved& r, ResolveMode mode = {}) const {
    if (!path) return -kErrPathNotFound;
    const size_t length = ::strnlen(path, kMaxPathText + 1);
    if (length > kMaxPathText) return -kErrPathNotFound;
    std::string_view text(path, length);

    r = Resolved{};
    r.drive = current;
    if (text.size() >= 2 && text[1] == ':') {
      const char letter = upper_ascii(text[0]);
      if (letter < 'A' || letter > 'Z') return -kErrInvalidDrive;
      r.drive = letter - 'A';
      text.remove_prefix(2);
    }
    if (mounts[r.drive].empty()) return -kErrInvalidDrive;
    if (!drive_ready(r.drive)) {
      r.critical = kCritDriveNotReady;
      return -kErrCritical;
    }
    if (text.empty() && !mode.empty_is_current) return -kErrFileNotFound;

    std::vector<std::string_view> parts;
    if (text.empty() || !is_separator(text.front())) {
      std::string_view base(cwd[r.drive]);
      while (!base.empty()) {
        const size_t cut = base.find('\\');
        parts.push_back(base.substr(0, cut));
        base = cut == std::string_view::npos ? std::string_view() : base.substr(cut + 1);
      }
    } else {
      text.remove_prefix(1);
    }
    if (!text.empty() && is_separator(text.back())) {
      if (!mode.trailing_separator) return -kErrFileNotFound;
      text.remove_suffix(1);
    }
    while (!text.empty()) {
      const size_t cut = text.find_first_of("\\/");
      parts.push_back(text.substr(0, cut));
      if (cut == std::string_view::npos) break;
      text.remove_prefix(cut + 1);
      if (text.empty()) parts.push_back(text);  // a doubled separator at the end
    }

    std::string host = mounts[r.drive];
    for (size_t i = 0; i < parts.size(); ++i) {
      const bool last = i + 1 == parts.size();
      const int missing = last ? -kErrFileNotFound : -kErrPathNotFound;
      const std::string_view part = parts[i];
      if (part.empty()) return missing;
      if (part == ".") continue;
      if (part == "..") {
        if (!r.names.empty()) r.names.pop_back();
        continue;
      }
      std::string name;
      if (!normalize_component(part, name)) return missing;
      r.names.push_back(std::move(name));
    }

    // Walk the host folders the names stand for.
    struct stat st {};
    for (size_t i = 0; i + 1 < r.names.size(); ++i) {
      std::string found;
      if (!lookup(host, r.names[i], found, st)) return -kErrPathNotFound;
      host = join_host(host, found);
      if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -kErrPathNotFound;
    }
    if (r.is_root()) {
      r.parent_host = host;
      r.exists = ::stat(host.c_str(), &r.st) == 0;
    } else {
      r.parent_host = host;
      if (lookup(host, r.names.back(), r.name_host, r.st))
        r.exists = true;
      else
        r.name_host = r.names.back();
    }
    if (r.dos().size() > kMaxPathText) return -kErrPathNotFound;
    return 0;
  }

  // Resolution for an operation: reports a critical error through the handler.
  int locate(const char* path, Resolved& r, ResolveMode mode = {}) {
    const int err = resolve(path, r, mode);
    if (err == -kErrCritical) report(r.critical);
    return err;
  }

  void report(int code) {
    if (critical) critical(code);
  }

  // The host's errno as the DOS error the operation gives.
  int failure(int e, DiskOp op) {
    if (e == ENOENT) return -kErrFileNotFound;
    if (e == ENOTDIR || e == ENAMETOOLONG) return -kErrPathNotFound;
    if (e == EMFILE || e == ENFILE) return -kErrTooManyOpen;
    if (e == EBADF) return -kErrInvalidHandle;
    if (e == EXDEV) return -kErrNotSameDevice;
    if (e == EINVAL && op == DiskOp::seek) return -kErrInvalidFunction;
    int code = -1;
    if (e == EROFS) {
      code = kCritWriteProtect;
    } else if (e == ENOMEDIUM) {
      code = kCritDriveNotReady;
    } else if (is_io_failure(e)) {
      code = op == DiskOp::read ? kCritReadFault
             : op == DiskOp::write || op == DiskOp::flush || op == DiskOp::close
                 ? kCritWriteFault
                 : kCritGeneralFailure;
    } else if ((e == ENOSPC || e == EDQUOT || e == EFBIG) &&
               (op == DiskOp::flush || op == DiskOp::close || op == DiskOp::write)) {
      // Data the program believed written is lost: that is a write fault.
      code = kCritWriteFault;
    }
    if (code >= 0) {
      report(code);
      return -kErrCritical;
    }
    return -kErrAccessDenied;
  }

  // The fault hook's errno for this operation, 0 to go on.
  int injected(DiskOp op, const std::string& dos_path) { return fault ? fault(op, dos_path) : 0; }

  Handle* handle(int h) {
    if (h < kFirstHandle || h >= kFirstHandle + kHandleCount) return nullptr;
    Handle& slot = handles[h - kFirstHandle];
    return slot.fd >= 0 ? &slot : nullptr;
  }

  int free_slot() const {
    for (int i = 0; i < kHandleCount; ++i)
      if (handles[i].fd < 0) return i;
    return -1;
  }

  // Keeps a freshly opened descriptor: only regular files may be handles.
  int adopt(int fd, const std::string& dos_path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return -kErrAccessDenied;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int slot = free_slot();
    if (slot < 0) {
      ::close(fd);
      return -kErrTooManyOpen;
    }
    handles[slot].fd = fd;
    handles[slot].dos_path = dos_path;
    return kFirstHandle + slot;
  }

  int drive_index(int drive) const {
    const int d = drive == 0 ? current : drive - 1;
    return d >= 0 && d < 26 ? d : -1;
  }

  int32_t space(int drive, bool free_space) {
    const int d = drive_index(drive);
    if (d < 0 || mounts[d].empty()) return -1;
    std::string name(1, static_cast<char>('A' + d));
    name += ':';
    if (injected(DiskOp::query, name) != 0) return -1;
    if (!drive_ready(d)) {
      report(kCritDriveNotReady);
      return -1;
    }
    struct statvfs vfs {};
    if (::statvfs(mounts[d].c_str(), &vfs) != 0) return -1;
    const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    return saturated_bytes(free_space ? vfs.f_bavail : vfs.f_blocks, unit);
  }

  // Fills data from the next listable match; false when none is left.
  bool next_match(FindData& data) const {
    while (data.next_index < data.matches.size()) {
      const std::string& name = data.matches[data.next_index++];
      const std::string host = join_host(data.host_dir, name);
      struct stat st {};
      if (::lstat(host.c_str(), &st) != 0) continue;  // gone since the search began
      if (S_ISLNK(st.st_mode)) {
        // A link to a file is that file; a link to a folder is never listed, so that
        // a search walking the tree can never loop.
        if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      }
      if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
      const uint8_t attrs = attribute_byte(st);
      if (!attributes_selected(attrs, data.search_attributes)) continue;
      data.attributes = attrs;
      fill_stamp(st, data);
      data.size = S_ISDIR(st.st_mode) ? 0
                  : static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFu
                      ? 0xFFFFFFFFu
                      : static_cast<uint32_t>(st.st_size);
      std::string dos = name;
      if (name != "." && name != "..") listed_name(name.c_str(), dos);
      std::memset(data.name, 0, sizeof data.name);
      std::memcpy(data.name, dos.data(), std::min(dos.size(), sizeof data.name - 1));
      return true;
    }
    return false;
  }
};

Disk::Disk() : impl_(new Impl) {}
Disk::~Disk() {
  close_all();
  delete impl_;
}

void Disk::mount(char letter, const std::string& host_dir) {
  const char l = upper_ascii(letter);
  if (l < 'A' || l > 'Z') return;
  const int d = l - 'A';
  impl_->cwd[d].clear();
  if (host_dir.empty()) {
    impl_->mounts[d].clear();
    return;
  }
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(host_dir, ec);
  if (ec) p = host_dir;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
  std::string s = (ec ? p.lexically_normal() : canonical).string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  impl_->mounts[d] = s.empty() ? host_dir : s;
}

bool Disk::mounted(char letter) const {
  const char l = upper_ascii(letter);
  return l >= 'A' && l <= 'Z' && !impl_->mounts[l - 'A'].empty();
}

const std::string* Disk::mount_point(char letter) const {
  return mounted(letter) ? &impl_->mounts[upper_ascii(letter) - 'A'] : nullptr;
}

void Disk::set_critical_error_handler(std::function<void(int)> handler) {
  impl_->critical = std::move(handler);
}

void Disk::set_fault_hook(std::function<int(DiskOp, const std::string&)> hook) {
  impl_->fault = std::move(hook);
}

int Disk::open(const char* path, OpenMode mode) {
  const std::string dos = path ? path : "";
  if (int e = impl_->injected(DiskOp::open, dos)) return impl_->failure(e, DiskOp::open);
  Resolved r;
  if (int err = impl_->locate(path, r)) return err;
  if (!r.exists) return -kErrFileNotFound;
  if (r.is_root()) return -kErrAccessDenied;
  if (mode != OpenMode::read && read_only(r.st)) return -kErrAccessDenied;
  if (impl_->free_slot() < 0) return -kErrTooManyOpen;
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= mode == OpenMode::read ? O_RDONLY : mode == OpenMode::write ? O_WRONLY : O_RDWR;
  if (mode != OpenMode::read) flags |= O_NOFOLLOW;
  const int fd = ::open(r.host().c_str(), flags);
  if (fd < 0) return impl_->failure(errno, DiskOp::open);
  return impl_->adopt(fd, dos);
}

int Disk::create(const char* path, bool secret) {
  const std::string dos = path ? path : "";
  if (int e = impl_->injected(DiskOp::create, dos)) return impl_->failure(e, DiskOp::create);
  Resolved r;
  if (int err = impl_->locate(path, r)) return err;
  if (r.is_root() || (r.exists && S_ISDIR(r.st.st_mode))) return -kErrAccessDenied;
  if (r.exists && S_ISREG(r.st.st_mode) && read_only(r.st)) return -kErrAccessDenied;
  if (impl_->free_slot() < 0) return -kErrTooManyOpen;
  const int fd = ::open(r.host().c_str(),
                        O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                        secret ? 0600 : 0666);
  if (fd < 0) return impl_->failure(errno, DiskOp::create);
  if (secret) ::fchmod(fd, 0600);  // an emptied file too, whatever the umask
  return impl_->adopt(fd, dos);
}

int Disk::create_private(const char* path) {
  const std::string dos = path ? path : "";
  if (int e = impl_->injected(DiskOp::create, dos)) return impl_->failure(e, DiskOp::create);
  Resolved r;
  if (int err = impl_->locate(path, r)) return err;
  if (r.is_root() || (r.exists && S_ISDIR(r.st.st_mode))) return -kErrAccessDenied;
  if (impl_->free_slot() < 0) return -kErrTooManyOpen;
  // Whatever lies at the name (a planted file, a link, a pipe) is removed, never used.
  if (r.exists && ::unlink(r.host().c_str()) != 0 && errno != ENOENT)
    return impl_->failure(errno, DiskOp::create);
  const std::string host = join_host(r.parent_host, r.names.back());
  const int fd =
      ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return impl_->failure(errno, DiskOp::create);
  ::fchmod(fd, 0600);  // exactly 0600, whatever the umask
  return impl_->adopt(fd, dos);
}

int Disk::read(int handle, void* buffer, uint32_t count) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  if (int e = impl_->injected(DiskOp::read, h->dos_path)) return impl_->failure(e, DiskOp::read);
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(h->fd, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return impl_->failure(errno, DiskOp::read);
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int>(done);
}

int Disk::write(int handle, const void* buffer, uint32_t count) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  if (int e = impl_->injected(DiskOp::write, h->dos_path)) {
    if (e == ENOSPC || e == EDQUOT || e == EFBIG) return 0;  // nothing fitted
    return impl_->failure(e, DiskOp::write);
  }
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(h->fd, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The disk is full, or the file at the size limit: a short count.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return impl_->failure(errno, DiskOp::write);
    }
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int>(done);
}

int32_t Disk::seek(int handle, int32_t offset, int whence) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  if (whence < 0 || whence > 2) return -kErrInvalidFunction;
  if (int e = impl_->injected(DiskOp::seek, h->dos_path)) return impl_->failure(e, DiskOp::seek);
  const int origin = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(h->fd, offset, origin);
  if (at < 0) return impl_->failure(errno, DiskOp::seek);
  if (at > 0x7FFFFFFF) return -kErrAccessDenied;
  return static_cast<int32_t>(at);
}

int Disk::flush(int handle) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  if (int e = impl_->injected(DiskOp::flush, h->dos_path)) return impl_->failure(e, DiskOp::flush);
  if (::fsync(h->fd) != 0 && errno != EINVAL) return impl_->failure(errno, DiskOp::flush);
  return 0;
}

int Disk::keep_open(int handle) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  const int fd = ::fcntl(h->fd, F_DUPFD_CLOEXEC, 0);
  return fd >= 0 ? fd : impl_->failure(errno, DiskOp::open);
}

bool Disk::same_file(int handle, int token) const {
  Impl::Handle* h = impl_->handle(handle);
  struct stat a {
  }, b{};
  return h && token >= 0 && ::fstat(h->fd, &a) == 0 && ::fstat(token, &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int Disk::close(int handle) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  const int e = impl_->injected(DiskOp::close, h->dos_path);
  const int closed = ::close(h->fd);
  const int close_errno = errno;
  h->fd = -1;
  h->dos_path.clear();
  if (e) return impl_->failure(e, DiskOp::close);
  if (closed != 0 && close_errno != EINTR) return impl_->failure(close_errno, DiskOp::close);
  return 0;
}

void Disk::close_all() {
  for (auto& h : impl_->handles) {
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.dos_path.clear();
  }
}

int Disk::remove(const char* path) {
  const std::string dos = path ? path : "";
  if (int e = impl_->injected(DiskOp::remove, dos)) return impl_->failure(e, DiskOp::remove);
  Resolved r;
  if (int err = impl_->locate(path, r)) return err;
  if (!r.exists) return -kErrFileNotFound;
  if (r.is_root() || S_ISDIR(r.st.st_mode)) return -kErrAccessDenied;
  const std::string host = r.host();
  if (!S_ISLNK(r.st.st_mode) && read_only(r.st)) return -kErrAccessDenied;
  if (::unlink(host.c_str()) != 0) return impl_->failure(errno, DiskOp::remove);
  return 0;
}

int Disk::rename(const char* from, const char* to) {
  const std::string dos = from ? from : "";
  if (int e = impl_->injected(DiskOp::rename, dos)) return impl_->failure(e, DiskOp::rename);
  Resolved a, b;
  if (int err = impl_->locate(from, a)) return err;
  if (int err = impl_->locate(to, b)) return err;
  if (!a.exists) return -kErrFileNotFound;
  if (a.drive != b.drive) return -kErrNotSameDevice;
  if (a.is_root() || b.is_root()) return -kErrAccessDenied;
  if (b.exists && S_ISDIR(b.st.st_mode) && !S_ISDIR(a.st.st_mode)) return -kErrAccessDenied;
  const std::string source = a.host(), target = b.host();
  if (source == target) return 0;
  if (::rename(source.c_str(), target.c_str()) != 0) return impl_->failure(errno, DiskOp::rename);
  return 0;
}

namespace {

// Copies an open file into a new file at `target`, flushed; removes the target
// again when anything fails. Returns 0 or an errno value.
int copy_file(int in, const std::string& target, mode_t mode,
              const std::function<int(DiskOp)>& fault) {
  const int out =
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
  if (out < 0) return errno;
  int err = 0;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    if ((err = fault(DiskOp::write)) != 0) break;
    ssize_t done = 0;
    while (done < n) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      done += w;
    }
    if (err) break;
  }
  if (!err) err = fault(DiskOp::flush);
  if (!err && ::fsync(out) != 0 && errno != EINVAL) err = errno;
  if (::close(out) != 0 && !err && errno != EINTR) err = errno;
  if (err) ::unlink(target.c_str());
  return err;
}

}  // namespace

int Disk::link(const char* existing, const char* new_path) {
  const std::string dos = existing ? existing : "";
  const int hooked = impl_->injected(DiskOp::link, dos);
  if (hooked && !link_unsupported(hooked)) return impl_->failure(hooked, DiskOp::link);
  Resolved a, b;
  if (int err = impl_->locate(existing, a)) return err;
  if (int err = impl_->locate(new_path, b)) return err;
  if (!a.exists) return -kErrFileNotFound;
  if (a.drive != b.drive) return -kErrNotSameDevice;
  if (a.is_root() || b.is_root() || b.exists) return -kErrAccessDenied;
  const std::string source = a.host();
  const std::string target = join_host(b.parent_host, b.names.back());
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return impl_->failure(errno, DiskOp::link);
  if (!S_ISREG(st.st_mode)) return -kErrAccessDenied;

  int err = hooked;
  if (!err && ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
    err = errno;
  if (!err) return 0;
  if (!link_unsupported(err)) return impl_->failure(err, DiskOp::link);

  // No hard links here: a full copy, on stable storage before we report success.
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return impl_->failure(errno, DiskOp::link);
  const std::string new_dos = new_path ? new_path : "";
  err = copy_file(in, target, st.st_mode,
                  [this, &new_dos](DiskOp op) { return impl_->injected(op, new_dos); });
  ::close(in);
  if (!err) return 0;
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return -kErrAccessDenied;
  return impl_->failure(err, DiskOp::write);
}

int Disk::lock_directory(const char* path_in_directory, int wait_ms) {
  Resolved r;
  if (int err = impl_->locate(path_in_directory, r, {true, true})) return err;
  const int fd = ::open(r.parent_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return impl_->failure(errno, DiskOp::query);
  for (int waited = 0;; waited += 10) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int err = errno;  // a folder that takes no lock at all
      ::close(fd);
      return impl_->failure(err, DiskOp::query);
    }
    if (waited >= wait_ms) break;
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  ::close(fd);
  return -kErrSharingViolation;
}

void Disk::release(int token) {
  if (token >= 0) ::close(token);  // closing drops a lock
}

int Disk::lock_file(const char* path) {
  Resolved r;
  if (int err = impl_->locate(path, r)) return err;
  if (r.is_root()) return -kErrAccessDenied;
  const std::string host = r.exists ? r.host() : join_host(r.parent_host, r.names.back());
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return impl_->failure(errno, DiskOp::create);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      return err == EWOULDBLOCK ? -kErrSharingViolation : impl_->failure(err, DiskOp::create);
    }
    // The holder before us may have removed the file after we opened it.
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::lstat(host.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return fd;
    ::close(fd);
  }
  return -kErrSharingViolation;
}

void Disk::remove_lock_file(const char* path, int token) {
  if (token < 0) return;
  std::string host;
  if (host_path(path, host)) ::unlink(host.c_str());
  ::close(token);
}

int Disk::flush_directory(const char* path_in_directory) {
  const std::string dos = path_in_directory ? path_in_directory : "";
  if (int e = impl_->injected(DiskOp::flush, dos)) return impl_->failure(e, DiskOp::flush);
  Resolved r;
  if (int err = impl_->locate(path_in_directory, r, {true, true})) return err;
  const int fd = ::open(r.parent_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return impl_->failure(errno, DiskOp::flush);
  const int synced = ::fsync(fd);
  const int sync_errno = errno;
  ::close(fd);
  if (synced != 0 && sync_errno != EINVAL) return impl_->failure(sync_errno, DiskOp::flush);
  return 0;
}

int Disk::make_directory(const char* path) {
  const std::string dos = path ? path : "";
  if (int e = impl_->injected(DiskOp::make_directory, dos))
    return impl_->failure(e, DiskOp::make_directory);
  Resolved r;
  if (int err = impl_->locate(path, r, {true, false})) return err;
  if (r.is_root() || r.exists) return -kErrAccessDenied;
  if (::mkdir(join_host(r.parent_host, r.names.back()).c_str(), 0777) != 0)
    return impl_->failure(errno, DiskOp::make_directory);
  return 0;
}

int Disk::attributes(const char* path) {
  const std::string dos = path ? path : "";
  if (int e = impl_->injected(DiskOp::query, dos)) return impl_->failure(e, DiskOp::query);
  Resolved r;
  if (int err = impl_->locate(path, r, {true, false})) return err;
  if (!r.exists) return -kErrFileNotFound;
  const std::string host = r.host();
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return -kErrFileNotFound;  // a dangling link
  return attribute_byte(st);
}

int Disk::find_first(const char* pattern, uint8_t attrs, FindData& data) {
  data.matches.clear();
  data.next_index = 0;
  data.host_dir.clear();
  data.pattern = pattern ? std::string(pattern, ::strnlen(pattern, kMaxPathText + 1)) : "";
  data.search_attributes = attrs;
  if (int e = impl_->injected(DiskOp::find, data.pattern)) return impl_->failure(e, DiskOp::find);
  if (!pattern || data.pattern.size() > kMaxPathText) return -kErrPathNotFound;

  // Split into the folder and the name pattern.
  const std::string& text = data.pattern;
  size_t start = text.size() >= 2 && text[1] == ':' ? 2 : 0;
  size_t cut = text.size();
  while (cut > start && !is_separator(text[cut - 1])) --cut;
  const std::string folder = text.substr(0, cut);
  const std::string name = text.substr(cut);
  Resolved r;
  if (int err = impl_->locate(folder.c_str(), r, {true, true}))
    return err == -kErrFileNotFound ? -kErrPathNotFound : err;
  if (!r.is_directory()) return -kErrPathNotFound;
  char wanted[11];
  if (!pattern_fcb(name, wanted)) return -kErrNoMoreFiles;

  data.host_dir = r.host();
  if (!r.is_root() && (attrs & kAttrDirectory)) {
    for (const char* dots : {".", ".."}) {
      char fcb[11];
      dots_fcb(dots, fcb);
      if (fcb_matches(wanted, fcb)) data.matches.push_back(dots);
    }
  }
  DIR* d = ::opendir(data.host_dir.c_str());
  if (!d) return -kErrPathNotFound;
  // One host entry per DOS name: the one path resolution would pick.
  std::vector<std::pair<std::string, std::string>> entries;  // DOS name, host name
  std::string upper;
  while (const dirent* e = ::readdir(d)) {
    if (!listed_name(e->d_name, upper)) continue;
    char fcb[11];
    name_fcb(upper, fcb);
    if (fcb_matches(wanted, fcb)) entries.emplace_back(upper, e->d_name);
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    const bool xe = x.first == x.second, ye = y.first == y.second;
    if (xe != ye) return xe;
    return x.second < y.second;
  });
  for (size_t i = 0; i < entries.size(); ++i)
    if (i == 0 || entries[i].first != entries[i - 1].first)
      data.matches.push_back(std::move(entries[i].second));
  return impl_->next_match(data) ? 0 : -kErrNoMoreFiles;
}

int Disk::find_next(FindData& data) {
  if (int e = impl_->injected(DiskOp::find, data.pattern)) return impl_->failure(e, DiskOp::find);
  return impl_->next_match(data) ? 0 : -kErrNoMoreFiles;
}

int32_t Disk::free_bytes(int drive) {
  return impl_->space(drive, true);
}
int32_t Disk::total_bytes(int drive) {
  return impl_->space(drive, false);
}

int Disk::current_drive() const {
  return impl_->current;
}

int Disk::set_current_drive(int drive) {
  if (drive < 0 || drive >= 26 || impl_->mounts[drive].empty()) return -kErrInvalidDrive;
  impl_->current = drive;
  return 0;
}

int Disk::current_directory(int drive, std::string& out) const {
  out.clear();
  const int d = impl_->drive_index(drive);
  if (d < 0 || impl_->mounts[d].empty()) return -kErrInvalidDrive;
  out = impl_->cwd[d];
  return 0;
}

int Disk::change_directory(const char* path) {
  const std::string dos = path ? path : "";
  if (int e = impl_->injected(DiskOp::query, dos)) return impl_->failure(e, DiskOp::query);
  Resolved r;
  if (int err = impl_->locate(path, r, {true, false}))
    return err == -kErrFileNotFound ? -kErrPathNotFound : err;
  if (!r.is_directory()) return -kErrPathNotFound;
  std::string dir;
  for (const auto& n : r.names) {
    if (!dir.empty()) dir += '\\';
    dir += n;
  }
  impl_->cwd[r.drive] = dir;
  return 0;
}

bool Disk::host_path(const char* path, std::string& out) const {
  Resolved r;
  if (impl_->resolve(path, r, {true, true}) != 0) return false;
  out = r.host();
  return true;
}

bool Disk::dos_path(const std::string& host, std::string& out) const {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(host, ec);
  if (ec) return false;
  const std::string full = std::filesystem::weakly_canonical(p, ec).string();
  if (ec) return false;
  size_t best_length = 0;
  bool found = false;
  for (int d = 0; d < 26; ++d) {
    const std::string& m = impl_->mounts[d];
    if (m.empty()) continue;
    std::string rest;
    if (full == m) {
      rest.clear();
    } else if (m == "/" && full.size() > 1 && full[0] == '/') {
      rest = full.substr(1);
    } else if (full.size() > m.size() && full.compare(0, m.size(), m) == 0 &&
               full[m.size()] == '/') {
      rest = full.substr(m.size() + 1);
    } else {
      continue;
    }
    if (found && m.size() <= best_length) continue;
    std::string dos(1, static_cast<char>('A' + d));
    dos += ":\\";
    bool valid = true;
    size_t at = 0;
    while (valid && at < rest.size()) {
      size_t slash = rest.find('/', at);
      if (slash == std::string::npos) slash = rest.size();
      std::string upper;
      const std::string part = rest.substr(at, slash - at);
      if (!part.empty()) {
        valid = listed_name(part.c_str(), upper);
        if (dos.size() > 3) dos += '\\';
        dos += upper;
      }
      at = slash + 1;
    }
    if (!valid || dos.size() > kMaxPathText) continue;
    out = dos;
    best_length = m.size();
    found = true;
  }
  return found;
}

std::string describe_data_file_problem(const DataFileProblem& problem) {
  const char* why = "it cannot be read";
  switch (problem.error) {
    case 0:
      why = "it is damaged";
      break;
    case kErrFileNotFound:
      why = "it is missing";
      break;
    case kErrPathNotFound:
    case kErrInvalidDrive:
      why = "its folder is missing";
      break;
    case kErrAccessDenied:
      why = "it may not be read (permissions)";
      break;
    case kErrCritical:
      why = "the disk reported an error";
      break;
    default:
      break;
  }
  std::string line = "pa91: cannot read the data file " + problem.dos_path;
  if (!problem.host_path.empty()) line += " (" + problem.host_path + ")";
  return line + ": " + why;
}

void Disk::note_data_file_problem(const char* path, int error) {
  DataFileProblem problem;
  problem.error = error < 0 ? -error : error;
  if (!host_path(path, problem.host_path)) problem.host_path.clear();
  if (problem.host_path.empty() || !dos_path(problem.host_path, problem.dos_path))
    problem.dos_path = path;
  for (const DataFileProblem& p : problems_)
    if (p.dos_path == problem.dos_path && p.error == problem.error) return;
  constexpr size_t kKept = 4;
  if (problems_.size() == kKept) problems_.erase(problems_.begin());
  problems_.push_back(std::move(problem));
}

void Disk::note_data_file_read() {
  problems_.clear();
}

}  // namespace platform
