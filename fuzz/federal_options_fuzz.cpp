// The federal program's options taken over at a first start: the input is
// C:\FED91\FED91.OPT, found by the search of the drive and read when DE91.OPT is
// missing. Every text of the settings ends inside its field, and the directories
// taken over carry no trailing blanks, so the paths made from them are well formed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/options.h"
#include "config/options_state.h"
#include "fuzz_machine.h"
#include "program_data.h"
#include "screen/text.h"

namespace {

using fuzz_support::check;
using fuzz_support::FuzzDrive;

void check_directory(const char* dir, size_t size) {
  check(std::memchr(dir, '\0', size) != nullptr, "a directory runs past its field");
  const size_t n = std::strlen(dir);
  check(n == 0 || dir[n - 1] != ' ', "a directory taken over keeps a trailing blank");
  // A directory written with its own "\\" (blanks inside it are dropped from paths) or
  // a closing backslash is the file's text; any other gives a path without a doubled
  // one.
  std::string squeezed;
  for (size_t i = 0; i < n; ++i)
    if (dir[i] != ' ') squeezed += dir[i];
  if (squeezed.find("\\\\") != std::string::npos ||
      (n > 3 && !squeezed.empty() && squeezed.back() == '\\'))
    return;
  char path[96];
  screen::join_path(path, dir, "TEMP!", ".S91");
  check(std::strstr(path, "\\\\") == nullptr, "a path made from a directory has a doubled \\");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzDrive& drive = FuzzDrive::get();
  drive.fresh_program_data();
  drive.put("C:\\FED91\\FED91.OPT", bytes, size);
  config::apply_defaults();
  const config::Options& o = config::options_state().options;
  check_directory(o.ReturnDir, sizeof o.ReturnDir);
  check_directory(o.TempDir, sizeof o.TempDir);
  check_directory(o.FederalDataDir, sizeof o.FederalDataDir);
  check_directory(o.FederalProgramDir, sizeof o.FederalProgramDir);
  const char* texts[] = {
      o.PrinterSetupString, o.ColumnOffsetText, o.LineOffsetText, o.FreeText1, o.FreeText2,
      o.FreeText3,          o.FreeText4,        o.FreeText5,      o.FreeText6, o.FreeText7,
      o.FreeText8,          o.PrintedTextP9,    o.PrintedTextP10};
  const size_t sizes[] = {
      sizeof o.PrinterSetupString, sizeof o.ColumnOffsetText, sizeof o.LineOffsetText,
      sizeof o.FreeText1,          sizeof o.FreeText2,        sizeof o.FreeText3,
      sizeof o.FreeText4,          sizeof o.FreeText5,        sizeof o.FreeText6,
      sizeof o.FreeText7,          sizeof o.FreeText8,        sizeof o.PrintedTextP9,
      sizeof o.PrintedTextP10};
  for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i)
    check(std::memchr(texts[i], '\0', sizes[i]) != nullptr, "an options text runs past its field");
  drive.check_handles_closed();
  return 0;
}
