// The form editor in-process, on the shipped screens and tax forms: the work-space
// check and the new return, copy descriptions, the Statement's heading and total, and
// the editor's keys, menus and lists driven by queued keys.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compute/recalculate.h"
#include "editor/support.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "frame/new_return.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"
#include "support/fake_console.h"
#include "support/started_program.h"
#include "support/test_support.h"

namespace {

using forms_test::g_free_bytes;
using forms_test::StrictConsole;

using screen_test::ch;
using screen_test::key;
using screen_test::row_text;
using enum screen::KeyCode;

constexpr uint16_t alt_page(int n) {  // Alt-1 .. Alt-9, Alt-0, Alt-minus, Alt-equals
  return key(static_cast<screen::KeyCode>(screen::kKeyAlt1 + n - 1));
}

const uint8_t* pa40() {
  return forms::records_state().pa40_record;
}
int32_t pa40_amount(int field) {
  return forms::get_i32(pa40() + forms::record_layout(forms::kPA40)->fields[field].offset);
}

// The program started on a private drive C: image (start-up as the program runs it).
class EditorTest : public forms_test::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    if (HasFatalFailure()) return;
  }

  // A new return as the return menu's "1" starts it; the editor runs on the keys
  // queued and the looks scheduled, and returns when they leave it.
  int run_new_return() {
    EXPECT_EQ(frame::check_work_space('1'), 1);
    forms::reset_return_state();
    return frame::start_new_return(forms::kPA40);
  }
  // A new return open, the editor left at once.
  void open_return() {
    console->keys.push_back(key(kKeyEsc));
    ASSERT_EQ(run_new_return(), 1);
    ASSERT_EQ(forms::load_definition(forms::kPA40), 1);
  }

  void keys(std::initializer_list<uint16_t> k) { console->keys.insert(console->keys.end(), k); }
  void type(const std::string& text) { console->type(text); }
  // Once the program waits for a key with none left: `look`, then the next keys.
  void then(std::function<void()> look, std::vector<uint16_t> next) {
    console->idle_actions.push_back([this, look, next] {
      look();
      console->keys.insert(console->keys.end(), next.begin(), next.end());
    });
  }

  static std::string message(int n) { return screen::message_text(n) + 1; }
  static bool row24_shows(int n) { return row_text(24).find(message(n)) != std::string::npos; }
  static std::string page_number() { return row_text(24, 69, 79); }
  // The PA-40 field's place on the screen, its width long.
  static std::string shown(int field) {
    const forms::FieldDescriptor& f = forms::definition_state().form_fields[field];
    return row_text(f.row, f.column, f.column + f.width - 1);
  }
  static char mark_of(int field) {
    const forms::FieldDescriptor& f = forms::definition_state().form_fields[field];
    return static_cast<char>(screen::read_char(f.row, f.column - 3));
  }
};

// --- the work-space check and the new return ---

TEST_F(EditorTest, WorkSpaceNeededForNewAndLoadedReturns) {
  struct Case {
    int32_t free;
    char kind;
    int result;
  } cases[] = {
      {20000, '1', 1}, {19999, '1', 0}, {15000, '2', 1},
      {15000, '1', 0}, {12000, '2', 1}, {11999, '2', 0},
  };
  for (const Case& c : cases) {
    g_free_bytes = c.free;
    screen::clear_message_line();
    EXPECT_EQ(frame::check_work_space(c.kind), c.result) << c.free << " " << c.kind;
    EXPECT_EQ(row24_shows(3), c.result == 0) << c.free << " " << c.kind;
    EXPECT_GT(forms::work_file_state().WorkFileHandle, 0) << "the file stays open either way";
  }
}

TEST_F(EditorTest, WorkFileIsFreshEveryTimeAndNotMadeInModeOne) {
  const std::string work = tmp_.file("PA91/TEMP!.S91");
  ASSERT_STREQ(forms::work_file_state().WorkFilePath, "C:\\PA91\\TEMP!.S91");
  test_support::write_file(work, "planted by someone else");
  ASSERT_EQ(frame::check_work_space('1'), 1);
  EXPECT_EQ(test_support::read_file(work), "") << "a file found at the name is never reused";
  const int first = forms::work_file_state().WorkFileHandle;
  ASSERT_EQ(frame::check_work_space('2'), 1);
  EXPECT_GT(forms::work_file_state().WorkFileHandle, 0);
  EXPECT_TRUE(first > 0);

  forms::delete_work_file();
  ASSERT_FALSE(test_support::file_exists(work));
  config::options_state().WorkFileMode = 1;
  g_free_bytes = 0;
  EXPECT_EQ(frame::check_work_space('1'), 1) << "mode 1 makes no file and tests no space";
  EXPECT_FALSE(test_support::file_exists(work));
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, -1);
}

TEST_F(EditorTest, WorkFileThatCannotBeMadeGivesMessageOneOrSeven) {
  // A temp directory on a drive that does not exist: no critical error, message 1.
  std::strcpy(forms::work_file_state().WorkFilePath, "Q:\\TEMP!.S91");
  config::options_state().options.TempDir[0] = 'Q';
  EXPECT_EQ(frame::check_work_space('1'), 0);
  EXPECT_TRUE(row24_shows(1)) << row_text(24);
  // A mapped drive whose folder is missing is not ready: a critical error, message 7.
  platform::machine().disk.mount('D', tmp_.file("no-such-folder"));
  std::strcpy(forms::work_file_state().WorkFilePath, "D:\\TEMP!.S91");
  config::options_state().options.TempDir[0] = 'D';
  screen::clear_message_line();
  EXPECT_EQ(frame::check_work_space('1'), 0);
  EXPECT_TRUE(row24_shows(7)) << row_text(24);
}

TEST_F(EditorTest, NewReturnStartsWithThePa40AsEntryZero) {
  forms::copies_state().last_copy_index = 7;  // left from a return before
  forms::form_entry(forms::kScheduleA).copy_count = 1;
  std::string title, result_line;
  then(
      [&] {
        title = row_text(1, 20, 60);
        result_line = row_text(24, 1, 53);
      },
      {key(kKeyEsc)});
  EXPECT_EQ(run_new_return(), 1);
  const forms::CopyRecord& e = forms::copies_state().CopyTable[0];
  EXPECT_EQ(e.form, forms::kPA40);
  EXPECT_EQ(e.ordinal, 1);
  EXPECT_EQ(e.parent_form, 0);
  EXPECT_EQ(e.depth, 0);
  EXPECT_EQ(e.next_copy, 0);
  EXPECT_STREQ(e.line_label, "   ");
  EXPECT_EQ(std::string(e.description), std::string(20, ' '));
  EXPECT_EQ(e.work_position, -1);
  EXPECT_EQ(forms::copies_state().last_copy_index, 0);
  EXPECT_EQ(forms::form_entry(forms::kScheduleA).copy_count, 0);
  EXPECT_EQ(forms::form_entry(forms::kPA40).copy_count, 1);
  EXPECT_NE(title.find(forms::form_entry(forms::kPA40).title), std::string::npos) << title;
  EXPECT_NE(result_line.find("TAX = "), std::string::npos) << result_line;
  EXPECT_NE(result_line.find("BALANCE DUE = "), std::string::npos) << result_line;
}

TEST_F(EditorTest, ContinueNeedsAnOpenReturn) {
  EXPECT_EQ(frame::continue_return(), 0);
  EXPECT_TRUE(row24_shows(12));
  open_return();
  console->keys.push_back(key(kKeyEsc));
  EXPECT_EQ(frame::continue_return(), 1);
  EXPECT_TRUE(console->keys.empty());
}

// --- descriptions, the Statement's heading and total ---

TEST_F(EditorTest, CopyDescriptionsComeFromTheFormsRecord) {
  open_return();
  auto set_text = [](uint8_t* p, const char* text, int room) {
    std::memset(p, ' ', room - 1);
    std::memcpy(p, text, std::strlen(text));
    p[room - 1] = 0;
  };
  const auto* layout = forms::record_layout(forms::kPA40);
  set_text(forms::records_state().pa40_record + layout->fields[0].offset,
           "JOHN QUINCY TAXPAYER-SMITH", 26);
  set_text(forms::records_state().pa40_record + layout->fields[4].offset, "MARY SPOUSE", 26);

  struct Case {
    const char* name;
    int form;
    int offset;          // where the text goes in the form's record; -1: none
    const char* text;    // the text there
    char owner;          // UE and UE2: offset 0
    const char* expect;  // 20 characters
  } cases[] = {
      {"Schedule G: its state", forms::kScheduleG, 1, "Ohio", 0, "Ohio                "},
      {"Schedule UE of the taxpayer", forms::kScheduleUE, -1, "", '1', "JOHN QUINCY TAXPAYER"},
      {"Schedule UE of the spouse", forms::kScheduleUE, -1, "", '2', "MARY SPOUSE         "},
      {"Schedule UE2 of the taxpayer", forms::kScheduleUE2, -1, "", '1', "JOHN QUINCY TAXPAYER"},
      {"Statement: its description", forms::kStatement, 41, "Rents from the house on Elm Street", 0,
       "Rents from the house"},
      {"single-copy form: blanks", forms::kScheduleA, 0, "First Bank", 0, "                    "},
  };
  for (const Case& c : cases) {
    forms::load_definition(forms::kPA40);
    const int field = c.form == forms::kStatement    ? 44
                      : c.form == forms::kScheduleA  ? 33
                      : c.form == forms::kScheduleG  ? 55
                      : c.form == forms::kScheduleUE ? 29
                                                     : 30;
    const int copy = editor::create_supporting_copy(c.form, 0, field);
    ASSERT_GE(copy, 1) << c.name;
    ASSERT_EQ(forms::load_definition(c.form), 1);
    if (forms::form_entry(c.form).current_copy == 0) forms::clear_form(c.form);
    forms::switch_copy(c.form, copy);
    uint8_t* record = forms::records_state().FormRecordBuffer;
    if (c.offset >= 0) std::memcpy(record + c.offset, c.text, std::strlen(c.text) + 1);
    if (c.owner != 0) record[0] = static_cast<uint8_t>(c.owner);
    std::memcpy(forms::copies_state().CopyTable[copy].description, "xxxxxxxxxxxxxxxxxxxx", 20);
    editor::update_copy_description(c.form, copy);
    EXPECT_EQ(std::string(forms::copies_state().CopyTable[copy].description), c.expect) << c.name;
  }
}

TEST_F(EditorTest, StatementHeadingIsTitleLineAndLabelCutToForty) {
  open_return();
  // Titles of a given length (the catalogue's titles are at most 40 characters).
  struct Case {
    int title_length;
    const char* line_label;
    std::string expect_after_title;
  } cases[] = {
      {10, "10", " Line 10"}, {32, "12", " Line 12"},  // exactly 40
      {33, "12", " Line 1"},  // one too many: the label's last character goes
      {34, "8", " Line "},    // the label is lost
      {38, "1a", " L"},       {40, "3", ""},
  };
  const int copy = editor::create_supporting_copy(forms::kStatement, 0, 44);
  ASSERT_EQ(forms::load_definition(forms::kStatement), 1);
  forms::clear_form(forms::kStatement);
  forms::switch_copy(forms::kStatement, copy);
  for (const Case& c : cases) {
    const std::string title(static_cast<size_t>(c.title_length), 'T');
    forms::form_entry(forms::kScheduleB).title = title.c_str();
    forms::CopyRecord& r = forms::copies_state().CopyTable[copy];
    r.parent_form = forms::kScheduleB;
    std::memset(r.line_label, 0, sizeof r.line_label);
    std::strncpy(r.line_label, c.line_label, 3);
    std::memset(forms::records_state().FormRecordBuffer, '#', 41);
    editor::write_statement_heading(copy);
    const char* heading = reinterpret_cast<const char*>(forms::records_state().FormRecordBuffer);
    EXPECT_EQ(std::string(heading), title + c.expect_after_title) << c.title_length;
    EXPECT_LE(std::strlen(heading), 40u);
    for (size_t i = std::strlen(heading); i < 41; ++i)
      ASSERT_EQ(heading[i], 0) << "nothing of the old heading stays after its end";
  }
}

TEST_F(EditorTest, StatementTotalAddsAllFortyFiveAmounts) {
  open_return();
  const int copy = editor::create_supporting_copy(forms::kStatement, 0, 44);
  ASSERT_EQ(forms::load_definition(forms::kStatement), 1);
  forms::clear_form(forms::kStatement);
  forms::switch_copy(forms::kStatement, copy);
  const auto* layout = forms::record_layout(forms::kStatement);
  uint8_t* record = forms::records_state().FormRecordBuffer;
  // One amount on each page, and a negative one.
  forms::put_i32(record + layout->fields[4].offset, 1250);
  forms::put_i32(record + layout->fields[37].offset, 725);
  forms::put_i32(record + layout->fields[98].offset, -100);
  EXPECT_EQ(editor::update_statement_total(), 1875);
  EXPECT_EQ(forms::get_i32(record + layout->fields[1].offset), 1875);
  EXPECT_EQ(forms::get_i32(record + layout->fields[67].offset), 1875) << "every page's total";
}

// --- the editor's keys ---

TEST_F(EditorTest, PageKeysAndAltJumps) {
  std::vector<std::string> pages;
  auto look = [&] { pages.push_back(page_number()); };
  keys({alt_page(9)});
  then(look, {alt_page(2)});
  then(look, {alt_page(12)});   // Alt-equals
  then(look, {key(kKeyPgDn)});  // past the last page: page 1
  then(look, {key(kKeyPgUp)});  // before page 1: the last page
  then(look, {alt_page(1), key(kKeyPgDn)});
  then(look, {key(kKeyEsc)});
  run_new_return();
  EXPECT_EQ(pages, (std::vector<std::string>{"PG  3 of  3", "PG  2 of  3", "PG  3 of  3",
                                             "PG  1 of  3", "PG  3 of  3", "PG  2 of  3"}));
}

TEST_F(EditorTest, TypedAmountIsStoredCheckedAndCountedAsAChange) {
  std::string tax_line;
  keys({key(kKeyPgDn)});
  type("20000");
  keys({key(kKeyTab), key(kKeyF4)});
  then([&] { tax_line = row_text(24, 1, 53); }, {key(kKeyEsc), ch('Y')});
  run_new_return();
  EXPECT_EQ(pa40_amount(26), 2000000);
  EXPECT_EQ(pa40_amount(46), 42000);
  EXPECT_NE(tax_line.find("420.00"), std::string::npos) << tax_line;
  EXPECT_EQ(forms::records_state().ReturnSaved, 0);
}

TEST_F(EditorTest, QuittingAsksOnlyWithUnsavedChanges) {
  // No change: Esc leaves at once.
  keys({key(kKeyEsc)});
  EXPECT_EQ(run_new_return(), 1);
  EXPECT_TRUE(console->keys.empty());

  // A change: the question; No stays in the editor, Yes leaves.
  std::string question, after_no;
  keys({key(kKeyPgDn)});
  type("5");
  keys({key(kKeyTab), key(kKeyEsc)});
  then([&] { question = row_text(11); }, {ch('N')});
  then([&] { after_no = page_number(); }, {key(kKeyF10), ch('Y')});
  EXPECT_EQ(run_new_return(), 1);
  EXPECT_NE(question.find("OK to quit without saving tax return?"), std::string::npos) << question;
  EXPECT_EQ(after_no, "PG  2 of  3");
  EXPECT_TRUE(console->keys.empty());

  // A supporting form is left without the question, even with changes.
  open_return();
  forms::records_state().ReturnSaved = 0;
  const int schedule = editor::create_supporting_copy(forms::kScheduleA, 0, 33);
  console->keys = {key(kKeyEsc)};
  EXPECT_EQ(editor::edit_copy(schedule), 1);
  EXPECT_TRUE(console->keys.empty());
}

TEST_F(EditorTest, OverrideToggleOnlyWhereTheLineShowsCOrO) {
  char before = 0, on = 0, off = 0, other = 0;
  uint8_t link_on = 0, link_off = 0, link_other = 0;
  keys({key(kKeyPgDn)});  // line 1a, field 26, marked "C"
  then([&] { before = mark_of(26); }, {key(kKeyF9)});
  then(
      [&] {
        on = mark_of(26);
        link_on = forms::records_state().link_bytes[forms::kPA40][26];
      },
      {key(kKeyF9)});
  then(
      [&] {
        off = mark_of(26);
        link_off = forms::records_state().link_bytes[forms::kPA40][26];
      },
      // Line 5a (field 39) has no mark: F9 does nothing.
      {key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyTab),
       key(kKeyTab), key(kKeyTab), key(kKeyF9)});
  then(
      [&] {
        other = mark_of(39);
        link_other = forms::records_state().link_bytes[forms::kPA40][39];
      },
      {key(kKeyEsc)});
  run_new_return();
  EXPECT_EQ(before, 'C');
  EXPECT_EQ(on, 'O');
  EXPECT_EQ(link_on, 0x80);
  EXPECT_EQ(off, 'C');
  EXPECT_EQ(link_off, 0);
  EXPECT_EQ(other, ' ');
  EXPECT_EQ(link_other, 0);
}

// The toggle goes by the line's mark in the form and its link byte: a cell
// overwritten on the screen neither blocks it nor opens another line to it.
TEST_F(EditorTest, OverrideToggleGoesByTheFormNotByTheScreenCell) {
  auto cover_mark = [](int field, char c) {
    const forms::FieldDescriptor& f = forms::definition_state().form_fields[field];
    screen::put_char(f.row, f.column - 3, static_cast<uint8_t>(c));
  };
  uint8_t link_on = 0, link_other = 0;
  keys({key(kKeyPgDn)});  // line 1a, field 26, marked "C"
  then([&] { cover_mark(26, ' '); }, {key(kKeyF9)});
  then(
      [&] {
        link_on = forms::records_state().link_bytes[forms::kPA40][26];
        cover_mark(39, 'C');
      },
      // Line 5a (field 39) has no mark.
      {key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyTab),
       key(kKeyTab), key(kKeyTab), key(kKeyF9)});
  then([&] { link_other = forms::records_state().link_bytes[forms::kPA40][39]; }, {key(kKeyEsc)});
  run_new_return();
  EXPECT_EQ(link_on, 0x80);
  EXPECT_EQ(link_other, 0);
}

TEST_F(EditorTest, StatementTotalFollowsEveryFieldLeft) {
  open_return();
  const int copy = editor::create_supporting_copy(forms::kStatement, 0, 44);
  std::string total_after_one, total_after_two, heading;
  type("Rents");
  keys({key(kKeyTab)});
  type("Elm Street");
  keys({key(kKeyTab)});
  type("12.5");
  keys({key(kKeyTab)});
  std::vector<uint16_t> second_line;
  for (char c : std::string("Oak Street")) second_line.push_back(ch(c));
  second_line.push_back(key(kKeyTab));
  for (char c : std::string("7.25")) second_line.push_back(ch(c));
  second_line.push_back(key(kKeyTab));
  then(
      [&] {
        total_after_one = shown(1);
        heading = shown(0);
      },
      second_line);
  then([&] { total_after_two = shown(1); }, {key(kKeyEsc)});
  EXPECT_EQ(editor::edit_copy(copy), 1);
  EXPECT_EQ(total_after_one.substr(total_after_one.size() - 5), "12.50");
  EXPECT_EQ(total_after_two.substr(total_after_two.size() - 5), "19.75");
  EXPECT_EQ(heading.substr(0, 5), std::string(forms::form_entry(forms::kPA40).title).substr(0, 5))
      << heading;
  // Leaving recalculated the chain: the line carries the total, and the copy its
  // description.
  EXPECT_EQ(pa40_amount(44), 1975);
  EXPECT_EQ(std::string(forms::copies_state().CopyTable[copy].description), "Rents               ");
}

TEST_F(EditorTest, SupportKeyOpensCreatesAndRefusesWithAVisibleMessage) {
  std::string schedule_title, message_line, result_after_key;
  keys({key(kKeyPgDn), key(kKeyTab), key(kKeyTab), key(kKeyTab),
        key(kKeyF6)});  // line 2 (field 33): Schedule A
  then([&] { schedule_title = row_text(1, 20, 60); },
       {key(kKeyEsc), key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyTab),
        key(kKeyF6)});
  // Field 39 (5a) has no supporting form: message 15 stays over the redraw.
  then([&] { message_line = row_text(24, 1, 53); }, {key(kKeyTab)});
  then([&] { result_after_key = row_text(24, 1, 53); }, {key(kKeyEsc)});
  run_new_return();
  EXPECT_NE(schedule_title.find("Schedule A"), std::string::npos) << schedule_title;
  EXPECT_EQ(forms::form_entry(forms::kScheduleA).copy_count, 1);
  EXPECT_EQ(forms::records_state().link_bytes[forms::kPA40][33], 1);
  EXPECT_NE(message_line.find(message(15)), std::string::npos) << message_line;
  EXPECT_NE(result_after_key.find("TAX = "), std::string::npos)
      << "the result line comes back once the message is gone: " << result_after_key;
}

// Message 29 stands where the result line was while the user types into a line that a
// schedule fills; once it is gone the result line is back.
TEST_F(EditorTest, ResultLineComesBackAfterAMessageShownWhileTyping) {
  std::string during, after;
  // Line 2 (field 33) gets its Schedule A, left at once; then a digit on line 2.
  keys({key(kKeyPgDn), key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyF6), key(kKeyEsc),
        ch('5')});
  then([&] { during = row_text(24, 1, 53); }, {key(kKeyTab)});
  then([&] { after = row_text(24, 1, 53); }, {key(kKeyEsc)});
  run_new_return();
  EXPECT_NE(during.find(message(29)), std::string::npos) << during;
  EXPECT_NE(after.find("TAX = "), std::string::npos) << after;
  EXPECT_NE(after.find("BALANCE DUE = "), std::string::npos) << after;
}

// Whether the result line needs drawing again follows what the program showed over
// it, not what row 24's cells read: cells changed behind its back are not taken for
// a message, and a message the line editor showed and cleared brings it back.
TEST_F(EditorTest, ResultLineFollowsWhatWasShownNotTheCells) {
  std::string untouched, after_message;
  keys({key(kKeyTab)});
  then([] { screen::put_text(24, 4, "......"); }, {key(kKeyTab)});
  then([&] { untouched = row_text(24, 4, 9); },
       {key(kKeyPgDn), key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyF6), key(kKeyEsc), ch('5'),
        key(kKeyTab)});
  then([&] { after_message = row_text(24, 4, 9); }, {key(kKeyEsc)});
  run_new_return();
  EXPECT_EQ(untouched, "......") << "nothing was shown over the result line";
  EXPECT_EQ(after_message, "TAX = ");
}

// A check that corrects the stored value ("X" and "P4" to upper case, "EE" blank to
// "1") shows the corrected value in the field at once.
TEST_F(EditorTest, AValueTheCheckCorrectsIsShownCorrected) {
  struct Case {
    const char* name;
    int tabs;  // from field 0 to the field
    int field;
    std::string typed;  // then Tab, unless the field is full and moves on itself
    bool tab;
    std::string shown;
  } cases[] = {
      {"P4: the social security field", 2, 2, "decedent", true, "DECEDENT___"},
      {"X: the extension mark", 15, 15, "x", false, "X"},
  };
  for (const Case& c : cases) {
    std::string shown_after;
    for (int i = 0; i < c.tabs; ++i) keys({key(kKeyTab)});
    type(c.typed);
    if (c.tab) keys({key(kKeyTab)});
    then([&] { shown_after = shown(c.field); }, {key(kKeyEsc), ch('Y')});
    run_new_return();
    EXPECT_EQ(shown_after, c.shown) << c.name;
  }
}

// Help from the editor menu leaves nothing of its frame when the menu comes back.
TEST_F(EditorTest, EditorMenuHelpLeavesNoFrameBehind) {
  std::vector<std::string> before, after;
  auto look = [](std::vector<std::string>& into) {
    for (int row = 2; row <= 23; ++row) into.push_back(row_text(row));
  };
  then([&] { look(before); }, {key(kKeyF5), key(kKeyF1), key(kKeyEnter)});
  then([&] { look(after); }, {key(kKeyEsc), key(kKeyEsc)});
  run_new_return();
  // The menu covers the middle of the rows; the columns beside it are the page's.
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].substr(0, 16), before[i].substr(0, 16)) << "row " << i + 2;
    EXPECT_EQ(after[i].substr(64), before[i].substr(64)) << "row " << i + 2;
  }
}

TEST_F(EditorTest, CalculatorResultGoesIntoTheField) {
  keys({key(kKeyPgDn), ch('+')});
  type("12.5+7.25");
  keys({key(kKeyEnter), key(kKeyF9), key(kKeyF4)});
  then([] {}, {key(kKeyEsc), ch('Y')});
  run_new_return();
  EXPECT_EQ(pa40_amount(26), 1975);
  EXPECT_EQ(forms::records_state().ReturnSaved, 0) << "a transferred value is a change";
}

TEST_F(EditorTest, ViewOpensTheMarkedFormButNeverThePa40) {
  open_return();
  editor::create_supporting_copy(forms::kScheduleA, 0, 33);
  forms::load_definition(forms::kPA40);
  // Enter with nothing marked marks the PA-40, which is not opened: one Esc leaves.
  console->keys = {key(kKeyAltR), key(kKeyEnter), key(kKeyEsc)};
  EXPECT_EQ(editor::edit_copy(0), 1);
  EXPECT_TRUE(console->keys.empty());

  std::string title;
  console->keys = {key(kKeyAltR), key(kKeyDown), key(kKeyEnter)};
  then([&] { title = row_text(1, 20, 60); }, {key(kKeyEsc), key(kKeyEsc)});
  EXPECT_EQ(editor::edit_copy(0), 1);
  EXPECT_NE(title.find("Schedule A"), std::string::npos) << title;
  EXPECT_TRUE(console->keys.empty());
}

TEST_F(EditorTest, FormsMenuListsOnlyFormsOfDe91AndAddsOrRefuses) {
  open_return();
  forms::form_entry(forms::kScheduleDContinuation).definition_offset = 0;
  std::vector<std::string> items;
  std::string refusal;
  console->keys = {key(kKeyF8)};
  then(
      [&] {
        const forms::FormEntry& screens = forms::form_entry(0);
        for (int i = screens.page_first_label[17] + 3; i < screens.page_first_label[18]; ++i) {
          const forms::LabelDescriptor& l = forms::definition_state().screen_labels[i];
          if (l.position & 0x20) items.push_back(l.text);
        }
      },
      // The Statement, last: absent, and added only with F6 on a line.
      {key(kKeyEnd), key(kKeyEnter)});
  then([&] { refusal = row_text(24, 1, 53); }, {key(kKeyEsc), key(kKeyEsc)});
  EXPECT_EQ(editor::edit_copy(0), 1);
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), forms::form_entry(forms::kPA40).title);
  for (const std::string& item : items)
    EXPECT_NE(item, forms::form_entry(forms::kScheduleDContinuation).title);
  EXPECT_NE(refusal.find(message(25)), std::string::npos) << refusal;
  EXPECT_EQ(forms::form_entry(forms::kStatement).copy_count, 0);
}

TEST_F(EditorTest, FormsMenuAddsAScheduleWithItsParent) {
  open_return();
  // Schedule D continuation: Schedule D is added first, on PA-40 line 5.
  std::string title;
  console->keys = {key(kKeyF8)};
  for (int i = 0; i < 8; ++i) console->keys.push_back(key(kKeyDown));  // the continuation
  console->keys.push_back(key(kKeyEnter));
  then([&] { title = row_text(1, 20, 60); }, {key(kKeyEsc), key(kKeyEsc), key(kKeyEsc)});
  EXPECT_EQ(editor::edit_copy(0), 1);
  EXPECT_NE(title.find(forms::form_entry(forms::kScheduleDContinuation).title), std::string::npos)
      << title;
  EXPECT_EQ(forms::form_entry(forms::kScheduleD).copy_count, 1);
  EXPECT_EQ(forms::form_entry(forms::kScheduleDContinuation).copy_count, 1);
  EXPECT_EQ(forms::copies_state().CopyTable[2].depth, 2);
}

// The forms room hands a refusal back; the menu shows it and nothing is added.
TEST_F(EditorTest, FormsMenuShowsWhyAFormCouldNotBeAdded) {
  open_return();
  // Room for one copy, but the continuation needs its Schedule D too.
  forms::copies_state().last_copy_index = forms::kMaxCopies - 2;
  std::string refusal;
  console->keys = {key(kKeyF8)};
  for (int i = 0; i < 8; ++i) console->keys.push_back(key(kKeyDown));  // the continuation
  console->keys.push_back(key(kKeyEnter));
  then([&] { refusal = row_text(24, 1, 53); }, {key(kKeyEsc), key(kKeyEsc)});
  EXPECT_EQ(editor::edit_copy(0), 1);
  EXPECT_NE(refusal.find(message(16)), std::string::npos) << refusal;
  EXPECT_EQ(forms::form_entry(forms::kScheduleD).copy_count, 0);
  EXPECT_EQ(forms::copies_state().last_copy_index, forms::kMaxCopies - 2);
}

TEST_F(EditorTest, EditorMenuHelpAndReturnInformation) {
  std::string menu, info;
  keys({key(kKeyPgDn)});
  type("20000");
  keys({key(kKeyTab), key(kKeyF4), key(kKeyF5), ch('X')});  // no item "X": the menu stays
  then([&] { menu = row_text(6) + row_text(15); }, {key(kKeyF1), key(kKeyEnter), ch('6')});
  then(
      [&] {
        for (int r = 3; r <= 22; ++r) info += row_text(r) + "\n";
      },
      {key(kKeyEnter), key(kKeyEsc), ch('Y')});
  run_new_return();
  EXPECT_NE(menu.find("1  Forms list"), std::string::npos) << menu;
  EXPECT_NE(info.find("20000.00"), std::string::npos) << info;
  EXPECT_NE(info.find("420.00"), std::string::npos) << info;
  EXPECT_STREQ(forms::definition_state().ScreenFile, "PASCRN1.S91") << "the menus are back";
}

TEST_F(EditorTest, EditorMenuShortcutsChooseTheirItems) {
  // F8 on the menu is its item "1" (the forms menu, closed with Esc); Esc closes the
  // menu; the calculator from "+" transfers into the field under the bar.
  keys({key(kKeyPgDn), key(kKeyF5), key(kKeyF8), key(kKeyEsc), key(kKeyF5), key(kKeyEsc),
        key(kKeyF5), ch('+')});
  type("3*4");
  keys({key(kKeyEnter), key(kKeyF9), key(kKeyEsc), ch('Y')});
  run_new_return();
  EXPECT_EQ(pa40_amount(26), 1200);
  EXPECT_TRUE(console->keys.empty());
}

TEST_F(EditorTest, InfoScreenLeavesNoScreenFieldBoundToThePa40) {
  open_return();
  console->keys = {key(kKeyEnter)};
  editor::info_screen();
  const uint8_t* begin = forms::records_state().pa40_record;
  for (const forms::FieldDescriptor& f : forms::definition_state().screen_fields)
    EXPECT_FALSE(f.storage >= begin && f.storage < begin + forms::kPA40RecordSize);
  EXPECT_STREQ(forms::definition_state().ScreenFile, "PASCRN1.S91");
}

TEST_F(EditorTest, AltTShowsTheInfoScreenAndComesBack) {
  std::string title_after;
  keys({key(kKeyAltT), key(kKeyEnter)});
  then([&] { title_after = row_text(1, 20, 60); }, {key(kKeyEsc)});
  run_new_return();
  EXPECT_NE(title_after.find(forms::form_entry(forms::kPA40).title), std::string::npos);
}

}  // namespace

namespace {

// What the frame hands over, counted: the editor reaches the save dialog, the setup
// menu, priming, the file menu and printing only through these.
struct HandedOver {
  static inline int save = 0, setup = 0, prime = 0, files = 0, print = 0;
};

TEST_F(EditorTest, KeysAndEditorMenuItemsRunTheActionsTheFrameHandsOver) {
  HandedOver::save = HandedOver::setup = HandedOver::prime = HandedOver::files = HandedOver::print =
      0;
  editor::set_editor_actions({.save = [] { return ++HandedOver::save, 1; },
                              .setup = [] { ++HandedOver::setup; },
                              .prime = [] { return ++HandedOver::prime, 0; },
                              .files = [] { ++HandedOver::files; },
                              .print = [] { return ++HandedOver::print, 1; }});
  // The keys, then the same through the editor menu's items 3, 7, P and 8, then F7
  // and item 4, then leave.
  keys({key(kKeyF2), key(kKeyAltS), key(kKeyF3), key(kKeyAltF), key(kKeyF5), ch('3'), key(kKeyF5),
        ch('7'), key(kKeyF5), ch('P'), key(kKeyF5), ch('8'), key(kKeyF7), key(kKeyF5), ch('4'),
        key(kKeyEsc)});
  EXPECT_EQ(run_new_return(), 1);
  EXPECT_EQ(HandedOver::save, 2);
  EXPECT_EQ(HandedOver::setup, 2);
  EXPECT_EQ(HandedOver::prime, 2);
  EXPECT_EQ(HandedOver::files, 2);
  EXPECT_EQ(HandedOver::print, 2);
  EXPECT_EQ(forms::records_state().ReturnSaved, 1) << "the save action's result is kept";
  EXPECT_TRUE(console->keys.empty());
}

TEST_F(EditorTest, KeyBarAndExitKeysComeFromTheCommandTable) {
  screen::KeyContext seen;
  keys({});
  then([&] { seen = screen::key_context(); }, {key(kKeyEsc)});
  run_new_return();
  const uint8_t bar[10] = {1, 5, 22, 8, 9, 7, 21, 6, 10, 4};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(seen.FunctionKeyBar[k], bar[k]) << "F" << k + 1;
  EXPECT_TRUE(seen.page_keys);
  for (uint16_t key :
       {screen::kKeyEsc, screen::kKeyPlus, screen::kKeyAltD, screen::kKeyAltT, screen::kKeyAltS,
        screen::kKeyAltF, screen::kKeyAltR, screen::kKeyAlt1, screen::kKeyAltEquals})
    EXPECT_NE(std::find(std::begin(seen.ExitKeyList), std::end(seen.ExitKeyList), key),
              std::end(seen.ExitKeyList))
        << key;
}

}  // namespace
