#pragma once
// The options file DE91.OPT: reading, defaults, taking over the federal program's
// options, writing, and the attribute bytes derived from the colours.
#include <cstddef>

#include "screen/text.h"
#include "screen/text_stream.h"

namespace config {

// Reads the stream to its end, applying each record (a text longer than its field is
// cut to the field; a fixed-layout record shorter than its layout leaves the settings
// it does not reach empty or 0; a record that is missing changes nothing), then
// derives WorkFileMode and closes the stream.
void load_options(screen::TextStream& stream);
// Every setting to its default for DisplayKind, then take_federal_options.
void apply_defaults();
// Whether the computed amounts are rounded to whole dollars (RoundWholeDollars "Y").
bool rounds_whole_dollars();
// The folder of the federal returns (FederalDataDir).
const char* federal_data_dir();
void take_federal_options();
// Writes DE91.OPT in the current directory (23 lines, CR LF). The lines go to a
// scratch file first that replaces DE91.OPT only when all of it was written, so the
// old file survives a failed write. Returns 0 when the file cannot be created, else
// the result of closing it (0; negative when a write, the close or the replacing
// failed).
int save_options();
// Makes dir the return directory (federal false) or the federal data directory for the
// rest of the run; save_options keeps writing the directory it replaced.
void use_directory_for_session(bool federal, const char* dir);
// Converts the ten ColourScheme texts into colours and recomputes ScreenAttributes.
void derive_attributes();
// Searches start_dir and everything below it for an ordinary file called name; on
// success copies the directory holding it into result (at most result_size bytes with
// the NUL; deeper directories whose path would not fit are not searched) and returns
// 0, else -1. Only entries whose attribute byte is exactly "directory" are descended.
int find_file_on_drive(const char* start_dir, const char* name, char* result,
                       size_t result_size = 26);
// Recomputes WorkFileMode from ReturnDir, TempDir and the free space of TempDir's drive.
void derive_work_file_mode();

}  // namespace config
