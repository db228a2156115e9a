// Locks shared with every other program on the host: the exclusive lock on a folder
// (taken around a save, a printout to file, the start), the lock held through a file
// of its own (the temporary folder's), and giving up either token.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/disk.h"
#include "platform/disk_impl.h"

namespace platform {

using disk_detail::Resolved;

int Disk::lock_directory(const char* path_in_directory, int wait_ms) {
  const int fd = impl_->open_folder(path_in_directory, DiskOp::query);
  if (fd < 0) return fd;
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
  const std::string host = r.host();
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

}  // namespace platform
