// Loading return files: what the records put where, and every malformed file refused
// with its message, leaving no return open.
#include "returns/return_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "compute/recalculate.h"
#include "dialogs/return_list.h"
#include "dialogs/save_dialog.h"
#include "returns/return_writer.h"
#include "support/return_files_fixture.h"

namespace returns_test {
namespace {

using namespace returns;

// Type codes as they stand in a field record. In a form definition they are the low four bits of
// the field's type.
constexpr uint8_t kA = forms::kTypeA, kB = forms::kTypeB, kI = forms::kTypeI,
                  kMoney = forms::kTypeMoney, kN = forms::kTypeN;

// A Schedule G copy attached to PA-40 field 55, as add_form makes it.
CopyBytes schedule_g(int ordinal, int next) {
  // The caller chooses ordinal and next copy, so one helper gives a single copy (1, 1), a chain of
  // two (1, 2) and (2, 2), or a broken link (1, 7).
  CopyBytes c;
  c.form = forms::kScheduleG;
  c.ordinal = static_cast<uint8_t>(ordinal);
  c.parent_form = 1;
  c.parent_ordinal = 1;
  c.parent_field = c.parent_field2 = 55;
  // The length is given because a plain literal would end at the first NUL and yield one byte
  // instead of the four of the label.
  c.line_label = std::string("G\0\0\0", 4);
  c.next_copy = static_cast<uint8_t>(next);
  c.depth = 1;
  return c;
}

// The next copy is fixed at 1, a link to itself, so this record has to come directly after the
// PA-40, where it becomes copy 1.
CopyBytes schedule_ue() {
  CopyBytes c;
  c.form = forms::kScheduleUE;
  c.parent_form = 1;
  c.parent_ordinal = 1;
  c.parent_field = c.parent_field2 = 29;
  c.next_copy = 1;
  c.depth = 1;
  return c;
}

// Each test builds a file byte by byte, loads it by name as the program would, and then looks at
// the global tables. The result of load() is 1 when the return is open and 0 when it was refused.
class ReturnReaderTest : public ReturnFilesTest {
 protected:
  // Loads `bytes` as C:\RETURNS\CASE.PA1 through load_return.
  int load(const std::string& bytes) {
    put("CASE.PA1", bytes);
    set_name("CASE");
    return dialogs::load_named_return();
  }
  // A CopyBytes left at its defaults is the PA-40's own record.
  static std::string pa40() { return copy_record(CopyBytes{}); }
  // Gives width + 1 bytes: for width 20, "OHIO" becomes 4 letters, 16 blanks and a NUL. Text
  // longer than the width is cut.
  static std::string text(int width, const std::string& t) {
    std::string s = t;
    s.resize(width, ' ');
    return s + '\0';
  }
  // Depends on the definition loaded last, so a test that needs a width while building its file
  // loads the form first.
  static forms::FieldDescriptor& field(int j) { return forms::definition_state().form_fields[j]; }
  // Slot 0 must be checked as well as the last index: that index is 0 both for no return and for a
  // return with only the PA-40. Just the form number in slot 0 tells the two apart.
  static void expect_no_return_open() {
    EXPECT_EQ(forms::copies_state().CopyTable[0].form, 0);
    EXPECT_EQ(forms::copies_state().last_copy_index, 0);
    EXPECT_STREQ(forms::work_file_state().ReturnName, "        ");
    EXPECT_STREQ(forms::work_file_state().TaxpayerName, std::string(25, ' ').c_str());
    for (int f = 1; f <= 11; ++f) {
      EXPECT_EQ(forms::form_entry(f).copy_count, 0) << "form " << f;
      EXPECT_EQ(forms::form_entry(f).first_copy, 0) << "form " << f;
    }
  }
};

// One field for each way of storing a value: padded text, a single character, a 16-bit and a
// 32-bit number. The negative number shows that the sign survives.
TEST_F(ReturnReaderTest, ValuesOfEveryTypeGoToTheirFields) {
  forms::load_definition(1);
  const int w0 = field(0).width;
  std::string file = header_record("03/15/92", "SMITH MARY") + pa40();
  file += field_record(0, kA, 0, text(w0, "MARY SMITH"));
  file += field_record(16, kB, 0, "2");
  file += field_record(25, kI, 0, le16(-3));
  // The link byte 0x80 is kept as it is and is not taken for a copy index; compare the link 5
  // further down, which names a copy that does not exist and is refused.
  file += field_record(26, kMoney, 0x80, le32(1234567));
  file += end_record({11, -22, 33});
  ASSERT_EQ(load(file), 1) << message_row();

  EXPECT_EQ(forms::records_state().current_form, forms::kPA40);
  // The c_str() drops the NUL that text() adds, since the string built from the storage ends
  // before it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field(0).storage)), text(w0, "MARY SMITH").c_str());
  EXPECT_EQ(*field(16).storage, '2');
  EXPECT_EQ(forms::get_i16(field(25).storage), -3);
  EXPECT_EQ(forms::get_i32(field(26).storage), 1234567);
  EXPECT_EQ(forms::records_state().link_bytes[1][26], 0x80);
  EXPECT_EQ(forms::records_state().link_bytes[1][0], 0);
  EXPECT_STREQ(forms::work_file_state().TaxpayerName, "SMITH MARY               ");
  EXPECT_EQ(compute::results_state().ResultsTable[1], -22);
  // Only three results were given, so entry 3 is the first one after them.
  EXPECT_EQ(compute::results_state().ResultsTable[3], 0);
  EXPECT_STREQ(forms::work_file_state().ReturnName, "CASE    ");
}

// A name cut short by a NUL in the file ends there: the rest is blank, never what the
// return loaded before had in its place (it would be saved into this return's file).
TEST_F(ReturnReaderTest, TaxpayerNameEndingEarlyKeepsNothingOfTheReturnBefore) {
  // This name has exactly 25 characters and fills the whole field, so anything the second load
  // fails to overwrite would show.
  ASSERT_EQ(load(header_record("03/15/92", "MILLER ALEXANDRA JOSEPHIN") + pa40()), 1)
      << message_row();
  ASSERT_STREQ(forms::taxpayer_name(), "MILLER ALEXANDRA JOSEPHIN");
  // The length 11 keeps the NUL and the XY behind it in the record; those two letters must not
  // reach the name either.
  ASSERT_EQ(load(header_record("03/15/92", std::string("DOE JANE\0XY", 11)) + pa40()), 1)
      << message_row();
  // Compares 26 bytes by length, 8 letters, 17 blanks and the NUL. A comparison that stopped at a
  // NUL would miss leftovers behind it.
  EXPECT_EQ(std::string(forms::taxpayer_name(), 26),
            std::string("DOE JANE") + std::string(17, ' ') + '\0');
}

// A saved work position refers to the work file of the session that saved it. The 4444 in the file
// must therefore come back as -1, while the other fields are taken over.
TEST_F(ReturnReaderTest, CopyRecordsComeBackAsSavedButTheirWorkPosition) {
  CopyBytes g = schedule_g(1, 1);
  g.description = "FIRST COPY          ";
  g.work_position = 4444;
  ASSERT_EQ(load(header_record() + pa40() + copy_record(g) + end_record()), 1) << message_row();
  const forms::CopyRecord& r = forms::copies_state().CopyTable[1];
  EXPECT_EQ(r.form, forms::kScheduleG);
  EXPECT_EQ(r.parent_field, 55);
  EXPECT_STREQ(r.line_label, "G");
  EXPECT_STREQ(r.description, "FIRST COPY          ");
  EXPECT_EQ(r.work_position, -1);
  EXPECT_EQ(forms::copies_state().last_copy_index, 1);
}

// Field records belong to the copy record before them. A form has room for one resident copy, so
// when the second Schedule G starts, the 100 of the first goes to the work file and the 200 stays
// in the record.
TEST_F(ReturnReaderTest, TwoCopiesOfAFormOneInTheWorkFileOneInItsRecord) {
  std::string file = header_record() + pa40();
  file += copy_record(schedule_g(1, 2)) + field_record(2, kMoney, 0, le32(100));
  file += copy_record(schedule_g(2, 2)) + field_record(2, kMoney, 0, le32(200));
  file += end_record();
  ASSERT_EQ(load(file), 1) << message_row();
  const forms::FormEntry& g = forms::form_entry(forms::kScheduleG);
  EXPECT_EQ(g.copy_count, 2);
  EXPECT_EQ(g.first_copy, 1);
  EXPECT_EQ(g.last_copy, 2);
  EXPECT_EQ(g.current_copy, 2);
  EXPECT_NE(forms::copies_state().CopyTable[1].work_position, -1);
  EXPECT_EQ(forms::copies_state().CopyTable[2].work_position, -1);
  // Schedule G was the last form read and its definition is still loaded, so field 2 is the
  // resident second copy's.
  EXPECT_EQ(forms::get_i32(field(2).storage), 200);
  // Fetches the first copy from the work file, which shows that its block was written with the
  // right values.
  make_current(1);
  EXPECT_EQ(forms::get_i32(field(2).storage), 100);
}

// The end record is optional. Without it the results table is not touched, not even zeroed, so the
// 777 set beforehand is still there.
TEST_F(ReturnReaderTest, MissingEndRecordKeepsTheResults) {
  compute::results_state().ResultsTable[5] = 777;
  ASSERT_EQ(load(header_record() + pa40()), 1);
  EXPECT_EQ(compute::results_state().ResultsTable[5], 777);
}

TEST_F(ReturnReaderTest, NumberSavedWithAnotherNumberTypeIsTaken) {
  std::string file = header_record() + pa40() + copy_record(schedule_ue());
  forms::load_definition(forms::kScheduleUE);
  // The mask leaves the type and drops the flag bits above it. The check makes sure that the
  // field's own type differs from the kMoney in the record; otherwise nothing would be converted.
  ASSERT_EQ(field(28).type & 0x0F, kN);
  // Both number types are four bytes wide, so the value can be taken as it stands. A 16-bit kI for
  // an amount field is refused in the table below.
  file += field_record(28, kMoney, 0, le32(4321)) + end_record();
  ASSERT_EQ(load(file), 1) << message_row();
  EXPECT_EQ(forms::get_i32(field(28).storage), 4321);
}

TEST_F(ReturnReaderTest, UnknownRecordTypeIsAFieldAndIBlocksAreSkipped) {
  // The 3960 bytes follow the record and are not part of its length. A reader that did not step
  // over them would take 0x5555, that is 21845, for the next record's length.
  std::string file = header_record() + record('I', "") + std::string(3960, '\x55') + pa40();
  // Apart from its letter this is a field record: field index 16, type, link byte 0, then the
  // value.
  file += record('Q', le16(16) + static_cast<char>(kB) + '\0' + "2");
  // The block is skipped for B as for I. Read as records, these zeros would give length 0, which
  // is refused.
  file += record('B', "x") + std::string(3960, '\0') + end_record();
  ASSERT_EQ(load(file), 1) << message_row();
  forms::load_definition(1);
  EXPECT_EQ(*field(16).storage, '2');
}

// A header whose date begins with "tax", in either case, asks for the return to be
// computed again: the loaded values are then those the computation gives.
TEST_F(ReturnReaderTest, TaxInTheDateRecalculates) {
  build_return(2);
  set_name("CALC");
  ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
  // Taken as bytes so that the same return can be loaded twice, differing only in its date.
  std::string saved = bytes_of("CALC.PA1");

  // With an ordinary date the values stay as they were saved, which gives the picture to compare
  // against.
  ASSERT_EQ(load(saved), 1);
  const ReturnPicture as_saved = picture();
  compute::recalculate_return();
  const ReturnPicture computed = picture();
  // If filled and computed values were equal, the last check would pass even without a
  // recalculation.
  ASSERT_NE(as_saved, computed) << "the filled values are not what the computation gives";

  // Offset 3 is where the date starts: two length bytes and the letter H come before it. The mixed
  // case shows that capitals do not matter.
  saved.replace(3, 3, "tAx");
  ASSERT_EQ(load(saved), 1);
  EXPECT_EQ(picture(), computed);
}

// A file that cannot be opened gives message 10, while one that opens but is malformed gives 28.
TEST_F(ReturnReaderTest, MissingFileIsADiskError) {
  set_name("NOSUCH");
  EXPECT_EQ(dialogs::load_named_return(), 0);
  EXPECT_EQ(message_row(), message(10));
  expect_no_return_open();
}

// The bytes come from a function and not from a stored string because some need a form definition.
// The table is set up before any test runs, when no definition can be loaded yet; the function is
// called inside the test.
struct Malformed {
  const char* name;
  std::string (*bytes)();
};
// GoogleTest finds this by argument type and prints the case's name on failure instead of the raw
// bytes of the struct.
void PrintTo(const Malformed& c, std::ostream* os) {
  *os << c.name;
}

// Does the same as the fixture's pa40(), which is protected and out of reach for the functions in
// the table.
std::string pa40_copy() {
  return copy_record(CopyBytes{});
}
int pa40_text_width() {
  forms::load_definition(1);
  return forms::definition_state().form_fields[0].width;
}

// Each entry has one thing wrong and is otherwise well formed, so the refusal can be put down to
// that alone. A record's length counts its own two bytes and the type letter: 2 is too short to
// hold the letter, and 259 stands for 2 + 1 + 256 bytes.
const Malformed kMalformed[] = {
    {"LengthTwo", [] { return header_record() + le16(2) + pa40_copy(); }},
    {"LengthZero", [] { return header_record() + le16(0); }},
    {"Length259", [] { return header_record() + le16(259) + "D" + std::string(256, '\0'); }},
    {"FileEndsInsideARecord", [] { return header_record() + pa40_copy().substr(0, 20); }},
    {"FieldBeforeAnyCopy", [] { return header_record() + field_record(16, kB, 0, "2"); }},
    {"FieldIndexPastTheLastField",
     [] { return header_record() + pa40_copy() + field_record(67, kMoney, 0, le32(1)); }},
    {"FieldIndexFFFF",
     [] { return header_record() + pa40_copy() + field_record(0xFFFF, kMoney, 0, le32(1)); }},
    {"TextLongerThanItsField",
     [] {
       // One byte too many: a full text field is its width plus the NUL, and this is the width
       // plus 2.
       return header_record() + pa40_copy() +
              field_record(0, kA, 0, std::string(pa40_text_width() + 2, 'X'));
     }},
    {"NumberLongerThanItsField",
     [] { return header_record() + pa40_copy() + field_record(26, kMoney, 0, le32(1) + "XY"); }},
    {"CharacterFieldWithTwoBytes",
     [] { return header_record() + pa40_copy() + field_record(16, kB, 0, "12"); }},
    {"CharacterFieldWithoutItsByte",
     [] { return header_record() + pa40_copy() + field_record(16, kB, 0, ""); }},
    {"FieldRecordWithoutLinkByte",
     [] {
       // Ends after the index and the type, three bytes of data, where the link byte should
       // follow.
       return header_record() + pa40_copy() + record('D', le16(26) + static_cast<char>(kMoney));
     }},
    {"TextSavedForAnAmountField",
     [] { return header_record() + pa40_copy() + field_record(26, kA, 0, "1234"); }},
    {"WholeNumberSavedForAnAmountField",
     [] { return header_record() + pa40_copy() + field_record(26, kI, 0, le16(1)); }},
    {"TextSavedForACharacterField",
     [] { return header_record() + pa40_copy() + field_record(16, kA, 0, "2"); }},
    {"FirstCopyNotThePA40", [] { return header_record() + copy_record(schedule_g(1, 0)); }},
    {"SecondPA40", [] { return header_record() + pa40_copy() + pa40_copy(); }},
    {"CopyOfForm0",
     [] {
       CopyBytes c = schedule_g(1, 1);
       c.form = 0;
       return header_record() + pa40_copy() + copy_record(c);
     }},
    {"CopyOfForm12",
     [] {
       // One above the highest form number, 11; the case before it is one below the lowest.
       CopyBytes c = schedule_g(1, 1);
       c.form = 12;
       return header_record() + pa40_copy() + copy_record(c);
     }},
    {"ParentFormOutsideTheTable",
     [] {
       // The parent form is used to look up a table entry, so it has to be in range before
       // anything follows it.
       CopyBytes c = schedule_g(1, 1);
       c.parent_form = 200;
       return header_record() + pa40_copy() + copy_record(c);
     }},
    {"ParentFieldOutsideTheTable",
     [] {
       // Only the second parent field is wrong and the first stays 55, so a check of the first
       // alone would let this file through.
       CopyBytes c = schedule_g(1, 1);
       c.parent_field2 = 250;
       return header_record() + pa40_copy() + copy_record(c);
     }},
    {"NextCopyNotInTheFile",
     [] { return header_record() + pa40_copy() + copy_record(schedule_g(1, 7)); }},
    {"LinkToACopyNotInTheFile",
     [] { return header_record() + pa40_copy() + field_record(26, kMoney, 5, le32(0)); }},
    {"MoreThan100Copies",
     [] {
       // The PA-40 and 100 Statements make 101 copies. Each Statement links to itself, so the
       // number of copies is the only thing to object to.
       std::string s = header_record() + pa40_copy();
       for (int i = 1; i <= 100; ++i) {
         CopyBytes c;
         c.form = forms::kStatement;
         c.ordinal = static_cast<uint8_t>(i);
         c.parent_form = 1;
         c.parent_field = c.parent_field2 = 26;
         c.next_copy = static_cast<uint8_t>(i);
         c.depth = 1;
         s += copy_record(c);
       }
       return s;
     }},
    // A file without the return's PA-40 holds no return to open.
    {"Empty", [] { return std::string(); }},
    {"HeaderOnly", [] { return header_record("03/15/92", "JONES"); }},
    {"HeaderAndEndRecordOnly", [] { return header_record() + end_record(); }},
    {"ShortHeader", [] { return record('H', "03/15/92") + pa40_copy(); }},
    {"ShortCopy", [] { return header_record() + record('F', std::string(37, '\1')); }},
    {"EndRecordWithoutAllResults",
     [] { return header_record() + pa40_copy() + end_record().substr(0, 100); }},
    {"SkippedBlockCutShort",
     [] { return header_record() + record('I', "") + std::string(100, 'x'); }},
};

// Joins the loading helpers with a parameter, so each table entry runs as a test of its own with a
// fresh SetUp.
class MalformedReturnTest : public ReturnReaderTest,
                            public ::testing::WithParamInterface<Malformed> {};

// Opening a return first gives the final check its worth: with empty tables from the start it
// would pass even if a refused load cleared nothing. It also covers files that fail halfway, after
// some copies were already entered.
TEST_P(MalformedReturnTest, RefusedWithMessage28AndNoReturnOpen) {
  // A return was open before: nothing of it, and nothing half-read, stays usable.
  build_return(1);
  set_name("EARLIER");
  ASSERT_EQ(load(GetParam().bytes()), 0);
  EXPECT_EQ(message_row(), message(28));
  expect_no_return_open();
}

// The entry's name becomes part of the test name, so it must be unique and consist of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Files, MalformedReturnTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& i) { return std::string(i.param.name); });

// A return that was refused can be followed by a good one.
TEST_F(ReturnReaderTest, GoodFileLoadsAfterARefusedOne) {
  ASSERT_EQ(load(header_record() + le16(2)), 0);
  // Needed before the file is built, because the text has to be padded to the width of Schedule
  // G's field 1.
  forms::load_definition(forms::kScheduleG);
  const std::string file = header_record() + pa40() + copy_record(schedule_g(1, 2)) +
                           copy_record(schedule_g(2, 2)) +
                           field_record(1, kA, 0, text(field(1).width, "OHIO")) + end_record();
  ASSERT_EQ(load(file), 1) << message_row();
  // Two and not more: nothing of the refused load was counted in.
  EXPECT_EQ(forms::form_entry(forms::kScheduleG).copy_count, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field(1).storage), 4), "OHIO");
}

// The return menu's "2": the list of the returns, then the one chosen is loaded.
TEST_F(ReturnReaderTest, LoadCommandLoadsTheChosenReturn) {
  put("GOOD.PA1", header_record("03/15/92", "GOOD ONE") + pa40() + end_record());
  // The folder holds one return, so Enter alone chooses it.
  console->keys.assign({screen_test::kBiosEnter});
  ASSERT_EQ(dialogs::load_return_command(), 1) << message_row();
  EXPECT_STREQ(forms::work_file_state().ReturnName, "GOOD    ");
  EXPECT_STREQ(forms::work_file_state().TaxpayerName, "GOOD ONE                 ");
  EXPECT_EQ(forms::copies_state().CopyTable[0].form, forms::kPA40);
  EXPECT_EQ(message_row(), "") << "the progress text is cleared";
}

TEST_F(ReturnReaderTest, LoadCommandKeepsTheMessageOfAFailedLoad) {
  put("BAD.PA1", header_record() + le16(2));
  console->keys.assign({screen_test::kBiosEnter});
  // The command returns 27 for a failed load, where load_named_return gives 0. The message must
  // still be on the screen, so clearing the progress text may happen only after a success.
  EXPECT_EQ(dialogs::load_return_command(), 27);
  EXPECT_EQ(message_row(), message(28));
  expect_no_return_open();
}

// Two endings without a load: an empty folder gives 0 with no key queued, and Esc in the list
// gives 27. A caller cannot tell Esc from a failed load by the number alone.
TEST_F(ReturnReaderTest, LoadCommandWithoutAChoice) {
  EXPECT_EQ(dialogs::load_return_command(), 0) << "no returns in the folder";
  put("GOOD.PA1", header_record() + pa40() + end_record());
  console->keys.assign({screen_test::kBiosEsc});
  EXPECT_EQ(dialogs::load_return_command(), 27);
  EXPECT_STREQ(forms::work_file_state().ReturnName, "        ") << "nothing was loaded";
}

}  // namespace
}  // namespace returns_test
