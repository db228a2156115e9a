#include "forms/record_layouts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "forms/definitions/definition_state.h"
#include "forms/form_table.h"

namespace forms {
namespace {

struct Shape {
  int form;
  int size;
  int fields;
};

const Shape kShapes[] = {
    {1, 532, 67}, {2, 376, 24}, {3, 376, 24},   {4, 196, 34},  {5, 38, 6},     {6, 304, 48},
    {7, 602, 80}, {8, 144, 11}, {9, 1040, 160}, {10, 266, 67}, {11, 1662, 99},
};

TEST(RecordLayouts, SizesAndFieldCountsOfEveryForm) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.form);
    const RecordLayout* layout = record_layout(s.form);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->record_size, s.size);
    EXPECT_EQ(layout->field_count, s.fields);
    EXPECT_EQ(layout->record_size, kRecordSizes[s.form]);
  }
  EXPECT_EQ(record_layout(0), nullptr);
  EXPECT_EQ(record_layout(12), nullptr);
  EXPECT_EQ(record_layout(-1), nullptr);
}

// Forms 1 to 10 lay their fields out in field order: each room reaches exactly to
// the next field, and the last one to the record's end.
TEST(RecordLayouts, FieldsTileTheRecordInOrder) {
  for (int form = 1; form <= 10; ++form) {
    SCOPED_TRACE(form);
    const RecordLayout* layout = record_layout(form);
    for (int i = 0; i + 1 < layout->field_count; ++i) {
      EXPECT_LT(layout->fields[i].offset, layout->fields[i + 1].offset) << "field " << i;
      EXPECT_EQ(layout->fields[i].offset + layout->fields[i].room, layout->fields[i + 1].offset)
          << "field " << i;
    }
    const FieldLayout& last = layout->fields[layout->field_count - 1];
    EXPECT_EQ(last.offset + last.room, layout->record_size);
  }
  // The PA-40's first 28 bytes belong to no field.
  EXPECT_EQ(record_layout(1)->fields[0].offset, 28);
}

// The Statement's pages share heading, total and description; its 45 lines and 45
// amounts fill the rest. Every byte belongs to exactly one distinct place.
TEST(RecordLayouts, StatementPagesShareHeadingTotalAndDescription) {
  const RecordLayout* s = record_layout(11);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(s->fields[33 * p].offset, 0);
    EXPECT_EQ(s->fields[33 * p].room, 41);
    EXPECT_EQ(s->fields[33 * p + 1].offset, 1658);
    EXPECT_EQ(s->fields[33 * p + 1].room, 4);
    EXPECT_EQ(s->fields[33 * p + 2].offset, 41);
    EXPECT_EQ(s->fields[33 * p + 2].room, 41);
    for (int j = 0; j < 15; ++j) {
      EXPECT_EQ(s->fields[33 * p + 3 + 2 * j].offset, 82 + 31 * (15 * p + j));
      EXPECT_EQ(s->fields[33 * p + 4 + 2 * j].offset, 1478 + 4 * (15 * p + j));
      EXPECT_EQ(s->fields[33 * p + 4 + 2 * j].room, 4);
    }
  }
  EXPECT_EQ(s->fields[33 * 2 + 3 + 2 * 14].room, 32);  // the very last line's text
  EXPECT_EQ(s->fields[3].room, 31);

  std::vector<int> owner(s->record_size, 0);
  std::set<int> offsets;
  for (int i = 0; i < s->field_count; ++i) {
    if (!offsets.insert(s->fields[i].offset).second) continue;  // a shared place
    for (int b = 0; b < s->fields[i].room; ++b) {
      ASSERT_LT(s->fields[i].offset + b, s->record_size) << "field " << i;
      ++owner[s->fields[i].offset + b];
    }
  }
  EXPECT_EQ(offsets.size(), 3u + 90u);
  for (int b = 0; b < s->record_size; ++b) EXPECT_EQ(owner[b], 1) << "byte " << b;
}

struct Spot {
  int form, field, offset, room;
};

TEST(RecordLayouts, SpotChecks) {
  const Spot spots[] = {
      {1, 0, 28, 26},    {1, 11, 263, 3},   {1, 15, 309, 1},    {1, 16, 310, 1},  {1, 22, 347, 9},
      {1, 25, 360, 2},   {1, 26, 362, 4},   {1, 27, 366, 4},    {1, 34, 394, 4},  {1, 35, 398, 6},
      {1, 39, 418, 4},   {1, 56, 490, 4},   {1, 57, 494, 2},    {1, 66, 528, 4},  {2, 18, 324, 32},
      {2, 19, 356, 4},   {3, 23, 372, 4},   {4, 9, 68, 1},      {4, 23, 152, 4},  {4, 24, 156, 4},
      {4, 33, 192, 4},   {5, 1, 1, 21},     {5, 5, 34, 4},      {6, 5, 5, 1},     {6, 10, 45, 13},
      {6, 24, 210, 2},   {6, 47, 300, 4},   {7, 14, 150, 1},    {7, 15, 151, 45}, {7, 38, 296, 2},
      {7, 44, 312, 1},   {7, 53, 392, 8},   {7, 79, 598, 4},    {8, 5, 97, 27},   {8, 10, 140, 4},
      {9, 159, 1036, 4}, {9, 152, 988, 16}, {9, 155, 1014, 10}, {10, 0, 0, 2},    {10, 66, 262, 4},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(testing::Message() << "form " << s.form << " field " << s.field);
    const FieldLayout& f = record_layout(s.form)->fields[s.field];
    EXPECT_EQ(f.offset, s.offset);
    EXPECT_EQ(f.room, s.room);
  }
}

struct FitCase {
  uint8_t type, width;
  uint16_t room;
  bool fits;
};

TEST(RecordLayouts, FieldFitsItsRoom) {
  const FitCase cases[] = {
      {kTypeA, 25, 26, true},     // text and its NUL fill the room
      {kTypeA, 26, 26, false},    // no room for the NUL
      {kTypeA, 0, 26, false},     // a text of no width
      {kTypeA, 1, 1, false},      // one-byte rooms are B or Y
      {kTypeA, 1, 2, true},       //
      {kTypeA, 3, 4, true},       // "NO " and its NUL in an amount-sized room
      {kTypeA, 4, 4, false},      //
      {kTypeA, 2, 3, true},       //
      {kTypeB, 1, 1, true},       //
      {kTypeY, 1, 1, true},       //
      {kTypeB, 1, 13, true},      // a character in a wider room
      {kTypeB, 1, 2, true},       //
      {kTypeB, 1, 4, false},      // four bytes are a 32-bit value or a text
      {kTypeY, 1, 4, false},      //
      {kTypeI, 5, 2, true},       //
      {kTypeI, 5, 3, true},       //
      {kTypeI, 5, 1, false},      //
      {kTypeI, 5, 4, false},      // a 16-bit number where 32 bits are kept
      {kTypeN, 9, 4, true},       //
      {kTypeMoney, 12, 4, true},  //
      {kTypeMoney, 12, 6, true},  // an amount with spare bytes after it
      {kTypeMoney, 12, 3, false},
      {kTypeMoney, 12, 2, false},
      {kTypeMoney, 12, 1, false},
      {kTypePercent, 6, 4, true},
      {kTypeZ, 12, 4, true},
      {kTypeAt, 8, 4, true},
      {kTypeX, 12, 4, true},
      {kTypeX, 12, 2, false},
      {15, 12, 2, false},  // any other code is a 32-bit "X"
      // Protected and alternate-colour bits do not change the type.
      {static_cast<uint8_t>(kTypeMoney | kFieldProtected | kFieldAlternate), 12, 4, true},
      {static_cast<uint8_t>(kTypeA | kFieldProtected), 30, 26, false},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << int(c.type) << " width " << int(c.width) << " room " << c.room);
    const char* reason = check_field_fits(c.type, c.width, FieldLayout{0, c.room});
    EXPECT_EQ(reason == nullptr, c.fits) << (reason ? reason : "");
    if (reason != nullptr) {
      EXPECT_GT(std::string(reason).size(), 0u);
    }
  }
}

}  // namespace
}  // namespace forms
