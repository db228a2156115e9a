#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform {

namespace {

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(int err) {
  return std::strerror(err);
}

// Writes all of `bytes` to `fd`, then flushes it to stable storage; 0 or an errno value.
int write_flushed(int fd, const char* bytes, size_t count) {
  for (size_t done = 0; done < count;) {
    const ssize_t w = ::write(fd, bytes + done, count - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(w);
  }
  return ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
}

// The whole of the open file `fd`; false on a read error (errno set).
bool read_all(int fd, std::string& out) {
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(chunk, static_cast<size_t>(n));
  }
}

// A second name `backup` for the file at `path`: a hard link, or a flushed copy where
// the folder takes none. 0 or an errno value.
int keep_backup(const std::string& path, const std::string& backup) {
  if (::link(path.c_str(), backup.c_str()) == 0) return 0;
  const int err = errno;
  if (err != EPERM && err != EXDEV && err != EMLINK && err != ENOTSUP && err != EOPNOTSUPP &&
      err != ENOSYS)
    return err;
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  std::string old;
  const bool read = read_all(in, old);
  const int read_err = errno;
  ::close(in);
  if (!read) return read_err;
  const int out =
      ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return errno;
  int written = write_flushed(out, old.data(), old.size());
  if (::close(out) != 0 && written == 0 && errno != EINTR) written = errno;
  if (written != 0) ::unlink(backup.c_str());
  return written;
}

// The exclusive lock the program's saves take on a folder, waited for up to `wait_ms`;
// the folder's descriptor (closing it lets go), or -1 with errno set.
int lock_folder(const std::string& folder, int wait_ms) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  for (int waited = 0;; waited += 10) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= wait_ms) break;
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  const int err = errno == EWOULDBLOCK ? EBUSY : errno;
  ::close(fd);
  errno = err;
  return -1;
}

}  // namespace

bool make_private_folder(const std::string& prefix, std::string& path, std::string& why) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string pattern = base + "/" + prefix + "XXXXXX";
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  if (::mkdtemp(text.data()) == nullptr) {  // mkdtemp makes it 0700
    why = "cannot make a folder in " + base + ": " + reason(errno);
    return false;
  }
  path = text.data();
  return true;
}

bool replace_host_file(const std::string& path, const std::string& bytes, const std::string& backup,
                       int wait_ms, std::string& why) {
  const std::string folder = folder_of(path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return false;
  }
  const bool existed = ::lstat(path.c_str(), &st) == 0;
  // As for the program's saves, a file without the user's write permission is
  // read-only and never replaced.
  if (existed && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
    why = "it is read-only";
    return false;
  }
  const int lock = lock_folder(folder, wait_ms);
  if (lock < 0) {
    why = errno == EBUSY ? "another program keeps saving in its folder" : reason(errno);
    return false;
  }
  // A fresh name beside it that no other file has.
  std::string temp = folder + "/.pa91-XXXXXX";
  std::vector<char> text(temp.begin(), temp.end());
  text.push_back('\0');
  const int fd = ::mkostemp(text.data(), O_CLOEXEC);  // 0600
  int err = fd < 0 ? errno : 0;
  temp = text.data();
  if (fd >= 0) {
    err = write_flushed(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  }
  bool backed_up = false;
  if (err == 0 && existed && !backup.empty()) {
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) err = errno;
    if (err == 0) err = keep_backup(path, backup);
    backed_up = err == 0;
  }
  const bool placed = err == 0 && ::rename(temp.c_str(), path.c_str()) == 0;
  if (err == 0 && !placed) {
    err = errno;
    if (backed_up) ::unlink(backup.c_str());
  }
  if (fd >= 0 && !placed) ::unlink(temp.c_str());
  // Done only once the new name is on stable storage too.
  if (err == 0 && ::fsync(lock) != 0 && errno != EINVAL) err = errno;
  ::close(lock);
  if (err != 0) {
    why = reason(err);
    return false;
  }
  return true;
}

}  // namespace platform
