#pragma once
// The fixture the printing and return-file benchmarks share: the program started on a
// private copy of the drive image, with a return of 100 copies (every form, two-copy
// forms twice, the rest Statements) and every field filled. The drive lies in the
// temporary folder, or under PA91_BENCH_DIR when that is set.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "editor/support.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "platform/machine.h"
#include "program_data.h"
#include "support/tax_forms_fixture.h"
#include "support/test_support.h"

namespace bench {

// The value an amount field of copy SEED gets as its field J.
using AmountOf = std::function<int32_t(int seed, int j)>;

// Fills every field of COPY: letters, "Y", small numbers and AMOUNT's values.
inline void fill_every_field(int copy, int seed, const AmountOf& amount) {
  using namespace forms;
  const int form = forms::copies_state().CopyTable[copy].form;
  load_definition(form);
  switch_copy(form, copy);
  auto& records = forms::records_state();
  for (int j = 0; j < loaded_field_count(form); ++j) {
    const FieldDescriptor& f = records.current_fields[j];
    if (f.storage == nullptr || f.storage == records.field_scratch) continue;
    switch (f.type & 0x0F) {
      case kTypeA:
        std::memset(f.storage, 'A' + (seed + j) % 26, f.width);
        f.storage[f.width] = 0;
        break;
      case kTypeB:
      case kTypeY:
        *f.storage = 'Y';
        break;
      case kTypeI:
        put_i16(f.storage, static_cast<int16_t>(seed + j));
        break;
      default:
        put_i32(f.storage, amount(seed, j));
        break;
    }
  }
}

// The started program with the 100-copy return built, named BENCH; the drive is
// removed again at the end. COPIES stops the return at fewer copies: the forms in the
// same order, the PA-40 first.
struct HundredCopyReturn {
  std::filesystem::path root;

  // NAME names the drive's folder; CONSOLE makes the machine's console.
  HundredCopyReturn(
      const std::string& name,
      const std::function<std::unique_ptr<platform::Console>(platform::Machine&)>& console,
      const AmountOf& amount, int copies = forms::kMaxCopies) {
    namespace fs = std::filesystem;
    using namespace forms;
    // PA91_BENCH_DIR puts the drive elsewhere (another file system, a RAM disk).
    const char* where = std::getenv("PA91_BENCH_DIR");
    root = (where != nullptr ? fs::path(where) : fs::temp_directory_path()) /
           (name + "-" + std::to_string(std::random_device{}()));
    test_support::make_drive_image(root.string());
    fs::create_directories(root / "RETURNS");
    reset_program_data();
    auto machine = std::make_unique<platform::Machine>();
    machine->console = console(*machine);
    machine->disk.mount('C', root.string());
    machine->clock.set_fixed(true);
    platform::install_machine(std::move(machine));
    platform::machine().disk.set_current_drive(2);
    frame::start_up("C:\\PA91\\PA91");
    std::strcpy(config::options_state().options.ReturnDir, "C:\\RETURNS");
    std::strcpy(config::options_state().options.TempDir, "C:\\");
    std::strcpy(forms::work_file_state().WorkFilePath, "C:\\TEMP!.S91");
    config::options_state().WorkFileMode = 2;
    create_work_file();

    test_support::start_pa40_return();
    const auto room = [copies] { return forms::copies_state().last_copy_index < copies - 1; };
    for (int f : {2, 3, 4, 5, 6, 7, 8, 9, 10, int{kScheduleG}, int{kScheduleUE}, int{kScheduleUE2}})
      if (room()) add_form(f);
    while (room())
      if (editor::create_supporting_copy(kStatement, 0, 26) < 0) break;
    for (int c = 0; c <= forms::copies_state().last_copy_index; ++c) fill_every_field(c, c, amount);
    load_definition(kPA40);
    std::memcpy(forms::work_file_state().ReturnName, "BENCH   ", 9);
  }
  ~HundredCopyReturn() {
    forms::delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  HundredCopyReturn(const HundredCopyReturn&) = delete;
  HundredCopyReturn& operator=(const HundredCopyReturn&) = delete;

  bool full() const { return forms::copies_state().last_copy_index == forms::kMaxCopies - 1; }
};

}  // namespace bench
