// The options reader and writer: the input is DE91.OPT; it is loaded, saved and
// loaded again. Whatever the input, the saved file loads back to the settings that
// wrote it, so a second save writes the same bytes as the first.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/options.h"
#include "fuzz_machine.h"
#include "program_data.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace {

using fuzz_support::check;
using fuzz_support::FuzzDrive;

constexpr const char* kOptionsPath = "C:\\PA91\\DE91.OPT";

// The whole file as bytes, through the disk layer.
std::string read_back(const char* dos_path) {
  platform::Disk& disk = FuzzDrive::get().disk();
  std::string out;
  const int handle = disk.open(dos_path, platform::OpenMode::read);
  check(handle > 0, "the saved options file cannot be opened");
  char buffer[1024];
  for (int n; (n = disk.read(handle, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  disk.close(handle);
  return out;
}

// Every text of the settings still ends inside its field.
void check_texts_end() {
  const config::Options& o = config::options_state().options;
  struct Text {
    const char* text;
    size_t size;
  };
  const Text texts[] = {
      {o.FederalDataDir, sizeof o.FederalDataDir},
      {o.ReturnDir, sizeof o.ReturnDir},
      {o.TempDir, sizeof o.TempDir},
      {o.PrinterSetupString, sizeof o.PrinterSetupString},
      {o.ColumnOffsetText, sizeof o.ColumnOffsetText},
      {o.LineOffsetText, sizeof o.LineOffsetText},
      {o.FreeText7, sizeof o.FreeText7},
      {o.PrintedTextP9, sizeof o.PrintedTextP9},
      {o.FreeText2, sizeof o.FreeText2},
      {o.FreeText3, sizeof o.FreeText3},
      {o.FreeText5, sizeof o.FreeText5},
      {o.FreeText6, sizeof o.FreeText6},
      {o.FreeText8, sizeof o.FreeText8},
      {o.PrintedTextP10, sizeof o.PrintedTextP10},
      {o.FreeText4, sizeof o.FreeText4},
      {o.FreeText1, sizeof o.FreeText1},
      {o.FederalProgramDir, sizeof o.FederalProgramDir},
  };
  for (const Text& t : texts)
    check(std::memchr(t.text, '\0', t.size) != nullptr, "an options text runs past its field");
  for (const auto& colour : o.ColourScheme)
    check(std::memchr(colour, '\0', sizeof colour) != nullptr, "a colour text runs past its field");
}

void load(const char* dos_path) {
  screen::TextStream stream;
  check(stream.open(dos_path), "the options file cannot be opened");
  config::load_options(stream);
  check(!stream.is_open(), "load_options left the options file open");
  check_texts_end();
  const int mode = config::options_state().WorkFileMode;
  check(mode == 1 || mode == 2, "WorkFileMode is neither 1 nor 2");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  drive.fresh_program_data();
  drive.put(kOptionsPath, bytes, size);

  load(kOptionsPath);
  check(config::save_options() == 0, "the options could not be saved");
  const std::string first = read_back(kOptionsPath);

  drive.fresh_program_data();
  load(kOptionsPath);
  check(config::save_options() == 0, "the options could not be saved again");
  const std::string second = read_back(kOptionsPath);
  check(first == second, "saved options do not load back to the same settings");

  drive.check_handles_closed();
  return 0;
}
