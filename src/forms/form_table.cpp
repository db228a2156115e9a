#include "forms/form_table.h"

#include <cstdio>
#include <cstring>

#include "forms/form_table_state.h"
#include "forms/records.h"
#include "platform/machine.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace forms {

const uint16_t kRecordSizes[kFormCount] = {0,   532, 376, 376,  196, 38,
                                           304, 602, 144, 1040, 266, 1662};

namespace {

constexpr const char* kCatalogueFile = "PAFORMS.S91";
constexpr const char* kTaxFormFile = "DE91.S91";
constexpr const char* kFederalPrefix = "C:\\FED91\\";

// Each line gets an equal share of the pools, so a long text never takes room from
// the forms after it.
constexpr int kNameRoom = static_cast<int>(sizeof(FormTableState::name_pool)) / kFormCount;
constexpr int kTitleRoom = static_cast<int>(sizeof(FormTableState::title_pool)) / kFormCount;

// The field of a catalogue line that starts at `at`: up to its comma, or to the end
// of the line when the comma is missing. Moves `at` past the comma.
void next_field(const char* line, size_t& at, const char*& start, size_t& length) {
  start = line + at;
  const char* comma = std::strchr(start, ',');
  length = comma != nullptr ? static_cast<size_t>(comma - start) : std::strlen(start);
  at += length + (comma != nullptr ? 1 : 0);
}

// Copies at most room - 1 characters and the NUL.
void copy_cut(char* dest, const char* source, size_t length, int room) {
  if (length > static_cast<size_t>(room - 1)) length = static_cast<size_t>(room - 1);
  std::memcpy(dest, source, length);
  dest[length] = '\0';
}

// Leading blanks, an optional sign, then digits, as the standard conversion reads.
uint8_t decimal_low_byte(const char* text, size_t length) {
  size_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<uint8_t>(value & 0xFF);
}

void fill_entry(int k, const char* line) {
  FormTableState& table = forms::form_table_state();
  FormEntry& entry = table.entries[k];
  size_t at = 0;
  const char* start;
  size_t length;

  next_field(line, at, start, length);
  char* name = table.name_pool + k * kNameRoom;
  copy_cut(name, start, length, kNameRoom);
  next_field(line, at, start, length);
  char* title = table.title_pool + k * kTitleRoom;
  copy_cut(title, start, length, kTitleRoom);
  next_field(line, at, start, length);
  const uint8_t code = length > 0 ? static_cast<uint8_t>(start[0]) : 0;
  next_field(line, at, start, length);
  const uint8_t max_copies = decimal_low_byte(start, length);

  entry = FormEntry{};
  entry.name = name;
  entry.title = title;
  entry.form_code = code;
  entry.max_copies = max_copies;
}

}  // namespace

int read_form_catalogue() {
  screen::TextStream catalogue;
  char path[32];
  std::snprintf(path, sizeof path, "%s%s", kFederalPrefix, kCatalogueFile);
  platform::Disk& disk = platform::machine().disk;
  if (!catalogue.open(kCatalogueFile)) {
    disk.note_data_file_problem(kCatalogueFile, catalogue.error());
    if (!catalogue.open(path)) {
      disk.note_data_file_problem(path, catalogue.error());
      return 0;
    }
  }
  // A line of the catalogue is four short fields; anything longer is cut by the
  // line reader and the fields are cut to their pools.
  char line[256];
  for (int k = 0; k < kFormCount && screen::read_line(line, sizeof line, catalogue); ++k)
    fill_entry(k, line);
  catalogue.close();
  disk.note_data_file_read();

  std::snprintf(path, sizeof path, "%s%s", kFederalPrefix, kTaxFormFile);
  int handle = disk.open(kTaxFormFile, platform::OpenMode::read);
  if (handle < 0) {
    disk.note_data_file_problem(kTaxFormFile, handle);
    handle = disk.open(path, platform::OpenMode::read);
    if (handle < 0) {
      disk.note_data_file_problem(path, handle);
      return 0;
    }
  }
  uint8_t directory[48] = {};
  // A directory cut short leaves the forms it does not reach at offset 0: not available.
  uint32_t got = 0;
  while (got < sizeof directory) {
    const int n = disk.read(handle, directory + got, static_cast<uint32_t>(sizeof directory - got));
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  disk.close(handle);
  disk.note_data_file_read();
  for (int k = 1; k <= 11; ++k) {
    const uint32_t at = 4 * static_cast<uint32_t>(k - 1);
    form_entry(k).definition_offset = at + 4 <= got ? get_i32(directory + at) : 0;
  }
  for (int k = 1; k <= 11; ++k) form_entry(k).record_size = kRecordSizes[k];
  return 1;
}

FormEntry& form_entry(int form) {
  // Every caller passes a form number; an impossible one lands on form 0 rather than
  // outside the table.
  return forms::form_table_state().entries[form >= 0 && form < kFormCount ? form : 0];
}

}  // namespace forms
