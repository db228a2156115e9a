// A return read from JSON (pa91 import) on any bytes, with the shipped forms: what the
// import takes is a return whose export imports again to the same export, and what
// it refuses leaves no return open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/json.h"
#include "commands/return_json.h"
#include "config/options_state.h"
#include "forms/copies.h"
#include "forms/form_table.h"
#include "forms/work_file_state.h"
#include "frame/frame.h"
#include "fuzz_machine.h"
#include "program_drive.h"

namespace {

using fuzz_support::check;

bool set_up() {
  fuzz_program::set_up_program_drive();
  frame::start_up("C:\\PA91\\PA91");
  auto& o = config::options_state().options;
  std::strcpy(o.TempDir, "D:\\");
  std::strcpy(forms::work_file_state().WorkFilePath, "D:\\TEMP!.S91");
  config::options_state().WorkFileMode = 2;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  (void)ready;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  commands::JsonValue json;
  std::string why;
  if (!commands::read_json(bytes.data(), bytes.size(), json, why)) return 0;
  if (!commands::open_return_json(json, why)) {
    check(!why.empty(), "a refused return says why");
    check(forms::copy_entry(0).form == 0, "a refused return leaves no return open");
    return 0;
  }
  check(forms::copy_entry(0).form == forms::kPA40, "an imported return starts with its PA-40");
  check(forms::last_copy_index() < forms::kMaxCopies, "an imported return fits the CopyTable");
  const std::string exported = commands::write_json(commands::return_json());
  commands::JsonValue again;
  check(commands::read_json(exported.data(), exported.size(), again, why), "the export reads");
  check(commands::open_return_json(again, why), "the export imports again");
  check(commands::write_json(commands::return_json()) == exported,
        "the export of the export is the export");
  return 0;
}
