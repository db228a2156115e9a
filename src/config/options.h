#pragma once
// The options file DE91.OPT: reading, defaults, taking over the federal program's
// options, writing, and the attribute bytes derived from the colours.
#include "screen/text.h"

namespace config {

void load_options(screen::TextStream& stream);
void apply_defaults();
void take_federal_options();
int save_options();
void derive_attributes();
int find_file_on_drive(const char* start_dir, const char* name, char* result);
// Recomputes WorkFileMode from ReturnDir, TempDir and the free space of TempDir's drive.
void derive_work_file_mode();

}  // namespace config
