// Directory search: find first and find next over a folder with * and ? patterns as
// DOS matched them, the attribute bytes that select and describe entries, and the
// packed DOS dates and times of the entries found.
#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/disk.h"
#include "platform/disk_impl.h"
#include "platform/disk_names.h"

namespace platform {

using disk_detail::Resolved;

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

namespace disk_detail {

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

}  // namespace disk_detail

namespace {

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

// DOS lists an entry when its hidden, system and directory bits are all among the
// ones asked for.
bool attributes_selected(uint8_t entry, uint8_t asked) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (entry & kSpecial & ~asked) == 0;
}

}  // namespace

bool Disk::Impl::next_match(FindData& data) const {
  while (data.next_index < data.matches.size()) {
    const std::string& name = data.matches[data.next_index++];
    const std::string host = disk_detail::join_host(data.host_dir, name);
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) continue;  // gone since the search began
    if (S_ISLNK(st.st_mode)) {
      // A link to a file is that file; a link to a folder is never listed, so that
      // a search walking the tree can never loop.
      if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    const uint8_t attrs = disk_detail::attribute_byte(st);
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

int Disk::find_first(const char* pattern, uint8_t attrs, FindData& data) {
  using disk_detail::kMaxPathText;
  data.matches.clear();
  data.next_index = 0;
  data.host_dir.clear();
  data.pattern = pattern ? std::string(pattern, ::strnlen(pattern, kMaxPathText + 1)) : "";
  data.search_attributes = attrs;
  if (int err = impl_->refused(DiskOp::find, data.pattern)) return err;
  if (!pattern || data.pattern.size() > kMaxPathText) return -kErrPathNotFound;

  // Split into the folder and the name pattern.
  const std::string& text = data.pattern;
  size_t start = text.size() >= 2 && text[1] == ':' ? 2 : 0;
  size_t cut = text.size();
  while (cut > start && !disk_detail::is_separator(text[cut - 1])) --cut;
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
  if (int err = impl_->refused(DiskOp::find, data.pattern)) return err;
  return impl_->next_match(data) ? 0 : -kErrNoMoreFiles;
}

}  // namespace platform
