// The definition reader and the page renderer. The input is first the screen file
// (form 0), then DE91.S91 (its directory as the catalogue reads it, and every tax form
// at the offset the directory gives). Whatever was loaded is drawn page by page; a
// form loaded a second time (from the cache or the file) must draw the same screens.
// Last, the directory is changed so that every form's place holds another form's
// definition, and the forms are loaded once more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "fuzz_machine.h"
#include "program_data.h"
#include "screen/video.h"

namespace {

using fuzz_support::check;
using fuzz_support::FuzzDrive;

constexpr int kLastPage = 25;
constexpr size_t kDirectorySize = 48;

// Twelve forms, as the shipped catalogue describes them.
constexpr const char kCatalogue[] =
    "PASCRN,Screens,0,1,\r\n"
    "PA40,PA-40,1,1,\r\n"
    "PAA,Schedule A,2,1,\r\n"
    "PAB,Schedule B,3,1,\r\n"
    "PAD,Schedule D,4,1,\r\n"
    "PAG,Schedule G,5,2,\r\n"
    "PASP,Schedule SP,6,1,\r\n"
    "PAUE,Schedule UE,7,2,\r\n"
    "PAUE2,Schedule UE2,8,2,\r\n"
    "PADC,Schedule D Continuation,9,1,\r\n"
    "PASPW,SP Worksheet,10,1,\r\n"
    "PAST,Statement,11,40,\r\n";

bool inside(const void* p, const void* begin, size_t size) {
  const auto* b = static_cast<const char*>(begin);
  const auto* q = static_cast<const char*>(p);
  return q >= b && q < b + size;
}

// A NUL-ended text lying wholly within [begin, begin + size).
bool text_inside(const char* text, const char* begin, size_t size) {
  if (!inside(text, begin, size)) return false;
  return std::memchr(text, '\0', static_cast<size_t>(begin + size - text)) != nullptr;
}

// What the reader promises about the tables of a form it has just read or refused.
void check_tables(int form, int result) {
  const forms::FormEntry& e = forms::form_entry(form);
  const auto& defs = forms::definition_state();
  if (!result) {
    // A tax form without a place in DE91.S91 is refused before the file is opened and
    // keeps the entry it had; every other refusal leaves the empty form.
    if (form != forms::kScreens && e.definition_offset <= 0) return;
    check(e.page_count == 0 && e.last_field == 0xFF && e.last_label == 0xFF,
          "a refused definition left pages, fields or labels");
    for (int p = 0; p < forms::kPageSlots; ++p)
      check(e.page_first_field[p] == 0 && e.page_first_label[p] == 0,
            "a refused definition left a page index");
    return;
  }
  const bool screens = form == forms::kScreens;
  const int field_room = screens ? forms::kScreenFields : forms::kFormFields;
  const int label_room = screens ? forms::kScreenLabels : forms::kFormLabels;
  const int fields = static_cast<uint8_t>(e.last_field + 1);
  const int labels = static_cast<uint8_t>(e.last_label + 1);
  check(fields <= field_room, "more fields than the field table holds");
  check(labels <= label_room, "more labels than the label list holds");
  if (!screens) {
    const forms::RecordLayout* layout = forms::record_layout(form);
    check(layout != nullptr && fields <= layout->field_count,
          "more fields than the form's record layout has");
  }
  check(e.page_count <= kLastPage, "a page above 25");
  for (int p = 0; p <= e.page_count; ++p) {
    check(e.page_first_field[p] <= e.page_first_field[p + 1], "field pages out of order");
    check(e.page_first_label[p] <= e.page_first_label[p + 1], "label pages out of order");
  }
  check(e.page_first_field[e.page_count + 1] == fields, "the page index misses fields");
  check(e.page_first_label[e.page_count + 1] == labels, "the page index misses labels");

  const char* strings = screens ? defs.screen_strings : defs.form_strings;
  const size_t strings_size = screens ? sizeof defs.screen_strings : sizeof defs.form_strings;
  const size_t used = screens ? defs.screen_strings_used : defs.form_strings_used;
  check(used <= strings_size, "the string block is used beyond its end");
  const forms::LabelDescriptor* label_table = screens ? defs.screen_labels : defs.form_labels;
  for (int i = 0; i < labels; ++i) {
    const forms::LabelDescriptor& l = label_table[i];
    check(text_inside(l.text, strings, used), "a label text outside the used string block");
    const int row = l.position & 0x1F;
    check(row >= 1 && row <= 25 && l.column >= 1 && l.column <= 80, "a label off the screen");
  }
  const forms::FieldDescriptor* field_table = screens ? defs.screen_fields : defs.form_fields;
  for (int i = 0; i < fields; ++i) {
    const forms::FieldDescriptor& f = field_table[i];
    check(f.row >= 1 && f.row <= 25 && f.column >= 1 && f.column <= 80, "a field off the screen");
    check(f.width <= 127, "a field wider than 127");
    check(f.support_form <= 11, "a supporting form that is no form");
    check(f.line_label == nullptr ||
              text_inside(f.line_label, defs.StringPool, sizeof defs.StringPool),
          "a line label outside the StringPool");
    if (!screens) check(f.storage != nullptr, "a tax-form field without storage after the binding");
  }
}

// Draws every page of the form (labels and fields) on a cleared screen, formats every
// field as the editor would, and returns a hash of all the drawings.
uint64_t draw_every_page(int form) {
  // Pages past the last one the index reaches are empty; they are drawn too, once,
  // with the numbers draw_page must refuse.
  const int last = forms::form_entry(form).page_count + 1;
  uint64_t h = 0;
  for (int page = 0; page <= kLastPage && page <= last; ++page) {
    screen::init_video();
    forms::draw_page(form, page, 1);
    h = h * 31 + fuzz_support::cells_hash();
  }
  // Without labels too, over what the labelled drawing left.
  for (int page = 0; page <= kLastPage; ++page) forms::draw_page(form, page, 0);
  h = h * 31 + fuzz_support::cells_hash();
  const uint64_t before = fuzz_support::cells_hash();
  for (int page : {-1, kLastPage + 1, 255}) {
    forms::draw_page(form, page, 1);
    forms::draw_labels(form, page);
  }
  check(fuzz_support::cells_hash() == before, "a page that does not exist drew something");

  char buffer[forms::kFieldBufferSize];
  for (int i = -1; i <= 256; ++i) {
    forms::format_field(i, buffer);
    check(std::memchr(buffer, '\0', sizeof buffer) != nullptr, "a formatted field without its end");
    for (const char* p = buffer; *p != '\0'; ++p) h = h * 131 + static_cast<uint8_t>(*p);
  }
  return h;
}

void screen_file(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  drive.fresh_program_data();
  drive.put("C:\\PA91\\PASCRN1.S91", bytes, size);

  const int result = forms::load_definition(0);
  check(result == 0 || result == 1, "load_definition gave neither 0 nor 1");
  check_tables(0, result);
  check(result == 1 || forms::definition_state().string_pool_top == nullptr,
        "a refused first load took StringPool room");
  const uint64_t first = draw_every_page(0);

  // The same file read again into the same tables (its StringPool place now fixed)
  // gives the same tables.
  const int again = forms::read_definition(0, "PASCRN1.S91");
  check(again == result, "the same screen file read twice gave different results");
  check_tables(0, again);
  check(draw_every_page(0) == first, "the same screen file read twice draws differently");

  // The fields bound to text and numbers of every kind, and link marks beside them.
  static uint8_t storage[128];
  fuzz_support::fill_pattern(storage, sizeof storage - 1, static_cast<uint32_t>(size));
  storage[sizeof storage - 1] = 0;
  for (auto& f : forms::definition_state().screen_fields) f.storage = storage;
  fuzz_support::fill_pattern(forms::records_state().link_bytes[0],
                             sizeof forms::records_state().link_bytes[0], 7);
  draw_every_page(0);
  // Amounts with fewer digits than decimals, either sign.
  forms::put_i32(storage, static_cast<int32_t>(size % 19) - 9);
  draw_every_page(0);
}

void tax_form_file(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  drive.fresh_program_data();
  drive.put("C:\\PA91\\DE91.S91", bytes, size);
  // The same file in the federal program's folder: once one form has been refused, the
  // path rule looks only there, and the later forms should still meet the input.
  drive.put("C:\\FED91\\DE91.S91", bytes, size);
  check(forms::read_form_catalogue() == 1, "the catalogue was not read");

  // Half the inputs run without a DefinitionCache, so every load reads the file.
  platform::machine().memory.set_largest_free_units(size % 2 == 0 ? 0x8000 : 600);
  forms::set_up_far_memory();
  auto& records = forms::records_state();
  fuzz_support::fill_pattern(records.pa40_record, sizeof records.pa40_record, 1);
  fuzz_support::fill_pattern(records.FormRecordBuffer, sizeof records.FormRecordBuffer, 2);
  for (int f = 2; f <= 11; ++f) {
    forms::FormEntry& e = forms::form_entry(f);
    if (e.record_home != nullptr)
      fuzz_support::fill_pattern(e.record_home, e.record_size, static_cast<uint32_t>(f + 10));
  }
  for (int f = 0; f < 12; ++f)
    fuzz_support::fill_pattern(records.link_bytes[f], sizeof records.link_bytes[f],
                               static_cast<uint32_t>(f + 30));

  int result[12] = {};
  uint64_t drawn[12] = {};
  for (int f = 1; f <= 11; ++f) {
    result[f] = forms::load_definition(f);
    check(result[f] == 0 || result[f] == 1, "load_definition gave neither 0 nor 1");
    check(forms::definition_state().WorkingForm == (result[f] ? f : 0),
          "WorkingForm is not the form read");
    check_tables(f, result[f]);
    if (result[f]) drawn[f] = draw_every_page(f);
  }
  // Back in the other order: from the cache where it kept a copy, else from the file.
  for (int f = 11; f >= 1; --f) {
    const int again = forms::load_definition(f);
    check(again == result[f], "a tax form loaded twice gave different results");
    if (!again) continue;
    check_tables(f, again);
    check(draw_every_page(f) == drawn[f], "a tax form loaded twice draws differently");
  }

  // The file changes under the program: each form's place now holds the next form's
  // definition. Forms the cache kept come back from it; the others are read again
  // into the StringPool place and the cache space their first definition took.
  std::vector<uint8_t> moved(bytes, bytes + size);
  if (moved.size() < kDirectorySize) moved.resize(kDirectorySize, 0);
  for (int f = 1; f <= 11; ++f) {
    const size_t from = 4 * static_cast<size_t>(f % 11);
    const size_t to = 4 * static_cast<size_t>(f - 1);
    for (int b = 0; b < 4; ++b)
      moved[to + b] = static_cast<uint8_t>(b + from < size ? bytes[from + b] : 0);
  }
  drive.put("C:\\PA91\\DE91.S91", moved.data(), moved.size());
  drive.put("C:\\FED91\\DE91.S91", moved.data(), moved.size());
  for (int f = 1; f <= 11; ++f) {
    // The places as a fresh read of the moved directory gives them.
    uint32_t offset = 0;
    for (int b = 3; b >= 0; --b) offset = offset << 8 | moved[4 * static_cast<size_t>(f - 1) + b];
    forms::form_entry(f).definition_offset = static_cast<int32_t>(offset);
  }
  for (int f = 1; f <= 11; ++f) {
    const int moved_result = forms::load_definition(f);
    check(moved_result == 0 || moved_result == 1, "load_definition gave neither 0 nor 1");
    check_tables(f, moved_result);
    if (moved_result) draw_every_page(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  static const bool catalogue_written = [&drive] {
    drive.put("C:\\PA91\\PAFORMS.S91", std::string_view(kCatalogue));
    return true;
  }();
  (void)catalogue_written;

  screen_file(bytes, size);
  tax_form_file(bytes, size);
  drive.check_handles_closed();
  return 0;
}
