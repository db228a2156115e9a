// The save dialog and the replace question, driven by keys: which files a save leaves
// for each answer, where a typed directory puts the file, and how the dialog ends.
#include "dialogs/save_dialog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "input/line_editor.h"
#include "returns/return_writer.h"
#include "support/return_files_fixture.h"

namespace returns_test {
namespace {

using namespace returns;
using namespace screen_test;

// A complete small return whose taxpayer differs from the one SetUp gives, so comparing bytes
// tells a kept file from a replaced one.
const std::string kOld =
    header_record("01/01/92", "OLD RETURN") + copy_record(CopyBytes{}) + end_record();
// Backups are only compared byte for byte, so this need not be a valid return.
const std::string kOlder = "an older backup";

class SaveDialogTest : public ReturnFilesTest {
 protected:
  // The stale flag starts false, so a test that finds it true knows that the save set it.
  void SetUp() override {
    ReturnFilesTest::SetUp();
    set_taxpayer("NEW RETURN");
    set_name("SMITH");
    dialogs::return_list_state().ReturnListStale = false;
  }
  // The bytes this return is saved as (under another name, removed again).
  std::string new_bytes() {
    // A name with no file yet, so the save raises no replace question and uses up no queued key.
    // Comparing the result with SMITH.PA1 relies on the bytes not depending on the file name.
    set_name("REFERENC");
    EXPECT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1);
    std::string bytes = bytes_of("REFERENC.PA1");
    std::filesystem::remove(host("REFERENC.PA1"));
    set_name("SMITH");
    return bytes;
  }
  // Replaces whatever is still queued, while type() and push_back add to the end.
  void keys(std::initializer_list<uint16_t> k) { console->keys.assign(k); }
};

TEST_F(SaveDialogTest, NewReturnIsSavedWithoutAQuestion) {
  keys({kBiosF2});
  ASSERT_EQ(dialogs::save_return_dialog(), 1) << message_row();
  EXPECT_EQ(listing(), std::vector<std::string>{"SMITH.PA1"});
  EXPECT_TRUE(console->keys.empty());
  EXPECT_FALSE(dialogs::return_list_state().ReturnListStale);
  // The form editor's keys are back on row 25.
  EXPECT_EQ(row_text(25, 1, 16), "F1 Help F2 Save ");
}

TEST_F(SaveDialogTest, TypedNameAndTaxpayerAreSavedAndMarkTheListStale) {
  // Tab goes from the directory field to the name field.
  keys({kBiosTab});
  console->type("JONES");
  console->keys.push_back(kBiosTab);
  console->type("JONES ANN");
  console->keys.push_back(kBiosEnter);  // past the last field: the dialog completes
  ASSERT_EQ(dialogs::save_return_dialog(), 1) << message_row();
  EXPECT_EQ(listing(), std::vector<std::string>{"JONES.PA1"});
  // Names are held padded with blanks, 8 characters here and 25 for the taxpayer. Typing replaces
  // the whole field: the nine characters of JONES ANN leave no trace of the tenth of NEW RETURN.
  // In the file the taxpayer starts at byte 16.
  EXPECT_STREQ(forms::work_file_state().ReturnName, "JONES   ");
  EXPECT_STREQ(forms::work_file_state().TaxpayerName, "JONES ANN                ");
  EXPECT_EQ(bytes_of("JONES.PA1").substr(16, 25), "JONES ANN                ");
  EXPECT_TRUE(dialogs::return_list_state().ReturnListStale);
}

TEST_F(SaveDialogTest, EscAndF10LeaveWithoutWriting) {
  for (uint16_t key : {kBiosEsc, kBiosF10}) {
    keys({key});
    EXPECT_EQ(dialogs::save_return_dialog(), 0);
    EXPECT_TRUE(listing().empty());
    EXPECT_EQ(row_text(25, 1, 16), "F1 Help F2 Save ");
  }
}

TEST_F(SaveDialogTest, HelpThenSave) {
  // Esc closes only the help. Had it ended the dialog, the result would be 0 and F2 would stay
  // unread.
  keys({kBiosF1, kBiosEsc, kBiosF2});
  ASSERT_EQ(dialogs::save_return_dialog(), 1);
  EXPECT_EQ(listing(), std::vector<std::string>{"SMITH.PA1"});
}

TEST_F(SaveDialogTest, AfterAFailureTheDialogComesBackWithItsFields) {
  // An empty name makes the first save fail, and the second key then has to end the dialog.
  set_name("");
  keys({kBiosF2, kBiosEsc});
  EXPECT_EQ(dialogs::save_return_dialog(), 0);
  EXPECT_TRUE(listing().empty());
  EXPECT_GE(console->bells, 1) << "message 6 rings";
  EXPECT_TRUE(console->keys.empty()) << "the dialog took the Esc after the failed save";
}

TEST_F(SaveDialogTest, FieldsAreUnboundAfterTheDialog) {
  // The dialog's three fields sit in the shared screen table, on the page at index 4 of form 0.
  // Their earlier storage pointers must come back, or later use of the page would still reach the
  // dialog's bindings.
  const int first = forms::form_entry(0).page_first_field[4];
  uint8_t* before[3];
  for (int k = 0; k < 3; ++k)
    before[k] = forms::definition_state().screen_fields[first + k].storage;
  keys({kBiosF2});
  dialogs::save_return_dialog();
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(forms::definition_state().screen_fields[first + k].storage, before[k]);
}

struct TypedDirectory {
  const char* typed;
  // Empty means the root itself.
  const char* host_folder;  // under the drive root
};
// GoogleTest finds this by argument type and prints the typed text in place of raw bytes.
void PrintTo(const TypedDirectory& c, std::ostream* os) {
  *os << c.typed;
}

class SaveDirectoryTest : public SaveDialogTest,
                          public ::testing::WithParamInterface<TypedDirectory> {};

// A drive letter alone saves in the drive's root; "C:" gets its backslash.
TEST_P(SaveDirectoryTest, CompletedDirectoryIsWhereTheFileGoes) {
  // The dialog opens on the directory field, so no Tab is needed before typing.
  console->type(GetParam().typed);
  console->keys.push_back(kBiosF2);
  ASSERT_EQ(dialogs::save_return_dialog(), 1) << message_row();
  const std::string root = std::filesystem::path(returns_dir()).parent_path().string();
  EXPECT_TRUE(test_support::file_exists(root + GetParam().host_folder + "/SMITH.PA1"));
}

// Test names may hold only letters, digits and underscores, so the index is used instead of the
// typed path.
INSTANTIATE_TEST_SUITE_P(Typed, SaveDirectoryTest,
                         ::testing::Values(TypedDirectory{"C", ""}, TypedDirectory{"C:", ""},
                                           TypedDirectory{"c", ""},
                                           TypedDirectory{"C:\\RETURNS", "/RETURNS"}),
                         [](const auto& i) { return "Case" + std::to_string(i.index); });

// The answers to the replace question, with an older backup on the disk.
struct Answer {
  // Also becomes the test's name, so it must stay a plain identifier.
  const char* name;
  std::vector<uint16_t> keys;
  int result;
  bool pa1_is_new;
  // Compared only with "old"; any other text counts as the older backup.
  const char* backup;  // "old": the replaced return; "older": the backup that was there
  bool bell;
};
void PrintTo(const Answer& c, std::ostream* os) {
  *os << c.name;
}

class ReplaceAnswerTest : public SaveDialogTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(ReplaceAnswerTest, FilesAfterTheAnswer) {
  // Must come before the files and keys are set up, because it runs a save of its own.
  const std::string fresh = new_bytes();
  put("SMITH.PA1", kOld);
  put("SMITH.BKI", kOlder);
  console->keys.assign(GetParam().keys.begin(), GetParam().keys.end());
  EXPECT_EQ(dialogs::save_return_file("C:\\RETURNS"), GetParam().result);
  EXPECT_TRUE(console->keys.empty());
  EXPECT_EQ(bytes_of("SMITH.PA1"), GetParam().pa1_is_new ? fresh : kOld);
  EXPECT_EQ(bytes_of("SMITH.BKI"), std::string(GetParam().backup) == "old" ? kOld : kOlder);
  // Exactly these two files, so no answer may leave a temporary file behind.
  EXPECT_EQ(listing(), (std::vector<std::string>{"SMITH.BKI", "SMITH.PA1"}));
  EXPECT_EQ(console->bells > 0, GetParam().bell);
}

// Enter acts as answer 1. Esc keeps both files as answer 3 does, but also rings. The 7 is passed
// over silently and the question waits for the 2.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReplaceAnswerTest,
    ::testing::Values(
        Answer{"KeepBackup", {ch('1')}, 1, true, "old", false},
        Answer{"NoBackup", {ch('2')}, 1, true, "older", false},
        Answer{"DoNotReplace", {ch('3')}, 0, false, "older", false},
        Answer{"Esc", {kBiosEsc}, 0, false, "older", true},
        Answer{"EnterOnFirstAnswer", {kBiosEnter}, 1, true, "old", false},
        Answer{"KeyOfNoAnswerThenNoBackup", {ch('7'), ch('2')}, 1, true, "older", false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(SaveDialogTest, KeepingABackupTwiceKeepsThePreviousReturn) {
  keys({kBiosF2});
  ASSERT_EQ(dialogs::save_return_dialog(), 1);
  const std::string first = bytes_of("SMITH.PA1");
  set_taxpayer("SECOND SAVE");
  // F2 starts the save and 1 answers the question, since SMITH.PA1 now exists. The backup is one
  // deep: it holds the first save after this one, and the second save after the next.
  keys({kBiosF2, ch('1')});
  ASSERT_EQ(dialogs::save_return_dialog(), 1);
  const std::string second = bytes_of("SMITH.PA1");
  EXPECT_EQ(bytes_of("SMITH.BKI"), first);
  set_taxpayer("THIRD SAVE");
  keys({kBiosF2, ch('1')});
  ASSERT_EQ(dialogs::save_return_dialog(), 1);
  EXPECT_EQ(bytes_of("SMITH.BKI"), second);
  EXPECT_EQ(bytes_of("SMITH.PA1").substr(16, 10), "THIRD SAVE");
}

TEST_F(SaveDialogTest, DeclinedReplaceShowsTheDialogAgain) {
  put("SMITH.PA1", kOld);
  // The final Esc is for the dialog shown again; if declining ended it, that key would remain
  // queued.
  keys({kBiosF2, ch('3'), kBiosEsc});
  EXPECT_EQ(dialogs::save_return_dialog(), 0);
  EXPECT_EQ(bytes_of("SMITH.PA1"), kOld);
  EXPECT_TRUE(console->keys.empty());
}

// A return file that is there but cannot be replaced is never taken for a new name.
TEST_F(SaveDialogTest, ReadOnlyReturnIsNotOverwritten) {
  put("SMITH.PA1", kOld);
  // Replacing the permissions, rather than adding to them, is what takes the write right away.
  std::filesystem::permissions(host("SMITH.PA1"), std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  EXPECT_EQ(dialogs::save_return_file("C:\\RETURNS"), 0);
  EXPECT_EQ(message_row(), message(10));
  EXPECT_EQ(bytes_of("SMITH.PA1"), kOld);
  // The refusal leaves no backup either.
  EXPECT_EQ(listing(), std::vector<std::string>{"SMITH.PA1"});
}

TEST_F(SaveDialogTest, MissingDirectoryIsAnInvalidFilename) {
  // Gives the same message as an empty name.
  EXPECT_EQ(dialogs::save_return_file("C:\\NOWHERE"), 0);
  EXPECT_EQ(message_row(), message(6));
}

}  // namespace
}  // namespace returns_test
