// Deleting forms from the open return: supporters go with their parent, the parent's
// line is zeroed and unlinked, copies are renumbered and the CopyTable compacted.
#include "returns/delete_forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/delete_command.h"
#include "editor/editor.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/messages.h"
#include "support/fake_console.h"
#include "support/test_support.h"

namespace returns {
namespace {

using forms::compact_copy_table;
using forms::CopyRecord;
using forms::form_entry;
using screen_test::ch;

// PA-40 and schedule fields the tests look at.
constexpr int kPa40ScheduleD = 38, kPa40Line8 = 44, kPa40ScheduleG = 55, kPa40Line1a = 26,
              kPa40Line4 = 36, kPa40Line6 = 41;
// Field of Schedule D that its continuation hangs on. Deleting the Schedule D has to clear both
// the amount and the link byte here.
constexpr int kScheduleDContinuationLine = 24;
constexpr int kScheduleGName = 1, kScheduleGAmount = 2;

// Drive C: with the shipped screen file, tax forms and catalogue, read as start-up
// reads them, a work file, and a new return.
class DeleteFormsTest : public screen_test::ScreenTest {
 protected:
  // Builds a return by hand that holds just the PA-40. The files must be on the mounted drive
  // before the catalogue and the definitions are read, and the work file needs its path set first.
  // A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ScreenTest::SetUp();
    platform::Disk& disk = platform::machine().disk;
    disk.mount('C', tmp_.path());
    // Drives count from 0 for A, so 2 is the C: mounted above.
    disk.set_current_drive(2);
    for (const char* f : {"PASCRN1.S91", "DE91.S91", "PAFORMS.S91"})
      std::filesystem::copy_file(std::string(PA91_HOME) + "/" + f, tmp_.file(f));
    ASSERT_EQ(forms::read_form_catalogue(), 1);
    forms::set_up_far_memory();
    ASSERT_EQ(forms::load_definition(0), 1);
    std::strcpy(config::options_state().options.TempDir, "C:\\");
    std::strcpy(forms::work_file_state().WorkFilePath, "C:\\TEMP!.S91");
    config::options_state().WorkFileMode = 2;
    ASSERT_GE(forms::create_work_file(), 0);

    // This state is global to the process, so it is put back before each test; otherwise copies
    // made by one test would still be in the table for the next.
    forms::reset_return_state();
    // This is the index of the last used slot and not a count: 0 means one record, the PA-40 in
    // slot 0.
    forms::copies_state().last_copy_index = 0;
    forms::definition_state().WorkingForm = 0;
    forms::records_state().resident_form = 0;
    ASSERT_EQ(forms::load_definition(1), 1);
    forms::clear_form(1);
    CopyRecord& pa40 = copy(0);
    pa40 = CopyRecord{};
    pa40.form = 1;
    pa40.ordinal = 1;
    // Four bytes: three blanks and the closing NUL of the literal.
    std::memcpy(pa40.line_label, "   ", 4);
    std::memset(pa40.description, ' ', 20);
    // -1 says that the copy has no block in the work file; its values are then in the form's
    // record.
    pa40.work_position = -1;
  }
  // The work file goes while C: is still mounted on tmp_, whose folder is removed only later, with
  // the fixture object.
  void TearDown() override {
    forms::delete_work_file();
    ScreenTest::TearDown();
  }

  // The index is a place in the table and no lasting name. Once a deletion has compacted the
  // table, the same index can be another copy, so the tests work out the new indexes by hand.
  CopyRecord& copy(int i) { return forms::copies_state().CopyTable[i]; }
  int last() { return forms::copies_state().last_copy_index; }
  // There is one array per form, not per copy. It holds the links of whichever copy is resident,
  // so edit() must come before a read or a write.
  uint8_t* links(int form) { return forms::records_state().link_bytes[form]; }

  // Makes copy c current in its form's record, as the editor would.
  void edit(int c) {
    // Slot 0 always means form 1 here. The definition is loaded before the switch, so form_fields
    // describes the same form as the values brought in.
    const int f = c == 0 ? 1 : copy(c).form;
    ASSERT_EQ(forms::load_definition(f), 1);
    ASSERT_EQ(forms::switch_copy(f, c), 1);
  }
  // Uses the definition loaded last; the same field number is another field once a different form
  // is loaded.
  uint8_t* storage(int field) { return forms::definition_state().form_fields[field].storage; }
  // Reading is not passive: edit() makes copy c the resident one, and another copy of the same
  // form gives up the record to it.
  int32_t money(int c, int field) {
    edit(c);
    return forms::get_i32(storage(field));
  }
  // Writes only into the resident record. With two Schedule G copies, setting the second sends the
  // first one's values to the work file.
  void set_money(int c, int field, int32_t v) {
    edit(c);
    forms::put_i32(storage(field), v);
  }
  std::string text(int c, int field, int n) {
    edit(c);
    return std::string(reinterpret_cast<const char*>(storage(field)), n);
  }
  // Copies the closing NUL too and does not pad, so callers pass the text already filled with
  // blanks.
  void set_text(int c, int field, const char* t) {
    edit(c);
    std::memcpy(storage(field), t, std::strlen(t) + 1);
  }
  uint8_t link_of(int c, int field) {
    edit(c);
    return links(c == 0 ? 1 : copy(c).form)[field];
  }

  // A Statement on field `field` of copy `parent`, as the supporting detail makes it.
  int attach_statement(int parent, int field) {
    // New records go at the end of the table, so no existing index or link changes. With copies 1
    // and 2 present, the Statement becomes 3.
    const int n = last() + 1;
    forms::copies_state().last_copy_index = static_cast<uint8_t>(n);
    forms::FormEntry& s = form_entry(forms::kStatement);
    CopyRecord& r = copy(n);
    r = CopyRecord{};
    r.form = forms::kStatement;
    // The count is raised first, so the first Statement gets ordinal 1, the second 2.
    r.ordinal = ++s.copy_count;
    r.parent_form = copy(parent).form;
    r.parent_ordinal = copy(parent).ordinal;
    r.parent_field = r.parent_field2 = static_cast<uint8_t>(field);
    std::strcpy(r.line_label, "ST");
    // A copy that links to itself ends its chain.
    r.next_copy = static_cast<uint8_t>(n);
    r.depth = static_cast<uint8_t>(copy(parent).depth + 1);
    std::memset(r.description, ' ', 20);
    r.work_position = -1;
    // Must run while last_copy still names the old tail. After Statements 3 and 4 are attached,
    // copy 3 links to 4 and copy 4 to itself; with last_copy updated first, 4 would link to itself
    // and 3 would never reach it.
    if (s.copy_count > 1) copy(s.last_copy).next_copy = static_cast<uint8_t>(n);
    if (r.ordinal == 1) s.first_copy = static_cast<uint8_t>(n);
    s.last_copy = static_cast<uint8_t>(n);
    // The link byte belongs to this parent copy, so the copy has to be resident before the byte is
    // set. Otherwise it would land on another copy of the same form.
    edit(parent);
    links(r.parent_form)[field] = static_cast<uint8_t>(n);
    return n;
  }

  // ReturnFormsList as the editor builds it: forms 1 to 11, each in chain order.
  void list_forms() {
    // Call this after the last add_form or attach_statement and before mark_copy: copies made
    // later are not in the list, and the marks are blanked at the end.
    auto& e = editor::editor_state();
    int n = 0;
    e.ReturnFormsList[n++] = 0;
    for (int f = 2; f <= 11; ++f) {
      int c = form_entry(f).first_copy;
      for (int k = 0; k < form_entry(f).copy_count; ++k) {
        e.ReturnFormsList[n++] = static_cast<uint8_t>(c);
        c = copy(c).next_copy;
      }
    }
    // Again a last index: with the PA-40 and one Schedule D it is 1.
    e.return_forms_last = n - 1;
    std::memset(e.ListMarks, ' ', sizeof e.ListMarks);
  }
  // ListMarks runs parallel to ReturnFormsList, so the mark goes on the list line that shows copy
  // c and not at index c. A copy that is not listed marks nothing.
  void mark_copy(int c) {
    auto& e = editor::editor_state();
    for (int i = 0; i <= e.return_forms_last; ++i)
      if (e.ReturnFormsList[i] == c) e.ListMarks[i] = '+';
  }
  // The answer is queued before the call because the question reads it from the fake console.
  // Tests where no question is expected call the editor directly, so that no key is left over.
  int delete_marked(bool answer_yes = true) {
    console->keys.push_back(ch(answer_yes ? 'Y' : 'N'));
    return editor::delete_marked_copies(editor::editor_state().ListMarks);
  }

  // Every copy of every form carries ordinals 1..copy_count in chain order, its
  // chain ends at a copy linking to itself, and every supporter's parent exists.
  void expect_consistent() {
    for (int f = 2; f <= 11; ++f) {
      const forms::FormEntry& e = form_entry(f);
      // A form without copies must have both ends of its chain at 0, or a later walk would start
      // at a record of another form.
      if (e.copy_count == 0) {
        EXPECT_EQ(e.first_copy, 0) << f;
        EXPECT_EQ(e.last_copy, 0) << f;
        continue;
      }
      int c = e.first_copy;
      for (int k = 1; k <= e.copy_count; ++k) {
        // Checked before copy(c) is read, and fatal, so a broken link cannot lead the walk outside
        // the used part of the table.
        ASSERT_LE(c, last()) << f;
        EXPECT_EQ(copy(c).form, f);
        EXPECT_EQ(copy(c).ordinal, k) << "form " << f;
        // No step is taken after the last copy, which leaves c on the tail for the two checks
        // below.
        if (k < e.copy_count) c = copy(c).next_copy;
      }
      EXPECT_EQ(c, e.last_copy) << f;
      EXPECT_EQ(copy(c).next_copy, c) << f;
    }
    // Form 0 marks a deleted record, so none may remain up to last(). The ordinal check finds
    // orphans: a supporter naming ordinal 1 of a form whose count fell to 0 fails, since 1 > 0.
    for (int i = 1; i <= last(); ++i) {
      EXPECT_NE(copy(i).form, 0) << i;
      EXPECT_LE(copy(i).parent_ordinal, form_entry(copy(i).parent_form).copy_count) << i;
    }
  }

  test_support::TempDir tmp_;
};

// The first round marks the PA-40 alone, the second also marks the Schedule D. The refusal covers
// the whole selection, so the Schedule D stays although it could be deleted by itself.
TEST_F(DeleteFormsTest, TheMainFormIsNeverDeleted) {
  const int d = forms::add_form(forms::kScheduleD);
  list_forms();
  for (bool with_other : {false, true}) {
    editor::editor_state().ListMarks[0] = '+';
    if (with_other) mark_copy(d);
    EXPECT_EQ(editor::delete_marked_copies(editor::editor_state().ListMarks),
              0);  // no question is asked
    EXPECT_NE(screen_test::row_text(24, 3, 53).find("Can't delete main form"), std::string::npos);
    EXPECT_EQ(last(), 1);
    EXPECT_EQ(copy(1).form, forms::kScheduleD);
  }
}

// Two ways to delete nothing: without marks the call returns 0, and with a mark the answer N does.
// Afterwards the PA-40 line must still hold link 1, the index of the Schedule D.
TEST_F(DeleteFormsTest, NothingMarkedOrNoToTheQuestionDeletesNothing) {
  forms::add_form(forms::kScheduleD);
  list_forms();
  EXPECT_EQ(editor::delete_marked_copies(editor::editor_state().ListMarks), 0);
  mark_copy(1);
  EXPECT_EQ(delete_marked(false), 0);
  EXPECT_EQ(last(), 1);
  EXPECT_EQ(form_entry(forms::kScheduleD).copy_count, 1);
  EXPECT_EQ(link_of(0, kPa40ScheduleD), 1);
}

// Adding the continuation alone gives index 2, because the Schedule D it hangs on is made first,
// as copy 1. Marking copy 1 must therefore empty the table down to the PA-40.
TEST_F(DeleteFormsTest, ScheduleDTakesItsContinuationAndZeroesTheLines) {
  ASSERT_EQ(forms::add_form(forms::kScheduleDContinuation), 2);
  set_money(0, kPa40ScheduleD, 123456);
  set_money(0, kPa40ScheduleG, 777);
  set_money(1, kScheduleDContinuationLine, 4500);
  // Field 25 is not the line with the supporter, so its zero below shows that the whole record was
  // cleared and not just the linked line.
  set_money(1, 25, 99);
  list_forms();
  mark_copy(1);
  EXPECT_EQ(delete_marked(), 1);

  EXPECT_EQ(last(), 0);
  EXPECT_EQ(form_entry(forms::kScheduleD).copy_count, 0);
  EXPECT_EQ(form_entry(forms::kScheduleDContinuation).copy_count, 0);
  EXPECT_EQ(money(0, kPa40ScheduleD), 0);
  EXPECT_EQ(link_of(0, kPa40ScheduleD), 0);
  EXPECT_EQ(money(0, kPa40ScheduleG), 777) << "other lines keep their values";
  // No Schedule D copy is left to switch to, so money() cannot be used; the form's record is
  // looked at directly.
  ASSERT_EQ(forms::load_definition(forms::kScheduleD), 1);
  EXPECT_EQ(forms::get_i32(storage(kScheduleDContinuationLine)), 0);
  EXPECT_EQ(forms::get_i32(storage(25)), 0) << "the deleted copy's values are cleared";
  EXPECT_EQ(links(forms::kScheduleD)[kScheduleDContinuationLine], 0);
  // Columns 3 to 53 are 53 - 3 + 1 = 51 characters; all blank means that neither the question nor
  // a message was left behind.
  EXPECT_EQ(screen_test::row_text(24, 3, 53), std::string(51, ' '));
  expect_consistent();
}

// Indexes before: 1 and 2 are the Schedule G copies, 3 the Statement on the second, 4 the
// Statement on the PA-40. With copy 1 gone, 2, 3 and 4 become 1, 2 and 3, and every ordinal, chain
// and link byte that named them has to follow.
TEST_F(DeleteFormsTest, DeletingTheFirstScheduleGRenumbersTheSecondAndItsStatement) {
  const int g1 = forms::add_form(forms::kScheduleG);
  const int g2 = forms::add_form(forms::kScheduleG);
  ASSERT_EQ(g1, 1);
  ASSERT_EQ(g2, 2);
  set_text(g1, kScheduleGName, "OHIO                ");
  set_money(g1, kScheduleGAmount, 1111);
  set_text(g2, kScheduleGName, "NEW JERSEY          ");
  set_money(g2, kScheduleGAmount, 2222);
  const int on_g2 = attach_statement(g2, kScheduleGAmount);
  const int on_pa40 = attach_statement(0, kPa40Line8);
  ASSERT_EQ(on_g2, 3);
  ASSERT_EQ(on_pa40, 4);
  // The Statement must start out naming ordinal 2, or the 1 expected after the deletion would
  // prove nothing.
  ASSERT_EQ(copy(on_g2).parent_ordinal, 2);
  list_forms();
  mark_copy(g1);
  EXPECT_EQ(delete_marked(), 1);

  ASSERT_EQ(last(), 3);
  const forms::FormEntry& g = form_entry(forms::kScheduleG);
  EXPECT_EQ(g.copy_count, 1);
  EXPECT_EQ(g.first_copy, 1);
  EXPECT_EQ(g.last_copy, 1);
  EXPECT_EQ(copy(1).form, forms::kScheduleG);
  EXPECT_EQ(copy(1).ordinal, 1);
  // The chain 1 to 2 has become a single copy, whose link to itself moved from 2 to 1 with it.
  EXPECT_EQ(copy(1).next_copy, 1);
  // The Statement of the old second copy now names ordinal 1 and sits at index 2.
  EXPECT_EQ(copy(2).form, forms::kStatement);
  EXPECT_EQ(copy(2).parent_form, forms::kScheduleG);
  EXPECT_EQ(copy(2).parent_ordinal, 1);
  // The Statement chain was 3 to 4 and is now 2 to 3.
  EXPECT_EQ(copy(2).next_copy, 3);
  EXPECT_EQ(copy(3).form, forms::kStatement);
  EXPECT_EQ(copy(3).next_copy, 3);
  EXPECT_EQ(form_entry(forms::kStatement).first_copy, 2);
  EXPECT_EQ(form_entry(forms::kStatement).last_copy, 3);

  // The surviving copy keeps its values (through the work file) and its lines point
  // at the moved records.
  EXPECT_EQ(text(1, kScheduleGName, 10), "NEW JERSEY");
  EXPECT_EQ(money(1, kScheduleGAmount), 2222);
  EXPECT_EQ(link_of(1, kScheduleGAmount), 2);
  EXPECT_EQ(link_of(0, kPa40Line8), 3);
  // Index 1 as before, but it now means the former second copy. Both copies hang on this one PA-40
  // line.
  EXPECT_EQ(link_of(0, kPa40ScheduleG), 1);
  EXPECT_EQ(money(0, kPa40ScheduleG), 0) << "the line is zero until the recalculation";
  expect_consistent();
}

// Only the middle one of three Statements goes. Its line loses 5000 and its link, while the line
// of the third keeps 6000 and must have its link changed from 3 to 2.
TEST_F(DeleteFormsTest, DeletingAStatementZeroesAndUnlinksItsLine) {
  set_money(0, kPa40Line8, 5000);
  set_money(0, kPa40Line4, 6000);
  const int s1 = attach_statement(0, kPa40Line1a);
  const int s2 = attach_statement(0, kPa40Line8);
  const int s3 = attach_statement(0, kPa40Line4);
  list_forms();
  mark_copy(s2);
  EXPECT_EQ(delete_marked(), 1);
  EXPECT_EQ(money(0, kPa40Line8), 0);
  EXPECT_EQ(link_of(0, kPa40Line8), 0);
  EXPECT_EQ(money(0, kPa40Line4), 6000);
  EXPECT_EQ(last(), 2);
  // Copies below the deleted index do not move, so this link is unchanged.
  EXPECT_EQ(link_of(0, kPa40Line1a), s1);
  EXPECT_EQ(link_of(0, kPa40Line4), s3 - 1) << "the third statement moved down";
  EXPECT_EQ(copy(2).parent_field, kPa40Line4);
  EXPECT_EQ(copy(2).ordinal, 2);
  expect_consistent();
}

// The Schedule G is 1, its Statement 2, the unrelated Statement 3. Deleting 1 already takes 2
// along, so the mark on 2 then points at a deleted record and must not cause a second deletion.
// The unrelated one moves from 3 to 1.
TEST_F(DeleteFormsTest, ASupporterMarkedWithItsParentIsDeletedOnce) {
  const int g1 = forms::add_form(forms::kScheduleG);
  const int s = attach_statement(g1, kScheduleGAmount);
  const int other = attach_statement(0, kPa40Line6);
  list_forms();
  mark_copy(g1);
  mark_copy(s);
  EXPECT_EQ(delete_marked(), 1);
  EXPECT_EQ(last(), 1);
  EXPECT_EQ(form_entry(forms::kStatement).copy_count, 1);
  EXPECT_EQ(copy(1).form, forms::kStatement);
  EXPECT_EQ(copy(1).parent_field, kPa40Line6);
  EXPECT_EQ(copy(1).ordinal, 1);
  EXPECT_EQ(link_of(0, kPa40Line6), 1);
  // Makes sure that the surviving Statement really had to move to reach index 1.
  EXPECT_NE(other, 1);
  expect_consistent();
}

// For a form without copies current_copy is 0, which is also the PA-40's index. Code that took the
// 0 for a copy of the Schedule G would work on the PA-40's entry.
TEST_F(DeleteFormsTest, DeletingTheOnlyCopyOfAFormTouchesNoOtherEntry) {
  // A return file may carry any work position for the PA-40's entry; the form left
  // without copies must not take entry 0 for one of its own.
  platform::Disk& disk = platform::machine().disk;
  const std::string other(4000, '\xEE');
  const int handle = forms::work_file_state().WorkFileHandle;
  ASSERT_EQ(disk.write(handle, other.data(), static_cast<uint32_t>(other.size())), 4000);
  const int g1 = forms::add_form(forms::kScheduleG);
  set_money(0, kPa40Line8, 4242);
  // Any value but -1 claims a block in the work file, which is what makes a mistaken use of entry
  // 0 visible.
  copy(0).work_position = 0;
  set_money(g1, kScheduleGAmount, 5);
  list_forms();
  mark_copy(g1);
  EXPECT_EQ(delete_marked(), 1);
  EXPECT_EQ(form_entry(forms::kScheduleG).current_copy, 0);
  EXPECT_EQ(form_entry(forms::kScheduleG).copy_count, 0);
  EXPECT_EQ(money(0, kPa40Line8), 4242);
  EXPECT_EQ(screen_test::row_text(24, 3, 53), std::string(51, ' ')) << "no work-file message";
}

// Each Statement is the other's supporter, so following supporters from a leads to b and back to
// a. The walk has to end at a record already deleted, and the field number 255 must not be used as
// an index.
TEST_F(DeleteFormsTest, DamagedTablesNeitherLoopNorReachOutside) {
  // Two copies naming each other as parent, and lines past every LinkBytes array.
  const int a = attach_statement(0, kPa40Line1a);
  const int b = attach_statement(0, kPa40Line4);
  copy(a).parent_form = forms::kStatement;
  copy(a).parent_ordinal = copy(b).ordinal;
  copy(b).parent_form = forms::kStatement;
  copy(b).parent_ordinal = copy(a).ordinal;
  copy(a).parent_field = 255;
  copy(b).parent_field2 = 255;
  // Deleting only sets the records' form to 0; the slots and last() are put right by
  // compact_copy_table, which is a separate call.
  delete_copy(a);
  EXPECT_EQ(copy(a).form, 0);
  EXPECT_EQ(copy(b).form, 0);
  compact_copy_table();
  EXPECT_EQ(last(), 0);
  EXPECT_EQ(form_entry(forms::kStatement).copy_count, 0);
  delete_copy(0);  // the PA-40 and indexes outside the table are refused
  delete_copy(-1);
  delete_copy(200);
  EXPECT_EQ(copy(0).form, forms::kPA40);
}

// The command tells three endings apart: Esc in the list gives left, a mark answered with N gives
// nothing_deleted, and Y gives deleted. The list opens on the PA-40, so one Down reaches the
// Schedule D.
TEST_F(DeleteFormsTest, CommandRunsTheListAndReportsWhatHappened) {
  using namespace screen_test;
  forms::add_form(forms::kScheduleD);
  console->keys.push_back(kBiosEsc);
  EXPECT_EQ(editor::delete_forms_command(), editor::DeleteResult::left);
  // Down to Schedule D, Enter marks it, Yes.
  console->keys.insert(console->keys.end(), {kBiosDown, kBiosEnter, ch('N')});
  EXPECT_EQ(editor::delete_forms_command(), editor::DeleteResult::nothing_deleted);
  EXPECT_EQ(last(), 1);
  // The same keys again, now with Yes. They work because the refused round left the Schedule D in
  // the return.
  console->keys.insert(console->keys.end(), {kBiosDown, kBiosEnter, ch('Y')});
  EXPECT_EQ(editor::delete_forms_command(), editor::DeleteResult::deleted);
  EXPECT_EQ(last(), 0);
}

}  // namespace
}  // namespace returns
