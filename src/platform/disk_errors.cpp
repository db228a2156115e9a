// Failures: the host's errno values as the DOS errors and critical errors DOS gave,
// the critical-error handler that hears of the latter, and the test hook that makes
// any operation fail as the host would.
#include <cerrno>

#include "platform/disk.h"
#include "platform/disk_impl.h"

namespace platform {

namespace {

// Host errors that mean the medium failed rather than the request.
bool is_io_failure(int e) {
  return e == EIO || e == ENXIO || e == ENODEV || e == ETIMEDOUT || e == ESTALE || e == ENOMEDIUM;
}

}  // namespace

void Disk::set_critical_error_handler(std::function<void(int)> handler) {
  impl_->critical = std::move(handler);
}

void Disk::set_fault_hook(std::function<int(DiskOp, const std::string&)> hook) {
  impl_->fault = std::move(hook);
}

void Disk::Impl::report(int code) {
  if (critical) critical(code);
}

int Disk::Impl::failure(int e, DiskOp op) {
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
  } else if (disk_detail::is_disk_full(e) &&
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

int Disk::Impl::injected(DiskOp op, const std::string& dos_path) {
  return fault ? fault(op, dos_path) : 0;
}

int Disk::Impl::refused(DiskOp op, const std::string& dos_path) {
  const int e = injected(op, dos_path);
  return e ? failure(e, op) : 0;
}

int Disk::Impl::prepare(DiskOp op, const char* path, Resolved& r, ResolveMode mode) {
  if (int err = refused(op, disk_detail::path_text(path))) return err;
  return locate(path, r, mode);
}

}  // namespace platform
