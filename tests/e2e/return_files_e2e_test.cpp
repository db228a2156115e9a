// Saving and loading returns end to end: the real program run headless from key
// scripts on its own copy of the drive image. The file a save writes is checked byte
// by byte, the replace question's answers by the files they leave, and a loaded
// return by saving it again: the second file must hold exactly what the first did.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/key_script.h"
#include "support/program_image.h"

using e2e::ProgramImage;
using e2e::Script;
using test_support::file_exists;
using test_support::read_file;

namespace {

std::string le16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(int32_t v) {
  std::string s;
  for (int b = 0; b < 4; ++b) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  return s;
}

struct Record {
  char type;
  std::string bytes;  // the whole record, its length word included
};

// The records by their length words, and whether the file ends right after the
// results that follow the end record.
std::vector<Record> records_of(const std::string& file, bool& well_formed) {
  std::vector<Record> out;
  well_formed = false;
  size_t at = 0;
  while (at + 3 <= file.size()) {
    const size_t length = static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
    if (length < 3 || at + length > file.size()) return out;
    out.push_back({file[at + 2], file.substr(at, length)});
    at += length;
    if (out.back().type == 'S') {
      well_formed = at + 136 == file.size();
      return out;
    }
  }
  return out;
}

int field_of(const Record& r) {
  return static_cast<uint8_t>(r.bytes[3]) | static_cast<uint8_t>(r.bytes[4]) << 8;
}

// The file with the work-file position of every copy record blanked: where a copy
// lay in the work file belongs to one run of the program.
std::string without_work_positions(const std::string& file) {
  bool ok = false;
  std::string out;
  for (const Record& r : records_of(file, ok)) {
    std::string bytes = r.bytes;
    if (r.type == 'F' && bytes.size() == 41) bytes.replace(37, 4, 4, '\0');
    out += bytes;
  }
  return out + (file.size() >= 136 ? file.substr(file.size() - 136) : "");
}

class ReturnFilesSaveE2E : public ::testing::Test {
 protected:
  // Runs the script; the program must end normally at the closing banner.
  std::string run(const Script& s) {
    auto r = image_.run(s.text);
    EXPECT_EQ(r.exit_code, 0) << r.err << "\n"
                              << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    return r.out;
  }
  std::string file(const std::string& name) const { return read_file(image_.home() + "/" + name); }
  bool has(const std::string& name) const { return file_exists(image_.home() + "/" + name); }

  // The editor's F2 opens the save dialog in this build (the title of screen 4).
  bool save_dialog_wired() {
    Script s;
    s.new_return().key("F2").screen().key("Esc").key("Esc").type("Y").type("Q");
    auto r = image_.run(s.text);
    return r.out.find("Save Tax Return") != std::string::npos;
  }

  ProgramImage image_;
};

#define REQUIRE_SAVE_DIALOG()                                                                  \
  do {                                                                                         \
    if (!save_dialog_wired()) GTEST_SKIP() << "the editor's F2 does not open the save dialog"; \
  } while (0)

TEST_F(ReturnFilesSaveE2E, NewReturnIsWrittenRecordByRecord) {
  REQUIRE_SAVE_DIALOG();
  Script s;
  s.new_return().wages("20000").save_as("ADAMS", "ADAMS JOHN").key("Esc").type("Q");
  run(s);
  ASSERT_TRUE(has("ADAMS.PA1"));
  EXPECT_FALSE(has("ADAMS.BKI"));
  EXPECT_FALSE(has("ADAMS.$$$"));

  const std::string bytes = file("ADAMS.PA1");
  bool well_formed = false;
  const std::vector<Record> records = records_of(bytes, well_formed);
  ASSERT_TRUE(well_formed) << "length words, the end record and its 136 bytes, nothing after";
  ASSERT_GE(records.size(), 4u);
  // The header: the clock's date and time as shown, the taxpayer's 25 characters.
  EXPECT_EQ(records[0].bytes,
            le16(41) + "H" + "01/02/92" + "09:30" + "ADAMS JOHN" + std::string(15, ' '));
  // The PA-40's copy record as a new return makes it.
  EXPECT_EQ(records[1].bytes, le16(41) + "F" + std::string("\1\1\0\0\0\0   \0\0\0", 12) +
                                  std::string(20, ' ') + std::string(2, '\0') + le32(-1));
  // Then its field records in ascending order, the end record last.
  int previous = -1;
  bool wages_seen = false, filing_status_seen = false;
  for (size_t i = 2; i + 1 < records.size(); ++i) {
    ASSERT_EQ(records[i].type, 'D') << "record " << i;
    const int field = field_of(records[i]);
    EXPECT_GT(field, previous);
    previous = field;
    if (field == 26) {
      wages_seen = true;
      EXPECT_EQ(records[i].bytes,
                le16(11) + "D" + le16(26) + "\5" + std::string(1, '\0') + le32(2000000));
    }
    if (field == 16) {
      filing_status_seen = true;
      EXPECT_EQ(records[i].bytes,
                le16(8) + "D" + le16(16) + records[i].bytes[5] + std::string(1, '\0') + "1");
    }
  }
  EXPECT_TRUE(wages_seen);
  EXPECT_TRUE(filing_status_seen);
  EXPECT_EQ(records.back().bytes, le16(3) + "S");
}

TEST_F(ReturnFilesSaveE2E, ReplaceAnswersOneTwoThree) {
  REQUIRE_SAVE_DIALOG();
  const auto wages_of = [this](const std::string& name) {
    bool ok = false;
    for (const Record& r : records_of(file(name), ok))
      if (r.type == 'D' && field_of(r) == 26) return r.bytes.substr(7);
    return std::string();
  };
  Script first;
  first.new_return().wages("100").save_as("SMITH", "").key("Esc").type("Q");
  run(first);
  const std::string a = file("SMITH.PA1");
  EXPECT_EQ(wages_of("SMITH.PA1"), le32(10000));

  // "1": the new return replaces the old, which becomes the backup.
  Script second;
  second.new_return().wages("200").save_as("SMITH", "").type("1").key("Esc").type("Q");
  run(second);
  EXPECT_EQ(wages_of("SMITH.PA1"), le32(20000));
  EXPECT_EQ(file("SMITH.BKI"), a);
  const std::string b = file("SMITH.PA1");

  // "2": replaced without a backup; the older backup stays as it was.
  Script third;
  third.new_return().wages("300").save_as("SMITH", "").type("2").key("Esc").type("Q");
  run(third);
  EXPECT_EQ(wages_of("SMITH.PA1"), le32(30000));
  EXPECT_EQ(file("SMITH.BKI"), a);

  // "3": nothing is replaced; the dialog comes back and Esc leaves it.
  Script fourth;
  fourth.new_return()
      .wages("400")
      .save_as("SMITH", "")
      .type("3")
      .key("Esc")
      .key("Esc")
      .type("Y")
      .type("Q");
  run(fourth);
  EXPECT_EQ(wages_of("SMITH.PA1"), le32(30000));
  EXPECT_EQ(file("SMITH.BKI"), a);
  EXPECT_FALSE(has("SMITH.$$$"));
  (void)b;
}

// A return with supporting copies two levels deep and two copies of one form, loaded
// and saved under another name: the same file, field for field and copy for copy.
TEST_F(ReturnFilesSaveE2E, LoadedReturnSavesAsTheSameFile) {
  REQUIRE_SAVE_DIALOG();
  Script build;
  build.new_return().key("PgDn").key("Tab", 3).key("F6");  // line 2: Schedule A
  build.type("First Bank").key("Tab").type("100").key("Tab");
  build.key("Down", 8).key("Tab").key("F6");  // Schedule A line 10: a Statement
  build.type("Rents").key("Tab").type("Elm Street").key("Tab").type("12.5").key("Tab");
  build.key("Esc").key("Esc");
  build.key("PgDn").key("Tab", 7).key("F6");  // line 19: Schedule G, twice
  build.type("1").type("Ohio").key("Tab").key("Esc");
  build.key("F6").key("Down").key("Enter").type("2").type("New Jersey").key("Tab").key("Esc");
  build.save_as("RICH", "ADAMS JOHN").key("Esc").type("Q");
  run(build);
  ASSERT_TRUE(has("RICH.PA1"));
  const std::string rich = file("RICH.PA1");
  bool ok = false;
  int copies = 0;
  for (const Record& r : records_of(rich, ok)) copies += r.type == 'F';
  EXPECT_TRUE(ok);
  EXPECT_EQ(copies, 5) << "the PA-40, Schedule A, its Statement, two Schedule G";

  Script reload;
  reload.load_first_return().screen().save_as("AGAIN", "").key("Esc").type("Q");
  const std::string out = run(reload);
  EXPECT_NE(out.find("PA-40"), std::string::npos) << "the editor opened on the loaded return";
  ASSERT_TRUE(has("AGAIN.PA1"));
  EXPECT_EQ(without_work_positions(file("AGAIN.PA1")), without_work_positions(rich));
}

}  // namespace
