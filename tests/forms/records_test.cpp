/*
 * Checks how form records are bound, swapped, cleared and read. Forms 2 to 11 take turns in one
 * shared buffer: selecting one writes the outgoing record back to its home and loads the incoming
 * one, while form 1 keeps a record of its own and form 0 has just its screen tables. The fixture
 * rebuilds the global tables before each test, and the tests then look straight into that shared
 * state. Defining a form fills and binds the field table but does not select the form, so tests
 * that use the current form do both.
 */
#include "forms/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "program_data.h"

namespace forms {
namespace {

// The type a well-formed definition gives a field of this room: one byte a yes/no
// answer, two a 16-bit number, four an amount, anything else a text filling it.
FieldDescriptor field_for(const FieldLayout& room) {
  // For numbers the width is not the stored size: a 2-byte number gets width 4 and a 4-byte amount
  // width 12.
  FieldDescriptor f;
  if (room.room == 1) {
    f.type = kTypeY;
    f.width = 1;
  } else if (room.room == 2) {
    f.type = kTypeI;
    f.width = 4;
  } else if (room.room == 4) {
    f.type = kTypeMoney;
    f.width = 12;
  } else {
    f.type = kTypeA;
    // One byte of the room is kept for the terminating zero, so a room of 21 bytes gives a text of
    // width 20.
    f.width = static_cast<uint8_t>(room.room - 1);
  }
  return f;
}

// Each test gets fresh program data and zeroed record homes; the homes live in the fixture because
// the form entries hold bare pointers into them.
class RecordsTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    // Record homes of forms 2 to 11, one after the other, as start-up lays them out.
    size_t total = 0;
    for (int f = 2; f <= 11; ++f) total += kRecordSizes[f];
    // The full size is allocated before any address is taken, since growing the vector later could
    // move it and leave every record_home dangling.
    homes_.assign(total, 0);
    size_t at = 0;
    for (int f = 0; f <= 11; ++f) {
      form_entry(f).record_size = kRecordSizes[f];
      // Forms 0 and 1 get a size but no home, as neither is swapped through the shared buffer.
      if (f >= 2) {
        form_entry(f).record_home = homes_.data() + at;
        at += kRecordSizes[f];
      }
    }
  }

  // Puts a definition of form f in the tax-form tables, typed to fit its layout.
  void define(int f) {
    const RecordLayout* layout = record_layout(f);
    for (int i = 0; i < layout->field_count; ++i)
      forms::definition_state().form_fields[i] = field_for(layout->fields[i]);
    // This is the index of the last field, not a count, hence the minus one.
    form_entry(f).last_field = static_cast<uint8_t>(layout->field_count - 1);
    bind_fields(f);
    // Names the form the field table now describes. The table holds one tax form at a time, so
    // defining another form replaces this one.
    forms::definition_state().WorkingForm = static_cast<uint16_t>(f);
  }

  uint8_t* home(int f) { return form_entry(f).record_home; }
  uint8_t* buffer() { return forms::records_state().FormRecordBuffer; }

  std::vector<uint8_t> homes_;
};

TEST_F(RecordsTest, BindingPointsEveryFieldAtItsOffset) {
  for (int f = 1; f <= 11; ++f) {
    SCOPED_TRACE(f);
    define(f);
    const RecordLayout* layout = record_layout(f);
    // Form 1 binds to its own record; the others all bind to the same buffer, whichever of them is
    // resident.
    uint8_t* base = f == 1 ? forms::records_state().pa40_record : buffer();
    for (int i = 0; i < layout->field_count; ++i)
      EXPECT_EQ(forms::definition_state().form_fields[i].storage, base + layout->fields[i].offset)
          << i;
    // A field past the layout never points into the record or at nothing.
    for (int i = layout->field_count; i < kFormFields; ++i)
      EXPECT_EQ(forms::definition_state().form_fields[i].storage,
                forms::records_state().field_scratch)
          << i;
  }
}

// Form 0's fields do not follow a record layout, so binding it must leave both the screen table
// and the tax-form table untouched.
TEST_F(RecordsTest, BindingLeavesFormZeroAlone) {
  uint8_t mine = 0;
  forms::definition_state().form_fields[0].storage = &mine;
  forms::definition_state().screen_fields[0].storage = &mine;
  bind_fields(0);
  EXPECT_EQ(forms::definition_state().form_fields[0].storage, &mine);
  EXPECT_EQ(forms::definition_state().screen_fields[0].storage, &mine);
}

TEST_F(RecordsTest, FieldTooWideForItsRoomIsMovedToScratch) {
  define(5);
  auto* fields = forms::definition_state().form_fields;
  fields[1].width = 60;     // Schedule G field 1 has 21 bytes of room
  fields[2].type = kTypeI;  // a 16-bit number where an amount is kept
  // The result counts the fields moved by this call. A wrong type counts as well as too great a
  // width, even though a 16-bit number would fit in the four bytes of an amount.
  EXPECT_EQ(check_field_storage(5), 2);
  EXPECT_EQ(fields[1].storage, forms::records_state().field_scratch);
  EXPECT_EQ(fields[2].storage, forms::records_state().field_scratch);
  EXPECT_EQ(fields[3].storage, buffer() + 26);
  // Fields already moved to scratch are not counted again, so a second check finds nothing to do.
  EXPECT_EQ(check_field_storage(5), 0);
}

TEST_F(RecordsTest, ClearingNeverWritesPastAFieldsRoom) {
  define(5);
  select_form(5);
  forms::definition_state().form_fields[1].width = 60;  // not checked: clear must still stay inside
  // The fill comes after selecting, so that the bytes checked below can differ from 5Ah through
  // clearing alone.
  std::memset(buffer(), 0x5A, kRecordBufferSize);
  clear_form(5);
  // Field 1 has bytes 1 to 21. With a width that does not fit, its room is zeroed instead of being
  // filled with blanks and a terminator.
  for (int b = 1; b < 22; ++b) EXPECT_EQ(buffer()[b], 0) << b;
  for (int b = 22; b < 38; ++b) EXPECT_EQ(buffer()[b], 0) << b;  // the four amounts
  // The four amounts end at 22 + 4 * 4 = 38, so everything from there on must keep the fill.
  for (int b = 38; b < kRecordBufferSize; ++b) ASSERT_EQ(buffer()[b], 0x5A) << b;
}

TEST_F(RecordsTest, SelectingMakesTheFormCurrent) {
  auto& r = forms::records_state();
  auto& d = forms::definition_state();
  select_form(1);
  EXPECT_EQ(r.current_form, 1);
  EXPECT_EQ(r.current_fields, d.form_fields);
  EXPECT_EQ(r.current_labels, d.form_labels);
  EXPECT_EQ(r.current_link_bytes, r.link_bytes[1]);
  EXPECT_EQ(r.current_record, r.pa40_record);
  EXPECT_EQ(r.current_record_size, 532);
  // Form 1 does not use the shared buffer, so selecting it leaves no form resident.
  EXPECT_EQ(r.resident_form, 0);

  select_form(7);
  EXPECT_EQ(r.current_link_bytes, r.link_bytes[7]);
  EXPECT_EQ(r.current_record, buffer());
  EXPECT_EQ(r.current_record_size, 602);
  EXPECT_EQ(r.resident_form, 7);

  // Form 0 has its own tables and LinkBytes; the record stays what it was.
  select_form(0);
  EXPECT_EQ(r.current_form, 0);
  EXPECT_EQ(r.current_fields, d.screen_fields);
  EXPECT_EQ(r.current_labels, d.screen_labels);
  EXPECT_EQ(r.current_link_bytes, r.link_bytes[0]);
  EXPECT_EQ(r.current_record, buffer());
  EXPECT_EQ(r.resident_form, 7);

  select_form(12);  // not a form: nothing changes
  EXPECT_EQ(r.current_form, 0);
}

// With no form resident yet there is nothing to save, and the first selection does not load the
// home either: the buffer keeps its 22h fill.
TEST_F(RecordsTest, FirstResidentFormWritesNothingBack) {
  std::memset(homes_.data(), 0x11, homes_.size());
  std::memset(buffer(), 0x22, kRecordBufferSize);
  select_form(2);
  for (uint8_t b : homes_) ASSERT_EQ(b, 0x11);
  EXPECT_EQ(buffer()[0], 0x22);
}

TEST_F(RecordsTest, SwitchingResidentFormsSwapsExactlyTheirRecords) {
  select_form(2);
  // The two patterns differ, so a record copied to the wrong place shows up: byte 10 is 71 for
  // form 2 and 32 for form 3.
  for (int b = 0; b < 376; ++b) buffer()[b] = static_cast<uint8_t>(b * 7 + 1);
  for (int b = 0; b < 376; ++b) home(3)[b] = static_cast<uint8_t>(b * 3 + 2);
  // Form 4's home directly follows form 3's, and the snapshot shows that the switch leaves this
  // uninvolved form alone.
  std::vector<uint8_t> four_before(home(4), home(4) + 196);

  select_form(3);
  for (int b = 0; b < 376; ++b) {
    ASSERT_EQ(home(2)[b], static_cast<uint8_t>(b * 7 + 1)) << b;
    ASSERT_EQ(buffer()[b], static_cast<uint8_t>(b * 3 + 2)) << b;
  }
  EXPECT_EQ(std::vector<uint8_t>(home(4), home(4) + 196), four_before);

  // An edit made in the buffer reaches form 3's home only when another form takes the buffer over.
  buffer()[10] = 0xEE;
  select_form(2);
  for (int b = 0; b < 376; ++b) ASSERT_EQ(buffer()[b], static_cast<uint8_t>(b * 7 + 1)) << b;
  EXPECT_EQ(home(3)[10], 0xEE);
  EXPECT_EQ(forms::records_state().resident_form, 2);
}

TEST_F(RecordsTest, SelectingTheResidentFormAgainCopiesNothing) {
  select_form(6);
  // Buffer and home are made to differ, so a copy in either direction would overwrite one of the
  // two marks.
  buffer()[0] = 'B';
  home(6)[0] = 'H';
  select_form(6);
  make_resident(6);
  EXPECT_EQ(buffer()[0], 'B');
  EXPECT_EQ(home(6)[0], 'H');
}

TEST_F(RecordsTest, MakeResidentMovesTheLargestRecordWhole) {
  select_form(11);
  // The pattern wraps every 256 bytes; the whole record must survive the trip to its home and
  // back.
  for (int b = 0; b < 1662; ++b) buffer()[b] = static_cast<uint8_t>(b);
  make_resident(9);
  make_resident(11);
  for (int b = 0; b < 1662; ++b) ASSERT_EQ(buffer()[b], static_cast<uint8_t>(b)) << b;
  make_resident(1);  // the PA-40 is never resident
  EXPECT_EQ(forms::records_state().resident_form, 11);
}

TEST_F(RecordsTest, ClearingThePA40) {
  define(1);
  auto* fields = forms::definition_state().form_fields;
  // A one-byte room is defined as a yes/no answer by default, so the type has to be changed before
  // clearing.
  fields[16].type = kTypeB;  // the filing status character
  select_form(1);
  uint8_t* rec = forms::records_state().pa40_record;
  // 7Fh differs from every cleared value checked below, so a field that clearing skipped cannot
  // pass by chance.
  std::memset(rec, 0x7F, kPA40RecordSize);
  std::memset(forms::records_state().link_bytes[1], 9, 255);

  EXPECT_EQ(clear_form(1), 67);

  // Filing status clears to '1', unlike other single characters, which clear to a blank. The loop
  // below leaves type B to its default case for that reason.
  EXPECT_EQ(rec[310], '1');
  for (int i = 0; i < 67; ++i) {
    SCOPED_TRACE(i);
    const FieldDescriptor& f = fields[i];
    EXPECT_EQ(forms::records_state().link_bytes[1][i], 0);
    switch (f.type) {
      case kTypeY:
        EXPECT_EQ(*f.storage, '_');
        break;
      case kTypeI:
        EXPECT_EQ(get_i16(f.storage), 0);
        break;
      case kTypeMoney:
        EXPECT_EQ(get_i32(f.storage), 0);
        break;
      case kTypeA:
        for (int c = 0; c < f.width; ++c) EXPECT_EQ(f.storage[c], ' ');
        EXPECT_EQ(f.storage[f.width], 0);
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(forms::records_state().link_bytes[1][67], 9);  // past the last field
  for (int b = 0; b < 28; ++b) EXPECT_EQ(rec[b], 0x7F);    // the summary values stay
}

// Runs one field of each type through form 0, whose storage can be pointed at a local array. The
// width is 3 throughout: a text uses it and takes 3 + 1 bytes, while the other types clear a fixed
// number of bytes whatever the width.
TEST_F(RecordsTest, ClearedValueOfEveryType) {
  struct Case {
    uint8_t type;
    std::vector<uint8_t> cleared;
  };
  const Case cases[] = {
      {kTypeA, {' ', ' ', ' ', 0}},
      {kTypeB, {' '}},
      {kTypeY, {'_'}},
      {kTypeI, {0, 0}},
      {kTypeN, {0, 0, 0, 0}},
      {kTypeMoney, {0, 0, 0, 0}},
      {kTypePercent, {0, 0, 0, 0}},
      {kTypeZ, {0, 0, 0, 0}},
      {kTypeAt, {0, 0, 0, 0}},
      {kTypeX, {0, 0, 0, 0}},
      {static_cast<uint8_t>(kTypeY | kFieldProtected | kFieldAlternate), {'_'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    uint8_t bytes[8];
    std::memset(bytes, 0x99, sizeof bytes);
    select_form(0);
    forms::definition_state().screen_fields[0] = FieldDescriptor{};
    forms::definition_state().screen_fields[0].type = c.type;
    forms::definition_state().screen_fields[0].width = 3;
    forms::definition_state().screen_fields[0].storage = bytes;
    form_entry(0).last_field = 0;
    EXPECT_EQ(clear_form(0), 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.cleared.size()), c.cleared);
    // The byte after the cleared value must keep its fill, which catches a clear that runs too
    // far.
    EXPECT_EQ(bytes[c.cleared.size()], 0x99);
  }
}

// Each page has 33 fields, so field k of page 1 reappears as 33 + k and 66 + k. The first three
// share storage across the pages; field 4 and its page-2 counterpart, 37, do not.
TEST_F(RecordsTest, StatementPagesShareHeadingDescriptionAndTotal) {
  define(11);
  select_form(11);
  auto* fields = forms::definition_state().form_fields;
  for (int k : {0, 1, 2}) {
    EXPECT_EQ(fields[33 + k].storage, fields[k].storage);
    EXPECT_EQ(fields[66 + k].storage, fields[k].storage);
  }
  // An amount entered on page 2 is the page-2 line's own, and the total is shared.
  put_i32(fields[33 + 1].storage, 12345);
  EXPECT_EQ(get_i32(fields[1].storage), 12345);
  EXPECT_EQ(get_i32(fields[67].storage), 12345);
  std::memcpy(fields[33 + 2].storage, "RENTS", 5);
  EXPECT_EQ(std::memcmp(fields[2].storage, "RENTS", 5), 0);
  EXPECT_NE(fields[33 + 4].storage, fields[4].storage);
  // That is offset 1478 + 60 = 1538 in the record.
  EXPECT_EQ(fields[33 + 4].storage, buffer() + 1478 + 4 * 15);
}

TEST_F(RecordsTest, ResetReturnState) {
  for (int f = 1; f <= 11; ++f) {
    FormEntry& e = form_entry(f);
    e.copy_count = e.first_copy = e.last_copy = e.current_copy = static_cast<uint8_t>(f);
  }
  form_entry(0).copy_count = 1;  // the screens stay loaded
  std::memcpy(forms::work_file_state().ReturnName, "SMITH   ", 8);
  std::memcpy(forms::work_file_state().TaxpayerName, "JOHN SMITH", 10);
  forms::records_state().ReturnSaved = 0;

  reset_return_state();

  for (int f = 1; f <= 11; ++f) {
    const FormEntry& e = form_entry(f);
    // The bytes are added as ints and cannot wrap, so a zero sum means all four are zero.
    EXPECT_EQ(e.copy_count + e.first_copy + e.last_copy + e.current_copy, 0) << f;
  }
  EXPECT_EQ(form_entry(0).copy_count, 1);
  EXPECT_STREQ(forms::work_file_state().ReturnName, "        ");
  EXPECT_STREQ(forms::work_file_state().TaxpayerName, "                         ");
  EXPECT_EQ(forms::records_state().ReturnSaved, 1);
}

// What the computations read of the current form: a field's type and a text's width
// only while the field table describes the form's own record.
TEST_F(RecordsTest, CurrentFieldTypeAndBoundTextWidth) {
  EXPECT_EQ(current_field_type(0), -1);  // nothing selected yet
  EXPECT_EQ(bound_text_width(0, 0), -1);
  define(5);
  select_form(5);
  const RecordLayout* layout = record_layout(5);
  auto* fields = forms::definition_state().form_fields;
  EXPECT_EQ(current_form(), 5);
  EXPECT_EQ(current_record(), buffer());
  EXPECT_EQ(current_field_type(1), kTypeA);
  EXPECT_EQ(current_field_type(2), kTypeMoney);
  EXPECT_EQ(current_field_type(layout->field_count), -1);
  EXPECT_EQ(current_field_type(-1), -1);
  EXPECT_EQ(bound_text_width(1, layout->fields[1].offset), fields[1].width);
  // The width is given only if the field is a text and is stored at the offset asked for;
  // otherwise the result is -1.
  EXPECT_EQ(bound_text_width(1, layout->fields[3].offset), -1);  // stored elsewhere
  EXPECT_EQ(bound_text_width(2, layout->fields[2].offset), -1);  // not a text
  fields[1].width = 60;
  check_field_storage(5);  // too wide: moved to the scratch area
  // The offset is still the layout's own, but the field now points at scratch, so it no longer
  // counts as bound.
  EXPECT_EQ(bound_text_width(1, layout->fields[1].offset), -1);
}

TEST_F(RecordsTest, MarkUnsavedAndTheRecordsOfTheReturn) {
  EXPECT_EQ(forms::records_state().ReturnSaved, 1);
  mark_unsaved();
  EXPECT_EQ(forms::records_state().ReturnSaved, 0);
  EXPECT_EQ(pa40_record(), forms::records_state().pa40_record);
  EXPECT_EQ(form_record_buffer(), buffer());
  EXPECT_EQ(form_link_bytes(4), forms::records_state().link_bytes[4]);
  // A form number outside 0 to 11 falls back to form 0's row, so the caller still gets a valid
  // pointer.
  EXPECT_EQ(form_link_bytes(12), forms::records_state().link_bytes[0]);
  EXPECT_EQ(form_link_bytes(-1), forms::records_state().link_bytes[0]);
}

// The current form's field and LinkBytes are reached only inside its loaded definition
// and its 255 LinkBytes; anything outside reads as nothing and changes nothing.
TEST_F(RecordsTest, CurrentFieldsAndLinksStayInsideTheirTables) {
  EXPECT_EQ(current_field(0), nullptr);  // no form selected yet
  EXPECT_EQ(current_link(0), 0);
  EXPECT_FALSE(toggle_override(0));

  define(5);
  select_form(5);
  // Taken from the loaded definition, so the cases below probe both sides of its real end.
  const int count = loaded_field_count(5);
  ASSERT_GT(count, 2);
  struct Case {
    int field;
    bool inside;
  };
  for (const Case& c : {Case{0, true}, Case{count - 1, true}, Case{count, false}, Case{-1, false},
                        Case{255, false}}) {
    const FieldDescriptor* f = current_field(c.field);
    EXPECT_EQ(f, c.inside ? &forms::definition_state().form_fields[c.field] : nullptr) << c.field;
  }

  uint8_t* links = forms::records_state().link_bytes[5];
  links[2] = 0x05;
  // Toggling flips bit 80h, keeps the low bits (05h becomes 85h and then 05h again) and returns
  // the new state.
  EXPECT_TRUE(toggle_override(2));
  EXPECT_EQ(links[2], 0x85);
  EXPECT_EQ(current_link(2), 0x85);
  EXPECT_FALSE(toggle_override(2));
  EXPECT_EQ(links[2], 0x05);

  // The whole table of 12 rows by 255 bytes is compared, because a stray index of 255 or -1 in row
  // 5 would land in a neighbouring row.
  const std::vector<uint8_t> before(&forms::records_state().link_bytes[0][0],
                                    &forms::records_state().link_bytes[11][254] + 1);
  for (int field : {-1, 255}) {
    EXPECT_FALSE(toggle_override(field));
    set_current_link(field, 9);
    set_link(5, field, 9);
  }
  for (int form : {-1, 12}) set_link(form, 0, 9);
  EXPECT_EQ(std::vector<uint8_t>(&forms::records_state().link_bytes[0][0],
                                 &forms::records_state().link_bytes[11][254] + 1),
            before);

  set_link(5, 3, 7);
  EXPECT_EQ(link_bytes(5)[3], 7);
  clear_link(5, 3);
  EXPECT_EQ(link_bytes(5)[3], 0);
}

// Only the marks say whether the return is saved; a reset counts it saved.
TEST_F(RecordsTest, ReturnSavedFollowsTheMarks) {
  EXPECT_TRUE(return_saved());
  mark_unsaved();
  EXPECT_FALSE(return_saved());
  mark_saved();
  EXPECT_TRUE(return_saved());
  mark_unsaved();
  reset_return_state();
  EXPECT_TRUE(return_saved());
}

TEST(RecordBytes, LittleEndianHelpers) {
  uint8_t b[4];
  // -2 is FFFFFFFEh, stored lowest byte first as FE FF FF FF.
  put_i32(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(get_i32(b), -2);
  put_i32(b, 0x12345678);
  EXPECT_EQ(b[0], 0x78);
  EXPECT_EQ(get_i32(b), 0x12345678);
  // -300 is FED4h, stored as D4 FE. Reading it back must extend the sign, or it would come out as
  // 65236.
  put_i16(b, -300);
  EXPECT_EQ(get_i16(b), -300);
  EXPECT_EQ(b[1], 0xFE);
}

}  // namespace
}  // namespace forms
