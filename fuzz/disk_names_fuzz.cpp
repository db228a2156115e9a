// The disk layer's host-name mapping. The input is cut at newlines into host names
// (up to 12) and DOS path texts. The host names are made as files in an empty folder
// (those the host allows), then the folder is listed through the DOS search with
// every pattern the input gives, each listed name is opened, resolved to its host path
// and back; the path texts are resolved, created and removed. Listed names are valid
// 8.3 names in upper case, in order, each found again under its own name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_machine.h"
#include "platform/disk.h"
#include "platform/disk_names.h"

namespace {

using fuzz_support::check;
using fuzz_support::FuzzDrive;

bool host_allows(const std::string& name) {
  return !name.empty() && name.size() < 200 && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  drive.fresh_program_data();
  platform::Disk& disk = drive.disk();
  namespace fs = std::filesystem;
  const std::string folder = drive.root() + "/NAMES";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);

  std::vector<std::string> parts;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  for (size_t at = 0; at <= input.size() && parts.size() < 24;) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    parts.push_back(input.substr(at, end - at));
    at = end + 1;
  }
  for (size_t i = 0; i < parts.size() && i < 12; ++i) {
    if (!host_allows(parts[i])) continue;
    std::FILE* f = std::fopen((folder + "/" + parts[i]).c_str(), "w");
    if (f != nullptr) std::fclose(f);
  }

  std::vector<std::string> patterns = {"*.*", "*", "????????.???"};
  for (const std::string& p : parts) patterns.push_back(p);
  for (const std::string& p : patterns) {
    std::string pattern = "C:\\NAMES\\" + p;
    platform::FindData found;
    std::string previous;
    int guard = 0;
    for (int r = disk.find_first(pattern.c_str(), 0, found); r == 0 && guard < 64;
         r = disk.find_next(found), ++guard) {
      const std::string name = found.name;
      std::string normal;
      check(platform::listed_name(name.c_str(), normal) && normal == name,
            "a listed name is no upper-case 8.3 name");
      check(previous.empty() || previous < name, "names listed out of order or twice");
      previous = name;
      const std::string path = "C:\\NAMES\\" + name;
      check(disk.attributes(path.c_str()) >= 0, "a listed name is not found again");
      const int handle = disk.open(path.c_str(), platform::OpenMode::read);
      check(handle > 0, "a listed file cannot be opened");
      disk.close(handle);
      std::string host, back;
      check(disk.host_path(path.c_str(), host), "a listed name has no host path");
      check(disk.dos_path(host, back) && back == path, "host and DOS paths do not round-trip");
    }
  }
  for (const std::string& p : parts) {
    const std::string path = "C:\\NAMES\\" + p;
    std::string host;
    disk.host_path(path.c_str(), host);
    disk.attributes(path.c_str());
    const int handle = disk.create(path.c_str());
    if (handle > 0) {
      disk.close(handle);
      check(disk.attributes(path.c_str()) >= 0, "a file just made is not found");
      disk.remove(path.c_str());
    }
  }
  drive.check_handles_closed();
  return 0;
}
