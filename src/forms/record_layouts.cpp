#include "forms/record_layouts.h"

#include <array>
#include <cstddef>

#include "forms/definitions/definition_state.h"

namespace forms {

namespace {

// A run of consecutive fields of equal room, the way the layouts are written down:
// `count` fields from `offset` on, each `room` bytes.
struct Run {
  uint16_t offset, room, count;
};

template <std::size_t N, std::size_t R>
constexpr std::array<FieldLayout, N> from_runs(const std::array<Run, R>& runs) {
  std::array<FieldLayout, N> out{};
  std::size_t k = 0;
  for (const Run& run : runs)
    for (uint16_t i = 0; i < run.count; ++i)
      out[k++] = FieldLayout{static_cast<uint16_t>(run.offset + i * run.room), run.room};
  return out;
}

template <std::size_t R>
constexpr int run_fields(const std::array<Run, R>& runs) {
  int n = 0;
  for (const Run& run : runs) n += run.count;
  return n;
}

// PA-40: bytes 0 to 27 hold the computation's summary values and belong to no field.
constexpr std::array<Run, 34> kPA40Runs{{
    {28, 26, 1},  {54, 21, 1},  {75, 12, 1},  {87, 21, 1},  {108, 26, 1}, {134, 21, 1},
    {155, 12, 1}, {167, 21, 1}, {188, 13, 1}, {201, 36, 1}, {237, 26, 1}, {263, 3, 1},
    {266, 11, 1}, {277, 26, 1}, {303, 6, 1},  {309, 1, 2},  {311, 16, 1}, {327, 9, 1},
    {336, 1, 2},  {338, 9, 2},  {356, 1, 1},  {357, 3, 1},  {360, 2, 1},  {362, 4, 9},
    {398, 6, 1},  {404, 4, 1},  {408, 6, 1},  {414, 4, 2},  {422, 6, 1},  {428, 4, 1},
    {432, 6, 1},  {438, 4, 14}, {494, 2, 1},  {496, 4, 9},
}};
static_assert(run_fields(kPA40Runs) == 67);
constexpr auto kPA40 = from_runs<67>(kPA40Runs);

// Schedules A and B: ten description/amount rows, then four totals.
constexpr std::array<FieldLayout, 24> make_schedule_ab() {
  std::array<FieldLayout, 24> out{};
  for (int r = 0; r < 10; ++r) {
    out[2 * r] = {static_cast<uint16_t>(36 * r), 32};
    out[2 * r + 1] = {static_cast<uint16_t>(36 * r + 32), 4};
  }
  for (int k = 0; k < 4; ++k) out[20 + k] = {static_cast<uint16_t>(360 + 4 * k), 4};
  return out;
}
constexpr auto kScheduleAB = make_schedule_ab();

// The 52-byte row of Schedule D and its continuation.
constexpr uint16_t kDRowOffset[8] = {0, 16, 17, 26, 36, 40, 44, 48};
constexpr uint16_t kDRowRoom[8] = {16, 1, 9, 10, 4, 4, 4, 4};

template <std::size_t N>
constexpr std::array<FieldLayout, N> make_d_rows(int rows) {
  std::array<FieldLayout, N> out{};
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < 8; ++k)
      out[8 * r + k] = {static_cast<uint16_t>(52 * r + kDRowOffset[k]), kDRowRoom[k]};
  return out;
}

constexpr std::array<FieldLayout, 34> make_schedule_d() {
  auto out = make_d_rows<34>(3);
  for (int k = 0; k < 10; ++k) out[24 + k] = {static_cast<uint16_t>(156 + 4 * k), 4};
  return out;
}
constexpr auto kScheduleD = make_schedule_d();
constexpr auto kScheduleDContinuation = make_d_rows<160>(20);

constexpr std::array<Run, 3> kScheduleGRuns{{{0, 1, 1}, {1, 21, 1}, {22, 4, 4}}};
static_assert(run_fields(kScheduleGRuns) == 6);
constexpr auto kScheduleG = from_runs<6>(kScheduleGRuns);

constexpr std::array<Run, 16> kScheduleSPRuns{{
    {0, 1, 6},
    {6, 2, 1},
    {8, 22, 1},
    {30, 2, 1},
    {32, 13, 2},
    {58, 22, 1},
    {80, 2, 1},
    {82, 13, 2},
    {108, 22, 1},
    {130, 2, 1},
    {132, 13, 2},
    {158, 22, 1},
    {180, 2, 1},
    {182, 13, 2},
    {208, 2, 2},
    {212, 4, 23},
}};
static_assert(run_fields(kScheduleSPRuns) == 48);
constexpr auto kScheduleSP = from_runs<48>(kScheduleSPRuns);

constexpr std::array<Run, 37> kScheduleUERuns{{
    {0, 1, 1},    {1, 26, 1},   {27, 36, 1},  {63, 13, 1},  {76, 21, 1}, {97, 27, 1},  {124, 4, 6},
    {148, 1, 3},  {151, 45, 1}, {196, 4, 8},  {228, 26, 1}, {254, 4, 9}, {290, 1, 2},  {292, 2, 3},
    {298, 4, 3},  {310, 1, 3},  {313, 21, 1}, {334, 22, 1}, {356, 4, 4}, {372, 16, 1}, {388, 4, 1},
    {392, 8, 1},  {400, 4, 3},  {412, 16, 1}, {428, 4, 1},  {432, 8, 1}, {440, 4, 3},  {452, 16, 1},
    {468, 4, 1},  {472, 8, 1},  {480, 4, 4},  {496, 26, 1}, {522, 4, 1}, {526, 26, 1}, {552, 4, 1},
    {556, 26, 1}, {582, 4, 5},
}};
static_assert(run_fields(kScheduleUERuns) == 80);
constexpr auto kScheduleUE = from_runs<80>(kScheduleUERuns);

// Schedule UE2 repeats the first eleven fields of Schedule UE.
constexpr std::array<Run, 7> kScheduleUE2Runs{{
    {0, 1, 1},
    {1, 26, 1},
    {27, 36, 1},
    {63, 13, 1},
    {76, 21, 1},
    {97, 27, 1},
    {124, 4, 5},
}};
static_assert(run_fields(kScheduleUE2Runs) == 11);
constexpr auto kScheduleUE2 = from_runs<11>(kScheduleUE2Runs);

constexpr std::array<Run, 2> kSPWorksheetRuns{{{0, 2, 1}, {2, 4, 66}}};
static_assert(run_fields(kSPWorksheetRuns) == 67);
constexpr auto kSPWorksheet = from_runs<67>(kSPWorksheetRuns);

// Statement: three pages of 33 fields. Every page shows the same heading (0),
// total (1658) and description (41); its fifteen lines have their own text and
// amount. The very last line's text has one byte more room, up to the amounts.
constexpr std::array<FieldLayout, 99> make_statement() {
  std::array<FieldLayout, 99> out{};
  for (int p = 0; p < 3; ++p) {
    out[33 * p] = {0, 41};
    out[33 * p + 1] = {1658, 4};
    out[33 * p + 2] = {41, 41};
    for (int j = 0; j < 15; ++j) {
      int line = 15 * p + j;
      uint16_t text_room = line == 44 ? 32 : 31;
      out[33 * p + 3 + 2 * j] = {static_cast<uint16_t>(82 + 31 * line), text_room};
      out[33 * p + 4 + 2 * j] = {static_cast<uint16_t>(1478 + 4 * line), 4};
    }
  }
  return out;
}
constexpr auto kStatement = make_statement();

const RecordLayout kLayouts[12] = {
    {0, 0, nullptr},
    {532, 67, kPA40.data()},
    {376, 24, kScheduleAB.data()},
    {376, 24, kScheduleAB.data()},
    {196, 34, kScheduleD.data()},
    {38, 6, kScheduleG.data()},
    {304, 48, kScheduleSP.data()},
    {602, 80, kScheduleUE.data()},
    {144, 11, kScheduleUE2.data()},
    {1040, 160, kScheduleDContinuation.data()},
    {266, 67, kSPWorksheet.data()},
    {1662, 99, kStatement.data()},
};

}  // namespace

const RecordLayout* record_layout(int form) {
  if (form < 1 || form > 11) return nullptr;
  return &kLayouts[form];
}

const char* check_field_fits(uint8_t type, uint8_t width, const FieldLayout& layout) {
  const uint16_t room = layout.room;
  switch (type & 0x0F) {
    case kTypeA:
      if (width == 0) return "text field of width 0";
      if (room == 1) return "one-byte room needs type B or Y";
      return width + 1 <= room ? nullptr : "text width + 1 exceeds the room";
    case kTypeB:
    case kTypeY:
      // A four-byte room holds a 32-bit value or a short text, never one character.
      return room == 4 ? "four-byte room needs a number type or a text" : nullptr;
    case kTypeI:
      if (room == 4) return "four-byte room needs a number type or a text";
      return room >= 2 ? nullptr : "16-bit number needs two bytes";
    default:  // N $ % Z @ X and every other code: a 32-bit number
      return room >= 4 ? nullptr : "32-bit number needs four bytes";
  }
}

}  // namespace forms
