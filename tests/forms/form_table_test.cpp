/*
 * Exercises the reader that fills the form table from two files, then looks at the result through
 * form_entry. The catalogue is text: its line k gives form k a name, title, code letter and copy
 * limit. The second file starts with a binary directory of offsets, whose first value belongs to
 * form 1, not form 0. A test puts the files in place first, calls read_form_catalogue, and only
 * then inspects entries. With either file absent the reader returns 0.
 */
#include "forms/form_table.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/defs/def_builder.h"
#include "program_data.h"
#include "screen/video.h"

namespace forms {
namespace {

// Packs each offset as four bytes, low byte first, so 300 becomes 2C 01 00 00.
std::string directory(std::initializer_list<uint32_t> offsets) {
  std::string d;
  for (uint32_t v : offsets)
    for (int b = 0; b < 4; ++b) d += static_cast<char>((v >> (8 * b)) & 0xFF);
  return d;
}

// Slot k holds the offset of form k + 1: 48 is for form 1, and the 0 in the third slot leaves form
// 3 without a definition. Twelve values take 48 bytes, so offset 48 is the first byte after the
// directory.
const std::string kTwelve = directory({48, 100, 0, 300, 400, 500, 600, 700, 800, 900, 1000, 7});

class CatalogueTest : public defs_test::DriveTest {
 protected:
  // Reduces a row of blanks to "", so a test can compare against an empty string to show that no
  // message was written.
  static std::string message_row() {
    std::string s;
    for (int c = 1; c <= 79; ++c) s += static_cast<char>(screen::read_char(24, c));
    return s.find_first_not_of(" ") == std::string::npos ? "" : s;
  }
  // A null pointer must not reach the std::string constructor, so an unread entry shows as
  // "<null>" and stays distinct from an empty name.
  std::string name(int f) { return form_entry(f).name ? form_entry(f).name : "<null>"; }
  std::string title(int f) { return form_entry(f).title ? form_entry(f).title : "<null>"; }
};

TEST_F(CatalogueTest, ReadsLinesAndTheDirectory) {
  put("PAFORMS.S91",
      "PA,Screens,S,0,\r\n"
      "PA40,PA-40 Individual Income Tax Return,M,1,anything after it\n"
      "PASCHA,Schedule A,A,1,\r\n"
      "PASCHB,Schedule B,B,1,\n"
      "PASCHD,Schedule D,D,1,\n"
      "PASCHG,Schedule G,G,2,\n"
      "PASCHSP,Schedule SP,S,1,\n"
      "PASCHUE,Schedule UE,U,2,\n"
      "PAUE2,Schedule UE2,U,2,\n"
      "PADCON,Schedule D continuation,D,9,\n"
      "PASPW,SP worksheet,W,1,\n"
      "STMT,Statement,T,30,");  // no line feed: not read
  put("DE91.S91", kTwelve + "rest of the file");
  EXPECT_EQ(read_form_catalogue(), 1);

  EXPECT_EQ(name(0), "PA");
  EXPECT_EQ(title(0), "Screens");
  EXPECT_EQ(name(1), "PA40");
  EXPECT_EQ(title(1), "PA-40 Individual Income Tax Return");
  EXPECT_EQ(form_entry(1).form_code, 'M');
  EXPECT_EQ(form_entry(1).max_copies, 1);
  EXPECT_EQ(title(2), "Schedule A");  // CR LF reads like LF
  EXPECT_EQ(form_entry(5).max_copies, 2);
  EXPECT_EQ(form_entry(9).max_copies, 9);
  EXPECT_EQ(name(10), "PASPW");
  // The last line had no line feed: form 11 stays as it was.
  EXPECT_EQ(form_entry(11).name, nullptr);
  EXPECT_EQ(form_entry(11).title, nullptr);
  EXPECT_EQ(form_entry(11).max_copies, 0);

  EXPECT_EQ(form_entry(0).definition_offset, 0);
  EXPECT_EQ(form_entry(1).definition_offset, 48);
  EXPECT_EQ(form_entry(2).definition_offset, 100);
  EXPECT_EQ(form_entry(3).definition_offset, 0);  // not in this product
  // The offset comes from the directory, so form 11 has one even though its catalogue line was not
  // read.
  EXPECT_EQ(form_entry(11).definition_offset, 1000);
  for (int f = 1; f <= 11; ++f) EXPECT_EQ(form_entry(f).record_size, kRecordSizes[f]) << f;
  EXPECT_EQ(kRecordSizes[1], 532);
  EXPECT_EQ(kRecordSizes[11], 1662);
}

TEST_F(CatalogueTest, OddLinesAreReadWithoutOverrun) {
  std::string lines =
      "NOCOMMA\n"
      "ONE,Two\n"
      "A,B,C,7\n"
      "A,B,,300,\n"
      ",,, 5x,\n" +
      std::string(40, 'N') + "," + std::string(90, 'T') + ",X,1,\n" + "AFTER,After,Z,3,\n";
  // Seven lines precede these, so k matches the form number. L12 and L13 are the surplus beyond
  // the twelve that are read.
  for (int k = 7; k < 14; ++k) lines += "L" + std::to_string(k) + ",Line,L,1,\n";
  put("PAFORMS.S91", lines);
  put("DE91.S91", kTwelve);
  read_form_catalogue();

  EXPECT_EQ(name(0), "NOCOMMA");
  EXPECT_EQ(title(0), "");
  EXPECT_EQ(form_entry(0).form_code, 0);
  EXPECT_EQ(form_entry(0).max_copies, 0);
  EXPECT_EQ(name(1), "ONE");
  EXPECT_EQ(title(1), "Two");
  EXPECT_EQ(form_entry(1).max_copies, 0);
  EXPECT_EQ(form_entry(2).max_copies, 7);  // the last field without its comma still counts
  EXPECT_EQ(form_entry(3).form_code, 0);
  // The copy limit keeps only the low byte: 300 is 0x12C, which leaves 0x2C, or 44.
  EXPECT_EQ(form_entry(3).max_copies, 300 & 0xFF);
  EXPECT_EQ(name(4), "");
  // The field is " 5x": the leading space is skipped and the number ends at the x.
  EXPECT_EQ(form_entry(4).max_copies, 5);
  // Overlong texts are cut to their share of the pools; the next line is intact.
  EXPECT_EQ(name(5), std::string(15, 'N'));
  EXPECT_EQ(title(5), std::string(47, 'T'));
  EXPECT_EQ(form_entry(5).form_code, 'X');
  EXPECT_EQ(name(6), "AFTER");
  EXPECT_EQ(title(6), "After");
  // Only twelve lines describe forms; the rest are not read.
  EXPECT_EQ(name(11), "L11");
}

TEST_F(CatalogueTest, FilesFromTheFederalDirectory) {
  put("PAFORMS.S91", "PA,Screens,S,0,\n", "FED91");
  // Only eight bytes are present, so forms 1 and 2 get offsets and form 3 keeps 0.
  put("DE91.S91", directory({48, 52}), "FED91");  // a directory cut short
  EXPECT_EQ(read_form_catalogue(), 1);
  EXPECT_EQ(name(0), "PA");
  EXPECT_EQ(form_entry(1).definition_offset, 48);
  EXPECT_EQ(form_entry(2).definition_offset, 52);
  EXPECT_EQ(form_entry(3).definition_offset, 0);
  // Each name is tried bare first and then under the federal directory, and the catalogue is
  // finished before the form file is opened.
  EXPECT_EQ(opened, (std::vector<std::string>{"PAFORMS.S91", "C:\\FED91\\PAFORMS.S91", "DE91.S91",
                                              "C:\\FED91\\DE91.S91"}));
}

// Either file missing is the frame's fatal stop: the reader says so and shows nothing.
TEST_F(CatalogueTest, AMissingCatalogueIsRefused) {
  put("DE91.S91", kTwelve);
  EXPECT_EQ(read_form_catalogue(), 0);
  EXPECT_EQ(message_row(), "");
}

TEST_F(CatalogueTest, AMissingTaxFormFileIsRefused) {
  put("PAFORMS.S91", "PA,Screens,S,0,\n");
  EXPECT_EQ(read_form_catalogue(), 0);
  EXPECT_EQ(message_row(), "");
}

TEST(FormEntry, NumbersOutsideTheTableGiveFormZero) {
  reset_program_data();
  // Addresses are compared, so the result must be entry 0 itself and not an equal copy.
  EXPECT_EQ(&form_entry(-1), &form_entry(0));
  EXPECT_EQ(&form_entry(12), &form_entry(0));
  EXPECT_EQ(&form_entry(11), &forms::form_table_state().entries[11]);
}

}  // namespace
}  // namespace forms
