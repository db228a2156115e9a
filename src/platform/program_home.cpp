/*
 * Decides which host folders stand for drive C: and the program's own folder, and brings that
 * folder's data files level with the shipped ones. find_program_home works from the executable's
 * path and the environment and creates nothing on disk; the shipped_dir and program_dir it fills
 * in are the kind of pair refresh_data_files takes. The refresh makes the target folder, lists the
 * shipped names and passes the missing or outdated ones to copy_file, which goes through a
 * temporary file and a rename. Nothing is remembered between calls, and a failure comes back as
 * false with its text in `error`.
 */
#include "platform/program_home.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". A trailing slash
// counts as a separator, so "/a/b/" gives "/a/b".
std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// stat follows symbolic links, so a link to a folder counts as one; a failing stat reads as "no
// folder".
bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Like mkdir -p: every missing folder on the way, mode 0700 for the user's own data.
bool make_folders(const std::string& path, std::string& error) {
  if (path.empty() || is_directory(path)) return true;
  // "/" and "." are their own parents, which is where the recursion stops.
  const std::string parent = parent_of(path);
  if (parent != path && !make_folders(parent, error)) return false;
  // EEXIST counts as success, since another process may make the folder between the check above
  // and this call.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the folder " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Strictly older: equal times give false, so a copy that carries the shipped time is not made
// again.
bool older(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Copies `from` to a fresh file beside `to`, gives it `from`'s modification time and
// renames it over `to`, so that `to` is always either the old file or the whole new one.
bool copy_file(const std::string& from, const std::string& to, const struct stat& from_st,
               std::string& error) {
  // The temporary file sits in the folder of `to` because rename cannot cross file systems. The
  // process id keeps two running programs from sharing one name.
  const std::string temp =
      parent_of(to) + "/.pa91-copy-" + std::to_string(::getpid()) + "-" + base_of(to);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + from + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    // write may take fewer bytes than asked, so the loop goes on from `done` until the whole block
    // is out.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A write that returns 0 sets no errno, so the text is taken from ENOSPC.
        error = "cannot write " + temp + ": " + std::strerror(w < 0 ? errno : ENOSPC);
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // The access time becomes now, the modification time the shipped file's. This has to follow the
  // last write, which would move the modification time again.
  const timespec times[2] = {{0, UTIME_NOW}, from_st.st_mtim};
  if (ok && ::futimens(out, times) != 0) {
    error = "cannot set the time of " + temp + ": " + std::strerror(errno);
    ok = false;
  }
  // close can report a write error that was held back, so it is checked before the rename. An
  // earlier error keeps its own text.
  if (::close(out) != 0 && ok) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), to.c_str()) != 0) {
    error = "cannot replace " + to + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

bool find_program_home(const std::string& exe, const char* xdg_data_home, const char* home,
                       const std::string& drive_c_override, ProgramHome& out, std::string& error) {
  out = ProgramHome{};
  const std::string exe_dir = parent_of(exe);
  const std::string shipped = exe_dir + "/" + kShippedDataFromBin;
  // Both tests must hold: a folder called "bin" without shipped data beside it is still taken as a
  // drive image. For /usr/bin/pa91 the folder looked for is /usr/bin/../share/pa91/PA91.
  out.installed = base_of(exe_dir) == "bin" && is_directory(shipped);
  if (!out.installed) {
    // A drive image: the program's folder is its own, the folder around it C:.
    out.program_dir = exe_dir;
    // For /x/PA91/pa91 this gives /x. An override moves C: but leaves program_dir beside the
    // executable.
    out.drive_c = drive_c_override.empty() ? parent_of(exe_dir) : drive_c_override;
    return true;
  }
  out.shipped_dir = shipped;
  const auto without_trailing_slashes = [](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  // The override wins, then an absolute XDG_DATA_HOME, then HOME; a relative XDG_DATA_HOME is
  // passed over as if unset.
  if (!drive_c_override.empty()) {
    out.drive_c = without_trailing_slashes(drive_c_override);
  } else if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    out.drive_c = without_trailing_slashes(xdg_data_home) + "/pa91";
  } else if (home != nullptr && home[0] != '\0') {
    out.drive_c = without_trailing_slashes(home) + "/.local/share/pa91";
  } else {
    error =
        "cannot tell where drive C: goes: neither XDG_DATA_HOME nor HOME is set "
        "(or mount one with --drive=C:DIR)";
    return false;
  }
  out.program_dir = out.drive_c + "/PA91";
  return true;
}

bool refresh_data_files(const std::string& shipped_dir, const std::string& program_dir,
                        std::string& error) {
  if (!make_folders(program_dir, error)) return false;
  DIR* dir = ::opendir(shipped_dir.c_str());
  if (dir == nullptr) {
    error = "cannot read the data files in " + shipped_dir + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  // The names are gathered and the folder closed before copying starts, so files made by the
  // copying cannot turn up in the listing. Skipping dot names leaves out ".", ".." and copy_file's
  // temporary files.
  while (const dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string from = shipped_dir + "/" + name, to = program_dir + "/" + name;
    struct stat from_st {
    }, to_st{};
    // Subfolders and entries that cannot be examined are passed over without an error.
    if (::stat(from.c_str(), &from_st) != 0 || !S_ISREG(from_st.st_mode)) continue;
    // A missing target fails stat and is copied. If both folders are the same, a file compares
    // equal to itself and is left alone.
    if (::stat(to.c_str(), &to_st) == 0 && !older(to_st.st_mtim, from_st.st_mtim)) continue;
    if (!copy_file(from, to, from_st, error)) return false;
  }
  return true;
}

}  // namespace platform
