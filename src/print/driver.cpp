#include "print/driver.h"

#include <cstdint>
#include <cstring>

#include "config/options.h"
#include "print/driver_state.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace print {

namespace {

// A number line holds at most 250 numbers of a few characters each; a longer line is
// cut by the line reader, and what is cut could not have been stored anyway.
constexpr size_t kLineCapacity = 2048;

using config::options;

const uint8_t kEmptyCode[1] = {0};

// Keys of number lines and their slots; every other key has slot 0.
struct SlotKey {
  char key;
  uint8_t slot;
};
constexpr SlotKey kSlotKeys[] = {
    {'P', 1},  {'Q', 2},  {'R', 3},  {'S', 4},  {'T', 5},  {'U', 6},  {'V', 7},
    {'W', 8},  {'!', 11}, {'@', 12}, {'Z', 13}, {'1', 14}, {'%', 15}, {'2', 16},
    {'^', 17}, {'6', 19}, {'X', 20}, {'Y', 21}, {'7', 22}, {'9', 23}, {'0', 24},
    {'8', 25}, {'3', 27}, {'5', 28}, {'$', 29}, {'4', 30}, {'#', 31},
};

// Decimal conversion of a number text: leading blanks, an optional sign, digits up to
// the first other character. The value is held to the range of a 16-bit number.
int16_t number_value(const char* text, size_t length) {
  size_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int32_t value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 32768) value = 32768;
  }
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  return static_cast<int16_t>(value);
}

void add_code(int index, const uint8_t* bytes, size_t length) {
  DriverState& d = driver_state();
  if (d.pool_cut) return;
  const size_t room = (length < kMinimumCodeRoom ? kMinimumCodeRoom : length) + 1;
  if (room > static_cast<size_t>(kCodePoolSize - d.pool_used)) {
    d.pool_cut = true;
    return;
  }
  uint8_t* at = d.CodePool + d.pool_used;
  std::memset(at, 0, room);
  std::memcpy(at, bytes, length);
  d.code_offset[index] = static_cast<uint8_t>(d.pool_used);
  d.pool_used += static_cast<int>(room);
}

void add_numbers(char key, const char* text, size_t length) {
  DriverState& d = driver_state();
  // The list needs room for at least its closing 9999.
  if (d.number_count >= kDriverNumberCount) return;
  d.DriverNumberSlots[driver_number_slot(key)] = static_cast<uint8_t>(d.number_count);
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != ',') continue;
    // One place always stays free for the 9999 that closes the list.
    if (d.number_count < kDriverNumberCount - 1)
      d.DriverNumbers[d.number_count++] = number_value(text + start, i - start);
    start = i + 1;
  }
  d.DriverNumbers[d.number_count++] = kListEnd;
}

}  // namespace

const uint8_t* control_code(int index) {
  if (index < 0 || index >= kControlCodeCount) return kEmptyCode;
  const DriverState& d = driver_state();
  if (d.manual_installed && index < kManualCodeCount) return d.manual[index];
  const uint8_t offset = d.code_offset[index];
  if (offset == DriverState::kNoCode || offset >= kCodePoolSize) return kEmptyCode;
  return d.CodePool + offset;
}

const char* driver_file_name(char printer_type) {
  switch (printer_type) {
    case '1':
      return "EPSON9.DRV";
    case '2':
      return "EPSON24.DRV";
    case '3':
      return "IBM9.DRV";
    case '4':
      return "IBM24.DRV";
    default:
      return "HP.DRV";
  }
}

int driver_number_slot(char key) {
  for (const SlotKey& k : kSlotKeys)
    if (k.key == key) return k.slot;
  return 0;
}

void clear_driver() {
  DriverState& d = driver_state();
  std::memset(d.CodePool, 0, sizeof d.CodePool);
  d.pool_used = 0;
  d.pool_cut = false;
  std::memset(d.code_offset, DriverState::kNoCode, sizeof d.code_offset);
  std::memset(d.DriverNumbers, 0, sizeof d.DriverNumbers);
  d.number_count = 0;
  std::memset(d.DriverNumberSlots, 0, sizeof d.DriverNumberSlots);
}

void parse_driver_line(const char* line, size_t length) {
  const void* nul = std::memchr(line, '\0', length);
  if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  const char key = length > 0 ? line[0] : '\0';

  size_t at = 0;
  const void* equals = std::memchr(line, '=', length);
  if (equals != nullptr) {
    at = static_cast<size_t>(static_cast<const char*>(equals) - line) + 1;
    while (at < length && line[at] == ' ') ++at;
  }
  if (at < length && line[at] == '"') ++at;

  if (key >= 'A' && key <= 'O') {
    size_t end = at;
    while (end < length && line[end] != '"') ++end;
    add_code(key - 'A', reinterpret_cast<const uint8_t*>(line + at), end - at);
    return;
  }
  add_numbers(key, line + at, length - at);
}

void install_manual_codes() {
  DriverState& d = driver_state();
  const config::Options& o = options();
  for (int i = 0; i < kManualCodeCount; ++i) {
    std::memcpy(d.manual[i], o.ManualCodes[i], kManualCodeBytes);
    d.manual[i][kManualCodeBytes] = 0;
  }
  d.manual_installed = true;
}

int load_driver() {
  const config::Options& o = options();
  const char* name = driver_file_name(o.PrinterType);
  screen::TextStream stream;
  if (!stream.open(name)) {
    char path[40];
    screen::join_path(path, "C:\\FED91", name, "");
    stream.open(path);
  }

  const bool found = stream.is_open();
  if (found) {
    clear_driver();
    // The driver's own codes show again until hand-set codes are installed below.
    driver_state().manual_installed = false;
    char line[kLineCapacity];
    while (screen::read_line(line, sizeof line, stream)) parse_driver_line(line, std::strlen(line));
    stream.close();
  }

  if (o.CodeMode == 'D') {
    driver_state().manual_installed = false;
    for (int i = 0; i < kManualCodeCount; ++i) {
      const uint8_t* code = control_code(i);
      // Nothing past a code's zero is read: an empty code is a single zero byte.
      bool ended = false;
      for (int k = 0; k < kManualCodeBytes; ++k) {
        if (!ended && code[k] == 0) ended = true;
        config::set_manual_code_byte(i, k, ended ? 0 : code[k]);
      }
    }
  } else {
    install_manual_codes();
  }
  return found ? 1 : 0;
}

}  // namespace print
