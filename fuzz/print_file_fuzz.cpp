// The print-file interpreter. The first eight bytes of the input choose the settings
// (mode, printer type, underlining, data file, offsets, copy kind); the rest is the
// print file, run for a PA-40 of hand-made fields of every type over a record of
// patterned bytes, into a .LDT file. Whatever the bytes, the composition state stays
// inside its buffers, every file is closed, and the run ends with 1, 27 or a key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "forms/definitions/definition_state.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "fuzz_machine.h"
#include "print/composition.h"
#include "print/driver.h"
#include "print/output.h"
#include "print/print_run.h"
#include "program_data.h"

namespace {

using fuzz_support::check;
using fuzz_support::FuzzDrive;

constexpr int kFields = 24;

// The PA-40 made current without a definition file: fields of every type and a
// spread of widths, all inside the PA-40 record.
void make_pa40(uint32_t seed) {
  auto& entry = forms::form_table_state().entries[forms::kPA40];
  entry.name = "PA40";
  entry.title = "PA-40";
  entry.max_copies = 1;
  entry.copy_count = 1;
  entry.last_field = kFields - 1;
  entry.page_first_field[1] = kFields;
  entry.record_size = forms::kPA40RecordSize;
  auto& defs = forms::definition_state();
  uint8_t* record = forms::records_state().pa40_record;
  fuzz_support::fill_pattern(record, forms::kPA40RecordSize, seed);
  int offset = 0;
  for (int i = 0; i < kFields; ++i) {
    forms::FieldDescriptor& f = defs.form_fields[i];
    f.type = static_cast<uint8_t>(i % 10);
    f.width = static_cast<uint8_t>(1 + (i * 7) % 20);
    f.storage = record + offset;
    const int room = f.type == forms::kTypeA ? f.width + 1 : 4;
    if (f.type == forms::kTypeA) record[offset + f.width] = 0;
    offset += room;
  }
  defs.WorkingForm = forms::kPA40;
  forms::CopyRecord& pa40 = forms::copies_state().CopyTable[0];
  pa40 = forms::CopyRecord{};
  pa40.form = forms::kPA40;
  pa40.ordinal = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  drive.fresh_program_data();
  uint8_t settings[8] = {};
  const size_t head = size < sizeof settings ? size : sizeof settings;
  if (head > 0) std::memcpy(settings, bytes, head);
  auto& o = config::options_state().options;
  o.PrintMode = static_cast<char>('1' + settings[0] % 4);
  o.PrinterType = static_cast<char>('1' + settings[1] % 6);
  o.UnderlineFlag = settings[2] & 1 ? 'Y' : 'N';
  o.DataFileFlag = settings[2] & 2 ? 'Y' : 'N';
  o.RunFlag4 = settings[2] & 4 ? 'Y' : 'N';
  o.RoundWholeDollars = settings[2] & 8 ? 'Y' : 'N';
  o.PauseEachPage = 'N';
  o.PrintToFile = 'Y';
  o.ColumnOffset = static_cast<int8_t>(settings[3]) % 100;
  o.LineOffset = static_cast<int8_t>(settings[4]) % 100;
  std::strcpy(o.ReturnDir, "C:\\PA91");
  std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
  std::memcpy(forms::work_file_state().ReturnName, "FUZZ    ", 8);
  std::strcpy(o.PrinterSetupString, "\\27 E\\15");
  // Codes of every length up to 15 bytes, as a driver's lines give them.
  print::clear_driver();
  for (int i = 0; i < print::kControlCodeCount; ++i) {
    std::string line(1, static_cast<char>('A' + i));
    line +=
        "=\"" +
        std::string(static_cast<size_t>((settings[5] + i * 3) % 16), static_cast<char>('a' + i)) +
        "\"";
    print::parse_driver_line(line.data(), line.size());
  }
  make_pa40(settings[6]);

  const uint8_t* file = bytes + head;
  const size_t file_size = size - head;
  drive.put("C:\\PA91\\PA40.P91", file, file_size);
  drive.put("C:\\PA91\\DOTPA40.P91", file, file_size);
  drive.put("C:\\PA91\\IMG.HP", std::string_view("\x1B"
                                                 "E image"));

  print::build_setup_bytes();
  print::form_copy_wanted(settings[7] & 1 ? forms::kPA40 : forms::kStatement);
  check(print::open_print_output() == 1, "the .LDT file cannot be created");
  const print::RunResult result = print::print_form_copy(0);
  // A copy whose output failed is never reported printed.
  check(result != print::RunResult::printed || !print::print_output_failed(),
        "a failed output reported as printed");
  print::close_print_output();

  const auto& s = print::print_state();
  check(s.Column >= 0 && s.Column <= print::kLineBufferSize, "Column left the line");
  check(s.InsertedCount >= 0, "a negative count of inserted bytes");
  check(s.text_length >= 0 && s.text_length <= print::kTextBufferSize, "TextBuffer overran");
  check(s.LineBuffer[print::kLineBufferSize] == 0, "LineBuffer lost its end");
  check(s.output == print::OutputKind::none, "the output stayed open");
  drive.check_handles_closed();
  return 0;
}
