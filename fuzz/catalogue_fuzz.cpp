// The form catalogue reader: the input is PAFORMS.S91, with a small valid DE91.S91
// beside it. Every name and title must end inside its own share of the pools, and the
// directory of DE91.S91 is read whatever the catalogue held.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "forms/form_table.h"
#include "fuzz_machine.h"
#include "program_data.h"

namespace {

using fuzz_support::check;
using fuzz_support::FuzzDrive;

constexpr int kNameRoom =
    static_cast<int>(sizeof(forms::FormTableState::name_pool)) / forms::kFormCount;
constexpr int kTitleRoom =
    static_cast<int>(sizeof(forms::FormTableState::title_pool)) / forms::kFormCount;

// DE91.S91 with forms 1 and 2 present: the directory, then one field for each.
std::string tax_form_file() {
  std::string file(48, '\0');
  const std::string pa40 = std::string("-\x00", 2) + "\x03\x04\x05\x09\xFF~";
  const std::string schedule_a = std::string("-\x00", 2) + "\x05\x06\x03\x04\xFF~";
  const uint32_t offsets[2] = {48, static_cast<uint32_t>(48 + pa40.size())};
  for (int f = 0; f < 2; ++f)
    for (int b = 0; b < 4; ++b) file[4 * f + b] = static_cast<char>((offsets[f] >> (8 * b)) & 0xFF);
  return file + pa40 + schedule_a;
}

// A text lies within [begin, begin + room), its NUL included.
bool within(const char* text, const char* begin, int room) {
  return text >= begin && text < begin + room &&
         std::memchr(text, '\0', static_cast<size_t>(begin + room - text)) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  static const std::string tax_forms = [&drive] {
    std::string file = tax_form_file();
    drive.put("C:\\PA91\\DE91.S91", file);
    return file;
  }();

  drive.fresh_program_data();
  drive.put("C:\\PA91\\PAFORMS.S91", bytes, size);
  check(forms::read_form_catalogue() == 1, "the catalogue was not read");

  const auto& table = forms::form_table_state();
  for (int k = 0; k < forms::kFormCount; ++k) {
    const forms::FormEntry& e = forms::form_entry(k);
    if (e.name == nullptr) {
      check(e.title == nullptr, "a form with a title but no name");
      continue;
    }
    check(within(e.name, table.name_pool + k * kNameRoom, kNameRoom),
          "a form name outside its share of the name pool");
    check(within(e.title, table.title_pool + k * kTitleRoom, kTitleRoom),
          "a form title outside its share of the title pool");
  }
  for (int k = 1; k <= 11; ++k) {
    const forms::FormEntry& e = forms::form_entry(k);
    check(e.record_size == forms::kRecordSizes[k], "a tax form without its record size");
    uint32_t offset = 0;
    if (k <= 2)
      for (int b = 3; b >= 0; --b)
        offset = offset << 8 | static_cast<uint8_t>(tax_forms[4 * (k - 1) + b]);
    check(e.definition_offset == static_cast<int32_t>(offset),
          "a tax form's offset is not DE91.S91's");
  }
  drive.check_handles_closed();
  return 0;
}
