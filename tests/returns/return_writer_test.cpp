// The return file as written: the records byte for byte, which fields get a record,
// and the whole of a large return read back exactly as it was.
#include "returns/return_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/return_list.h"
#include "dialogs/save_dialog.h"
#include "returns/return_reader.h"
#include "support/return_files_fixture.h"

namespace returns_test {
namespace {

using namespace returns;

// The records of a return file, walked by their length words; the end record's
// results are kept apart.
struct Walked {
  std::vector<std::string> records;  // each with its length word
  std::string results;
  bool well_formed = true;
};

Walked walk(const std::string& file) {
  Walked w;
  size_t at = 0;
  while (at < file.size()) {
    if (at + 3 > file.size()) {
      w.well_formed = false;
      break;
    }
    const size_t length = static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
    if (length < 3 || at + length > file.size()) {
      w.well_formed = false;
      break;
    }
    w.records.push_back(file.substr(at, length));
    at += length;
    if (w.records.back()[2] == 'S') {
      w.results = file.substr(at, 136);
      at += 136;
      if (at != file.size() || w.results.size() != 136) w.well_formed = false;
      break;
    }
  }
  return w;
}

class ReturnWriterTest : public ReturnFilesTest {
 protected:
  std::string write_file_bytes(const char* time_shown = nullptr) {
    EXPECT_EQ(write_return_file("C:\\RETURNS\\OUT.$$$", {.time_shown = time_shown}).status,
              SaveStatus::saved)
        << message_row();
    return bytes_of("OUT.$$$");
  }
  uint8_t pa40_type(int field) { return forms::definition_state().form_fields[field].type; }
};

TEST_F(ReturnWriterTest, EmptyReturnIsHeaderCopyFilingStatusAndEnd) {
  set_taxpayer("ADAMS JOHN");
  const std::string file = write_file_bytes();

  forms::load_definition(1);
  std::string expected =
      le16(41) + "H" + "03/15/92" + "10:45" + "ADAMS JOHN" + std::string(15, ' ');
  expected += copy_record(CopyBytes{});
  // Only the filing status, "1" after clearing, has a value.
  expected += le16(8) + "D" + le16(16) + static_cast<char>(pa40_type(16)) + '\0' + "1";
  expected += end_record();
  EXPECT_EQ(file, expected);
}

TEST_F(ReturnWriterTest, HeaderTakesTheTimeLastShownOnTheClockRow) {
  EXPECT_EQ(write_file_bytes("08:05").substr(3, 13), "03/15/9208:05");
  EXPECT_EQ(write_file_bytes("").substr(3, 13), "03/15/9210:45") << "none shown: the clock's";
  // The save dialog's save gives the time shown on the clock row.
  std::strcpy(screen::screen_state().last_time, "08:06");
  set_name("CLOCK");
  ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1);
  EXPECT_EQ(bytes_of("CLOCK.PA1").substr(3, 13), "03/15/9208:06");
}

// A field gets its record when it has a value or a supporting copy.
TEST_F(ReturnWriterTest, FieldRecordsByTypeAndLink) {
  const int a = add_copy(forms::kScheduleA);
  make_current(a);
  auto& records = forms::records_state();
  forms::FieldDescriptor* f = records.current_fields;
  const int width0 = f[0].width;
  // Field 0: a text; field 2: blank text with a link; field 3: amount 0 with a link;
  // field 5: amount; field 4: blank without a link (no record).
  std::memset(f[0].storage, ' ', width0);
  std::memcpy(f[0].storage, "SAVINGS  BANK", 13);
  records.current_link_bytes[2] = 7;
  records.current_link_bytes[3] = 7 | 0x80;
  forms::put_i32(f[5].storage, -123456);

  const std::string file = write_file_bytes();
  const Walked w = walk(file);
  ASSERT_TRUE(w.well_formed);
  std::vector<std::string> schedule_a;
  bool in_a = false;
  for (const std::string& r : w.records) {
    if (r[2] == 'F')
      in_a = static_cast<uint8_t>(r[3]) == forms::kScheduleA;
    else if (in_a && r[2] == 'D')
      schedule_a.push_back(r);
  }
  std::string text(f[0].storage, f[0].storage + width0);
  const std::vector<std::string> expected = {
      le16(7 + width0 + 1) + "D" + le16(0) + static_cast<char>(f[0].type) + '\0' + text + '\0',
      le16(7) + "D" + le16(2) + static_cast<char>(f[2].type) + '\7',
      le16(11) + "D" + le16(3) + static_cast<char>(f[3].type) + '\x87' + le32(0),
      le16(11) + "D" + le16(5) + static_cast<char>(f[5].type) + '\0' + le32(-123456),
  };
  EXPECT_EQ(schedule_a, expected);
}

TEST_F(ReturnWriterTest, TextWithBlanksInsideCountsAsEmptyOnlyWhenAllBlank) {
  const int a = add_copy(forms::kScheduleA);
  make_current(a);
  forms::FieldDescriptor* f = forms::records_state().current_fields;
  // One character short of all blanks: written.
  std::memset(f[0].storage, ' ', f[0].width);
  f[0].storage[f[0].width / 2] = 'X';
  // A text that ends early with nothing but blanks: its blanks fall short of the width,
  // so it is written too.
  std::memset(f[2].storage, ' ', 3);
  f[2].storage[3] = 0;
  const Walked w = walk(write_file_bytes());
  int records_for_a = 0;
  bool in_a = false;
  for (const std::string& r : w.records) {
    if (r[2] == 'F')
      in_a = static_cast<uint8_t>(r[3]) == forms::kScheduleA;
    else if (in_a && r[2] == 'D')
      ++records_for_a;
  }
  EXPECT_EQ(records_for_a, 2);
}

// Every copy in CopyTable order, each followed by its fields in ascending order, and
// nothing after the results.
TEST_F(ReturnWriterTest, LargeReturnIsWrittenInCopyAndFieldOrder) {
  build_return(20);
  const int last = forms::copies_state().last_copy_index;
  const std::string file = write_file_bytes();
  const Walked w = walk(file);
  ASSERT_TRUE(w.well_formed);
  ASSERT_FALSE(w.records.empty());
  EXPECT_EQ(w.records.front()[2], 'H');
  EXPECT_EQ(w.records.back(), le16(3) + "S");

  int copy = -1, previous_field = -1;
  for (size_t i = 1; i + 1 < w.records.size(); ++i) {
    const std::string& r = w.records[i];
    if (r[2] == 'F') {
      ++copy;
      ASSERT_LE(copy, last);
      ASSERT_EQ(r.size(), 41u);
      uint8_t expected[38];
      encode_copy_record(forms::copies_state().CopyTable[copy], expected);
      EXPECT_EQ(r.substr(3), std::string(reinterpret_cast<char*>(expected), 38)) << "copy " << copy;
      previous_field = -1;
      continue;
    }
    ASSERT_EQ(r[2], 'D');
    ASSERT_GE(copy, 0);
    const int field = static_cast<uint8_t>(r[3]) | static_cast<uint8_t>(r[4]) << 8;
    EXPECT_GT(field, previous_field) << "copy " << copy;
    previous_field = field;
  }
  EXPECT_EQ(copy, last);
  std::string results;
  for (int i = 0; i < compute::kResultSlots; ++i)
    results += le32(compute::results_state().ResultsTable[i]);
  EXPECT_EQ(w.results, results);
}

// Writing reads the copies back through the work file but changes nothing, and the
// form and copy that were current are current again.
TEST_F(ReturnWriterTest, SavingLeavesTheReturnAsItWas) {
  build_return(10);
  const int ue1 = forms::form_entry(forms::kScheduleUE).first_copy;
  const int g2 = forms::form_entry(forms::kScheduleG).last_copy;
  const ReturnPicture before = picture();
  make_current(ue1);
  make_current(g2);
  ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 0) << "no name yet: invalid filename";
  EXPECT_EQ(message_row(), message(6));
  set_name("ADAMS");
  ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
  EXPECT_EQ(forms::records_state().current_form, forms::kScheduleG);
  EXPECT_EQ(forms::form_entry(forms::kScheduleG).current_copy, g2);
  EXPECT_EQ(forms::form_entry(forms::kScheduleUE).current_copy, ue1);
  EXPECT_EQ(picture(), before);
}

struct RoundTrip {
  const char* name;
  int statements;
  int work_file_mode;
};
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.name;
}

class ReturnRoundTripTest : public ReturnWriterTest,
                            public ::testing::WithParamInterface<RoundTrip> {};

// Every field of every copy, every LinkBytes entry, the CopyTable, the results and the
// taxpayer's name come back exactly.
TEST_P(ReturnRoundTripTest, LoadGivesBackWhatWasSaved) {
  config::options_state().WorkFileMode = GetParam().work_file_mode;
  build_return(GetParam().statements);
  const int copies = forms::copies_state().last_copy_index + 1;
  const ReturnPicture before = picture();
  set_name("ROUND");
  ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
  EXPECT_EQ(listing(), std::vector<std::string>{"ROUND.PA1"});

  // What the return menu does before loading: the identity cleared, a fresh work file.
  forms::reset_return_state();
  forms::create_work_file();
  for (int i = 0; i < compute::kResultSlots; ++i) compute::results_state().ResultsTable[i] = 0;
  set_name("ROUND");
  ASSERT_EQ(dialogs::load_named_return(), 1) << message_row();
  EXPECT_EQ(forms::copies_state().last_copy_index + 1, copies);
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(forms::form_entry(forms::kScheduleG).copy_count, 2);
  EXPECT_EQ(forms::form_entry(forms::kStatement).copy_count, GetParam().statements);
}

INSTANTIATE_TEST_SUITE_P(Returns, ReturnRoundTripTest,
                         ::testing::Values(RoundTrip{"FewCopiesMode2", 3, 2},
                                           RoundTrip{"FullTableMode2", 87, 2},
                                           RoundTrip{"FullTableMode1", 87, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace returns_test

namespace returns_test {
namespace {

// The temporary file of a save is created fresh: whatever lies at its name (a
// leftover, a symbolic link, a hard link planted to a file elsewhere) is removed, and
// no file outside the return folder ever receives the return.
TEST_F(ReturnWriterTest, PlantedTemporaryEntriesNeverReceiveTheReturn) {
  const std::string outside =
      std::filesystem::path(returns_dir()).parent_path().string() + "/OUTSIDE.TXT";
  for (const char* planted : {"leftover", "symbolic link", "hard link"}) {
    SCOPED_TRACE(planted);
    std::filesystem::remove(host("PLANT.$$$"));
    test_support::write_file(outside, "not a return");
    if (std::string(planted) == "leftover")
      put("PLANT.$$$", "an old temporary file");
    else if (std::string(planted) == "symbolic link")
      std::filesystem::create_symlink(outside, host("PLANT.$$$"));
    else
      std::filesystem::create_hard_link(outside, host("PLANT.$$$"));
    set_name("PLANT");
    ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
    EXPECT_EQ(test_support::read_file(outside), "not a return");
    EXPECT_FALSE(exists("PLANT.$$$"));
    EXPECT_FALSE(std::filesystem::is_symlink(host("PLANT.PA1")));
    EXPECT_TRUE(walk(bytes_of("PLANT.PA1")).well_formed);
    std::filesystem::remove(host("PLANT.PA1"));
  }
}

// Returns hold social security numbers and incomes: the user alone may read them.
TEST_F(ReturnWriterTest, SavedReturnAndBackupAreTheUsersAlone) {
  namespace fs = std::filesystem;
  set_name("PRIVATE");
  ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
  console->keys.push_back(screen_test::ch('1'));  // replace it, keep a backup
  ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
  for (const char* name : {"PRIVATE.PA1", "PRIVATE.BKI"}) {
    ASSERT_TRUE(exists(name)) << name;
    EXPECT_EQ(fs::status(host(name)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << name;
  }
}

// Two programs saving the same name in one folder take turns: while one writes and
// places its file, the other cannot take the folder's save lock.
TEST_F(ReturnWriterTest, ASaveHoldsTheFolderUntilItsFileIsInPlace) {
  platform::Disk other;
  other.mount('C', std::filesystem::path(returns_dir()).parent_path().string());
  std::vector<std::string> busy_during;
  platform::machine().disk.set_fault_hook([&](platform::DiskOp op, const std::string& path) {
    const int token = other.lock_directory("C:\\RETURNS\\X", 0);
    if (token >= 0)
      other.release(token);
    else if (op == platform::DiskOp::write || op == platform::DiskOp::rename)
      busy_during.push_back(path);
    return 0;
  });
  set_name("TURNS");
  ASSERT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
  platform::machine().disk.set_fault_hook(nullptr);
  EXPECT_FALSE(busy_during.empty()) << "the folder was free while the save wrote";
  for (const std::string& p : busy_during) EXPECT_NE(p.find("TURNS"), std::string::npos) << p;
  const int token = other.lock_directory("C:\\RETURNS\\X", 0);
  EXPECT_GE(token, 0) << "the save gave the folder back";
  other.release(token);
}

}  // namespace
}  // namespace returns_test
