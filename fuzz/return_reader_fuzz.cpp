// The return file loader on arbitrary bytes, read from the drive as the program reads
// a ".PA1". The program state is as the return menu leaves it before loading, with
// tax-form definitions built here whose fields fill their record layouts (so every
// field has its place and every kind of room is met), and a work file. After each
// input the loader must have kept the CopyTable and the copy state consistent, or
// refused the file and left no return open.
#include <cstdint>
#include <cstring>
#include <string>

#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "fuzz_machine.h"
#include "platform/machine.h"
#include "program_data.h"
#include "returns/return_reader.h"
#include "support/tax_forms_fixture.h"

namespace {

using namespace forms;

// The chain lines and a Statement line, so that copies attach as the program's would.
constexpr test_support::ChainLine kLines[] = {
    {1, 26, "1a", 11}, {1, 29, "UE", 7}, {1, 30, "UE2", 8}, {1, 33, "A", 2},  {1, 34, "B", 3},
    {1, 38, "D", 4},   {1, 55, "G", 5},  {1, 56, "SP", 6},  {4, 24, "DC", 9}, {6, 24, "WK", 10},
};

// A field typed to its room as in the tests, but a third of the one-byte fields "B"
// and the four-byte ones a number type by the field's index, so that every kind of
// room is met.
test_support::FieldKind field_kind(int form, int index, int room) {
  static const uint8_t kNumbers[] = {kTypeMoney, kTypeN, kTypePercent, kTypeZ, kTypeAt, kTypeX};
  if (room == 1 && index % 3 == 0) return {kTypeB, 1};
  if (room == 4) return {kNumbers[index % 6], 12};
  return test_support::kind_for_room(form, index, room, {16});
}

constexpr uint8_t kMaxCopiesOf[12] = {0, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 99};

// The definitions, written once.
const std::string& definitions() {
  static const std::string de91 = [] {
    std::string bytes = test_support::tax_forms_file(field_kind, kLines, '\1');
    fuzz_support::FuzzDrive::get().put("C:\\PA91\\DE91.S91", bytes);
    return bytes;
  }();
  return de91;
}

// The program as the return menu leaves it just before loading: the FormTable, the
// far memory, a fresh work file, no return open.
void start_program() {
  const std::string& de91 = definitions();
  fuzz_support::FuzzDrive::get().fresh_program_data();
  test_support::install_tax_forms(de91, kMaxCopiesOf);
  config::options_state().WorkFileMode = 2;
  std::strcpy(config::options_state().options.ReturnDir, "C:\\PA91");
  std::strcpy(config::options_state().options.TempDir, "C:\\PA91");
  std::strcpy(forms::work_file_state().WorkFilePath, "C:\\PA91\\TEMP!.S91");
  create_work_file();
}

// What every later part of the program relies on after a load it accepted: copies of
// forms 1 to 11 with the PA-40 first, chains and LinkBytes inside the CopyTable.
void check_consistent() {
  using fuzz_support::check;
  const auto& copies = forms::copies_state();
  const int last = copies.last_copy_index;
  check(last < kMaxCopies, "more copies than the table holds");
  if (last == 0 && copies.CopyTable[0].form == 0) return;  // a file without copies
  check(copies.CopyTable[0].form == kPA40, "entry 0 is not the PA-40");
  for (int i = 0; i <= last; ++i) {
    const CopyRecord& c = copies.CopyTable[i];
    check(c.form >= 1 && c.form <= 11 && (c.form == kPA40) == (i == 0), "a copy of no form");
    check(c.next_copy <= last && c.parent_form <= 11, "a copy links outside the table");
  }
  for (int f = 1; f <= 11; ++f) {
    const FormEntry& e = form_entry(f);
    check(e.first_copy <= last && e.last_copy <= last && e.current_copy <= last,
          "a form's copies lie outside the table");
    for (int j = 0; j < loaded_field_count(f); ++j)
      check((forms::records_state().link_bytes[f][j] & 0x7F) <= last,
            "a line links outside the table");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  auto& drive = fuzz_support::FuzzDrive::get();
  start_program();
  drive.put("C:\\PA91\\FUZZ.PA1", bytes, size);
  std::memcpy(forms::work_file_state().ReturnName, "FUZZ    ", 9);
  if (returns::load_return() == returns::LoadStatus::loaded) {
    check_consistent();
  } else {
    // A refused file leaves no return open.
    fuzz_support::check(
        forms::copies_state().CopyTable[0].form == 0 && forms::copies_state().last_copy_index == 0,
        "a refused return stayed open");
    fuzz_support::check(forms::work_file_state().ReturnName[0] == ' ',
                        "a refused return kept its name");
  }
  delete_work_file();
  drive.check_handles_closed();
  return 0;
}
