/*
 * Builds small federal return files in memory, primes the open PA-40 return from them, and checks
 * what lands in the state records. The expected flow is that the file is checked as a whole first,
 * then its fields are carried through the prime map into the PA-40, Schedules A, B, UE and UE2,
 * with totals worked out afterwards. The state records, copy table and work file data are shared
 * globals, so a second priming in one test meets the results of the first unless a new return is
 * started. Refusals are judged by comparing a picture of the return taken before with one taken
 * after.
 */
#include "compute/prime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compute/federal_file_builder.h"
#include "compute/record_fields.h"
#include "fields/pa40.h"
#include "fields/schedule_a.h"
#include "fields/schedule_b.h"
#include "fields/schedule_ue.h"
#include "fields/schedule_ue2.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "program_data.h"
#include "support/return_files_fixture.h"

namespace {

using namespace fields;
using compute::Money;
using P = compute::PrimeAction;
using compute::PrimeMap;
using compute::RecordFields;
using compute_test::Federal;
using forms::kPA40;
using forms::kScheduleA;
using forms::kScheduleB;
using forms::kScheduleUE;
using forms::kScheduleUE2;
using returns_test::le16;
using returns_test::le32;
using returns_test::message;
using returns_test::message_row;
using returns_test::record;

// Tests go through prime() and then read the shared state records through the helpers. The outcome
// of the latest call stays in `last`, so a check on it must come before the next prime().
class PrimeTest : public returns_test::ReturnFilesTest {
 protected:
  void SetUp() override {
    ReturnFilesTest::SetUp();
    // Set after the base SetUp so that nothing done there can replace the directory.
    std::strcpy(config::options_state().options.FederalDataDir, "C:\\RETURNS");
  }

  // Primes from the bytes: 1 when primed; the result of prime_records is kept in `last`.
  int prime(const Federal& f) {
    // The bytes are passed with their size, not as a C string, because records hold zero bytes; an
    // empty file is passed with size 0.
    last = compute::prime_records(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size());
    last_changed = last.changed;
    // Refused and no_return both come back as 0, so a test that cares which one it was must look
    // at last.status.
    return last.status == compute::PrimeStatus::primed ? 1 : 0;
  }
  // What the last priming ended with, for a failing check.
  std::string ended() const {
    return "status " + std::to_string(static_cast<int>(last.status)) + ", federal " +
           std::to_string(static_cast<int>(last.federal)) + "; row 24: " + message_row();
  }

  // The result works on the shared record in place. A view taken before priming shows the new
  // values afterwards, and set_text on it changes the return itself.
  static RecordFields pa40() { return RecordFields(kPA40, forms::records_state().pa40_record); }
  // The fields of copy `copy` (its form made current).
  RecordFields copy_fields(int copy) {
    // Forms other than the PA-40 share FormRecordBuffer, and making a copy current loads it there.
    // Finish reading one copy's fields before calling this for another, or the earlier view will
    // show the later copy's data.
    make_current(copy);
    const int form = forms::copies_state().CopyTable[copy].form;
    return RecordFields(form, form == kPA40 ? forms::records_state().pa40_record
                                            : forms::records_state().FormRecordBuffer);
  }
  // Reads up to the first zero byte, so fill inside the field counts as part of the text. Many
  // checks therefore cut the result to the length of the expected words.
  static std::string text_of(const RecordFields& r, int field) {
    return reinterpret_cast<const char*>(r.at(field));
  }
  static int copies_of(int form) { return forms::form_entry(form).copy_count; }
  static int copy_n(int form, int n) { return forms::nth_copy(form, n); }

  compute::PrimeResult last;
  // Set by prime() only; a test that calls prime_from_federal directly must read the result it
  // gets back.
  bool last_changed = false;
};

// The map itself: sorted by federal form as the search needs, every state field on
// its form's record with room for what its action writes.
TEST(PrimeMap, RowsAreSortedAndFitTheirStateFields) {
  int previous_form = 0;
  for (int row = 0; row < compute::kPrimeRows; ++row) {
    const compute::PrimeRow& r = PrimeMap[row];
    SCOPED_TRACE(row);
    // Equal neighbours are allowed because one federal form feeds many rows; a smaller number
    // after a larger one would make a search that stops at the first greater form miss rows.
    EXPECT_GE(r.federal_form, previous_form);
    // 99 is kept for the closing row, so a real row must stay below it.
    EXPECT_LT(r.federal_form, 99);
    previous_form = r.federal_form;
    const forms::RecordLayout* layout = forms::record_layout(r.state_form);
    // These two checks are ASSERTs because the next lines follow the pointer and index the field
    // table with the value.
    ASSERT_NE(layout, nullptr);
    ASSERT_LT(r.state_field, layout->field_count);
    const int room = layout->fields[r.state_field].room;
    switch (r.action) {
      case P::amount:
        // Room is counted in bytes: four for a 32-bit amount, two for a 16-bit number, one for a
        // character.
        EXPECT_GE(room, 4);
        break;
      case P::number:
        EXPECT_GE(room, 2);
        break;
      case P::character:
        EXPECT_GE(room, 1);
        break;
      case P::text:
      case P::description:
        // Two bytes is the least that holds one character and the closing zero byte.
        EXPECT_GE(room, 2);
        break;
      default:
        // Rows that only gather totals name the PA-40's field 0.
        EXPECT_EQ(r.state_form, kPA40);
        EXPECT_EQ(r.state_field, 0);
        break;
    }
  }
  // The closing row sits just past the counted rows, so the table has kPrimeRows + 1 entries and
  // the loop above leaves this one out.
  EXPECT_EQ(PrimeMap[compute::kPrimeRows].federal_form, 99);
}

// The pairs without a row cover a field missing from a mapped form (1/91, 3/14, 15/5), a form
// number below the first row (0 and -3), and the largest 16-bit field number. 99/0 asks for the
// closing row's own form, which must not be reported as a match.
TEST(PrimeMap, FindsRowsAndStopsAtTheFirstGreaterForm) {
  struct Case {
    int form, field;
    int action;  // -1: no row
    int state_form, state_field;
  } cases[] = {
      {1, 0, int(P::text), kPA40, kPa40FirstName},
      {1, 11, int(P::text), kPA40, kPa40ZipCode},
      {1, 16, int(P::character), kPA40, kPa40FilingStatus},
      {1, 92, int(P::amount), kPA40, kPa40PropertyGain},
      {1, 91, -1, 0, 0},
      {2, 31, int(P::category_name), kPA40, 0},
      {3, 0, int(P::amount), kScheduleA, kScheduleAAmount1},
      {3, 1, int(P::description), kScheduleA, kScheduleAPayer1},
      {3, 13, int(P::amount), kScheduleA, kScheduleAAmount7},
      {3, 22, int(P::description), kScheduleB, kScheduleBPayer1},
      {3, 41, int(P::amount), kScheduleB, kScheduleBAmount10},
      {3, 14, -1, 0, 0},
      {15, 6, int(P::amount), kScheduleUE, kScheduleUeTravel},
      {15, 5, -1, 0, 0},
      {20, 1, int(P::number), kScheduleUE, kScheduleUeMilesToOldWorkplace},
      {38, 37, int(P::amount), kScheduleB, kScheduleBAmount10},
      {43, 15, int(P::state_code), kPA40, 0},
      {45, 18, int(P::withheld), kPA40, 0},
      {45, 17, -1, 0, 0},
      {46, 0, -1, 0, 0},
      {99, 0, -1, 0, 0},
      {0, 0, -1, 0, 0},
      {-3, 0, -1, 0, 0},
      {1, 65535, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.form) + "/" + std::to_string(c.field));
    const int row = compute::find_prime_row(c.form, c.field);
    if (c.action < 0) {
      EXPECT_EQ(row, -1);
      // With no row found there is nothing to index, so the remaining checks are skipped.
      continue;
    }
    // Must stop the test here, since a row of -1 would read before the start of the map.
    ASSERT_GE(row, 0);
    EXPECT_EQ(int(PrimeMap[row].action), c.action);
    EXPECT_EQ(PrimeMap[row].state_form, c.state_form);
    EXPECT_EQ(PrimeMap[row].state_field, c.state_field);
  }
}

TEST_F(PrimeTest, NamesHomeAndFilingStatusComeFromTheFederalReturn) {
  Federal f;
  // The header name goes to the work file's TaxpayerName, while the fields after copy(1) go to the
  // PA-40. The name is given in a different order in the two places, so a mix-up would show.
  f.header("JONES MARY").copy(1).text(0, "MARY").text(1, "JONES").text(8, "12 ELM ST");
  f.text(10, "PA").text(11, "17101").field(16, "5", 'B').text(18, "LEBANON").end();
  ASSERT_EQ(prime(f), 1) << ended();
  const RecordFields p = pa40();
  EXPECT_EQ(text_of(p, kPa40FirstName).substr(0, 4), "MARY");
  EXPECT_EQ(text_of(p, kPa40LastName).substr(0, 5), "JONES");
  EXPECT_EQ(text_of(p, kPa40HomeAddress).substr(0, 9), "12 ELM ST");
  EXPECT_EQ(text_of(p, kPa40State), "PA");
  EXPECT_EQ(text_of(p, kPa40SeparateSpouse).substr(0, 7), "LEBANON");
  EXPECT_EQ(p.ch(kPa40FilingStatus), '1');  // filing status 5 becomes 1
  EXPECT_EQ(std::string(forms::work_file_state().TaxpayerName).substr(0, 10), "JONES MARY");
  EXPECT_EQ(forms::records_state().ReturnSaved, 0);  // quitting now asks
  // Index 0 is the PA-40 itself; a file with forms that feed just the PA-40 must not add a copy.
  EXPECT_EQ(forms::copies_state().last_copy_index, 0);
}

TEST_F(PrimeTest, FilingStatusFourAndFiveBecomeOne) {
  // Form 37 field 14 feeds the same state field as form 1 field 16. The return is not restarted
  // between rounds, so 2 must replace the 1 left by the round before it.
  for (auto [given, kept] : {std::pair{'4', '1'}, {'5', '1'}, {'2', '2'}, {'3', '3'}}) {
    Federal f;
    f.copy(37).field(14, std::string(1, given), 'B');
    ASSERT_EQ(prime(f), 1);
    EXPECT_EQ(pa40().ch(kPa40FilingStatus), kept) << given;
  }
}

// Wages and tax by the state code of each wage statement; the home state decides
// whether the other states' wages count.
TEST_F(PrimeTest, WagesInTwoStates) {
  // A PA home counts both wages: 3000000 + 1000000 = 4000000. An NJ home counts the PA part alone,
  // 3000000 in the second row and 1000000 in the last. Tax of 63000 belongs to the first code, so
  // it is dropped when that code is NY, but it is kept for the code xx on a PA return. Codes match
  // in either case.
  struct Case {
    const char* home;
    const char* first_code;
    const char* second_code;
    Money line1a, withheld;
    char resident, nonresident;
  } cases[] = {
      {"PA", "PA", "NY", 4000000, 63000, 'X', ' '}, {"NJ", "PA", "NY", 3000000, 63000, ' ', 'X'},
      {"pa", "pa", "ny", 4000000, 63000, 'X', ' '}, {"PA", "xx", "NY", 4000000, 63000, 'X', ' '},
      {"PA", "NY", "OH", 4000000, 0, 'X', ' '},     {"NJ", "NY", "PA", 1000000, 0, ' ', 'X'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.home) + " " + c.first_code + " " + c.second_code);
    Federal f;
    f.copy(1).text(10, c.home);
    f.copy(43).text(12, c.first_code).amount(13, 3000000).amount(14, 63000);
    // The second state has wages but no tax, so in the NJ, NY, PA case the PA wages count while
    // the tax withheld stays 0.
    f.text(15, c.second_code).amount(16, 1000000);
    ASSERT_EQ(prime(f), 1);
    const RecordFields p = pa40();
    EXPECT_EQ(p.money(kPa40GrossCompensation), c.line1a);
    // The cases share one return, so an expected 0 after a case with 63000 also shows that the old
    // amount is replaced.
    EXPECT_EQ(p.money(kPa40TaxWithheld), c.withheld);
    EXPECT_EQ(p.ch(kPa40Resident), c.resident);
    EXPECT_EQ(p.ch(kPa40PartYearResident), ' ');
    EXPECT_EQ(p.ch(kPa40Nonresident), c.nonresident);
  }
}

// Each wage statement names its own state: one without a code does not inherit the
// code of the statement before it.
TEST_F(PrimeTest, AStatementWithoutStateCodeCountsAsOtherWages) {
  Federal f;
  f.copy(1).text(10, "NJ");
  // On an NJ return just the PA wages count, 200000; the 500000 without a code is left out. Tax is
  // 4200 from this statement plus 100 from form 45, making 4300. The 9000 and the 777 have no code
  // of their own and are dropped.
  f.copy(43, 1).text(12, "PA").amount(13, 200000).amount(14, 4200);
  f.copy(43, 2).amount(13, 500000).amount(14, 9000);
  f.copy(44, 1).amount(7, 777);
  f.copy(45, 1).text(16, "Pa").amount(18, 100);
  ASSERT_EQ(prime(f), 1);
  EXPECT_EQ(pa40().money(kPa40GrossCompensation), 200000);
  EXPECT_EQ(pa40().money(kPa40TaxWithheld), 4300);
}

TEST_F(PrimeTest, NegativeIncomeLinesBecomeZeroWithLoss) {
  Federal f;
  // Business income is field 88 plus field 100: 500 - 1500 = -1000. Property gain is 89 + 90 + 92:
  // 100 + 200 - 500 = -200. Rents are -1. These three become 0 with a LOSS marker, the estate
  // income of 2500 is kept without one, and field 107 at -700 enters other income as 0.
  f.copy(1).amount(88, 500).amount(89, 100).amount(90, 200).amount(92, -500);
  f.amount(97, -1).amount(98, 2500).amount(100, -1500).amount(107, -700);
  ASSERT_EQ(prime(f), 1);
  const RecordFields p = pa40();
  EXPECT_EQ(p.money(kPa40BusinessIncome), 0);
  EXPECT_EQ(text_of(p, kPa40BusinessLoss), "LOSS");
  EXPECT_EQ(p.money(kPa40PropertyGain), 0);
  EXPECT_EQ(text_of(p, kPa40PropertyLoss), "LOSS");
  EXPECT_EQ(p.money(kPa40Rents), 0);
  EXPECT_EQ(text_of(p, kPa40RentsLoss), "LOSS");
  EXPECT_EQ(p.money(kPa40EstateIncome), 2500);
  EXPECT_NE(text_of(p, kPa40EstateLoss), "LOSS");
  EXPECT_EQ(p.money(kPa40OtherIncome), 0);  // no income class enters line 9 below zero

  // Priming again from gains clears the markers and stores the sums afresh.
  Federal g;
  // Property gain is now 100 + 200 + 50 = 350. The view `p` from the first priming is used again
  // because it reads the live PA-40 record. The blanks expected below show that a marker is
  // overwritten with spaces, not cut short with a zero byte.
  g.copy(1).amount(88, 300).amount(89, 100).amount(90, 200).amount(92, 50).amount(97, 10);
  ASSERT_EQ(prime(g), 1);
  EXPECT_EQ(p.money(kPa40BusinessIncome), 300);
  EXPECT_EQ(text_of(p, kPa40BusinessLoss), "    ");
  EXPECT_EQ(p.money(kPa40PropertyGain), 350);
  EXPECT_EQ(text_of(p, kPa40PropertyLoss), "    ");
  EXPECT_EQ(p.money(kPa40Rents), 10);
  EXPECT_EQ(text_of(p, kPa40RentsLoss), "    ");
}

// A sum run stores first and adds after, even when the file lacks the run's first
// field: priming twice never doubles it.
TEST_F(PrimeTest, PrimingTwiceGivesTheSameReturn) {
  Federal f;
  // The property run normally opens with field 89, which is absent here, so the sum starts at
  // field 90: 200 + 300 = 500. Adding to the stored value on the second priming would give 1000.
  f.header().copy(1).text(0, "ANN").amount(90, 200).amount(92, 300);
  f.copy(3).amount(0, 1000).text(1, "FIRST BANK").text(22, "ACME").amount(23, 55);
  f.copy(15, 1).text(1, "CLERK").amount(2, 10).amount(4, 30);
  f.copy(20, 1).field(0, le16(12), 'I').amount(5, 7).amount(6, 8);
  f.copy(2).text(28, "Union dues").amount(29, 12000);
  f.end();
  ASSERT_EQ(prime(f), 1) << ended();
  const returns_test::ReturnPicture once = picture();
  EXPECT_EQ(pa40().money(kPa40PropertyGain), 500);
  ASSERT_EQ(prime(f), 1) << ended();
  // Compares the whole return, which also catches sums and texts on the schedules that the single
  // checks do not name.
  EXPECT_EQ(picture(), once);
  EXPECT_EQ(pa40().money(kPa40PropertyGain), 500);
  // The second priming has to find the copies made by the first one and fill them again, not add
  // new ones.
  EXPECT_EQ(copies_of(kScheduleUE), 1);
  EXPECT_EQ(copies_of(kScheduleA), 1);
  EXPECT_EQ(copies_of(kScheduleB), 1);
}

TEST_F(PrimeTest, InterestAndDividendPayersFillSchedulesAAndB) {
  Federal f;
  // In form 3 each payer name is paired with an amount: fields 0 and 1 for the first interest
  // payer, 2 and 3 for the second, 22 and 23 for the first dividend payer, 40 and 41 for the
  // tenth.
  f.copy(3).amount(0, 1500).text(1, "FIRST NATIONAL BANK").text(2, "SAVINGS & LOAN");
  f.amount(3, 2500).text(22, "ACME CORP").amount(23, 800).text(40, "LAST CO").amount(41, 9);
  ASSERT_EQ(prime(f), 1);
  ASSERT_EQ(copies_of(kScheduleA), 1);
  ASSERT_EQ(copies_of(kScheduleB), 1);
  const RecordFields a = copy_fields(copy_n(kScheduleA, 1));
  EXPECT_EQ(text_of(a, kScheduleAPayer1).substr(0, 19), "FIRST NATIONAL BANK");
  EXPECT_EQ(a.money(kScheduleAAmount1), 1500);
  EXPECT_EQ(text_of(a, kScheduleAPayer2).substr(0, 14), "SAVINGS & LOAN");
  EXPECT_EQ(a.money(kScheduleAAmount2), 2500);
  EXPECT_EQ(a.money(kScheduleATotalLines1To10), 4000);  // computed afterwards
  // Schedule B is loaded after the last check on Schedule A, because both are read through the
  // same buffer.
  const RecordFields b = copy_fields(copy_n(kScheduleB, 1));
  EXPECT_EQ(text_of(b, kScheduleBPayer1).substr(0, 9), "ACME CORP");
  EXPECT_EQ(b.money(kScheduleBAmount1), 800);
  EXPECT_EQ(text_of(b, kScheduleBPayer10).substr(0, 7), "LAST CO");
  EXPECT_EQ(b.money(kScheduleBAmount10), 9);
  // The schedule totals reach the PA-40: 1500 + 2500 = 4000 interest and 800 + 9 = 809 dividends.
  EXPECT_EQ(pa40().money(kPa40Interest), 4000);
  EXPECT_EQ(pa40().money(kPa40Dividends), 809);
}

// Federal texts longer than their state field are cut to the field: the bytes after
// it stay as they were.
TEST_F(PrimeTest, LongTextsAreCutToTheirField) {
  const std::string long_text(240, 'W');
  const RecordFields p = pa40();
  // Planted before priming, in a field this file does not feed, so a write past the end of a
  // longer text could show up here.
  p.set_text(kPa40SchoolDistrict, "NEIGHBOUR");
  Federal f;
  f.copy(1).text(11, long_text).text(0, long_text);
  f.copy(3).text(1, long_text);
  ASSERT_EQ(prime(f), 1);
  const forms::RecordLayout* layout = forms::record_layout(kPA40);
  for (int field : {kPa40FirstName, kPa40ZipCode}) {
    const std::string t = text_of(p, field);
    // The size must be smaller than the room, not equal to it, because the closing zero byte needs
    // a place.
    EXPECT_LT(static_cast<int>(t.size()), layout->fields[field].room);
    EXPECT_EQ(t, std::string(t.size(), 'W'));
  }
  EXPECT_EQ(text_of(p, kPa40SchoolDistrict).substr(0, 9), "NEIGHBOUR");
  const RecordFields a = copy_fields(copy_n(kScheduleA, 1));
  EXPECT_EQ(text_of(a, kScheduleAPayer1), std::string(30, 'W'));
}

TEST_F(PrimeTest, TwoCopiesOfTheExpenseFormGoToTwoScheduleUECopies) {
  Federal f;
  // Forms 15 and 20 with the same copy number meet in one Schedule UE. Travel is the sum of fields
  // 2, 3, 4 and 6: 100 + 200 + 300 + 400 = 1000 for the first copy and 5 + 6 = 11 for the second.
  f.copy(15, 1).field(0, "1", 'B').text(1, "TEACHER").amount(2, 100).amount(3, 200);
  f.amount(4, 300).amount(6, 400);
  f.copy(15, 2).field(0, "2", 'B').text(1, "NURSE").amount(3, 5).amount(6, 6);
  f.copy(20, 1)
      .field(0, le16(1000), 'I')
      .field(1, le16(250), 'I')
      .amount(4, 11)
      .amount(5, 1)
      .amount(6, 2);
  f.copy(20, 2).field(0, le16(2000), 'I').amount(4, 22).amount(6, 3);
  ASSERT_EQ(prime(f), 1) << ended();
  ASSERT_EQ(copies_of(kScheduleUE), 2);
  struct Want {
    char owner;
    const char* job;
    Money line11;
    int16_t miles, more;
    // Moving goods come from field 4 of form 20. Moving travel is field 5 plus field 6: 1 + 2 = 3
    // for the first copy, and 3 alone for the second, which has no field 5.
    Money line39, line40;
  } want[] = {{'1', "TEACHER", 1000, 1000, 250, 11, 3}, {'2', "NURSE", 11, 2000, 0, 22, 3}};
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const Want& w = want[n - 1];
    const RecordFields ue = copy_fields(copy_n(kScheduleUE, n));
    EXPECT_EQ(forms::copies_state().CopyTable[copy_n(kScheduleUE, n)].ordinal, n);
    EXPECT_EQ(ue.ch(kScheduleUeWhose), w.owner);
    EXPECT_EQ(text_of(ue, kScheduleUeOccupation).substr(0, std::strlen(w.job)), w.job);
    EXPECT_EQ(ue.money(kScheduleUeTravel), w.line11);
    EXPECT_EQ(ue.i16(kScheduleUeMilesToNewWorkplace), w.miles);
    EXPECT_EQ(ue.i16(kScheduleUeMilesToOldWorkplace), w.more);
    EXPECT_EQ(ue.money(kScheduleUeMovingGoods), w.line39);
    EXPECT_EQ(ue.money(kScheduleUeMovingTravel), w.line40);
  }
}

// More copies of a form than the state form allows: what fits is primed, the copies
// that do not are skipped, and row 24 says so; a damaged file is still refused whole.
TEST_F(PrimeTest, CopiesBeyondTheFormsLimitAreSkippedAndNamed) {
  // Schedule UE takes two copies, so one of three is skipped; Schedule A takes one, so two of
  // three are skipped. Form 1 follows the surplus copies in both files, to show that reading goes
  // on after a skipped copy.
  struct Case {
    const char* name;
    Federal file;
    int form, copies, skipped;
  } cases[] = {
      {"a third expense form",
       Federal()
           .header("JONES MARY")
           .copy(15, 1)
           .amount(2, 100)
           .copy(15, 2)
           .amount(2, 200)
           .copy(15, 3)
           .amount(2, 300)
           .copy(1)
           .amount(97, 5000),
       kScheduleUE, 2, 1},
      {"a second and third Schedule A",
       Federal()
           .header("JONES MARY")
           .copy(3, 1)
           .amount(0, 7)
           .copy(3, 2)
           .amount(0, 8)
           .copy(3, 3)
           .amount(0, 9)
           .copy(1)
           .amount(97, 5000),
       kScheduleA, 1, 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(prime(c.file), 1) << ended();
    EXPECT_EQ(copies_of(c.form), c.copies);
    EXPECT_EQ(last.skipped_form, c.form);
    EXPECT_EQ(last.skipped_copies, c.skipped);
    EXPECT_EQ(std::string(forms::work_file_state().TaxpayerName).substr(0, 10), "JONES MARY");
    EXPECT_EQ(pa40().money(kPa40Rents), 5000) << "the rest of the file is primed";
  }
  // The return still holds the second case here. The 7 shows that the skipped copies' 8 and 9 were
  // neither written over the first copy nor added to it.
  const RecordFields first = copy_fields(copy_n(kScheduleA, 1));
  EXPECT_EQ(first.money(kScheduleAAmount1), 7) << "the copy that fits keeps its values";
}

TEST_F(PrimeTest, ExpenseCategoriesGoToScheduleUEOrUE2) {
  // Names match by their beginning and in either case, so "union dues paid" and "LICENSE FEES" are
  // recognised, but a leading blank in " UNION DUES" prevents a match. Insurance and license share
  // one field: 3000 + 2000 = 5000. An existing Schedule UE takes the amounts, tuition adds one if
  // there is none, and a UE2 already present is left unfilled.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Money>> categories;
    bool with_ue, with_ue2;
    int ue_after, ue2_after;
    Money dues, tools, insurance_and_license, tuition;
  } cases[] = {
      {"union dues on a new UE2",
       {{"union dues paid", 12000}, {"Insurance", 3000}, {"LICENSE FEES", 2000}},
       false,
       false,
       0,
       1,
       12000,
       0,
       5000,
       0},
      {"union dues on the Schedule UE there is",
       {{"UNION DUES", 12000}, {"Tools", 40}},
       true,
       false,
       1,
       0,
       12000,
       40,
       0,
       0},
      {"tuition adds a Schedule UE", {{"TUITION", 50000}}, false, false, 1, 0, 0, 0, 0, 50000},
      {"an existing UE2 keeps its own", {{"UNION DUES", 12000}}, false, true, 0, 1, 0, 0, 0, 0},
      {"unknown names are dropped",
       {{"PARKING", 900}, {" UNION DUES", 5}},
       false,
       false,
       0,
       0,
       0,
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own return, since schedules left by the previous one would change where
    // the amounts go.
    start_new_return();
    pa40().set_text(kPa40FirstName, "ROBERTSON ALEXANDRA MAE");
    if (c.with_ue) add_copy(kScheduleUE);
    if (c.with_ue2) add_copy(kScheduleUE2);
    Federal f;
    f.copy(2);
    // Each name field is followed by its amount: 28 and 29, 31 and 32, 33 and 34. A case can
    // therefore list at most three categories.
    const int name_fields[] = {28, 31, 33};
    for (size_t i = 0; i < c.categories.size(); ++i)
      f.text(name_fields[i], c.categories[i].first)
          .amount(name_fields[i] + 1, c.categories[i].second);
    ASSERT_EQ(prime(f), 1) << ended();
    EXPECT_EQ(copies_of(kScheduleUE), c.ue_after);
    EXPECT_EQ(copies_of(kScheduleUE2), c.ue2_after);
    if (c.ue_after == 1) {
      const RecordFields ue = copy_fields(copy_n(kScheduleUE, 1));
      EXPECT_EQ(ue.money(kScheduleUeUnionDues), c.dues);
      EXPECT_EQ(ue.money(kScheduleUeSmallTools), c.tools);
      EXPECT_EQ(ue.money(kScheduleUeLicensesAndInsurance), c.insurance_and_license);
      // The three education answers are expected on both Schedule UE cases, including the one that
      // has no tuition.
      EXPECT_EQ(ue.ch(kScheduleUeEducationRequired), 'Y');
      EXPECT_EQ(ue.ch(kScheduleUeEducationForBasicNeeds), 'N');
      EXPECT_EQ(ue.ch(kScheduleUeEducationForNewTrade), 'N');
      EXPECT_EQ(ue.money(kScheduleUeTuition), c.tuition);
    }
    if (c.ue2_after == 1) {
      const int copy = copy_n(kScheduleUE2, 1);
      const RecordFields ue2 = copy_fields(copy);
      EXPECT_EQ(ue2.money(kScheduleUe2UnionDues), c.dues);
      EXPECT_EQ(ue2.money(kScheduleUe2LicensesAndInsurance), c.insurance_and_license);
      // These values belong to a UE2 that priming added itself. The total is 12000 dues + 5000
      // insurance and license = 17000, which is also carried to the PA-40.
      if (!c.with_ue2) {
        EXPECT_EQ(ue2.ch(kScheduleUe2Whose), '1');
        EXPECT_EQ(ue2.money(kScheduleUe2TotalExpenses), 17000);
        // The description is the taxpayer's name cut to 20 characters, so it ends with the blank
        // before MAE.
        EXPECT_STREQ(forms::copies_state().CopyTable[copy].description, "ROBERTSON ALEXANDRA ");
        EXPECT_EQ(pa40().money(kPa40UnionDues), 17000);
      }
    }
  }
}

// The PA-40 has one copy: federal copy numbers on its rows add nothing.
TEST_F(PrimeTest, NoPA40CopyIsEverAdded) {
  Federal f;
  // Copy numbers 7, 120 and -4 are far from 1 on purpose: rows for the PA-40 must ignore the
  // number, so even a negative one neither adds a copy nor refuses the file.
  f.copy(1, 7).text(0, "SEVENTH").copy(37, 120).text(1, "LAST").copy(43, -4).amount(13, 5);
  ASSERT_EQ(prime(f), 1);
  EXPECT_EQ(forms::copies_state().last_copy_index, 0);
  EXPECT_EQ(text_of(pa40(), kPa40FirstName).substr(0, 7), "SEVENTH");
  EXPECT_EQ(text_of(pa40(), kPa40LastName).substr(0, 4), "LAST");
}

// The copy the editor shows stays current, with its own values, while priming
// fills other copies of its form.
TEST_F(PrimeTest, TheEditedCopyStaysCurrent) {
  const int first = add_copy(kScheduleUE);
  const int second = add_copy(kScheduleUE);
  RecordFields(kScheduleUE, forms::records_state().FormRecordBuffer)
      .set_money(kScheduleUeTravel, 4242);
  // Making the first copy current puts 4242 away with the second, so the 1111 set next belongs to
  // the first.
  make_current(first);
  RecordFields(kScheduleUE, forms::records_state().FormRecordBuffer)
      .set_money(kScheduleUeTravel, 1111);
  Federal f;
  // Aimed at the copy that is not on screen, so priming has to switch away from the edited copy
  // and come back.
  f.copy(15, 2).amount(2, 77);
  ASSERT_EQ(prime(f), 1);
  EXPECT_EQ(forms::records_state().current_form, kScheduleUE);
  EXPECT_EQ(forms::form_entry(kScheduleUE).current_copy, first);
  EXPECT_EQ(
      RecordFields(kScheduleUE, forms::records_state().FormRecordBuffer).money(kScheduleUeTravel),
      1111);
  // Read last because it makes the second copy current, which would spoil the checks above. The 77
  // replaces the earlier 4242 and is not added to it.
  EXPECT_EQ(copy_fields(second).money(kScheduleUeTravel), 77);
}

// Every refusal comes before anything is changed: the return is exactly as it was.
TEST_F(PrimeTest, MalformedFilesAreRefusedAndChangeNothing) {
  constexpr auto kMalformed = compute::FederalStatus::malformed;
  // The length is given explicitly because a plain literal would end at the zero byte. The record
  // is well formed, so its case is refused purely for coming before any copy record.
  const std::string good_d = returns_test::field_record(0, 'A', 0, std::string("X\0", 2));
  // A record's length counts its own two bytes: a field record of 6 is length, type, two-byte
  // field number and kind, with no link byte. A length of 259 is refused even though all its bytes
  // are there. In the sums, 2000000000 fits a 32-bit amount but twice that, 4000000000, is over
  // the limit of 2147483647. Such sums must be found before the first write.
  struct Case {
    const char* name;
    std::string bytes;
    compute::FederalStatus status;
  } cases[] = {
      {"a record of length 2", Federal().copy(1).raw(le16(2) + "D").bytes, kMalformed},
      {"a record of length 0", Federal().copy(1).raw(le16(0)).bytes, kMalformed},
      {"a record of length 259", Federal().copy(1).raw(le16(259) + std::string(257, 'D')).bytes,
       kMalformed},
      {"a truncated record", Federal().copy(1).raw(le16(41) + "D" + std::string(10, '\1')).bytes,
       kMalformed},
      {"a field before any copy", Federal().header().raw(good_d).bytes, kMalformed},
      {"a field record without its link byte",
       Federal().copy(1).raw(le16(6) + "D" + le16(0) + "A").bytes, kMalformed},
      {"a copy record without its copy number", Federal().raw(le16(4) + "F\1").bytes, kMalformed},
      {"a short header", Federal().raw(record('H', "03/01/92")).bytes, kMalformed},
      {"an amount of two bytes", Federal().copy(1).field(97, le16(5)).bytes, kMalformed},
      {"a number of one byte", Federal().copy(20).field(0, "\5", 'I').bytes, kMalformed},
      {"a wage of three bytes", Federal().copy(43).field(13, "abc").bytes, kMalformed},
      {"an end record without its block",
       Federal().copy(1).raw(record('S', "") + std::string(4769, '\0')).bytes, kMalformed},
      {"a skipped block cut short", Federal().raw(record('I', "") + std::string(3959, '\0')).bytes,
       kMalformed},
      {"a bad record after good ones", Federal().copy(1).text(0, "NEW NAME").raw(le16(1)).bytes,
       kMalformed},
      // Sums a 32-bit amount cannot hold are not wrapped into another number.
      {"a run of amounts beyond 32 bits",
       Federal().copy(1).amount(89, 2000000000).amount(90, 2000000000).bytes, kMalformed},
      {"a negative run beyond 32 bits",
       Federal().copy(1).amount(89, -2000000000).amount(92, -2000000000).bytes, kMalformed},
      {"business income beyond 32 bits",
       Federal().copy(1).amount(88, 2000000000).amount(100, 2000000000).bytes, kMalformed},
      {"Pennsylvania wages beyond 32 bits",
       Federal()
           .copy(43)
           .field(12, "PA")
           .amount(13, 2000000000)
           .field(15, "PA")
           .amount(16, 2000000000)
           .bytes,
       kMalformed},
      {"wages of two states beyond 32 bits together",
       Federal()
           .copy(43)
           .field(12, "NY")
           .amount(13, 2000000000)
           .field(15, "PA")
           .amount(16, 2000000000)
           .bytes,
       kMalformed},
      {"tax withheld beyond 32 bits",
       Federal()
           .copy(43)
           .field(12, "PA")
           .amount(14, 2000000000)
           .copy(44)
           .field(6, "PA")
           .amount(7, 2000000000)
           .bytes,
       kMalformed},
      {"insurance and license beyond 32 bits together",
       Federal()
           .copy(2)
           .text(28, "LICENSE")
           .amount(29, 2000000000)
           .text(31, "INSURANCE")
           .amount(32, 2000000000)
           .bytes,
       kMalformed},
  };
  // Gives the return values of its own, so that a refused file which cleared or replaced them
  // would be noticed.
  set_taxpayer("ORIGINAL NAME");
  pa40().set_text(kPa40FirstName, "ORIGINAL");
  // One picture serves all the cases, since no refusal may change the return for the next one.
  const returns_test::ReturnPicture before = picture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Federal f;
    f.bytes = c.bytes;
    EXPECT_EQ(prime(f), 0);
    EXPECT_FALSE(last_changed);
    EXPECT_EQ(last.status, compute::PrimeStatus::refused);
    EXPECT_EQ(last.federal, c.status);
    EXPECT_EQ(picture(), before);
    // Still marked as saved, unlike after a successful priming, which sets this to 0.
    EXPECT_EQ(forms::records_state().ReturnSaved, 1);
  }
}

TEST_F(PrimeTest, ACopyTableWithoutRoomRefusesTheFile) {
  const int schedule_a = add_copy(kScheduleA);
  // Fills the table up to its last index with statements attached to Schedule A. The last argument
  // cycles through the odd numbers from 1 to 19; index 1 gives 3 and index 10 gives 1.
  while (forms::copies_state().last_copy_index < forms::kMaxCopies - 1)
    add_copy(forms::kStatement, schedule_a, 1 + 2 * (forms::copies_state().last_copy_index % 10));
  make_current(0);
  const returns_test::ReturnPicture before = picture();
  Federal f;
  // Form 15 needs a Schedule UE, and the return has none, so a new copy would be required.
  f.copy(15).amount(2, 5);
  EXPECT_EQ(prime(f), 0);
  EXPECT_EQ(last.status, compute::PrimeStatus::refused);
  EXPECT_EQ(last.federal, compute::FederalStatus::copy_table_full);
  EXPECT_EQ(picture(), before);
  // What needs no copy still primes.
  Federal g;
  // Form 1 goes to the PA-40 and form 3 to the Schedule A added above, so this file fits even with
  // the table full.
  g.copy(1).amount(97, 5).copy(3).amount(0, 9);
  EXPECT_EQ(prime(g), 1) << ended();
  EXPECT_EQ(pa40().money(kPa40Rents), 5);
}

// Reading is lenient where nothing is ambiguous. An empty file primes, a single byte left at the
// end is ignored, and an unlisted record type such as Q is read as a field. Field 97 under form 77
// is passed over, so 4 is stored and not 9. An amount value longer than four bytes uses the first
// four, giving 11.
TEST_F(PrimeTest, FilesTheFormatAllowsArePrimed) {
  struct Case {
    const char* name;
    std::string bytes;
    Money line41;
  } cases[] = {
      {"an empty file", "", 0},
      {"a lone byte at the end", Federal().copy(1).amount(97, 3).raw("\7").bytes, 3},
      {"unknown fields and forms",
       Federal().copy(1).amount(96, 8).copy(77).amount(97, 9).copy(1).amount(97, 4).bytes, 4},
      {"other record types as fields",
       Federal().copy(1).raw(record('Q', le16(97) + "$" + '\0' + le32(6))).bytes, 6},
      {"skipped blocks",
       Federal().raw(record('B', "") + std::string(3960, 'Z')).copy(1).amount(97, 2).end().bytes,
       2},
      {"records after the end record", Federal().end().copy(1).amount(97, 1).bytes, 1},
      {"an empty text with a link",
       Federal().copy(1).field(0, "", 'A').field(16, "", 'B').amount(97, 7).bytes, 7},
      {"a longer amount value", Federal().copy(1).field(97, le32(11) + "junk").bytes, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_new_return();
    Federal f;
    f.bytes = c.bytes;
    ASSERT_EQ(prime(f), 1) << ended();
    EXPECT_EQ(pa40().money(kPa40Rents), c.line41);
    // Holds in the case where field 16 is an empty text as well: that must not blank the filing
    // status.
    EXPECT_EQ(pa40().ch(kPa40FilingStatus), '1');
  }
}

TEST_F(PrimeTest, WithoutAnOpenReturnNothingIsPrimed) {
  // An empty entry at index 0, the PA-40's place, is how a return that is not open looks. The
  // outcome is no_return and not refused, because the file itself is fine.
  forms::copies_state().CopyTable[0] = forms::CopyRecord{};
  Federal f;
  f.copy(1).amount(97, 3);
  EXPECT_EQ(prime(f), 0);
  EXPECT_EQ(last.status, compute::PrimeStatus::no_return);
  EXPECT_FALSE(last.changed);
  EXPECT_EQ(pa40().money(kPa40Rents), 0);
}

// Every cut of a good file, and every byte of it changed, primes or is refused without
// reading or writing out of bounds (the suite runs under the sanitizers), and a
// refusal leaves the return untouched.
TEST_F(PrimeTest, CutAndDamagedFilesNeverHalfPrime) {
  Federal f;
  f.header().copy(1).text(0, "ANN").text(10, "PA").amount(89, -5).amount(90, 2);
  f.copy(3).amount(0, 1000).text(1, "BANK").copy(15, 2).text(1, "CLERK").amount(2, 10);
  f.copy(2).text(28, "Tuition").amount(29, 7).copy(43).text(12, "PA").amount(13, 99).end();
  const std::string good = f.bytes;
  auto try_bytes = [&](const std::string& bytes) {
    start_new_return();
    const returns_test::ReturnPicture before = picture();
    Federal g;
    g.bytes = bytes;
    if (prime(g) == 0) {
      // A failed ASSERT leaves just this lambda, so the loops below go on with the remaining
      // inputs.
      ASSERT_FALSE(last_changed);
      ASSERT_EQ(picture(), before);
    }
    // Checked for primed and refused files alike, because a damaged copy number must not push a
    // form past its limit.
    ASSERT_LE(copies_of(kScheduleUE), 2);
    ASSERT_LE(copies_of(kScheduleA), 1);
    ASSERT_LT(forms::copies_state().last_copy_index, forms::kMaxCopies);
  };
  // Tries every length below 400, where the records with data are dense, and then every 97th to
  // keep the run short.
  for (size_t n = 0; n < good.size(); n += (n < 400 ? 1 : 97)) try_bytes(good.substr(0, n));
  for (size_t i = 0; i < 400 && i < good.size(); ++i) {
    std::string damaged = good;
    // XOR with a non-zero value guarantees that the byte differs from the good one.
    damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
    try_bytes(damaged);
  }
}

// Reading the file says what kept it out; a refused file changes nothing.
TEST_F(PrimeTest, LoadingTheFederalFileSaysWhatKeptItOut) {
  using compute::FederalStatus;
  const std::string good = Federal().copy(1).amount(97, 3).bytes;
  const struct {
    const char* name;
    bool present;
    std::string bytes;
    FederalStatus status;
  } cases[] = {
      {"a file that cannot be opened", false, "", FederalStatus::unreadable},
      {"a file larger than a federal return", true,
       good + std::string(compute::kLargestFederalFile, '\0'), FederalStatus::too_large},
      {"a file of exactly the largest size", true,
       good + std::string(compute::kLargestFederalFile - good.size(), '\0'),
       FederalStatus::malformed},
      {"a malformed file", true, Federal().copy(1).raw(le16(2) + "D").bytes,
       FederalStatus::malformed},
      {"a good file", true, good, FederalStatus::ok},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh name for each case keeps an earlier case's file from being found, which matters for
    // the one that must be missing.
    const std::string name = "F" + std::to_string(++n);
    start_new_return();
    set_name(name.c_str());
    if (c.present) put(name + ".R91", c.bytes);
    std::vector<uint8_t> bytes;
    const FederalStatus loaded = compute::load_federal_file(bytes);
    // Loading judges only whether the file can be opened and its size. A malformed file loads as
    // ok and is caught later, when its records are read.
    EXPECT_EQ(loaded, c.status == FederalStatus::malformed ? FederalStatus::ok : c.status);
    const returns_test::ReturnPicture before = picture();
    // Goes through the file on disk, unlike the fixture's prime(), so this covers loading,
    // checking and priming in one call.
    const compute::PrimeResult result = compute::prime_from_federal();
    EXPECT_EQ(result.federal, c.status);
    EXPECT_EQ(result.status, c.status == FederalStatus::ok ? compute::PrimeStatus::primed
                                                           : compute::PrimeStatus::refused);
    EXPECT_EQ(result.changed, c.status == FederalStatus::ok);
    if (c.status != FederalStatus::ok) {
      EXPECT_EQ(picture(), before);
    }
  }
}

}  // namespace
