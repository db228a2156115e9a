#pragma once
// Tax-form definitions made from the record layouts, for the tests, benchmarks and
// fuzzers of the copies, the recalculation and the return files: DE91.S91 with one
// page per tax form whose fields fill their record layouts (so every field has its
// place), the FormTable as start-up leaves it for that file, a new return's PA-40, a
// drive with all of these, and a Statement attached to a line. No test framework here: the fuzzers
// and benchmarks include it too.
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "config/options_state.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "forms/records_state.h"
#include "forms/work_file.h"
#include "forms/work_file_state.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/video.h"
#include "support/test_support.h"

namespace test_support {

// A line that the chain table attaches a supporting form to: its label and the form.
struct ChainLine {
  int form, field;
  const char* label;
  int support;
};
inline constexpr ChainLine kChainLines[] = {
    {1, 29, "UE", 7}, {1, 30, "UE2", 8}, {1, 33, "A", 2},  {1, 34, "B", 3},   {1, 38, "D", 4},
    {1, 55, "G", 5},  {1, 56, "SP", 6},  {4, 24, "DC", 9}, {6, 24, "WK", 10},
};

// A field's type and width in the definition.
struct FieldKind {
  uint8_t type, width;
};

// The field typed to fit its room: one byte "Y" (the PA-40's fields in `boxes` "B"),
// two "I", four "$", anything larger a text filling the room.
inline FieldKind kind_for_room(int form, int index, int room, std::initializer_list<int> boxes) {
  if (room == 1) {
    for (int b : boxes)
      if (form == forms::kPA40 && index == b) return {forms::kTypeB, 1};
    return {forms::kTypeY, 1};
  }
  if (room == 2) return {forms::kTypeI, 5};
  if (room == 4) return {forms::kTypeMoney, 12};
  return {forms::kTypeA, static_cast<uint8_t>(room - 1)};
}

using FieldKindOf = std::function<FieldKind(int form, int index, int room)>;

// DE91.S91: the 48-byte directory, then for each tax form one page ("-", then
// `page_byte`) of every field of its record layout, typed by `kind`, field i at row
// 1 + i % 20 and column 1 + i / 20 * 10, the chain `lines` labelled.
inline std::string tax_forms_file(const FieldKindOf& kind,
                                  std::span<const ChainLine> lines = kChainLines,
                                  char page_byte = '\0') {
  std::string out(48, '\0'), body;
  for (int f = 1; f <= 11; ++f) {
    forms::put_i32(reinterpret_cast<uint8_t*>(&out[4 * (f - 1)]),
                   static_cast<int32_t>(48 + body.size()));
    body += '-';
    body += page_byte;
    const forms::RecordLayout* layout = forms::record_layout(f);
    for (int i = 0; i < layout->field_count; ++i) {
      const FieldKind k = kind(f, i, layout->fields[i].room);
      body += static_cast<char>(1 + i % 20);
      body += static_cast<char>(1 + i / 20 * 10);
      body += static_cast<char>(k.type);
      body += static_cast<char>(k.width);
      for (const ChainLine& l : lines)
        if (l.form == f && l.field == i) {
          body += static_cast<char>(l.support);
          body += l.label;
          break;
        }
      body += '\xFF';
    }
    body += '~';
  }
  return out + body;
}

// The FormTable as start-up leaves it for the definitions `de91` (each form's record
// size, the copies a return may hold of it, its definition's place), and far memory.
inline void install_tax_forms(const std::string& de91, const uint8_t (&max_copies)[12]) {
  for (int f = 0; f <= 11; ++f) {
    forms::FormEntry& e = forms::form_entry(f);
    e.record_size = forms::kRecordSizes[f];
    e.max_copies = max_copies[f];
    if (f >= 1)
      e.definition_offset = forms::get_i32(reinterpret_cast<const uint8_t*>(&de91[4 * (f - 1)]));
  }
  forms::set_up_far_memory();
}

// What starting a new return does before the editor opens: no copies, then the PA-40
// cleared in CopyTable entry 0. False when its definition could not be loaded.
inline bool start_pa40_return() {
  forms::reset_return_state();
  forms::copies_state().last_copy_index = 0;
  forms::definition_state().WorkingForm = 0;
  forms::records_state().resident_form = 0;
  if (forms::load_definition(forms::kPA40) != 1) return false;
  forms::clear_form(forms::kPA40);
  forms::CopyRecord& pa40 = forms::copies_state().CopyTable[0];
  pa40 = forms::CopyRecord{};
  pa40.form = forms::kPA40;
  pa40.ordinal = 1;
  std::memcpy(pa40.line_label, "   ", 4);
  std::memset(pa40.description, ' ', 20);
  pa40.work_position = -1;
  return true;
}

// A fresh data area and machine with drive C: on the folder `root`, current, holding
// the definitions `de91` as DE91.S91 with the FormTable for them, the work file
// C:\TEMP!.S91 in `work_file_mode` (created in mode 2), and a new return's PA-40.
// False when the work file or the PA-40 could not be made.
inline bool start_on_tax_forms(const std::string& root, const std::string& de91,
                               const uint8_t (&max_copies)[12], int work_file_mode) {
  reset_program_data();
  auto machine = std::make_unique<platform::Machine>();
  machine->disk.mount('C', root);
  platform::install_machine(std::move(machine));
  platform::machine().disk.set_current_drive(2);
  screen::init_video();
  write_file(root + "/DE91.S91", de91);
  install_tax_forms(de91, max_copies);
  config::options_state().WorkFileMode = work_file_mode;
  std::strcpy(config::options_state().options.TempDir, "C:\\");
  std::strcpy(forms::work_file_state().WorkFilePath, "C:\\TEMP!.S91");
  if (work_file_mode == 2 && forms::create_work_file() < 0) return false;
  return start_pa40_return();
}

// Makes copy `c` the current one of its form and resident, as the editor does. False
// when its definition or record could not be loaded.
inline bool edit_copy(int c) {
  const int f = forms::copies_state().CopyTable[c].form;
  if (forms::load_definition(f) != 1 || forms::switch_copy(f, c) != 1) return false;
  forms::make_resident(f);
  return true;
}

// A Statement on line `field` of copy `parent`, as the supporting-detail command
// attaches one, cleared and left current: its CopyTable index, or -1 when a copy
// could not be made current.
inline int attach_statement(int parent, int field) {
  using namespace forms;
  auto& copies = copies_state();
  const CopyRecord& p = copies.CopyTable[parent];
  const int n = ++copies.last_copy_index;
  FormEntry& e = form_entry(kStatement);
  CopyRecord& r = copies.CopyTable[n];
  r = CopyRecord{};
  r.form = kStatement;
  r.ordinal = ++e.copy_count;
  r.parent_form = p.form;
  r.parent_ordinal = p.ordinal;
  r.parent_field = r.parent_field2 = static_cast<uint8_t>(field);
  std::memcpy(r.line_label, "L", 2);
  r.next_copy = static_cast<uint8_t>(n);
  r.depth = static_cast<uint8_t>(p.depth + 1);
  std::memset(r.description, ' ', 20);
  if (r.ordinal == 1)
    e.first_copy = static_cast<uint8_t>(n);
  else
    copies.CopyTable[e.last_copy].next_copy = static_cast<uint8_t>(n);
  e.last_copy = static_cast<uint8_t>(n);
  if (!edit_copy(parent)) return -1;
  records_state().link_bytes[p.form][field] = static_cast<uint8_t>(n);
  if (!edit_copy(n)) return -1;
  clear_form(kStatement);
  return n;
}

}  // namespace test_support
