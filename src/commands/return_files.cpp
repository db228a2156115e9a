/*
 * Moves a return between a host file and the program's single open return. Loading reads the file
 * into memory under a size limit, then feeds those bytes to the program's record reader; a failed
 * read discards whatever was loaded. Saving runs the other way: the program's writer makes a
 * scratch file in the temporary folder, its bytes are read back, and only those complete bytes
 * replace the target. Loading and saving report failure as false with a phrase in `why`, and a
 * copy has to be made current before its fields can be used.
 */
#include "commands/return_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "compute/recalculate.h"
#include "config/options.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/new_return.h"
#include "platform/disk_names.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "returns/return_reader.h"
#include "returns/return_writer.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"

namespace commands {

namespace {

// Hands a string to the record reader as a stream. It keeps a reference, so the string must
// outlive it; a read near the end gives fewer bytes than asked, then 0, and a negative count gives
// 0.
class MemoryBytes : public returns::ReturnBytes {
 public:
  explicit MemoryBytes(const std::string& bytes) : bytes_(bytes) {}
  int read(uint8_t* out, int count) override {
    const size_t left = bytes_.size() - at_;
    const size_t take = count < 0 ? 0 : static_cast<size_t>(count) < left ? count : left;
    std::memcpy(out, bytes_.data() + at_, take);
    at_ += take;
    return static_cast<int>(take);
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

std::string message_of(int n) {
  const char* text = screen::message_text(n);
  return text != nullptr ? std::string(text + 1) : "message " + std::to_string(n);
}

}  // namespace

bool read_host_file(const std::string& path, size_t limit, std::string& bytes, std::string& why) {
  std::error_code ec;
  // Tested before opening, since some systems open a folder as a stream and fail only on the read.
  if (std::filesystem::is_directory(path, ec)) {
    why = "it is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  bytes.clear();
  char chunk[65536];
  while (in) {
    // The last, short read puts the stream in a failed state, but gcount still tells how many
    // bytes came, so they are appended before the loop tests the stream again.
    in.read(chunk, sizeof chunk);
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (bytes.size() > limit) {
      why = "it is larger than " + std::to_string(limit >> 20) + " MiB";
      return false;
    }
  }
  // Reaching the end sets only the eof and fail bits; bad means a real read error.
  if (in.bad()) {
    why = "it cannot be read";
    return false;
  }
  return true;
}

bool open_return_bytes(const std::string& bytes, std::string& why) {
  if (frame::check_work_space('2') != 1) {
    why = "the work file cannot be made in the temporary folder " +
          std::string(config::options().TempDir);
    return false;
  }
  returns::start_loading();
  MemoryBytes in(bytes);
  bool recalculate = false;
  const int error = returns::read_return_records(in, recalculate);
  if (error != 0) {
    returns::discard_return();
    why =
        error == screen::kMsgLoadError ? "it is no return file of this program" : message_of(error);
    return false;
  }
  if (recalculate) compute::recalculate_return();
  return true;
}

bool open_return_file(const std::string& path, std::string& why) {
  std::string bytes;
  return read_host_file(path, kMaxReturnFileBytes, bytes, why) && open_return_bytes(bytes, why);
}

namespace {

// Writes the open return to `path`, keeping what was there as `backup` unless that is
// empty.
bool put_return_at(const std::string& path, const std::string& backup, std::string& why) {
  // The program's writer writes to a DOS path: one in the temporary folder, which is
  // this run's alone.
  char temp[96];
  screen::join_path(temp, config::options().TempDir, "SAVE$", ".$$$");
  auto& disk = platform::machine().disk;
  std::string temp_host, bytes;
  if (!disk.host_path(temp, temp_host)) {
    why = "the temporary folder " + std::string(config::options().TempDir) + " is on no drive";
    return false;
  }
  const forms::ReturnPlaceScope keep;
  const returns::SaveResult written = returns::write_return_file(temp);
  const bool saved = written.status == returns::SaveStatus::saved;
  const bool read = saved && read_host_file(temp_host, kMaxReturnFileBytes, bytes, why);
  // Removed before either result is looked at, so the scratch file goes away on the failing paths
  // too.
  disk.remove(temp);
  if (!saved)
    why = "the return cannot be written (" +
          message_of(written.message != 0 ? written.message : screen::kMsgDiskError) + ")";
  if (!read) return false;
  return platform::replace_host_file(path, bytes, backup, kSaveWaitMs, why);
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (platform::upper_ascii(a[i]) != platform::upper_ascii(b[i])) return false;
  return true;
}

}  // namespace

bool write_return_to(const std::string& path, std::string& why) {
  return put_return_at(path, "", why);
}

bool save_return_over(const std::string& path, bool backup, std::string& why) {
  return put_return_at(path, backup ? backup_path_of(path) : "", why);
}

std::string backup_path_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  const size_t dot = name.rfind('.');
  // "/r/smith.PA1" splits into "/r/" and "smith.PA1" and gives "/r/smith.BKI". A dot in first
  // place starts no extension: ".tax" gives ".tax.BKI".
  std::string backup = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".BKI";
  // "smith.bki" would give "smith.BKI", the same file where names ignore case, so it becomes
  // "smith.bki.BKI".
  if (same_ignoring_case(backup, name)) backup = name + ".BKI";
  return folder + backup;
}

bool make_copy_current(int copy) {
  if (!forms::copy_in_use(copy)) return false;
  const int form = forms::copy_entry(copy).form;
  // The definition goes first; switch_copy is tried only once it is loaded.
  return forms::load_definition(form) == 1 && forms::switch_copy(form, copy) == 1;
}

}  // namespace commands
