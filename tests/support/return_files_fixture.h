/*
 * Runs the program in-process on a temporary drive C: and gives tests two routes to a return:
 * build one in memory, or write its file bytes by hand. SetUp installs a machine with a fixed
 * clock, starts the program, creates the work file and opens a new return. From there build_return
 * adds copies and fills them, and picture flattens the whole return into bytes, so that two
 * states, such as before saving and after loading, compare with ==. The record functions return
 * strings to be joined and stored with put. The helpers share the program's global state, and many
 * of them change which copy is current.
 */
#pragma once
// The program as start-up leaves it, on a private copy of the drive image, with a new
// return open and helpers that build returns of many copies, fill every field with a
// value of its own, take a picture of the whole return and craft return files record
// by record. Shared by the tests of saving and loading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compute/results_state.h"
#include "editor/support.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/messages.h"
#include "support/fake_console.h"
#include "support/test_support.h"

namespace returns_test {

using screen_test::FakeConsole;

// The text a message shows (without its class digit).
inline std::string message(int n) {
  return screen::message_text(n) + 1;
}

// Row 24, columns 3 to 53, without trailing blanks.
inline std::string message_row() {
  // Read from the program's own cells, not from what the console was last shown. A blank row gives
  // an empty string.
  std::string s = screen_test::row_text(24, 3, 53);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Field values and LinkBytes of every copy, the CopyTable (without work positions,
// which belong to the work file of one run), the results and the taxpayer's name.
struct ReturnPicture {
  // One byte string per copy, in CopyTable order: eight single-byte members, the line label, the
  // description, then for each field its link byte and its value.
  std::vector<std::vector<uint8_t>> copies;
  std::vector<int32_t> results;
  std::string taxpayer;
  bool operator==(const ReturnPicture&) const = default;
};

// Bytes a field's value occupies.
inline int value_size(const forms::FieldDescriptor& f) {
  // Only the low four bits of the type choose the size. A type A field of width 12 takes 13 bytes,
  // because the terminating zero is counted.
  switch (f.type & 0x0F) {
    case forms::kTypeA:
      return f.width + 1;
    case forms::kTypeB:
    case forms::kTypeY:
      return 1;
    case forms::kTypeI:
      return 2;
    default:
      return 4;
  }
}

// Return file records, byte by byte.
inline std::string le16(int v) {
  // Low byte first: 0x0123 becomes 23 01. The braces build a string of exactly two characters, so
  // zero bytes are kept.
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string le32(int32_t v) {
  std::string s;
  // The cast to unsigned makes the shift plain for negative values too: -1 becomes four FF bytes.
  for (int b = 0; b < 4; ++b) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  return s;
}
// The length word counts itself and the type byte as well as the payload, so a payload of 6 bytes
// gives a length of 9.
inline std::string record(char type, const std::string& payload) {
  return le16(static_cast<int>(payload.size()) + 3) + type + payload;
}
inline std::string header_record(const std::string& date = "03/15/92",
                                 const std::string& name = "ADAMS JOHN") {
  std::string payload = date.substr(0, 8) + "10:45" + name;
  // Date (8) and time (5) leave 25 characters for the name; resize pads a shorter name with blanks
  // and cuts a longer one.
  payload.resize(38, ' ');
  return record('H', payload);
}
struct CopyBytes {
  uint8_t form = 1, ordinal = 1, parent_form = 0, parent_ordinal = 0, parent_field = 0,
          parent_field2 = 0;
  // The explicit length keeps the terminating zero as the fourth byte; without it the string would
  // end after the three blanks.
  std::string line_label = std::string("   \0", 4);
  uint8_t next_copy = 0, depth = 0;
  std::string description = std::string(20, ' ');
  int32_t work_position = -1;
};
// The payload is 38 bytes when the label has 4 characters and the description 20. substr cuts
// longer text but does not pad shorter text, which would move the bytes after it.
inline std::string copy_record(const CopyBytes& c) {
  std::string p;
  p += static_cast<char>(c.form);
  p += static_cast<char>(c.ordinal);
  p += static_cast<char>(c.parent_form);
  p += static_cast<char>(c.parent_ordinal);
  p += static_cast<char>(c.parent_field);
  p += static_cast<char>(c.parent_field2);
  p += c.line_label.substr(0, 4);
  p += static_cast<char>(c.next_copy);
  p += static_cast<char>(c.depth);
  p += c.description.substr(0, 20);
  p += std::string(2, '\0');
  p += le32(c.work_position);
  return record('F', p);
}
// The value goes in as given, so the caller encodes it to suit the type, for instance with le16 or
// le32.
inline std::string field_record(int index, uint8_t type, uint8_t link, const std::string& value) {
  return record('D', le16(index) + static_cast<char>(type) + static_cast<char>(link) + value);
}
// The length word stays 3 although the results follow, so they lie outside the counted record.
// Missing results are written as zero and those beyond kResultSlots are dropped.
inline std::string end_record(const std::vector<int32_t>& results = {}) {
  std::string s = le16(3) + "S";
  for (int i = 0; i < compute::kResultSlots; ++i)
    s += le32(i < static_cast<int>(results.size()) ? results[i] : 0);
  return s;
}

class ReturnFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    test_support::make_drive_image(root_.path());
    std::filesystem::create_directories(root_.path() + "/RETURNS");
    auto machine = std::make_unique<platform::Machine>();
    auto fake = std::make_unique<FakeConsole>();
    // The raw pointer is taken before the move; the machine owns the console from then on.
    console = fake.get();
    machine->console = std::move(fake);
    machine->disk.mount('C', root_.path());
    // The same date and time that header_record writes by default.
    machine->clock.set_date("03/15/92");
    machine->clock.set_time("10:45:00");
    platform::install_machine(std::move(machine));
    // Drives count from 0 for A:, so 2 is C:. disk() reaches the installed machine, so this has to
    // come after install_machine.
    disk().set_current_drive(2);
    frame::start_up("C:\\PA91\\PA91");
    // Set after start_up, so these folders replace whatever start-up left in the options.
    auto& o = config::options_state().options;
    std::strcpy(o.ReturnDir, "C:\\RETURNS");
    std::strcpy(o.TempDir, "C:\\");
    std::strcpy(forms::work_file_state().WorkFilePath, "C:\\TEMP!.S91");
    config::options_state().WorkFileMode = 2;
    ASSERT_GE(forms::create_work_file(), 0);
    start_new_return();
  }

  // The fault hook goes first, so that a fault a test set up cannot hit the deletion. The work
  // file is deleted while the machine whose disk holds it is still installed.
  void TearDown() override {
    disk().set_fault_hook(nullptr);
    forms::delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
  }

  platform::Disk& disk() { return platform::machine().disk; }
  std::string returns_dir() const { return root_.path() + "/RETURNS"; }
  std::string host(const std::string& name) const { return returns_dir() + "/" + name; }
  bool exists(const std::string& name) const { return test_support::file_exists(host(name)); }
  std::string bytes_of(const std::string& name) const {
    return test_support::read_file(host(name));
  }
  void put(const std::string& name, const std::string& bytes) const {
    test_support::write_file(host(name), bytes);
  }
  // Files of the return folder, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(returns_dir()))
      names.push_back(e.path().filename().string());
    // directory_iterator gives entries in no particular order, so sorting is what lets a test
    // compare the list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The name is padded with blanks to 8 characters and then terminated; it must not be longer than
  // 8.
  static void set_name(const char* name) {
    std::memset(forms::work_file_state().ReturnName, ' ', 8);
    std::memcpy(forms::work_file_state().ReturnName, name, std::strlen(name));
    forms::work_file_state().ReturnName[8] = 0;
  }
  static void set_taxpayer(const char* name) {
    std::memset(forms::work_file_state().TaxpayerName, ' ', 25);
    std::memcpy(forms::work_file_state().TaxpayerName, name, std::strlen(name));
    forms::work_file_state().TaxpayerName[25] = 0;
  }

  // What the return menu's "1" does before the editor opens.
  static void start_new_return() {
    forms::reset_return_state();
    forms::copies_state().last_copy_index = 0;
    forms::definition_state().WorkingForm = 0;
    forms::records_state().resident_form = 0;
    ASSERT_EQ(forms::load_definition(forms::kPA40), 1);
    forms::clear_form(forms::kPA40);
    forms::CopyRecord& pa40 = forms::copies_state().CopyTable[0];
    // Zeroes the whole record first, so the parent, link and depth members not set below are 0.
    pa40 = forms::CopyRecord{};
    pa40.form = 1;
    pa40.ordinal = 1;
    std::memcpy(pa40.line_label, "   ", 4);
    std::memset(pa40.description, ' ', 20);
    pa40.work_position = -1;
  }

  // A form with a chain line (2 to 10), or a Statement on `field` of `parent`; the
  // new copy is current and empty. Returns its CopyTable index.
  static int add_copy(int form, int parent = 0, int field = 0) {
    // The parent is a CopyTable index and counts only for a Statement; other forms ignore both
    // parent and field.
    const int n = form == forms::kStatement ? editor::create_supporting_copy(form, parent, field)
                                            : forms::add_form(form);
    EXPECT_GT(n, 0) << "form " << form;
    if (n <= 0) return n;
    forms::load_definition(form);
    // clear_form is told the form but not the copy, so the new copy has to be switched in before
    // it is emptied.
    forms::switch_copy(form, n);
    forms::clear_form(form);
    return n;
  }

  static void make_current(int copy) {
    const int form = forms::copies_state().CopyTable[copy].form;
    ASSERT_EQ(forms::load_definition(form), 1);
    // A failed assertion returns from this helper only; the caller carries on, with the program's
    // message row in the test output.
    ASSERT_EQ(forms::switch_copy(form, copy), 1) << message_row();
  }

  // Gives every field of the copy a value of its own; every `empty_every`-th field
  // stays empty, and some of those carry a link to copy `link` (when not 0).
  static void fill_copy(int copy, int seed, int empty_every = 5, int link = 0) {
    make_current(copy);
    const int form = forms::copies_state().CopyTable[copy].form;
    auto& records = forms::records_state();
    const int count = forms::loaded_field_count(form);
    for (int j = 0; j < count; ++j) {
      const forms::FieldDescriptor& f = records.current_fields[j];
      // Fields that point at the scratch area get no value here, and picture leaves their value
      // out as well.
      if (f.storage == records.field_scratch || f.storage == nullptr) continue;
      if (j % empty_every == 0) {
        // With empty_every 5, fields 0, 5, 10 and so on stay empty, and of these 0, 10, 20 and so
        // on get the link.
        if (link != 0 && j % (2 * empty_every) == 0)
          records.current_link_bytes[j] = static_cast<uint8_t>(link);
        continue;
      }
      // Seed 3 and field 12 give 3012. Numbers of different copies stay apart as long as a copy
      // has fewer than 1000 fields.
      const int v = seed * 1000 + j;
      switch (f.type & 0x0F) {
        case forms::kTypeA: {
          std::string text = "S" + std::to_string(seed) + "F" + std::to_string(j) + " x";
          // "S3F12 x" is padded with blanks or cut to the field's width, so very narrow fields can
          // end up with equal text.
          text.resize(f.width, ' ');
          std::memcpy(f.storage, text.data(), f.width);
          f.storage[f.width] = 0;
          break;
        }
        case forms::kTypeB:
          *f.storage = form == forms::kPA40 && j == 16 ? '2' : static_cast<uint8_t>('A' + v % 26);
          break;
        case forms::kTypeY:
          *f.storage = v % 2 ? 'Y' : 'N';
          break;
        case forms::kTypeI:
          // Keeps the value between -15000 and 14999, within 16 bits: 3012 becomes -11988.
          forms::put_i16(f.storage, static_cast<int16_t>(v % 30000 - 15000));
          break;
        default:
          forms::put_i32(f.storage, v * 101 - 77777);
          break;
      }
    }
  }

  // A return of `statements` Statements on Schedule A lines, every other form, a
  // second copy of each two-copy form, all fields filled.
  static void build_return(int statements) {
    set_taxpayer("ADAMS JOHN Q");
    for (int f = 2; f <= 10; ++f) add_copy(f);
    add_copy(forms::kScheduleG);
    add_copy(forms::kScheduleUE);
    add_copy(forms::kScheduleUE2);
    const int schedule_a = forms::form_entry(forms::kScheduleA).first_copy;
    // The Statements go on fields 1, 3, 5 up to 19 and then start again, so the eleventh shares
    // its field with the first.
    for (int s = 0; s < statements; ++s) add_copy(forms::kStatement, schedule_a, 1 + 2 * (s % 10));
    // Runs once all copies exist; the seed is the copy index plus one, so the PA-40 is filled with
    // seed 1.
    for (int c = 0; c <= forms::copies_state().last_copy_index; ++c) fill_copy(c, c + 1);
    for (int i = 0; i < compute::kResultSlots; ++i)
      compute::results_state().ResultsTable[i] = 1000003 * (i + 1) - 17;
    make_current(0);
  }

  static ReturnPicture picture() {
    ReturnPicture p;
    const int last = forms::copies_state().last_copy_index;
    for (int c = 0; c <= last; ++c) {
      const forms::CopyRecord& r = forms::copies_state().CopyTable[c];
      std::vector<uint8_t> bytes;
      bytes.insert(bytes.end(), {r.form, r.ordinal, r.parent_form, r.parent_ordinal, r.parent_field,
                                 r.parent_field2, r.next_copy, r.depth});
      bytes.insert(bytes.end(), r.line_label, r.line_label + 4);
      bytes.insert(bytes.end(), r.description, r.description + 20);
      // Field values are read through the current copy, so every copy is switched in by turn, and
      // the last one is still current when the picture is returned.
      make_current(c);
      auto& records = forms::records_state();
      const int count = forms::loaded_field_count(r.form);
      for (int j = 0; j < count; ++j) {
        const forms::FieldDescriptor& f = records.current_fields[j];
        // The link byte is recorded even for scratch fields, whose value is then skipped.
        bytes.push_back(records.current_link_bytes[j]);
        if (f.storage == records.field_scratch) continue;
        bytes.insert(bytes.end(), f.storage, f.storage + value_size(f));
      }
      p.copies.push_back(bytes);
    }
    p.results.assign(compute::results_state().ResultsTable,
                     compute::results_state().ResultsTable + compute::kResultSlots);
    p.taxpayer = forms::work_file_state().TaxpayerName;
    return p;
  }

  FakeConsole* console = nullptr;

 private:
  test_support::TempDir root_;
};

}  // namespace returns_test
