#include "commands/return_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "compute/recalculate.h"
#include "config/options.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/work_file.h"
#include "frame/new_return.h"
#include "platform/disk_names.h"
#include "platform/machine.h"
#include "returns/return_reader.h"
#include "returns/return_writer.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"

namespace commands {

namespace {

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
    in.read(chunk, sizeof chunk);
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (bytes.size() > limit) {
      why = "it is larger than " + std::to_string(limit >> 20) + " MiB";
      return false;
    }
  }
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

bool write_return_to(const std::string& path, std::string& why) {
  // The program's writer writes to a DOS path: the temporary folder's, which this
  // run holds for itself.
  char temp[96];
  screen::join_path(temp, config::options().TempDir, "EXPORT$", ".$$$");
  auto& disk = platform::machine().disk;
  std::string temp_host;
  if (!disk.host_path(temp, temp_host)) {
    why = "the temporary folder " + std::string(config::options().TempDir) + " is on no drive";
    return false;
  }
  if (returns::write_return_file(temp).status != returns::SaveStatus::saved) {
    disk.remove(temp);
    why = "the return cannot be written in the temporary folder";
    return false;
  }
  const std::string part = path + ".part";
  std::error_code ec;
  std::filesystem::copy_file(temp_host, part, std::filesystem::copy_options::overwrite_existing,
                             ec);
  disk.remove(temp);
  if (!ec) std::filesystem::rename(part, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    why = ec.message();
    return false;
  }
  return true;
}

bool save_return_over(const std::string& path, bool backup, std::string& why) {
  const std::filesystem::path host(path);
  std::string name;
  if (!platform::listed_name(host.filename().string().c_str(), name) || name.size() < 5 ||
      name.compare(name.size() - 4, 4, ".PA1") != 0) {
    why = "only a return file of a DOS name (NAME.PA1) is saved over";
    return false;
  }
  std::error_code ec;
  const std::string folder = std::filesystem::absolute(host, ec).parent_path().string();
  // The file's folder as a drive of its own for this run, the return saved there
  // under its name.
  auto& disk = platform::machine().disk;
  char letter = 'Z';
  while (letter > 'D' && disk.mounted(letter)) --letter;
  if (ec || disk.mounted(letter)) {
    why = "its folder cannot be reached as a drive";
    return false;
  }
  disk.mount(letter, folder);
  forms::set_return_name(name.substr(0, name.size() - 4).c_str());
  // The replace question is answered as the caller chose: the old file is kept as
  // NAME.BKI, or replaced without a backup.
  const char dir[] = {letter, ':', '\\', '\0'};
  const returns::SaveResult result = returns::save_return(
      dir, backup ? returns::ReplaceAnswer::keep_backup : returns::ReplaceAnswer::replace);
  const bool saved = result.status == returns::SaveStatus::saved;
  if (!saved) {
    why = "it cannot be saved (" +
          message_of(result.message != 0 ? result.message : screen::kMsgDiskError) + ")";
    return false;
  }
  return true;
}

bool make_copy_current(int copy) {
  if (!forms::copy_in_use(copy)) return false;
  const int form = forms::copy_entry(copy).form;
  return forms::load_definition(form) == 1 && forms::switch_copy(form, copy) == 1;
}

}  // namespace commands
