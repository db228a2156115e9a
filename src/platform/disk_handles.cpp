// Handles: opening and creating files, reading, writing, seeking, flushing and
// closing them, and keeping a file open beyond its handle. Handles are 5..24, one
// host descriptor each, and name only regular files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/disk.h"
#include "platform/disk_impl.h"

namespace platform {

using disk_detail::is_disk_full;
using disk_detail::path_text;
using disk_detail::read_only;
using disk_detail::Resolved;

// Turns a handle number into its slot, or null when it is out of range or not open: 5 is slot 0,
// 24 is slot 19. A slot is in use exactly when its fd is 0 or more.
Disk::Impl::Handle* Disk::Impl::handle(int h) {
  if (h < kFirstHandle || h >= kFirstHandle + kHandleCount) return nullptr;
  Handle& slot = handles[h - kFirstHandle];
  return slot.fd >= 0 ? &slot : nullptr;
}

// Picks the lowest free slot but does not reserve it, so a closed handle's number is soon given
// out again.
int Disk::Impl::free_slot() const {
  for (int i = 0; i < kHandleCount; ++i)
    if (handles[i].fd < 0) return i;
  return -1;
}

// Takes ownership of fd: it ends up in a slot or is closed here, so callers never close it after
// this call. The file type is checked on the open descriptor, so a change at the name after
// resolution cannot slip a device or pipe into the table.
int Disk::Impl::adopt(int fd, const std::string& dos_path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -kErrAccessDenied;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Non-blocking mode was wanted only to keep the open itself from hanging; reads and writes on
  // the regular file run in normal mode.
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

// The checks shared by create and create_private, including the one question to the fault hook.
int Disk::Impl::creatable(const char* path, Resolved& r) {
  if (int err = prepare(DiskOp::create, path, r)) return err;
  if (r.is_root() || (r.exists && S_ISDIR(r.st.st_mode))) return -kErrAccessDenied;
  return 0;
}

int Disk::open(const char* path, OpenMode mode) {
  Resolved r;
  if (int err = impl_->prepare(DiskOp::open, path, r)) return err;
  if (!r.exists) return -kErrFileNotFound;
  if (r.is_root()) return -kErrAccessDenied;
  // Tested on the mode bits because the host would let a superuser open such a file anyway.
  if (mode != OpenMode::read && read_only(r.st)) return -kErrAccessDenied;
  if (impl_->free_slot() < 0) return -kErrTooManyOpen;
  // Without O_NONBLOCK, opening a pipe with no partner would hang before adopt could reject it.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= mode == OpenMode::read ? O_RDONLY : mode == OpenMode::write ? O_WRONLY : O_RDWR;
  if (mode != OpenMode::read) flags |= O_NOFOLLOW;
  const int fd = ::open(r.host().c_str(), flags);
  if (fd < 0) return impl_->failure(errno, DiskOp::open);
  return impl_->adopt(fd, path_text(path));
}

int Disk::create(const char* path, bool secret) {
  Resolved r;
  if (int err = impl_->creatable(path, r)) return err;
  if (r.exists && S_ISREG(r.st.st_mode) && read_only(r.st)) return -kErrAccessDenied;
  // Must come before the open: O_TRUNC would otherwise empty an existing file and only then find
  // no handle for it.
  if (impl_->free_slot() < 0) return -kErrTooManyOpen;
  const int fd = ::open(r.host().c_str(),
                        O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                        secret ? 0600 : 0666);
  if (fd < 0) return impl_->failure(errno, DiskOp::create);
  if (secret) ::fchmod(fd, 0600);  // an emptied file too, whatever the umask
  return impl_->adopt(fd, path_text(path));
}

int Disk::create_private(const char* path) {
  Resolved r;
  if (int err = impl_->creatable(path, r)) return err;
  if (impl_->free_slot() < 0) return -kErrTooManyOpen;
  // Whatever lies at the name (a planted file, a link, a pipe) is removed, never used.
  if (r.exists && ::unlink(r.host().c_str()) != 0 && errno != ENOENT)
    return impl_->failure(errno, DiskOp::create);
  // If something takes the name again after the removal, O_EXCL makes the call fail and leaves
  // that entry unused.
  const int fd = ::open(r.new_host().c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return impl_->failure(errno, DiskOp::create);
  ::fchmod(fd, 0600);  // exactly 0600, whatever the umask
  return impl_->adopt(fd, path_text(path));
}

int Disk::read(int handle, void* buffer, uint32_t count) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  if (int err = impl_->refused(DiskOp::read, h->dos_path)) return err;
  // Keeps the byte count within a positive int, since negative results are errors.
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  // Repeats short reads until the request is filled or the file ends. With 30 bytes left, a
  // request for 100 returns 30 and the next one returns 0.
  while (done < count) {
    const ssize_t n = ::read(h->fd, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // An error midway is returned in place of the count, even if some bytes are already in the
      // buffer.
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
  // Uses injected so that a simulated full disk gives a count of 0, where refused would report a
  // critical write fault.
  if (int e = impl_->injected(DiskOp::write, h->dos_path)) {
    if (is_disk_full(e)) return 0;  // nothing fitted
    return impl_->failure(e, DiskOp::write);
  }
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(h->fd, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes already written still count: if 4096 of 8192 fit, the result is 4096. Callers must
      // compare the result with count, as no error is returned.
      if (is_disk_full(errno)) break;  // a short count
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
  if (int err = impl_->refused(DiskOp::seek, h->dos_path)) return err;
  const int origin = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  // Offsets may be negative: -10 from the end of a 100-byte file gives 90. A target before the
  // start fails with EINVAL, which failure() turns into -kErrInvalidFunction for a seek.
  const off_t at = ::lseek(h->fd, offset, origin);
  if (at < 0) return impl_->failure(errno, DiskOp::seek);
  if (at > 0x7FFFFFFF) return -kErrAccessDenied;
  return static_cast<int32_t>(at);
}

int Disk::flush(int handle) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  if (int err = impl_->refused(DiskOp::flush, h->dos_path)) return err;
  // EINVAL means the file cannot be synced at all and is not treated as a failure.
  if (::fsync(h->fd) != 0 && errno != EINVAL) return impl_->failure(errno, DiskOp::flush);
  return 0;
}

// The token is a duplicate host descriptor, not a handle of the 5..24 range. It stays open after
// the handle closes and must be given to release.
int Disk::keep_open(int handle) {
  Impl::Handle* h = impl_->handle(handle);
  if (!h) return -kErrInvalidHandle;
  const int fd = ::fcntl(h->fd, F_DUPFD_CLOEXEC, 0);
  return fd >= 0 ? fd : impl_->failure(errno, DiskOp::open);
}

// Compares device and inode numbers. The token's open descriptor keeps its inode from being reused
// even after the file is deleted, so a match means the same file. A closed handle, negative token
// or failed fstat gives false.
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
  // The answer is held back until the slot is free, so a simulated failure also leaves the handle
  // closed.
  const int e = impl_->injected(DiskOp::close, h->dos_path);
  const int closed = ::close(h->fd);
  const int close_errno = errno;
  h->fd = -1;
  h->dos_path.clear();
  if (e) return impl_->failure(e, DiskOp::close);
  // After EINTR the descriptor is not closed again, since its number may already belong to another
  // file.
  if (closed != 0 && close_errno != EINTR) return impl_->failure(close_errno, DiskOp::close);
  return 0;
}

void Disk::close_all() {
  // Asks no hook and drops close errors. Descriptors held through keep_open tokens are not in this
  // table and stay open.
  for (auto& h : impl_->handles) {
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.dos_path.clear();
  }
}

}  // namespace platform
