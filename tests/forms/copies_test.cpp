#include "forms/copies.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/messages.h"
#include "screen/video.h"
#include "support/tax_forms_fixture.h"
#include "support/test_support.h"

namespace forms {
namespace {

using test_support::TempDir;

// DE91.S91 with the PA-40's filing status (field 16) "B".
std::string make_tax_forms_file() {
  return test_support::tax_forms_file([](int form, int index, int room) {
    return test_support::kind_for_room(form, index, room, {16});
  });
}

// Copies a return may hold of each form (the catalogue's fourth field).
const uint8_t kMaxCopiesOf[12] = {0, 1, 1, 1, 1, 3, 1, 3, 3, 1, 1, 20};

std::string message_row() {
  std::string s;
  for (int c = 3; c <= 53; ++c) s += static_cast<char>(screen::read_char(24, c));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
int32_t little_free_space(char) {
  return 19999;
}
int32_t just_enough_space(char) {
  return 20000;
}

// A drive C: with DE91.S91, the form table as start-up leaves it, and a new return
// with its PA-40 in CopyTable entry 0, in the work-file mode of the test.
class CopiesTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::start_on_tax_forms(tmp_.path(), make_tax_forms_file(), kMaxCopiesOf,
                                                 GetParam()));
  }

  void TearDown() override {
    delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
  }

  platform::Disk& disk() { return platform::machine().disk; }
  CopyRecord& copy(int i) { return forms::copies_state().CopyTable[i]; }
  FieldDescriptor& field(int i) { return forms::definition_state().form_fields[i]; }
  uint8_t* record() { return forms::records_state().current_record; }
  uint8_t* links(int form) { return forms::records_state().link_bytes[form]; }

  // Makes copy c of form f the one in the record, as the editor does.
  void edit(int f, int c) {
    ASSERT_EQ(load_definition(f), 1);
    ASSERT_EQ(switch_copy(f, c), 1) << message_row();
  }

  // Gives the current Schedule G copy distinct values and LinkBytes.
  void fill_schedule_g(char owner, const char* name, int32_t amount, uint8_t link) {
    *field(0).storage = static_cast<uint8_t>(owner);
    std::memset(field(1).storage, ' ', 20);
    std::memcpy(field(1).storage, name, std::strlen(name));
    for (int i = 2; i <= 5; ++i) put_i32(field(i).storage, amount * i);
    for (int i = 0; i <= 5; ++i) links(5)[i] = static_cast<uint8_t>(link + i);
  }
  std::vector<uint8_t> g_state() {
    std::vector<uint8_t> s(record(), record() + 38);
    s.insert(s.end(), links(5), links(5) + 6);
    return s;
  }

  TempDir tmp_;
};

INSTANTIATE_TEST_SUITE_P(WorkFileModes, CopiesTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& i) {
                           return "Mode" + std::to_string(i.param);
                         });

// A description is taken as 20 bytes as they stand, blanks and zero bytes included,
// and always ends at its 21st; an index outside the table changes nothing.
TEST_P(CopiesTest, CopyDescriptionBytesAndEntries) {
  const char text[21] = "ANN\0BLANK AFTER ZERO";
  set_copy_description_bytes(3, text);
  const CopyRecord& entry = copy_entry(3);
  EXPECT_EQ(std::string(entry.description, 20), std::string(text, 20));
  EXPECT_EQ(entry.description[20], '\0');
  set_copy_description_bytes(kMaxCopies, text);
  set_copy_description_bytes(-1, text);
  EXPECT_EQ(&copy_entry(kMaxCopies), &copy_entry(0));
  EXPECT_EQ(&copy_entry(3), &copies_state().CopyTable[3]);
  copies_state().last_copy_index = 7;
  EXPECT_EQ(last_copy_index(), 7);
}

TEST_P(CopiesTest, ChainTableEndsWithForm255) {
  int n = 0;
  while (ChainTable[n].form != 255) ++n;
  EXPECT_EQ(n, 9);
  EXPECT_EQ(ChainTable[7].form, 9);
  EXPECT_EQ(ChainTable[7].parent_form, 4);
  EXPECT_EQ(ChainTable[7].parent_field, 24);
}

TEST_P(CopiesTest, WhetherAFormMayBeAdded) {
  struct Case {
    int form, result;
  };
  for (Case c : {Case{1, 25}, Case{2, 0}, Case{5, 0}, Case{7, 0}, Case{9, 0}, Case{10, 0},
                 Case{11, 25}, Case{0, 25}}) {
    EXPECT_EQ(can_attach(c.form), c.result) << c.form;
  }
  ChainParent g = find_chain_parent(5);
  EXPECT_EQ(g.parent_form, 1);
  EXPECT_EQ(g.field, 55);
  EXPECT_EQ(g.field2, 55);
  ChainParent w = find_chain_parent(10);
  EXPECT_EQ(w.parent_form, 6);
  EXPECT_EQ(w.field, 24);
  EXPECT_EQ(find_chain_parent(11).parent_form, 0);

  // No return open: the PA-40 is not there to attach to.
  copy(0).form = 0;
  form_entry(1).copy_count = 0;
  EXPECT_EQ(can_attach(1), 23);
  EXPECT_EQ(can_attach(5), 27);
  EXPECT_EQ(can_attach(9), 27);
  ChainParent none = find_chain_parent(9);
  EXPECT_EQ(none.parent_form + none.field + none.field2, 0);
}

TEST_P(CopiesTest, ContinuationAddsScheduleDFirst) {
  const int n = add_form(9);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(forms::copies_state().last_copy_index, 2);

  const CopyRecord& d = copy(1);
  EXPECT_EQ(d.form, 4);
  EXPECT_EQ(d.ordinal, 1);
  EXPECT_EQ(d.parent_form, 1);
  EXPECT_EQ(d.parent_ordinal, 1);
  EXPECT_EQ(d.parent_field, 38);
  EXPECT_EQ(d.parent_field2, 38);
  EXPECT_STREQ(d.line_label, "D");
  EXPECT_EQ(d.depth, 1);
  EXPECT_EQ(d.next_copy, 1);
  EXPECT_EQ(std::string(d.description), std::string(20, ' '));
  EXPECT_EQ(d.work_position, -1);

  const CopyRecord& c = copy(2);
  EXPECT_EQ(c.form, 9);
  EXPECT_EQ(c.parent_form, 4);
  EXPECT_EQ(c.parent_field, 24);
  EXPECT_STREQ(c.line_label, "DC");
  EXPECT_EQ(c.depth, 2);

  EXPECT_EQ(links(1)[38], 1);
  EXPECT_EQ(links(4)[24], 2);
  EXPECT_EQ(form_entry(4).copy_count, 1);
  EXPECT_EQ(form_entry(9).copy_count, 1);
  EXPECT_EQ(form_entry(9).first_copy, 2);
  EXPECT_EQ(form_entry(9).current_copy, 2);
  // The caller's form is current again.
  EXPECT_EQ(forms::records_state().current_form, 1);
  EXPECT_EQ(forms::definition_state().WorkingForm, 1);
}

TEST_P(CopiesTest, NewCopyStartsClearedInItsRecord) {
  const int n = add_form(2);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(load_definition(2), 1);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(field(2 * r).storage[0], ' ');
    EXPECT_EQ(field(2 * r).storage[31], 0);
    EXPECT_EQ(get_i32(field(2 * r + 1).storage), 0);
  }
}

TEST_P(CopiesTest, ThirdScheduleGChainsInCreationOrder) {
  const int a = add_form(5), b = add_form(5), c = add_form(5);
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  ASSERT_EQ(c, 3) << message_row();
  EXPECT_EQ(copy(c).ordinal, 3);
  const FormEntry& g = form_entry(5);
  EXPECT_EQ(g.copy_count, 3);
  EXPECT_EQ(g.first_copy, a);
  EXPECT_EQ(g.last_copy, c);
  EXPECT_EQ(copy(a).next_copy, b);
  EXPECT_EQ(copy(b).next_copy, c);
  EXPECT_EQ(copy(c).next_copy, c);
  EXPECT_EQ(nth_copy(5, 1), a);
  EXPECT_EQ(nth_copy(5, 2), b);
  EXPECT_EQ(nth_copy(5, 3), c);
  EXPECT_EQ(nth_copy(5, 9), c);  // the chain ends at the last copy
  EXPECT_EQ(nth_copy(1, 1), 0);
  EXPECT_EQ(links(1)[55], c);  // the line now leads to the newest copy
  for (int i : {a, b, c}) EXPECT_EQ(copy(i).depth, 1);
}

TEST_P(CopiesTest, SwitchingCopiesRestoresValuesAndLinkBytes) {
  const int a = add_form(5), b = add_form(5);
  ASSERT_EQ(b, a + 1);

  edit(5, a);
  fill_schedule_g('1', "FIRST COPY", 1000, 10);
  const std::vector<uint8_t> first = g_state();
  edit(5, b);
  fill_schedule_g('2', "SECOND", 77, 40);
  const std::vector<uint8_t> second = g_state();

  edit(5, a);
  EXPECT_EQ(g_state(), first);
  edit(5, b);
  EXPECT_EQ(g_state(), second);
  // Going through another form and back changes nothing either.
  edit(1, 0);
  edit(5, a);
  EXPECT_EQ(g_state(), first);
  EXPECT_EQ(form_entry(5).current_copy, a);
}

// A scope comes back to the form and copy it names, however the work in between
// moved the current form and copy.
TEST_P(CopiesTest, CurrentFormScopeComesBackToItsFormAndCopy) {
  const int a = add_form(5), b = add_form(5);
  edit(5, a);
  fill_schedule_g('1', "FIRST COPY", 1000, 10);
  const std::vector<uint8_t> first = g_state();
  {
    const CurrentFormScope keep(5, a);
    edit(5, b);
    fill_schedule_g('2', "SECOND", 77, 40);
    edit(1, 0);
    select_form(kScreens);
  }
  EXPECT_EQ(current_form(), 5);
  EXPECT_EQ(working_form(), 5);
  EXPECT_EQ(form_entry(5).current_copy, a);
  EXPECT_EQ(g_state(), first);
  {
    const CurrentFormScope keep(1);  // the form only: Schedule G keeps its copy
    edit(5, b);
  }
  EXPECT_EQ(current_form(), 1);
  EXPECT_EQ(form_entry(5).current_copy, b);
}

// Visiting every copy of the return (as writing it does) leaves each form with the copy
// it had, the tax form's definition loaded and form 0 current again.
TEST_P(CopiesTest, ReturnPlaceScopePutsEveryCopyBack) {
  const int a = add_form(5), b = add_form(5);
  ASSERT_GE(add_form(2), 1);
  edit(5, b);
  fill_schedule_g('2', "SECOND", 77, 40);
  edit(5, a);
  fill_schedule_g('1', "FIRST COPY", 1000, 10);
  const std::vector<uint8_t> first = g_state();
  select_form(kScreens);  // a dialog over the editor's Schedule G
  {
    const ReturnPlaceScope keep;
    for (int c = 0; c <= last_copy_index(); ++c) edit(forms::copy(c).form, c);
    edit(5, b);
  }
  EXPECT_EQ(current_form(), kScreens);
  EXPECT_EQ(working_form(), 5);
  EXPECT_EQ(form_entry(5).current_copy, a);
  select_form(5);
  EXPECT_EQ(g_state(), first);
}

TEST_P(CopiesTest, NeverWrittenCopyComesUpEmpty) {
  const int a = add_form(5);
  edit(5, a);
  fill_schedule_g('1', "HAS VALUES", 5, 3);
  const int b = add_form(5);
  edit(5, b);
  EXPECT_EQ(*field(0).storage, '_');
  EXPECT_EQ(field(1).storage[0], ' ');
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(get_i32(field(i).storage), 0);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(links(5)[i], 0);

  // A copy entered into the table without ever having been written (as loading a
  // return does) is cleared when it is switched to.
  const int c = add_form(5);
  edit(5, a);
  copy(c).work_position = -1;
  edit(5, c);
  EXPECT_EQ(get_i32(field(2).storage), 0);
}

TEST_P(CopiesTest, SingleCopyFormsNeverTouchTheWorkFile) {
  ASSERT_EQ(add_form(2), 1);
  // The hook outlives this test body (the fixture's tear-down still uses the disk), so
  // the count it keeps must too.
  auto touched = std::make_shared<int>(0);
  disk().set_fault_hook([touched](platform::DiskOp, const std::string& p) {
    if (p.find("TEMP!") != std::string::npos) ++*touched;
    return 0;
  });
  ASSERT_EQ(load_definition(2), 1);
  EXPECT_EQ(switch_copy(2, 1), 1);
  EXPECT_EQ(switch_copy(2, 1), 1);
  EXPECT_EQ(*touched, 0);
  disk().set_fault_hook(nullptr);
  EXPECT_EQ(copy(1).work_position, -1);
}

TEST_P(CopiesTest, FailedWriteShowsMessage19AndStillSwitches) {
  const int a = add_form(5), b = add_form(5);
  edit(5, a);
  fill_schedule_g('1', "KEPT", 9, 1);
  disk().set_fault_hook([](platform::DiskOp op, const std::string& p) {
    return op == platform::DiskOp::write && p.find("TEMP!") != std::string::npos ? ENOSPC : 0;
  });
  const int32_t a_position = copy(a).work_position;
  EXPECT_EQ(switch_copy(5, b), 0);
  EXPECT_TRUE(take_work_file_fault());
  EXPECT_FALSE(take_work_file_fault());  // taken
  EXPECT_EQ(message_row(), "");          // the screens tell it
  EXPECT_EQ(form_entry(5).current_copy, b);
  EXPECT_EQ(copy(a).work_position, a_position);
  disk().set_fault_hook(nullptr);
}

TEST_P(CopiesTest, CopyWhoseFirstWriteFailedStaysUnwritten) {
  const int a = add_form(5);
  (void)a;
  disk().set_fault_hook([](platform::DiskOp op, const std::string& p) {
    return op == platform::DiskOp::write && p.find("TEMP!") != std::string::npos ? EIO : 0;
  });
  const int b = add_form(5);  // copy a is written out for the first time, and fails
  disk().set_fault_hook(nullptr);
  EXPECT_TRUE(take_work_file_fault());
  EXPECT_EQ(copy(1).work_position, -1);
  // Back on copy 1: it comes up empty instead of from a slot never written whole.
  edit(5, b);
  fill_schedule_g('2', "B", 1, 1);
  edit(5, 1);
  EXPECT_EQ(get_i32(field(2).storage), 0);
}

TEST_P(CopiesTest, FullCopyTableRefusesWithMessage16) {
  forms::copies_state().last_copy_index = 99;
  const FormEntry before = form_entry(5);
  const AddedCopy refused = add_form_copy(5);
  EXPECT_FALSE(refused.added());
  EXPECT_EQ(refused.refusal, screen::kMsgNoMoreForms);
  EXPECT_EQ(message_row(), "");  // the caller shows it
  EXPECT_EQ(forms::copies_state().last_copy_index, 99);
  EXPECT_EQ(form_entry(5).copy_count, before.copy_count);
  EXPECT_EQ(links(1)[55], 0);

  // Room for one more copy, but the continuation needs Schedule D as well.
  forms::copies_state().last_copy_index = 98;
  EXPECT_EQ(add_form_copy(9).copy, 0);
  EXPECT_EQ(add_form_copy(9).refusal, screen::kMsgNoMoreForms);
  EXPECT_EQ(forms::copies_state().last_copy_index, 98);
  EXPECT_EQ(form_entry(4).copy_count, 0);
  EXPECT_EQ(links(1)[38], 0);

  forms::copies_state().last_copy_index = 97;
  EXPECT_EQ(add_form(9), 99);
  EXPECT_EQ(copy(98).form, 4);
}

TEST_P(CopiesTest, PA40AndStatementAreNotAdded) {
  for (int form : {1, 11}) {
    const AddedCopy refused = add_form_copy(form);
    EXPECT_EQ(refused.copy, 0);
    EXPECT_EQ(refused.refusal, screen::kMsgUseF6);
  }
  EXPECT_EQ(message_row(), "");
  EXPECT_EQ(forms::copies_state().last_copy_index, 0);
  EXPECT_EQ(form_entry(1).copy_count, 1);
  EXPECT_EQ(form_entry(11).copy_count, 0);
}

TEST_P(CopiesTest, LoadingAnUnwrittenCopyFails) {
  const int a = add_form(5);
  EXPECT_EQ(load_copy(a), 0);
  EXPECT_TRUE(take_work_file_fault());
  EXPECT_EQ(load_copy(100), 0);
  EXPECT_EQ(save_copy(100), 0);
}

TEST_P(CopiesTest, ShortWorkFileChangesNothingOnLoad) {
  const int a = add_form(5), b = add_form(5);
  edit(5, a);
  fill_schedule_g('1', "A", 3, 1);
  edit(5, b);  // a is written
  fill_schedule_g('2', "B", 4, 2);
  const std::vector<uint8_t> b_state = g_state();
  // The slot of a is cut short behind our back.
  std::string host;
  ASSERT_TRUE(disk().host_path("C:\\TEMP!.S91", host));
  std::string bytes = test_support::read_file(host);
  ASSERT_GE(bytes.size(), static_cast<size_t>(copy(a).work_position + 44));
  std::filesystem::resize_file(host, copy(a).work_position + 20);
  if (GetParam() == 2) {
    // While the file stays open its bytes are also held in memory, so the damage
    // behind our back cannot reach the copy: a comes back whole.
    EXPECT_EQ(load_copy(a), 1);
    EXPECT_NE(g_state(), b_state);
  } else {
    EXPECT_EQ(load_copy(a), 0);
    EXPECT_EQ(g_state(), b_state);
  }
}

TEST_P(CopiesTest, FailedSaveNeverClearsTheCallersForm) {
  // With too little room on the work drive (mode 1) no Schedule G copy is ever
  // written. A recalculation on the PA-40 then switches to a never-written copy while
  // the PA-40's definition is the loaded one: the copy must be cleared on Schedule G's
  // own fields, not through the PA-40's.
  forms::copies_state().work_drive_free_bytes = little_free_space;
  const int a = add_form(5);
  add_form(5);  // the second copy becomes current; the first was never written (mode 1)
  ASSERT_EQ(load_definition(1), 1);
  std::memcpy(field(0).storage, "TAXPAYER", 8);
  select_form(5);  // as the computation does: Schedule G current, the PA-40's tables loaded
  switch_copy(5, a);
  forms::copies_state().work_drive_free_bytes = nullptr;
  EXPECT_EQ(std::memcmp(forms::records_state().pa40_record + record_layout(1)->fields[0].offset,
                        "TAXPAYER", 8),
            0);
  EXPECT_EQ(form_entry(5).current_copy, a);
}

TEST(CopiesWorkDrive, LittleFreeSpaceInMode1GivesMessage19) {
  TempDir tmp;
  reset_program_data();
  auto machine = std::make_unique<platform::Machine>();
  machine->disk.mount('C', tmp.path());
  platform::install_machine(std::move(machine));
  screen::init_video();
  config::options_state().WorkFileMode = 1;
  std::strcpy(config::options_state().options.TempDir, "C:\\");
  std::strcpy(forms::work_file_state().WorkFilePath, "C:\\TEMP!.S91");
  // A Schedule G in the working tables; no definition file is read.
  FormEntry& g = form_entry(5);
  g.record_size = 38;
  g.max_copies = 3;
  g.last_field = 5;
  bind_fields(5);
  forms::definition_state().WorkingForm = 5;
  select_form(5);
  forms::copies_state().last_copy_index = 2;
  forms::copies_state().CopyTable[1].form = 5;
  forms::copies_state().CopyTable[2].form = 5;
  g.current_copy = 1;

  forms::copies_state().work_drive_free_bytes = little_free_space;
  EXPECT_EQ(switch_copy(5, 2), 0);
  EXPECT_TRUE(take_work_file_fault());
  EXPECT_EQ(g.current_copy, 2);
  EXPECT_EQ(forms::copies_state().CopyTable[1].work_position, -1);

  screen::clear_message_line();
  forms::copies_state().work_drive_free_bytes = just_enough_space;
  EXPECT_EQ(switch_copy(5, 1), 1);
  EXPECT_EQ(message_row(), "");
  EXPECT_EQ(forms::copies_state().CopyTable[2].work_position, 0);
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, -1);  // closed after the access
  delete_work_file();
  platform::install_machine(std::make_unique<platform::Machine>());
}

}  // namespace
}  // namespace forms
