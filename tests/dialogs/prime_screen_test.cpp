/*
 * Primes the open return from a federal data file and checks what the user and the program state
 * end up with. The first two tests run the whole command: they write a .R91 file, queue the keys
 * the file list will read, and compare the return code, the message row and the return's name. The
 * last two skip files and keys, filling in a PrimeResult by hand to check only how it is turned
 * into a message. Keys must be queued before the command is called, because it reads them while it
 * runs.
 */
#include "dialogs/prime_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compute/federal_file_builder.h"
#include "compute/record_fields.h"
#include "fields/pa40.h"
#include "forms/form_table.h"
#include "program_data.h"
#include "support/return_files_fixture.h"

namespace {

using namespace fields;
using compute_test::Federal;
using returns_test::le16;
using returns_test::message;
using returns_test::message_row;

class PrimeScreenTest : public returns_test::ReturnFilesTest {
 protected:
  void SetUp() override {
    ReturnFilesTest::SetUp();
    std::strcpy(config::options_state().options.FederalDataDir, "C:\\RETURNS");
  }
  // Built anew on each call over the live PA-40 record, so it reads what priming has just stored
  // there.
  static compute::RecordFields pa40() {
    return compute::RecordFields(forms::kPA40, forms::records_state().pa40_record);
  }
};

TEST_F(PrimeScreenTest, PrimeCommandTakesTheChosenFileAndItsName) {
  set_name("SMITH");
  Federal f;
  // The 42 given to item 97 of this copy is the same 42 expected below in the PA-40 rents field,
  // so it proves the amount went all the way through.
  f.header("DOE JANE").copy(1).text(0, "JANE").amount(97, 42);
  put("DOE.R91", f.bytes);
  console->keys.push_back(screen_test::kBiosEnter);
  EXPECT_EQ(dialogs::prime_command(), 1) << message_row();
  // The name comes from the file, not the taxpayer, and is blank-padded to eight characters: "DOE"
  // plus five blanks. It replaces SMITH.
  EXPECT_STREQ(forms::work_file_state().ReturnName, "DOE     ");
  EXPECT_EQ(pa40().money(kPa40Rents), 42);
  EXPECT_EQ(std::string(forms::work_file_state().TaxpayerName).substr(0, 8), "DOE JANE");
  // The editor's keys are on row 25 again.
  EXPECT_EQ(screen_test::row_text(25, 1, 80).substr(0, 20), "F1 Help F2 Save F3Pr");
}

TEST_F(PrimeScreenTest, PrimeCommandWithoutFilesOrWithABadFile) {
  set_name("SMITH");
  EXPECT_EQ(dialogs::prime_command(), 27);
  EXPECT_EQ(message_row(), message(13));
  EXPECT_STREQ(forms::work_file_state().ReturnName, "SMITH   ");

  // The length word says 2 although a further byte follows it. Enter chooses this file, so the
  // failure comes from reading it and not from the list.
  put("BAD.R91", Federal().copy(1).raw(le16(2) + "D").bytes);
  console->keys.push_back(screen_test::kBiosEnter);
  EXPECT_EQ(dialogs::prime_command(), 27);
  EXPECT_EQ(message_row(), message(28));
  EXPECT_STREQ(forms::work_file_state().ReturnName, "SMITH   ");  // nothing was primed

  // BAD.R91 is still in the directory, so the list has an entry to show and Esc is what ends the
  // command.
  console->keys.push_back(screen_test::kBiosEsc);
  EXPECT_EQ(dialogs::prime_command(), 27);
  EXPECT_STREQ(forms::work_file_state().ReturnName, "SMITH   ");
}

// Each way priming can end shows its message; a copy that could not be had shows the
// forms room's refusal, and a form that cannot be attached what the forms room says
// about it.
TEST_F(PrimeScreenTest, EachPrimingResultShowsItsMessage) {
  using compute::FederalStatus;
  using compute::PrimeStatus;
  // Kept apart from message number 0, which one case below expects as a real result.
  constexpr int kNone = screen::kNoMessage;
  const struct {
    PrimeStatus status;
    FederalStatus federal;
    int form;
    // This can matter even when the status is primed: the second case succeeds, yet its refusal of
    // 16 is still shown.
    int refusal;
    int message;
  } cases[] = {
      {PrimeStatus::primed, FederalStatus::ok, 0, kNone, kNone},
      {PrimeStatus::primed, FederalStatus::ok, 0, 16, 16},
      {PrimeStatus::no_return, FederalStatus::ok, 0, kNone, 12},
      {PrimeStatus::definition_unreadable, FederalStatus::ok, 0, kNone, 28},
      {PrimeStatus::form_not_added, FederalStatus::ok, 0, 16, 16},
      {PrimeStatus::form_not_added, FederalStatus::ok, 0, 0, 0},
      {PrimeStatus::form_not_added, FederalStatus::ok, 0, 19, 19},
      {PrimeStatus::refused, FederalStatus::unreadable, 0, kNone, 10},
      {PrimeStatus::refused, FederalStatus::too_large, 0, kNone, 28},
      {PrimeStatus::refused, FederalStatus::malformed, 0, kNone, 28},
      {PrimeStatus::refused, FederalStatus::copy_table_full, 0, kNone, 16},
      {PrimeStatus::refused, FederalStatus::form_full, forms::kScheduleUE, kNone, 22},
      {PrimeStatus::refused, FederalStatus::cannot_attach, forms::kStatement, kNone, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.federal) * 100 + static_cast<int>(c.status) * 10 + c.refusal);
    compute::PrimeResult result;
    result.status = c.status;
    result.federal = c.federal;
    result.refused_form = c.form;
    result.refusal = c.refusal;
    EXPECT_EQ(dialogs::prime_message(result), c.message);
    // Wipes what the previous case left on the row; otherwise a case expecting no message would
    // find the old text.
    screen::clear_message_line();
    screen::screen_state().MessageShown = false;
    dialogs::show_prime_result(result);
    EXPECT_EQ(message_row(), c.message == kNone ? std::string() : message(c.message));
  }
}

TEST_F(PrimeScreenTest, APrimingThatLeftCopiesOutNamesTheForm) {
  const struct {
    int form, skipped;
    const char* says;
  } cases[] = {
      {forms::kScheduleUE, 1, "Not primed: 1 more copy of Schedule UE - Business E"},
      {forms::kScheduleA, 2, "Not primed: 2 more copies of Schedule A - Interest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    compute::PrimeResult result;
    result.changed = true;
    result.skipped_form = c.form;
    // The count also picks the wording: 1 gives "1 more copy", 2 gives "2 more copies".
    result.skipped_copies = c.skipped;
    screen::clear_message_line();
    dialogs::show_prime_result(result);
    EXPECT_EQ(message_row(), c.says);
  }
}

}  // namespace
