// Directory entries by name: removing, renaming and linking files, making folders,
// the attribute byte of an entry, and flushing the directory that holds one.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/disk.h"
#include "platform/disk_impl.h"

namespace platform {

using disk_detail::path_text;
using disk_detail::Resolved;

namespace {

// The errno values with which the host says it cannot make hard links here.
bool link_unsupported(int e) {
  // ENOTSUP and EOPNOTSUPP are one value on some systems and two on others, so both are tested.
  // Errors outside this list, such as ENOSPC or EACCES, are real failures and lead to no copy.
  return e == EPERM || e == EXDEV || e == EMLINK || e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS;
}

// Writes all of `buffer` to `fd`; 0 or an errno value.
int write_all(int fd, const char* buffer, size_t count) {
  size_t done = 0;
  // The host may take only part of a block: if 10000 of 16384 bytes go out, the next call offers
  // the remaining 6384 from offset 10000.
  while (done < count) {
    const ssize_t w = ::write(fd, buffer + done, count - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(w);
  }
  return 0;
}

// Copies an open file into a new file at `target`, flushed; removes the target
// again when anything fails. Returns 0 or an errno value.
int copy_file(int in, const std::string& target, mode_t mode,
              const std::function<int(DiskOp)>& fault) {
  // O_EXCL fails when anything already has the name, so the copy never overwrites, and the unlink
  // at the end can only hit a file made here.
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
    // Asked once per block, so a hook can fail the copy midway; an empty source asks only about
    // the flush.
    if ((err = fault(DiskOp::write)) != 0) break;
    if ((err = write_all(out, buffer, static_cast<size_t>(n))) != 0) break;
  }
  if (!err) err = fault(DiskOp::flush);
  if (!err && ::fsync(out) != 0 && errno != EINVAL) err = errno;
  // A close error counts only when nothing failed before it, so the first cause is the one
  // returned.
  if (::close(out) != 0 && !err && errno != EINTR) err = errno;
  // A partial copy must not stay under the new name, where it would pass for a complete one.
  if (err) ::unlink(target.c_str());
  return err;
}

}  // namespace

int Disk::remove(const char* path) {
  Resolved r;
  if (int err = impl_->prepare(DiskOp::remove, path, r)) return err;
  if (!r.exists) return -kErrFileNotFound;
  if (r.is_root() || S_ISDIR(r.st.st_mode)) return -kErrAccessDenied;
  // POSIX unlink looks at the folder's permissions and not the file's, so the read-only rule has
  // to be enforced here. A symbolic link is exempt because only the link itself goes.
  if (!S_ISLNK(r.st.st_mode) && disk_detail::read_only(r.st)) return -kErrAccessDenied;
  if (::unlink(r.host().c_str()) != 0) return impl_->failure(errno, DiskOp::remove);
  return 0;
}

// Resolves both names for rename and link. A missing source is reported before a drive mismatch.
// Whether the second name may exist is left to the caller: rename replaces it, link refuses it.
int Disk::Impl::locate_pair(const char* from, Resolved& a, const char* to, Resolved& b) {
  if (int err = locate(from, a)) return err;
  if (int err = locate(to, b)) return err;
  if (!a.exists) return -kErrFileNotFound;
  if (a.drive != b.drive) return -kErrNotSameDevice;
  if (a.is_root() || b.is_root()) return -kErrAccessDenied;
  return 0;
}

int Disk::rename(const char* from, const char* to) {
  // The hook is asked here because locate_pair only resolves names.
  if (int err = impl_->refused(DiskOp::rename, path_text(from))) return err;
  Resolved a, b;
  if (int err = impl_->locate_pair(from, a, to, b)) return err;
  // A folder over a folder passes this test and is left to the host, which replaces only an empty
  // one.
  if (b.exists && S_ISDIR(b.st.st_mode) && !S_ISDIR(a.st.st_mode)) return -kErrAccessDenied;
  const std::string source = a.host(), target = b.host();
  if (source == target) return 0;
  if (::rename(source.c_str(), target.c_str()) != 0) return impl_->failure(errno, DiskOp::rename);
  return 0;
}

int Disk::link(const char* existing, const char* new_path) {
  // Uses injected and not refused, because an answer such as EPERM must lead to the copy below and
  // not to an error.
  const int hooked = impl_->injected(DiskOp::link, path_text(existing));
  if (hooked && !link_unsupported(hooked)) return impl_->failure(hooked, DiskOp::link);
  Resolved a, b;
  if (int err = impl_->locate_pair(existing, a, new_path, b)) return err;
  if (b.exists) return -kErrAccessDenied;
  const std::string source = a.host();
  const std::string target = b.new_host();
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return impl_->failure(errno, DiskOp::link);
  if (!S_ISREG(st.st_mode)) return -kErrAccessDenied;

  // Here the hook's answer is 0 or a "cannot link" errno; the latter skips linkat and goes
  // straight to the copy.
  int err = hooked;
  if (!err && ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
    err = errno;
  if (!err) return 0;
  if (!link_unsupported(err)) return impl_->failure(err, DiskOp::link);

  // No hard links here: a full copy, on stable storage before we report success.
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return impl_->failure(errno, DiskOp::link);
  const std::string new_dos = path_text(new_path);
  err = copy_file(in, target, st.st_mode,
                  [this, &new_dos](DiskOp op) { return impl_->injected(op, new_dos); });
  ::close(in);
  if (!err) return 0;
  // Handled before failure(), which would turn a full disk during a write into a critical write
  // fault.
  if (disk_detail::is_disk_full(err)) return -kErrAccessDenied;
  return impl_->failure(err, DiskOp::write);
}

// On success the caller owns the descriptor and must close it; a negative result is already a DOS
// error.
int Disk::Impl::open_folder(const char* path_in_directory, DiskOp op) {
  Resolved r;
  if (int err = locate(path_in_directory, r, {true, true})) return err;
  const int fd = ::open(r.parent_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 ? fd : failure(errno, op);
}

int Disk::flush_directory(const char* path_in_directory) {
  if (int err = impl_->refused(DiskOp::flush, path_text(path_in_directory))) return err;
  const int fd = impl_->open_folder(path_in_directory, DiskOp::flush);
  if (fd < 0) return fd;
  const int synced = ::fsync(fd);
  // Saved at once, since the close that follows may change errno.
  const int sync_errno = errno;
  ::close(fd);
  // EINVAL means the file system cannot sync a folder, which counts as success.
  if (synced != 0 && sync_errno != EINVAL) return impl_->failure(sync_errno, DiskOp::flush);
  return 0;
}

int Disk::make_directory(const char* path) {
  Resolved r;
  if (int err = impl_->prepare(DiskOp::make_directory, path, r, {true, false})) return err;
  if (r.is_root() || r.exists) return -kErrAccessDenied;
  // The process umask narrows 0777.
  if (::mkdir(r.new_host().c_str(), 0777) != 0)
    return impl_->failure(errno, DiskOp::make_directory);
  return 0;
}

int Disk::attributes(const char* path) {
  Resolved r;
  if (int err = impl_->prepare(DiskOp::query, path, r, {true, false})) return err;
  if (!r.exists) return -kErrFileNotFound;
  struct stat st {};
  // stat follows links, so the byte describes the file or folder a link leads to.
  if (::stat(r.host().c_str(), &st) != 0) return -kErrFileNotFound;  // a dangling link
  return disk_detail::attribute_byte(st);
}

}  // namespace platform
