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

namespace {

using namespace forms;

// Chain lines and a Statement line, so that copies attach as the program's would.
struct LineLabel {
  int form, field;
  const char* label;
  int support;
};
const LineLabel kLineLabels[] = {
    {1, 26, "1a", 11}, {1, 29, "UE", 7}, {1, 30, "UE2", 8}, {1, 33, "A", 2},  {1, 34, "B", 3},
    {1, 38, "D", 4},   {1, 55, "G", 5},  {1, 56, "SP", 6},  {4, 24, "DC", 9}, {6, 24, "WK", 10},
};

// A field typed to its room: one byte "Y" (the PA-40's filing status "B"), two "I",
// four a number type by the field's index, anything larger a text filling the room.
void append_field(std::string& out, int form, int index, const FieldLayout& room) {
  static const uint8_t kNumbers[] = {kTypeMoney, kTypeN, kTypePercent, kTypeZ, kTypeAt, kTypeX};
  uint8_t type = kTypeA, width = static_cast<uint8_t>(room.room - 1);
  if (room.room == 1) {
    type = (form == 1 && index == 16) || index % 3 == 0 ? kTypeB : kTypeY;
    width = 1;
  } else if (room.room == 2) {
    type = kTypeI;
    width = 5;
  } else if (room.room == 4) {
    type = kNumbers[index % 6];
    width = 12;
  }
  out += static_cast<char>(1 + index % 20);
  out += static_cast<char>(1 + index / 20 * 10);
  out += static_cast<char>(type);
  out += static_cast<char>(width);
  for (const LineLabel& l : kLineLabels) {
    if (l.form == form && l.field == index) {
      out += static_cast<char>(l.support);
      out += l.label;
      out += '\xFF';
      return;
    }
  }
  out += '\xFF';
}

std::string tax_forms_file() {
  std::string defs[12];
  for (int f = 1; f <= 11; ++f) {
    const RecordLayout* layout = record_layout(f);
    defs[f] += "-";
    defs[f] += '\1';
    for (int i = 0; i < layout->field_count; ++i) append_field(defs[f], f, i, layout->fields[i]);
    defs[f] += '~';
  }
  std::string out(48, '\0');
  uint32_t at = 48;
  for (int f = 1; f <= 11; ++f) {
    for (int b = 0; b < 4; ++b) out[4 * (f - 1) + b] = static_cast<char>((at >> (8 * b)) & 0xFF);
    out += defs[f];
    at += static_cast<uint32_t>(defs[f].size());
  }
  return out;
}

constexpr uint8_t kMaxCopiesOf[12] = {0, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 99};

// The definitions, written once; their offsets for the FormTable of every input.
const int32_t* definition_offsets() {
  static int32_t offsets[12] = {};
  static bool written = false;
  if (!written) {
    written = true;
    const std::string de91 = tax_forms_file();
    fuzz_support::FuzzDrive::get().put("C:\\PA91\\DE91.S91", de91);
    for (int form = 1; form <= 11; ++form)
      offsets[form] = get_i32(reinterpret_cast<const uint8_t*>(&de91[4 * (form - 1)]));
  }
  return offsets;
}

// The program as the return menu leaves it just before loading: the FormTable, the
// far memory, a fresh work file, no return open.
void start_program() {
  const int32_t* offsets = definition_offsets();
  fuzz_support::FuzzDrive::get().fresh_program_data();
  for (int form = 0; form <= 11; ++form) {
    FormEntry& e = form_entry(form);
    e.record_size = kRecordSizes[form];
    e.max_copies = kMaxCopiesOf[form];
    e.definition_offset = offsets[form];
  }
  set_up_far_memory();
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
