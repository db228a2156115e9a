// Path resolution: a DOS path text ("C:\PA91\DE91.OPT", "B:FILE", "..\X") read against
// the drives and their current directories, its 8.3 names (disk_names.h) matched to
// host names without regard to case; and the way back, from a host path to the DOS
// path that names it.
#include <dirent.h>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/disk.h"
#include "platform/disk_impl.h"
#include "platform/disk_names.h"

namespace platform {

using disk_detail::is_separator;
using disk_detail::join_host;
using disk_detail::kMaxPathText;
using disk_detail::Resolved;
using disk_detail::ResolveMode;

namespace disk_detail {

// An empty name gives the folder itself, so host() of a resolved root is the mount folder. A mount
// of "/" gives "/PA91", not "//PA91".
std::string join_host(const std::string& dir, const std::string& name) {
  if (name.empty()) return dir;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string Resolved::below_root() const {
  std::string s;
  for (const std::string& name : names) {
    if (!s.empty()) s += '\\';
    s += name;
  }
  return s;
}

std::string Resolved::dos() const {
  return drive_name(drive) + "\\" + below_root();
}

// st comes from lstat, so a link shows there as a link and needs a stat to see what it names. A
// link whose target is gone is no directory.
bool Resolved::is_directory() const {
  if (!exists) return false;
  if (S_ISDIR(st.st_mode)) return true;
  struct stat target {};
  return S_ISLNK(st.st_mode) && ::stat(host().c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

}  // namespace disk_detail

namespace {

// HOST_NAME equals DOS_NAME but for the case of ASCII letters.
bool same_letters(const char* host_name, const std::string& dos_name) {
  // Only the host side is upper-cased, so dos_name must be upper case already. The size test comes
  // first, so a longer host name stops the comparison at the end of dos_name.
  size_t i = 0;
  for (; host_name[i] != '\0'; ++i)
    if (i == dos_name.size() || upper_ascii(host_name[i]) != dos_name[i]) return false;
  return i == dos_name.size();
}

}  // namespace

// Tries the exact name with a single lstat and reads the whole folder only when that fails. As
// lstat does not follow links, a dangling link still counts as found.
bool Disk::Impl::lookup(const std::string& dir, const std::string& dos_name, std::string& host_name,
                        struct stat& st) const {
  if (::lstat(join_host(dir, dos_name).c_str(), &st) == 0) {
    host_name = dos_name;
    return true;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  std::string best, upper;
  while (const dirent* e = ::readdir(d)) {
    // A listed name is the host name in upper case: most entries of a folder differ
    // from DOS_NAME already in length or in a letter.
    if (!same_letters(e->d_name, dos_name)) continue;
    if (!listed_name(e->d_name, upper) || upper != dos_name) continue;
    // readdir gives no fixed order, so the smallest name keeps the choice stable: of "de91.opt"
    // and "De91.opt" the second wins for DE91.OPT, as 'D' sorts before 'd'.
    if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
  }
  ::closedir(d);
  // The scan gives only a name. This lstat fills st, and fails if the entry went away since.
  if (best.empty() || ::lstat(join_host(dir, best).c_str(), &st) != 0) return false;
  host_name = best;
  return true;
}

// Works in two stages: the text becomes a list of DOS names, then the names are walked on the
// host. A missing final component is no error: the result is 0 with exists false, so that callers
// can create it. A missing folder before it is kErrPathNotFound.
int Disk::Impl::resolve(const char* path, Resolved& r, ResolveMode mode) const {
  if (!path) return -kErrPathNotFound;
  // Looks at 128 bytes at most: a text of 127 passes, one of 128 or more is refused without
  // searching for its end.
  const size_t length = ::strnlen(path, kMaxPathText + 1);
  if (length > kMaxPathText) return -kErrPathNotFound;
  std::string_view text(path, length);

  r = Resolved{};
  r.drive = current;
  if (text.size() >= 2 && text[1] == ':') {
    r.drive = disk_detail::drive_of_letter(text[0]);
    if (r.drive < 0) return -kErrInvalidDrive;
    text.remove_prefix(2);
  }
  // A letter without a mount is an invalid drive. A mounted one whose folder is not there is a
  // critical error, noted in r for locate to report.
  if (mounts[r.drive].empty()) return -kErrInvalidDrive;
  if (!drive_ready(r.drive)) {
    r.critical = kCritDriveNotReady;
    return -kErrCritical;
  }
  if (text.empty() && !mode.empty_is_current) return -kErrFileNotFound;

  // Without a leading separator the drive's own current directory goes in front: with PA91 current
  // on B, "B:FILE" gives the parts PA91 and FILE. The parts are views into cwd and path, not
  // copies.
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
  // The leading separator is already off, so "C:\" is empty here and passes in either mode, while
  // "C:\PA91\" needs trailing_separator.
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
    // The same fault gives a different error by position: a wildcard in the last part is a file
    // not found, in an earlier part a path not found.
    const int missing = last ? -kErrFileNotFound : -kErrPathNotFound;
    const std::string_view part = parts[i];
    if (part.empty()) return missing;
    if (part == ".") continue;
    // Works on the names alone, before any host folder is looked at: "NONE\..\X" becomes X whether
    // or not NONE exists. At the root it changes nothing.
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
  // Written as i + 1 < size because size() - 1 would wrap around for the root, which has no names.
  for (size_t i = 0; i + 1 < r.names.size(); ++i) {
    std::string found;
    if (!lookup(host, r.names[i], found, st)) return -kErrPathNotFound;
    host = join_host(host, found);
    // lookup's lstat already tells a folder; only a symbolic link is followed.
    if (!S_ISDIR(st.st_mode) &&
        (!S_ISLNK(st.st_mode) || ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
      return -kErrPathNotFound;
  }
  r.parent_host = host;
  if (r.is_root()) {
    r.exists = ::stat(host.c_str(), &r.st) == 0;
  } else if (lookup(host, r.names.back(), r.name_host, r.st)) {
    r.exists = true;
  } else {
    // With no entry found, host() gives the same path as new_host().
    r.name_host = r.names.back();
  }
  // Checked again on the full form, since the current directory can push a short relative text
  // over the limit.
  if (r.dos().size() > kMaxPathText) return -kErrPathNotFound;
  return 0;
}

int Disk::Impl::locate(const char* path, Resolved& r, ResolveMode mode) {
  const int err = resolve(path, r, mode);
  if (err == -kErrCritical) report(r.critical);
  return err;
}

// Uses resolve and not locate, so a drive that is not ready gives false without calling the
// critical-error handler. True does not mean that the entry exists.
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
  // Links in the existing part are resolved and the rest may be missing. The mounts are compared
  // with this text byte by byte.
  const std::string full = std::filesystem::weakly_canonical(p, ec).string();
  if (ec) return false;
  size_t best_length = 0;
  bool found = false;
  for (int d = 0; d < disk_detail::kDriveCount; ++d) {
    const std::string& m = impl_->mounts[d];
    if (m.empty()) continue;
    std::string rest;
    if (full == m) {
      rest.clear();
    } else if (m == "/" && full.size() > 1 && full[0] == '/') {
      rest = full.substr(1);
    } else if (full.size() > m.size() && full.compare(0, m.size(), m) == 0 &&
               full[m.size()] == '/') {
      // The '/' after the mount is required, so a mount /d/pa does not claim /d/pa91/X.
      rest = full.substr(m.size() + 1);
    } else {
      continue;
    }
    // The longest mount wins: with C on /d and D on /d/pa91, the file /d/pa91/x.opt is D:\X.OPT.
    // Of two drives on one folder the earlier letter stays.
    if (found && m.size() <= best_length) continue;
    std::string dos = disk_detail::drive_name(d) + "\\";
    bool valid = true;
    size_t at = 0;
    while (valid && at < rest.size()) {
      size_t slash = rest.find('/', at);
      if (slash == std::string::npos) slash = rest.size();
      std::string upper;
      const std::string part = rest.substr(at, slash - at);
      if (!part.empty()) {
        valid = listed_name(part.c_str(), upper);
        // "C:\" is 3 characters, so a separator goes in only from the second component on.
        if (dos.size() > 3) dos += '\\';
        dos += upper;
      }
      at = slash + 1;
    }
    // A drive that cannot express the path leaves out and best_length alone, so a shorter mount
    // can still supply the answer.
    if (!valid || dos.size() > kMaxPathText) continue;
    out = dos;
    best_length = m.size();
    found = true;
  }
  return found;
}

}  // namespace platform
