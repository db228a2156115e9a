// The drives: letters mounted on host folders, the current drive and each drive's
// current directory, free and total space. The other operations of Disk live beside
// this file, one topic each (see disk_impl.h).
#include "platform/disk.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <system_error>

#include "platform/disk_impl.h"
#include "platform/disk_names.h"

namespace platform {

using disk_detail::Resolved;

// Dividing the limit avoids overflow in the product, and the zero test guards that division. With
// 4096-byte blocks, 524287 blocks give 2147479552, while 524288 would pass the limit and give
// 2147483647.
int32_t saturated_bytes(uint64_t blocks, uint64_t block_size) {
  constexpr uint64_t kMax = 2147483647u;
  if (blocks == 0 || block_size == 0) return 0;
  if (blocks > kMax / block_size) return static_cast<int32_t>(kMax);
  return static_cast<int32_t>(blocks * block_size);
}

namespace disk_detail {

int drive_of_letter(char letter) {
  const char l = upper_ascii(letter);
  return l >= 'A' && l <= 'Z' ? l - 'A' : -1;
}

}  // namespace disk_detail

// The range test comes first, so the -1 of drive_of_letter and drive_index can be passed in. An
// empty mount string means not mounted.
bool Disk::Impl::mapped(int drive) const {
  return drive >= 0 && drive < disk_detail::kDriveCount && !mounts[drive].empty();
}

// Indexes mounts unchecked, so call mapped first. The folder is looked up afresh on each call.
bool Disk::Impl::drive_ready(int drive) const {
  struct stat st {};
  return ::stat(mounts[drive].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Turns a drive number where 0 is the current drive and 1 is A into an index from 0: 3 gives 2,
// drive C.
int Disk::Impl::drive_index(int drive) const {
  const int d = drive == 0 ? current : drive - 1;
  return d >= 0 && d < disk_detail::kDriveCount ? d : -1;
}

int32_t Disk::Impl::space(int drive, bool free_space) {
  const int d = drive_index(drive);
  if (!mapped(d)) return -1;
  if (injected(DiskOp::query, disk_detail::drive_name(d)) != 0) return -1;
  if (!drive_ready(d)) {
    report(kCritDriveNotReady);
    return -1;
  }
  struct statvfs vfs {};
  if (::statvfs(mounts[d].c_str(), &vfs) != 0) return -1;
  // Block counts are in units of f_frsize; f_bsize stands in when that is 0.
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  return saturated_bytes(free_space ? vfs.f_bavail : vfs.f_blocks, unit);
}

Disk::Disk() : impl_(new Impl) {}
Disk::~Disk() {
  // Must come before the delete, while impl_ still exists.
  close_all();
  delete impl_;
}

void Disk::mount(char letter, const std::string& host_dir) {
  const int d = disk_detail::drive_of_letter(letter);
  if (d < 0) return;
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
  // An empty string would read as unmounted, so the given path is kept instead.
  impl_->mounts[d] = s.empty() ? host_dir : s;
}

bool Disk::mounted(char letter) const {
  return impl_->mapped(disk_detail::drive_of_letter(letter));
}

const std::string* Disk::mount_point(char letter) const {
  const int d = disk_detail::drive_of_letter(letter);
  return impl_->mapped(d) ? &impl_->mounts[d] : nullptr;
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

// Takes an index from 0, so 2 is C here, while free_bytes and current_directory take 3 for C.
int Disk::set_current_drive(int drive) {
  if (!impl_->mapped(drive)) return -kErrInvalidDrive;
  impl_->current = drive;
  return 0;
}

int Disk::current_directory(int drive, std::string& out) const {
  out.clear();
  const int d = impl_->drive_index(drive);
  if (!impl_->mapped(d)) return -kErrInvalidDrive;
  out = impl_->cwd[d];
  return 0;
}

// The new directory is stored for the drive the path resolves to, and the current drive stays as
// it is. On an error the stored directory is left unchanged.
int Disk::change_directory(const char* path) {
  if (int err = impl_->refused(DiskOp::query, disk_detail::path_text(path))) return err;
  Resolved r;
  if (int err = impl_->locate(path, r, {true, false}))
    return err == -kErrFileNotFound ? -kErrPathNotFound : err;
  if (!r.is_directory()) return -kErrPathNotFound;
  impl_->cwd[r.drive] = r.below_root();
  return 0;
}

}  // namespace platform
