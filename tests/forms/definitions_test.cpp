#include "forms/definitions/definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/defs/def_builder.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "program_data.h"
#include "screen/text.h"

namespace forms {
namespace {

using defs_test::Def;

class DefinitionsTest : public defs_test::DriveTest {
 protected:
  DefinitionState& defs() { return forms::definition_state(); }
};

std::string text_of(const char* p) {
  return p == nullptr ? "<null>" : std::string(p);
}

// Two pages of a screen with every kind of record the reader knows. `ends` receives
// the offset after each record.
Def every_record_kind(std::vector<size_t>* ends = nullptr) {
  Def d;
  auto mark = [&] {
    if (ends != nullptr) ends->push_back(d.bytes.size());
  };
  d.page(0), mark();
  d.label(2, 5, 0x0A, "Plain"), mark();
  d.label(3, 6, 0x3B, "1Item"), mark();       // selectable, colour class 3
  d.label(4, 7, 0x5A, "Class five"), mark();  // class 5 counts as 0
  d.field(5, 10, 0x15, 9), mark();            // 5 bytes: type 5 with the alternate colour
  d.field(6, 11, 0x25, 0x88, 2), mark();      // 6 bytes: type 5 only, protected, form 2
  d.field(7, 12, 0x0C, 4, 0, "R12"), mark();  // type 12 reads as "A"; a line label
  d.field(8, 13, 0x03, 3, 0), mark();         // no supporting form, no line label
  d.page(1), mark();
  d.label(1, 20, 0x1A, "Title"), mark();
  d.end();
  d.label(9, 9, 0x0A, "after the end");
  return d;
}

TEST_F(DefinitionsTest, ReadsEveryKindOfRecord) {
  put("PASCRN1.S91", every_record_kind().bytes);
  ASSERT_EQ(read_definition(0, "PASCRN1.S91"), 1);

  const FormEntry& e = form_entry(0);
  EXPECT_EQ(e.page_count, 1);
  EXPECT_EQ(e.last_label, 3);
  EXPECT_EQ(e.last_field, 3);
  EXPECT_EQ(e.page_first_label[0], 0);
  EXPECT_EQ(e.page_first_label[1], 3);
  EXPECT_EQ(e.page_first_label[2], 4);
  EXPECT_EQ(e.page_first_field[0], 0);
  EXPECT_EQ(e.page_first_field[1], 4);
  EXPECT_EQ(e.page_first_field[2], 4);

  const LabelDescriptor* l = defs().screen_labels;
  EXPECT_EQ(l[0].position, 2);
  EXPECT_EQ(l[1].position, 3 + 0x20 + 0xC0);
  EXPECT_EQ(l[2].position, 4);
  EXPECT_EQ(l[3].position, 1 + 0x40);
  EXPECT_EQ(l[1].column, 6);
  EXPECT_EQ(text_of(l[0].text), "Plain");
  EXPECT_EQ(text_of(l[3].text), "Title");
  // The texts follow one another in the string block.
  EXPECT_EQ(l[0].text, defs().screen_strings);
  EXPECT_EQ(l[1].text, defs().screen_strings + 6);

  const FieldDescriptor* f = defs().screen_fields;
  EXPECT_EQ(f[0].type, kTypeMoney | kFieldAlternate);
  EXPECT_EQ(f[0].width, 9);
  EXPECT_EQ(f[0].support_form, 0);
  EXPECT_EQ(f[0].line_label, nullptr);
  EXPECT_EQ(f[1].type, kTypeMoney | kFieldProtected);
  EXPECT_EQ(f[1].width, 8);
  EXPECT_EQ(f[1].support_form, 2);
  EXPECT_EQ(f[1].line_label, nullptr);
  EXPECT_EQ(f[2].type, kTypeA);
  EXPECT_EQ(text_of(f[2].line_label), "R12");
  EXPECT_EQ(f[2].line_label, defs().StringPool);
  EXPECT_EQ(f[3].type, kTypeI);
  EXPECT_EQ(f[3].support_form, 0);
  EXPECT_EQ(f[3].row, 8);
  EXPECT_EQ(f[3].column, 13);

  EXPECT_EQ(e.string_pool, defs().StringPool);
  EXPECT_EQ(defs().string_pool_top, defs().StringPool + 4);
  EXPECT_EQ(defs().string_pool_room[0], 4);
}

TEST_F(DefinitionsTest, SkippedPageIsEmpty) {
  put("PASCRN1.S91", Def()
                         .page(0)
                         .field(2, 2, 0, 3)
                         .page(3)
                         .field(3, 3, 0, 3)
                         .field(4, 4, 0, 3)
                         .bytes);  // and no "~": the end of the file ends it
  ASSERT_EQ(read_definition(0, "PASCRN1.S91"), 1);
  const FormEntry& e = form_entry(0);
  EXPECT_EQ(e.page_count, 3);
  const int expected[] = {0, 1, 1, 1, 3};
  for (int p = 0; p < 5; ++p) EXPECT_EQ(e.page_first_field[p], expected[p]) << p;
}

TEST_F(DefinitionsTest, ReadsAtTheFormsOffsetAndBindsItsFields) {
  put_tax_forms({{2, Def().page(0).field(3, 4, 0, 30).field(3, 40, 5, 12).end().bytes},
                 {3, Def().page(0).field(5, 6, 0, 31).end().bytes}});
  ASSERT_EQ(load_definition(3), 1);
  EXPECT_EQ(defs().form_fields[0].width, 31);
  ASSERT_EQ(load_definition(2), 1);
  EXPECT_EQ(defs().form_fields[1].storage, forms::records_state().FormRecordBuffer + 32);
  EXPECT_EQ(defs().form_fields[1].column, 40);
}

TEST_F(DefinitionsTest, LoadingTheCurrentFormDoesNotReadAgain) {
  put_tax_forms({{2, Def().page(0).field(3, 4, 0, 30).end().bytes}});
  ASSERT_EQ(load_definition(2), 1);
  opened.clear();
  EXPECT_EQ(load_definition(2), 1);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(defs().WorkingForm, 2);
}

// Screen fields and labels are changed only inside form 0's tables: a number outside
// gives a blank field, binds nothing and returns no binding.
TEST_F(DefinitionsTest, ScreenFieldsAndLabelsStayInsideTheirTables) {
  char a[4] = {}, b[8] = {};
  const Binding none = bind_screen_field(3, a, sizeof a);
  EXPECT_EQ(none.storage, nullptr);
  EXPECT_EQ(screen_field(3).storage, reinterpret_cast<uint8_t*>(a));
  const Binding was_a = bind_screen_field(3, b, sizeof b);
  EXPECT_EQ(was_a.storage, reinterpret_cast<uint8_t*>(a));
  EXPECT_EQ(was_a.room, sizeof a);
  rebind_screen_field(3, was_a);
  EXPECT_EQ(screen_field(3).storage, reinterpret_cast<uint8_t*>(a));

  defs().screen_fields[3].type = kTypeMoney;
  set_screen_field_protected(3, true);
  EXPECT_EQ(screen_field(3).type, kTypeMoney | kFieldProtected);
  set_screen_field_protected(3, false);
  EXPECT_EQ(screen_field(3).type, kTypeMoney);

  defs().screen_labels[4].position = 0x07 | 0xC0;  // row 7, colour class 3
  set_screen_label_look(4, true, 2);
  EXPECT_EQ(defs().screen_labels[4].position, 0x07 | kLabelSelectable | 0x80);
  char text[] = "Schedule";
  set_screen_label_text(4, text);
  EXPECT_EQ(defs().screen_labels[4].text, text);

  for (int outside : {-1, kScreenFields}) {
    EXPECT_EQ(screen_field(outside).storage, nullptr) << outside;
    EXPECT_EQ(screen_field(outside).width, 0) << outside;
    EXPECT_EQ(bind_screen_field(outside, b, sizeof b).storage, nullptr) << outside;
    rebind_screen_field(outside, was_a);
    set_screen_field_protected(outside, true);
    set_screen_label_look(outside, true, 3);
    set_screen_label_text(outside, text);
    EXPECT_EQ(screen_field(outside).storage, nullptr) << outside;
  }
}

class CacheTest : public DefinitionsTest {
 protected:
  void SetUp() override {
    DefinitionsTest::SetUp();
    put_tax_forms(
        {{2,
          Def().page(0).label(2, 3, 0x0A, "Schedule A").field(3, 4, 0, 30, 11, "A1").end().bytes},
         {3, Def()
                 .page(0)
                 .label(2, 3, 0x1A, "Sched B")
                 .label(4, 3, 0x0A, "x")
                 .field(5, 6, 0, 31)
                 .page(1)
                 .field(6, 6, 5, 3)
                 .end()
                 .bytes}});
  }
};

TEST_F(CacheTest, SwitchingBackRestoresFromTheCache) {
  set_up_far_memory();
  ASSERT_EQ(load_definition(2), 1);
  ASSERT_EQ(load_definition(3), 1);
  ASSERT_EQ(load_definition(2), 1);
  EXPECT_EQ(opens_of("DE91.S91"), 2);
  EXPECT_NE(form_entry(2).cached_strings, nullptr);
  EXPECT_NE(form_entry(3).cached_strings, nullptr);

  // Form 2's tables are back, with label texts that point at its own strings again.
  EXPECT_EQ(text_of(defs().form_labels[0].text), "Schedule A");
  EXPECT_EQ(defs().form_labels[0].text, defs().form_strings);
  EXPECT_EQ(defs().form_fields[0].width, 30);
  EXPECT_EQ(text_of(defs().form_fields[0].line_label), "A1");
  EXPECT_EQ(defs().form_fields[0].storage, forms::records_state().FormRecordBuffer);
  EXPECT_EQ(form_entry(2).strings_size, 11);

  ASSERT_EQ(load_definition(3), 1);
  EXPECT_EQ(opens_of("DE91.S91"), 2);
  EXPECT_EQ(text_of(defs().form_labels[1].text), "x");
  EXPECT_EQ(defs().form_fields[1].type, kTypeMoney);
  EXPECT_EQ(form_entry(3).page_count, 1);
}

TEST_F(CacheTest, CacheSpaceIsGivenOnceAndReused) {
  set_up_far_memory();
  const uint32_t free_before = defs().cache_free_units;
  ASSERT_EQ(load_definition(2), 1);
  ASSERT_EQ(load_definition(3), 1);
  const uint32_t after_one = defs().cache_free_units;
  EXPECT_LT(after_one, free_before);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(load_definition(2), 1);
    ASSERT_EQ(load_definition(3), 1);
  }
  EXPECT_EQ(opens_of("DE91.S91"), 2);
  // Form 2 got its space on the first switch, form 3 on the second; nothing since.
  EXPECT_EQ(defs().cache_free_units,
            free_before - (free_before - after_one) - defs().cache_units[3]);
  EXPECT_EQ(form_entry(3).cached_strings,
            form_entry(2).cached_strings + 16 * defs().cache_units[2]);
}

TEST_F(CacheTest, WithoutRoomForTheCacheEveryLoadReads) {
  // Enough memory for the record homes only.
  platform::machine().memory.set_largest_free_units(400);
  set_up_far_memory();
  EXPECT_EQ(defs().cache_free_units, 0u);
  ASSERT_EQ(load_definition(2), 1);
  ASSERT_EQ(load_definition(3), 1);
  ASSERT_EQ(load_definition(2), 1);
  EXPECT_EQ(opens_of("DE91.S91"), 3);
  EXPECT_EQ(form_entry(2).cached_strings, nullptr);
  EXPECT_EQ(text_of(defs().form_labels[0].text), "Schedule A");
}

TEST_F(DefinitionsTest, FarMemoryHoldsTheHomesThenTheCache) {
  set_up_far_memory();
  uint32_t sum = 0;
  for (int f = 2; f <= 11; ++f) {
    ASSERT_NE(form_entry(f).record_home, nullptr);
    EXPECT_EQ(form_entry(f).record_home, form_entry(2).record_home + sum) << f;
    sum += kRecordSizes[f];
  }
  EXPECT_EQ(form_entry(0).record_home, nullptr);
  EXPECT_EQ(form_entry(1).record_home, nullptr);
  EXPECT_EQ(defs().cache_next, form_entry(2).record_home + (sum / 16 + 1) * 16);
  EXPECT_EQ(defs().cache_free_units, static_cast<uint32_t>(kCacheUnits));
}

TEST_F(DefinitionsTest, NoMemoryAtAllIsRefused) {
  platform::machine().memory.set_largest_free_units(10);
  EXPECT_FALSE(set_up_far_memory());
}

TEST_F(DefinitionsTest, FederalDirectoryIsTriedFirstOnceUsed) {
  put_tax_forms({{2, Def().page(0).field(3, 4, 0, 30).end().bytes},
                 {3, Def().page(0).field(5, 6, 0, 31).end().bytes}},
                "FED91");
  put("PASCRN1.S91", Def().page(0).label(2, 2, 0x0A, "menu").end().bytes);

  ASSERT_EQ(load_definition(2), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"DE91.S91", "C:\\FED91\\DE91.S91"}));
  EXPECT_TRUE(defs().FederalDirFirst);

  opened.clear();
  ASSERT_EQ(load_definition(3), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"C:\\FED91\\DE91.S91"}));

  // Screen files are still looked for in the current directory first.
  opened.clear();
  ASSERT_EQ(load_definition(0), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"PASCRN1.S91"}));
  EXPECT_EQ(form_entry(0).copy_count, 1);
}

TEST_F(DefinitionsTest, OneRefusedFormDoesNotLockTheOwnFileOut) {
  // Form 2's definition is damaged (page 30); there is no federal directory. After the
  // failed read the federal directory comes first, but the program's own file is
  // still the second place to look, so form 3 loads.
  put_tax_forms({{2, Def().page(30).field(3, 4, 0, 30).end().bytes},
                 {3, Def().page(0).field(5, 6, 0, 31).end().bytes}});
  EXPECT_EQ(load_definition(2), 0);
  EXPECT_TRUE(defs().FederalDirFirst);
  opened.clear();
  ASSERT_EQ(load_definition(3), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"C:\\FED91\\DE91.S91", "DE91.S91"}));
  // The refused form keeps no page index of its own.
  EXPECT_EQ(form_entry(2).last_field, 0xFF);
}

TEST_F(DefinitionsTest, ScreensFromTheFederalDirectory) {
  put("PASCRN1.S91", Def().page(0).label(2, 2, 0x0A, "menu").end().bytes, "FED91");
  ASSERT_EQ(load_definition(0), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"PASCRN1.S91", "C:\\FED91\\PASCRN1.S91"}));
  EXPECT_TRUE(defs().FederalDirFirst);
  opened.clear();
  EXPECT_EQ(load_definition(0), 1);  // loaded flag set: nothing read
  EXPECT_TRUE(opened.empty());
}

TEST_F(DefinitionsTest, MissingFilesFail) {
  EXPECT_EQ(load_definition(0), 0);
  EXPECT_EQ(form_entry(0).copy_count, 0);
  form_entry(2).definition_offset = 48;
  EXPECT_EQ(load_definition(2), 0);
  EXPECT_EQ(defs().WorkingForm, 0);
  // The PA-40 counts as present once it is asked for, whether or not it loads.
  EXPECT_EQ(load_definition(1), 0);
  EXPECT_EQ(form_entry(1).copy_count, 1);
}

TEST_F(DefinitionsTest, FormAbsentFromTheDirectoryIsNotRead) {
  put_tax_forms({{2, Def().page(0).field(3, 4, 0, 30).end().bytes}});
  opened.clear();
  EXPECT_EQ(form_entry(4).definition_offset, 0);
  EXPECT_EQ(load_definition(4), 0);
  EXPECT_TRUE(opened.empty());
  form_entry(4).definition_offset = -5;
  EXPECT_EQ(read_definition(4, "DE91.S91"), 0);
}

TEST_F(DefinitionsTest, ScreenReloadWritesOverItsOwnPoolPlace) {
  put("PASCRN1.S91",
      Def().page(0).field(2, 2, 0, 3, 0, "LONG").field(3, 2, 0, 3, 0, "X").end().bytes);
  put("PASCRN3.S91",
      Def().page(0).field(2, 2, 0, 3, 0, "AB").field(3, 2, 0, 3, 0, "CD").end().bytes);
  put("PASCRN2.S91", Def().page(0).field(2, 2, 0, 3, 0, "TOOLONG").end().bytes);
  put_tax_forms({{2, Def().page(0).field(3, 4, 0, 30, 0, "T2").end().bytes}});

  ASSERT_EQ(load_definition(0), 1);
  ASSERT_EQ(load_definition(2), 1);
  char* top = defs().string_pool_top;
  EXPECT_EQ(top, defs().StringPool + 7 + 3);
  EXPECT_EQ(defs().string_pool_room[0], 7);

  std::strcpy(defs().ScreenFile, "PASCRN3.S91");
  form_entry(0).copy_count = 0;
  ASSERT_EQ(load_definition(0), 1);
  EXPECT_EQ(defs().screen_fields[0].line_label, defs().StringPool);
  EXPECT_EQ(text_of(defs().screen_fields[1].line_label), "CD");
  EXPECT_EQ(defs().string_pool_top, top);
  EXPECT_EQ(text_of(defs().form_fields[0].line_label), "T2");

  // A screen file whose field strings need more than the first one's place is refused;
  // the tax form's strings behind it stay as they were.
  std::strcpy(defs().ScreenFile, "PASCRN2.S91");
  form_entry(0).copy_count = 0;
  EXPECT_EQ(load_definition(0), 0);
  EXPECT_EQ(text_of(defs().form_fields[0].line_label), "T2");
  EXPECT_EQ(defs().string_pool_top, top);
}

// Every prefix of a good definition: the reader never reads past the file's end; a
// file that stops between records is a shorter definition, one that stops inside a
// record is refused.
TEST_F(DefinitionsTest, TruncatedFilesStopAtTheirEnd) {
  std::vector<size_t> record_ends = {0};
  const Def whole = every_record_kind(&record_ends);
  for (size_t n = 0; n <= record_ends.back(); ++n) {
    SCOPED_TRACE(n);
    reset_program_data();
    put("PASCRN1.S91", whole.bytes.substr(0, n));
    const bool at_boundary =
        std::find(record_ends.begin(), record_ends.end(), n) != record_ends.end();
    ASSERT_EQ(read_definition(0, "PASCRN1.S91"), at_boundary ? 1 : 0);
    const FormEntry& e = form_entry(0);
    if (!at_boundary) {
      // Nothing of the half-read definition is reachable.
      EXPECT_EQ(e.page_count, 0);
      EXPECT_EQ(e.page_first_field[1], 0);
      EXPECT_EQ(e.page_first_label[1], 0);
      EXPECT_EQ(e.last_field, 0xFF);
      EXPECT_EQ(e.last_label, 0xFF);
      EXPECT_EQ(e.string_pool, nullptr);
      EXPECT_EQ(defs().string_pool_top, nullptr);
    }
  }
}

TEST_F(DefinitionsTest, TruncatedTaxFormIsNotKept) {
  put_tax_forms({{2, Def().page(0).field(3, 4, 0, 30, 0, "A").end().bytes},
                 {3, Def().page(0).field(5, 6, 0, 31).bytes.substr(0, 5)}});
  set_up_far_memory();
  ASSERT_EQ(load_definition(2), 1);
  EXPECT_EQ(load_definition(3), 0);
  EXPECT_EQ(defs().WorkingForm, 0);
  EXPECT_EQ(form_entry(3).cached_strings, nullptr);
  // Form 2 was cached before the failed read, so it comes back unharmed.
  ASSERT_EQ(load_definition(2), 1);
  EXPECT_EQ(defs().form_fields[0].width, 30);
  EXPECT_EQ(text_of(defs().form_fields[0].line_label), "A");
}

// A tax form whose definition holds no label and no field has nothing to show and
// could carry none of its record: refused, whether its place lies at or past the end
// of a file cut short or its first record is the end mark or a bare page. One field
// is enough.
TEST_F(DefinitionsTest, ATaxFormWithNothingToShowIsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t offset;  // 0: where the directory puts it
    int loaded;
  } cases[] = {
      {"at the end of the file", "", 0, 0},
      {"past the end of the file", "", 4000, 0},
      {"the end mark at once", "~", 0, 0},
      {"a bare page", Def().page(1).end().bytes, 0, 0},
      {"one field", Def().page(1).field(3, 4, 0, 30).end().bytes, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_program_data();
    put_tax_forms({{2, c.bytes}});
    if (c.offset != 0) form_entry(2).definition_offset = c.offset;
    EXPECT_EQ(load_definition(2), c.loaded);
    EXPECT_EQ(defs().WorkingForm, c.loaded == 1 ? 2 : 0);
    if (c.loaded == 0) {
      EXPECT_EQ(form_entry(2).last_field, 0xFF);
    }
  }
}

struct Refusal {
  const char* what;
  int form;
  std::string bytes;
  bool accepted;
};

void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.what;
}

std::string repeat(const Def& one, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += one.bytes;
  return s;
}

class DefinitionLimitsTest : public DefinitionsTest,
                             public ::testing::WithParamInterface<Refusal> {};

TEST_P(DefinitionLimitsTest, RefusedWithoutWritingPastATable) {
  const Refusal& r = GetParam();
  if (r.form == 0) {
    put("PASCRN1.S91", r.bytes);
  } else {
    put_tax_forms({{r.form, r.bytes}});
  }
  EXPECT_EQ(load_definition(r.form), r.accepted ? 1 : 0) << r.what;
  if (!r.accepted) {
    EXPECT_EQ(form_entry(r.form).page_count, 0);
    EXPECT_EQ(form_entry(r.form).last_field, 0xFF);
    // What lies behind each table is untouched: the pool's top after the StringPool,
    // the tax-form strings after the screen fields, the first label (set by this very
    // read) after the screen strings.
    EXPECT_EQ(defs().string_pool_top, nullptr);
    if (r.form == 0) {
      EXPECT_EQ(defs().form_strings[0], 0);
      if (r.bytes[2] == 0x0A && r.bytes[0] >= 1 && r.bytes[0] <= 25) {
        EXPECT_EQ(defs().screen_labels[0].position, r.bytes[0]);
      }
    }
  }
}

const std::string k199(199, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionLimitsTest,
    ::testing::Values(
        // 30 texts of 199 characters and their NULs fill the 6,000 bytes exactly.
        Refusal{"screen strings full", 0, repeat(Def().label(2, 2, 0x0A, k199), 30), true},
        Refusal{"screen strings over", 0,
                repeat(Def().label(2, 2, 0x0A, k199), 30) + Def().label(2, 2, 0x0A, "").bytes,
                false},
        Refusal{"tax strings full", 2,
                repeat(Def().label(2, 2, 0x0A, k199), 32) +
                    Def().label(2, 2, 0x0A, std::string(99, 'y')).bytes,
                true},
        Refusal{"tax strings over", 2,
                repeat(Def().label(2, 2, 0x0A, k199), 32) +
                    Def().label(2, 2, 0x0A, std::string(100, 'y')).bytes,
                false},
        Refusal{"255 screen labels", 0, repeat(Def().label(2, 2, 0x0A, "a"), 255), true},
        Refusal{"256 screen labels", 0, repeat(Def().label(2, 2, 0x0A, "a"), 256), false},
        Refusal{"200 tax labels", 2, repeat(Def().label(2, 2, 0x0A, ""), 200), true},
        Refusal{"201 tax labels", 2, repeat(Def().label(2, 2, 0x0A, ""), 201), false},
        Refusal{"255 screen fields", 0, repeat(Def().field(2, 2, 0, 1), 255), true},
        Refusal{"256 screen fields", 0, repeat(Def().field(2, 2, 0, 1), 256), false},
        Refusal{"Schedule G's six fields", 5, repeat(Def().field(2, 2, 4, 9), 6), true},
        Refusal{"seven fields for Schedule G", 5, repeat(Def().field(2, 2, 4, 9), 7), false},
        Refusal{"string pool full", 0, repeat(Def().field(2, 2, 0, 1, 0, std::string(99, 'p')), 26),
                true},
        Refusal{"string pool over", 0,
                repeat(Def().field(2, 2, 0, 1, 0, std::string(99, 'p')), 26) +
                    Def().field(2, 2, 0, 1, 0, "q").bytes,
                false},
        Refusal{"page 25", 0, Def().page(25).field(2, 2, 0, 1).bytes, true},
        Refusal{"page 26", 0, Def().page(26).field(2, 2, 0, 1).bytes, false},
        Refusal{"page 255", 0, Def().page(255).bytes, false},
        Refusal{"pages out of order", 0, Def().page(3).page(2).bytes, false},
        Refusal{"row 0", 0, Def().field(0, 2, 0, 1).bytes, false},
        Refusal{"row 26", 0, Def().label(26, 2, 0x0A, "a").bytes, false},
        Refusal{"column 81", 0, Def().field(2, 81, 0, 1).bytes, false},
        Refusal{"supporting form 12", 0, Def().field(2, 2, 0, 1, 12).bytes, false},
        Refusal{"supporting form 11", 0, Def().field(2, 2, 0, 1, 11).bytes, true}));

TEST(JoinPath, ShapesOfDirectories) {
  struct Case {
    const char* dir;
    const char* name;
    const char* ext;
    const char* path;
  } cases[] = {
      {"C:\\FED91", "DE91.S91", "", "C:\\FED91\\DE91.S91"},
      {"C:\\", "TEMP!", ".S91", "C:\\TEMP!.S91"},
      {"C:", "FILE", ".PA1", "C:FILE.PA1"},
      {"C:\\RET ", "SMITH   ", ".PA1", "C:\\RET\\SMITH.PA1"},
      // Blanks count for the length: "C:\ " is four characters as passed.
      {"C:\\ ", "A", "", "C:\\\\A"},
      {"", "DE91.OPT", "", "DE91.OPT"},
  };
  for (const Case& c : cases) {
    char out[64];
    screen::join_path(out, c.dir, c.name, c.ext);
    EXPECT_STREQ(out, c.path) << c.dir << "|" << c.name;
  }
}

}  // namespace
}  // namespace forms
