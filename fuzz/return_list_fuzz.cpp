// The return list's header reader: the names shown beside the returns come from the
// first bytes of each file. The input is cut into up to 20 files (a byte 0xFE ends
// each), written as C:\RET\Fnn.PA1 and D:\Fnn.R91, and both lists are shown with
// names, paged through and left. Every name shown ends inside its row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/options_state.h"
#include "dialogs/return_list.h"
#include "dialogs/return_list_state.h"
#include "frame/frame.h"
#include "program_data.h"
#include "program_drive.h"

namespace {

void set_up() {
  fuzz_program::set_up_program_drive();
  platform::machine().disk.make_directory("C:\\RET");
  fuzz_program::play("", [] { frame::start_up("C:\\PA91\\PA91"); });
}

void clear_files() {
  auto& disk = platform::machine().disk;
  for (int i = 0; i < 20; ++i) {
    char path[32];
    std::snprintf(path, sizeof path, "C:\\RET\\F%02d.PA1", i);
    disk.remove(path);
    std::snprintf(path, sizeof path, "D:\\F%02d.R91", i);
    disk.remove(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  clear_files();
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  size_t at = 0;
  for (int i = 0; i < 20 && at <= input.size(); ++i) {
    size_t end = input.find('\xFE', at);
    if (end == std::string::npos) end = input.size();
    char path[32];
    std::snprintf(path, sizeof path, "C:\\RET\\F%02d.PA1", i);
    fuzz_program::put(path, std::string_view(input).substr(at, end - at));
    std::snprintf(path, sizeof path, "D:\\F%02d.R91", i);
    fuzz_program::put(path, std::string_view(input).substr(at, end - at));
    at = end + 1;
  }
  auto& o = config::options_state().options;
  std::strcpy(o.ReturnDir, "C:\\RET");
  std::strcpy(o.FederalDataDir, "D:\\");
  o.ShowNamesInList = 'Y';
  dialogs::return_list_state().ReturnListStale = true;
  char* marks = dialogs::return_list_state().Marks;
  fuzz_program::play("key PgDn\nkey Down x3\nkey PgUp\nkey Esc\n",
                     [&] { dialogs::choose_returns("C:\\RET", ".PA1", 'C', marks); });
  dialogs::return_list_state().ReturnListStale = true;
  fuzz_program::play("key PgDn\ntype +\nkey Esc\n",
                     [&] { dialogs::choose_returns("D:\\", ".R91", 'M', marks); });
  for (const auto& row : dialogs::return_list_state().rows)
    if (std::memchr(row.taxpayer, '\0', sizeof row.taxpayer) == nullptr) std::abort();
  return 0;
}
