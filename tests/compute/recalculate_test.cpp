/*
 * Checks that amounts entered on supporting forms and statements travel through a recalculation to
 * the right PA-40 lines. A test adds copies to a new return, fills their records through edit(),
 * runs recalculate_chain() for one copy and what lies above it, or recalculate_return() for the
 * whole return, and reads the results back. The PA-40 has a record of its own while the other
 * forms take turns in one buffer, so it matters which copy is current. What a recalculation leaves
 * behind is checked too: the current copy, the loaded definition, row 24 and the notices. Amounts
 * are in cents.
 */
#include "compute/recalculate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compute/pa40.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "fields/pa40.h"
#include "fields/schedule_a.h"
#include "fields/schedule_b.h"
#include "fields/schedule_d.h"
#include "fields/schedule_d_continuation.h"
#include "fields/schedule_g.h"
#include "fields/schedule_sp.h"
#include "fields/schedule_ue.h"
#include "fields/schedule_ue2.h"
#include "fields/sp_worksheet.h"
#include "fields/statement.h"
#include "forms/copies.h"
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

namespace {

using compute::Money;
using compute::RecordFields;
using namespace fields;
using namespace forms;

// DE91.S91 with the PA-40's filing status and boxes (fields 16, 19, 20, 23) "B".
std::string tax_forms_file() {
  return test_support::tax_forms_file([](int form, int index, int room) {
    return test_support::kind_for_room(form, index, room, {16, 19, 20, 23});
  });
}

// Twelve entries, for form numbers 0 to 11. The tests below add up to three copies of Schedule G,
// two of Schedule UE and enough statements to fill the copy table, so those limits cannot be
// lowered without changing them.
const uint8_t kMaxCopiesOf[12] = {0, 1, 1, 1, 1, 3, 1, 3, 3, 1, 1, 99};

// A drive C: with DE91.S91, the form table as start-up leaves it and a new return, in
// the work-file mode of the test.
class RecalculateTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        test_support::start_on_tax_forms(tmp_.path(), tax_forms_file(), kMaxCopiesOf, GetParam()));
  }
  // The work file goes first, then a new machine replaces the one the test used, so that a disk
  // fault hook left installed on the old one does not reach the next test.
  void TearDown() override {
    delete_work_file();
    platform::install_machine(std::make_unique<platform::Machine>());
  }

  CopyRecord& copy(int i) { return forms::copies_state().CopyTable[i]; }
  // Makes copy c current, as the editor does, and gives access to its values.
  RecordFields edit(int c) {
    const int f = copy(c).form;
    EXPECT_EQ(load_definition(f), 1);
    EXPECT_EQ(switch_copy(f, c), 1);
    make_resident(f);
    // Forms other than the PA-40 share FormRecordBuffer, so a view returned here is good only
    // until edit() or value() moves to another copy. After that it would read and write the newer
    // copy's bytes.
    return RecordFields(f, f == kPA40 ? forms::records_state().pa40_record
                                      : forms::records_state().FormRecordBuffer);
  }
  // Reads the PA-40's own record without switching copies, so it can be called between steps
  // without disturbing the current copy, unlike value().
  RecordFields pa40() { return RecordFields(kPA40, forms::records_state().pa40_record); }
  // Goes through edit() and so leaves copy c current. Checks on the current form or copy have to
  // come before the first call.
  Money value(int c, int field) { return edit(c).money(field); }

  // A Statement on a line of a copy, as the supporting-detail command attaches one.
  int attach_statement(int parent, int field) {
    const int n = test_support::attach_statement(parent, field);
    EXPECT_GE(n, 0) << "a copy could not be made current";
    return n;
  }
  // Fills a Statement's amounts: the first `lines` lines of page 1 with `each`.
  void fill_statement(int statement, int lines, Money each) {
    RecordFields s = edit(statement);
    // The amount fields are evenly spaced, so line j is the first amount plus j times the distance
    // between the first two. Only the lines are entered; the total waits for a recalculation.
    for (int j = 0; j < lines; ++j)
      s.set_money(kStatementAmount1 + (kStatementAmount2 - kStatementAmount1) * j, each);
  }
  std::string row24(int first, int last) {
    std::string s;
    for (int c = first; c <= last; ++c) s += static_cast<char>(screen::read_char(24, c));
    return s;
  }

  test_support::TempDir tmp_;
};

// Each TEST_P runs once in work-file mode 1 and once in mode 2, with Mode1 or Mode2 in its name. A
// static variable in a test therefore keeps its contents from the first run into the second.
INSTANTIATE_TEST_SUITE_P(WorkFileModes, RecalculateTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& i) {
                           return "Mode" + std::to_string(i.param);
                         });

// The path is Statement, Schedule D continuation, Schedule D, PA-40. Three lines of 1 000.00 make
// a sales price of 3 000.00; less the cost of 1 000.00 the gain is 2 000.00. Added to 10 000.00 of
// compensation that gives 12 000.00 of income, and 2.1 % of it is the tax of 252.00.
TEST_P(RecalculateTest, ChainFromAStatementThreeLevelsDeepReachesThePa40) {
  const int d = add_form(kScheduleD);
  const int dc = add_form(kScheduleDContinuation);
  ASSERT_EQ(copy(dc).depth, 2);
  // The continuation's first row: a statement gives the sales price.
  RecordFields c = edit(dc);
  c.set_text(kScheduleDContinuationDateAcquired1, "01-01-90");
  c.set_money(kScheduleDContinuationCost1, 100000);
  const int s = attach_statement(dc, kScheduleDContinuationSalesPrice1);
  ASSERT_EQ(copy(s).depth, 3);
  fill_statement(s, 3, 100000);  // 3 000.00
  pa40().set_money(kPa40GrossCompensation, 1000000);

  edit(s);
  compute::recalculate_chain(s);

  // The chain has to end with the starting statement current again. This is checked before value()
  // is called, since value() switches copies itself.
  EXPECT_EQ(forms::records_state().current_form, kStatement);
  EXPECT_EQ(form_entry(kStatement).current_copy, s);
  EXPECT_EQ(value(s, kStatementTotal), 300000);
  EXPECT_EQ(value(dc, kScheduleDContinuationSalesPrice1), 300000);
  EXPECT_EQ(value(dc, kScheduleDContinuationGain1), 200000);
  EXPECT_EQ(value(d, kScheduleDGainFromContinuation), 200000);
  EXPECT_EQ(pa40().money(kPa40PropertyGain), 200000);
  EXPECT_EQ(pa40().money(kPa40TotalTaxableIncome), 1200000);
  EXPECT_EQ(pa40().money(kPa40TaxLiability), 25200);
  EXPECT_EQ(compute::pa40_summary_value(forms::records_state().pa40_record, 7), 25200);
}

TEST_P(RecalculateTest, StatementOnAScheduleALineFeedsTheInterestLine) {
  const int a = add_form(kScheduleA);
  edit(a).set_money(kScheduleAAmount1, 500);
  const int s = attach_statement(a, kScheduleAAmount10);
  // 15 lines of 8.23 make 123.45, and the 5.00 already on the schedule's first line brings the
  // interest to 128.45. The payer text beside the statement's amount is replaced by a marker
  // filled to 30 characters, 13 of text and 17 blanks.
  fill_statement(s, 15, 823);  // 123.45
  edit(s);
  compute::recalculate_chain(s);
  EXPECT_EQ(value(a, kScheduleAAmount10), 12345);
  EXPECT_EQ(value(a, kScheduleATotalInterest), 12845);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(edit(a).at(kScheduleAPayer10))),
            "See Statement" + std::string(17, ' '));
  EXPECT_EQ(pa40().money(kPa40Interest), 12845);
  EXPECT_EQ(pa40().money(kPa40TotalTaxableIncome), 12845);
}

TEST_P(RecalculateTest, StatementOnPa40Line8CountsInTheSameChain) {
  const int s = attach_statement(0, kPa40OtherIncome);
  fill_statement(s, 1, 12345);
  edit(0);
  compute::recalculate_chain(0);  // the PA-40 alone: the statement is not computed
  EXPECT_EQ(pa40().money(kPa40OtherIncome), 0);
  edit(s);
  compute::recalculate_chain(s);
  EXPECT_EQ(pa40().money(kPa40OtherIncome), 12345);
  EXPECT_EQ(pa40().money(kPa40TotalTaxableIncome), 12345);
  EXPECT_EQ(pa40().money(kPa40TaxLiability), 259);
  EXPECT_EQ(forms::records_state().current_form, kStatement);
}

// With no supporting form the PA-40 is still computed: 2.1 % of 20 000.00 is 420.00. The resident
// box is marked as part of the computation, since the test never sets it.
TEST_P(RecalculateTest, ReturnWithOnlyThePa40) {
  pa40().set_money(kPa40GrossCompensation, 2000000);
  compute::recalculate_return();
  EXPECT_EQ(pa40().money(kPa40TaxLiability), 42000);
  EXPECT_EQ(pa40().ch(kPa40Resident), 'X');
  EXPECT_EQ(forms::records_state().current_form, kPA40);
}

// The notice brackets the work: started before the first copy is computed, ended after
// the last, once each; without a notice row 24 is not touched.
TEST_P(RecalculateTest, RecalculateReturnCallsItsNoticeAroundTheWork) {
  // The lambdas below capture nothing, so the list they append to has to be static. It is cleared
  // first because the run in the other mode may have left entries in it. The tax recorded with
  // each call shows the moment: 0 before any computing, 420.00 after it.
  static std::vector<std::string> calls;
  calls.clear();
  pa40().set_money(kPa40GrossCompensation, 2000000);
  const int a = add_form(kScheduleA);
  edit(a);
  compute::RecalculationNotice notice;
  notice.started = [] {
    calls.push_back(
        "started, tax " +
        std::to_string(
            RecordFields(kPA40, forms::records_state().pa40_record).money(kPa40TaxLiability)));
  };
  notice.ended = [] {
    calls.push_back(
        "ended, tax " +
        std::to_string(
            RecordFields(kPA40, forms::records_state().pa40_record).money(kPa40TaxLiability)));
  };
  compute::recalculate_return(notice);
  EXPECT_EQ(calls, (std::vector<std::string>{"started, tax 0", "ended, tax 42000"}));

  screen::screen_state().CurrentAttr = 0x07;
  screen::put_text(24, 1, std::string(60, '#').c_str());
  compute::recalculate_return();
  EXPECT_EQ(row24(1, 60), std::string(60, '#'));
}

TEST_P(RecalculateTest, RecalculateReturnComputesEveryCopy) {
  pa40().set_money(kPa40GrossCompensation, 2000000);
  const int g1 = add_form(kScheduleG), g2 = add_form(kScheduleG), g3 = add_form(kScheduleG);
  const int ue1 = add_form(kScheduleUE), ue2 = add_form(kScheduleUE);
  const int u = add_form(kScheduleUE2);
  RecordFields g = edit(g1);
  g.set_money(kScheduleGIncomeTaxedByBoth, 100000);
  g.set_money(kScheduleGOtherStateTax, 1000);
  edit(g2).set_money(kScheduleGIncomeTaxedByBoth, 200000);
  edit(g3).set_money(kScheduleGIncomeTaxedByBoth, 500000);
  edit(g3).set_money(kScheduleGOtherStateTax, 5000);  // a third copy: no slot, no credit
  // The first copy's reimbursements exceed its expenses by 300.00, which counts as income. The
  // second has 800.00 of expenses and no reimbursement, and belongs to the spouse, which also
  // decides whose name becomes its description.
  RecordFields e = edit(ue1);
  e.set_money(kScheduleUeUnionDues, 50000);
  e.set_money(kScheduleUeReimbursements, 80000);
  edit(ue2).set_money(kScheduleUeUnionDues, 80000);
  edit(ue2).set_ch(kScheduleUeWhose, '2');
  edit(u).set_money(kScheduleUe2UnionDues, 1000);
  const int s1 = attach_statement(g2, kScheduleGOtherStateTax);
  fill_statement(s1, 1, 2500);
  const int s2 = attach_statement(0, kPa40OtherCredits);
  fill_statement(s2, 2, 350);
  RecordFields p = pa40();
  p.set_text(kPa40FirstName, "TAXPAYER, TERRY          ");  // names are blank-padded to 25
  p.set_text(kPa40SpouseFirstName, "SPOUSE, SAM              ");

  // What row 24 shows while the work is done.
  std::vector<std::string> shown;
  std::vector<int> attrs_shown;  // the attributes of columns 1 to 54 meanwhile
  // The hook serves as a probe, not to cause errors: it runs at each disk operation during the
  // recalculation, samples row 24 and returns 0. It captures local vectors by reference.
  platform::machine().disk.set_fault_hook([&](platform::DiskOp, const std::string&) {
    shown.push_back(row24(1, 20));
    for (int col = 1; col <= 54; ++col) attrs_shown.push_back(screen::read_attr(24, col));
    return 0;
  });
  screen::screen_state().attrs.MessageAttr = 0x13;
  screen::screen_state().attrs.ClearAttr = 0x17;
  compute::recalculate_return({screen::show_recalculating, screen::clear_recalculating});
  // Removed before the checks, because value() may use the disk as well and would add samples
  // taken after the notice was cleared.
  platform::machine().disk.set_fault_hook(nullptr);

  // Without this check the two loops below would pass on empty lists if no disk operation had
  // taken place.
  ASSERT_FALSE(shown.empty());
  for (const std::string& row : shown) EXPECT_EQ(row, "  Re-calculating... ");
  // The message attribute with the intensity bit.
  for (int attr : attrs_shown) EXPECT_EQ(attr, 0x1B);
  EXPECT_EQ(row24(1, 54), std::string(54, ' '));
  for (int col = 1; col <= 54; ++col) EXPECT_EQ(screen::read_attr(24, col), 0x17);
  // The copy left current is the last one computed.
  const int last = forms::copies_state().last_copy_index;
  EXPECT_EQ(last, s2);
  EXPECT_EQ(forms::records_state().current_form, kStatement);
  EXPECT_EQ(form_entry(kStatement).current_copy, last);

  EXPECT_EQ(pa40().money(kPa40Reimbursements), 30000);
  EXPECT_EQ(pa40().money(kPa40UnreimbursedExpenses), 80000);
  EXPECT_EQ(pa40().money(kPa40UnionDues), 1000);
  // 20 000.00 plus 300.00 reimbursed, less 800.00 and 10.00 of expenses, is 19 490.00; 2.1 % of
  // that is 409.29.
  EXPECT_EQ(pa40().money(kPa40NetCompensation), 1949000);
  EXPECT_EQ(pa40().money(kPa40TaxLiability), 40929);
  EXPECT_EQ(value(g2, kScheduleGOtherStateTax), 2500);
  EXPECT_EQ(value(g2, kScheduleGCredit), 2500);
  // Each Schedule G credit is the smaller of the tax entered and 2.1 % of the income: 10.00
  // against 21.00 and 25.00 against 42.00. With 7.00 from the two statement lines the credits come
  // to 42.00, leaving 409.29 - 42.00 = 367.29 due.
  EXPECT_EQ(pa40().money(kPa40OtherStateCredit), 3500);
  EXPECT_EQ(pa40().money(kPa40OtherCredits), 700);
  EXPECT_EQ(pa40().money(kPa40TotalPaymentsAndCredits), 4200);
  EXPECT_EQ(pa40().money(kPa40TaxDue), 36729);
  const Money* results = compute::results_state().ResultsTable;
  EXPECT_EQ(results[0], 1000);
  EXPECT_EQ(results[1], 2500);
  EXPECT_EQ(results[2], 30000);
  EXPECT_EQ(results[5], 80000);
  EXPECT_EQ(std::string(copy(ue1).description), "TAXPAYER, TERRY     ");
  EXPECT_EQ(std::string(copy(ue2).description), "SPOUSE, SAM         ");
}

// One return per supporting form: the form's value reaches its own PA-40 line, and
// only that line, whether the whole return or the chain from the copy is computed.
TEST_P(RecalculateTest, EachSupportingFormFeedsItsOwnPa40Line) {
  const struct {
    int form, field;
    Money value;
    int line;
    Money expected;
  } cases[] = {
      {kScheduleA, kScheduleAAmount1, 500, kPa40Interest, 500},
      {kScheduleB, kScheduleBAmount1, 600, kPa40Dividends, 600},
      {kScheduleD, kScheduleDSalesPrice1, 700, kPa40PropertyGain,
       700},  // a row's price; blank date, no cost
      {kScheduleDContinuation, kScheduleDContinuationSalesPrice1, 800, kPa40PropertyGain,
       800},  // through slot 8 and Schedule D
      {kScheduleG, kScheduleGIncomeTaxedByBoth, 100000, kPa40OtherStateCredit,
       2100},  // the tax on it, entered credit larger
      {kScheduleUE, kScheduleUeUnionDues, 50000, kPa40UnreimbursedExpenses,
       50000},  // expenses, nothing reimbursed
      {kScheduleUE2, kScheduleUe2UnionDues, 1234, kPa40UnionDues, 1234},
  };
  const int lines[] = {
      kPa40Reimbursements, kPa40UnreimbursedExpenses, kPa40UnionDues,       kPa40Interest,
      kPa40Dividends,      kPa40PropertyGain,         kPa40OtherStateCredit};
  for (const auto& c : cases) {
    for (bool whole_return : {true, false}) {
      // Rebuilds the drive and the return by hand inside the test, so no form or amount from the
      // previous case can reach a PA-40 line in this one.
      TearDown();
      SetUp();
      pa40().set_money(kPa40GrossCompensation, 1000000);
      const int n = add_form(c.form);
      ASSERT_GT(n, 0);
      RecordFields r = edit(n);
      r.set_money(c.field, c.value);
      // Entered far above the computed limit, so that the limit decides the credit: 2.1 % of 1
      // 000.00 is 21.00.
      if (c.form == kScheduleG) r.set_money(kScheduleGOtherStateTax, 999999);
      if (whole_return) {
        compute::recalculate_return();
      } else {
        edit(n);
        compute::recalculate_chain(n);
        EXPECT_EQ(forms::records_state().current_form, c.form);
        EXPECT_EQ(form_entry(c.form).current_copy, n);
      }
      // Goes through all seven lines, not just the expected one, so an amount that also lands on a
      // neighbouring line fails the test.
      for (int line : lines)
        EXPECT_EQ(pa40().money(line), line == c.line ? c.expected : 0)
            << "form " << c.form << " line " << line << (whole_return ? " return" : " chain");
      // Interest, dividends and gains add to the income, expenses take from it; the
      // other state credit is a credit.
      Money income = 1000000;
      if (c.line == kPa40Interest || c.line == kPa40Dividends || c.line == kPa40PropertyGain)
        income += c.expected;
      if (c.line == kPa40UnreimbursedExpenses || c.line == kPa40UnionDues) income -= c.expected;
      EXPECT_EQ(pa40().money(kPa40TotalTaxableIncome), income) << "form " << c.form;
    }
  }
}

// Computing a Schedule SP that has no worksheet creates one as its child: the parent fields and
// the link byte must agree, and the schedule must stay current although a copy was added
// meanwhile. On an empty return the schedule does not qualify and its money lines are zero.
TEST_P(RecalculateTest, FirstScheduleSpComputationAddsTheWorksheet) {
  const int sp = add_form(kScheduleSP);
  ASSERT_EQ(form_entry(kSPWorksheet).copy_count, 0);
  edit(sp);
  compute::recalculate_chain(sp);
  ASSERT_EQ(form_entry(kSPWorksheet).copy_count, 1);
  const int w = form_entry(kSPWorksheet).first_copy;
  EXPECT_EQ(copy(w).parent_form, kScheduleSP);
  EXPECT_EQ(copy(w).parent_field, kScheduleSpWorksheet);
  EXPECT_EQ(copy(w).depth, 2);
  EXPECT_EQ(forms::records_state().link_bytes[kScheduleSP][kScheduleSpWorksheet], w);
  EXPECT_EQ(forms::records_state().current_form, kScheduleSP);
  EXPECT_EQ(form_entry(kScheduleSP).current_copy, sp);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(edit(sp).at(kScheduleSpQualifies))), "NO ");
  for (int f = kScheduleSpTaxableIncomeYou; f <= kScheduleSpTaxForgiveness; ++f)
    EXPECT_EQ(value(sp, f), 0) << f;
  compute::recalculate_chain(sp);
  EXPECT_EQ(form_entry(kSPWorksheet).copy_count, 1);  // only the first adds one
}

TEST_P(RecalculateTest, ChainLeavesTheStartingFormsDefinitionLoaded) {
  // The first Schedule SP computation, reached from a Statement on a PA-40 line,
  // adds the worksheet and loads other definitions on the way.
  add_form(kScheduleSP);
  const int s = attach_statement(0, kPa40OtherIncome);
  edit(s);
  compute::recalculate_chain(s);
  ASSERT_EQ(form_entry(kSPWorksheet).copy_count, 1);
  // Read straight from the program's state, because edit() and value() would load a definition
  // themselves and hide what the chain left.
  EXPECT_EQ(forms::definition_state().WorkingForm, kStatement);
  EXPECT_EQ(forms::records_state().current_form, kStatement);
  EXPECT_EQ(form_entry(kStatement).current_copy, s);
}

TEST_P(RecalculateTest, ScheduleSpWithoutRoomForAWorksheetDoesNotQualify) {
  const int sp = add_form(kScheduleSP);
  // Each attached statement takes one entry of the copy table. The loop stops when the last index
  // is in use, so the worksheet that the schedule needs cannot be added.
  while (forms::copies_state().last_copy_index < kMaxCopies - 1)
    attach_statement(0, kPa40OtherIncome);
  // Slots an earlier worksheet left behind would make the return qualify.
  Money* results = compute::results_state().ResultsTable;
  for (int k = 9; k <= 30; ++k) results[k] = 100;
  results[33] = 10000;
  // Income of 5 000.00 gives a tax of 105.00, so a credit granted by mistake would show as a
  // nonzero amount below.
  pa40().set_money(kPa40GrossCompensation, 500000);
  edit(sp);
  EXPECT_EQ(compute::recalculate_chain(sp), screen::kMsgNoMoreForms);
  EXPECT_EQ(form_entry(kSPWorksheet).copy_count, 0);
  EXPECT_EQ(row24(3, 53), std::string(51, ' '));  // the computations draw nothing
  EXPECT_EQ(std::string(reinterpret_cast<char*>(edit(sp).at(kScheduleSpQualifies))), "NO ");
  EXPECT_EQ(value(sp, kScheduleSpWorksheetTotalYou), 0);
  EXPECT_EQ(pa40().money(kPa40TaxForgivenessCredit), 0);

  // The whole return's recalculation hands the refusal to its notice as well.
  static int told;
  // Static for the lambda that captures nothing, and set again here so that a message from the run
  // in the other mode cannot satisfy the check.
  told = screen::kNoMessage;
  compute::RecalculationNotice notice;
  notice.refused = [](int message) { told = message; };
  EXPECT_EQ(compute::recalculate_return(notice), screen::kMsgNoMoreForms);
  EXPECT_EQ(told, screen::kMsgNoMoreForms);
}

TEST_P(RecalculateTest, QualifyingScheduleSpForgivesTheTax) {
  pa40().set_money(kPa40GrossCompensation, 500000);  // tax 105.00
  pa40().set_money(kPa40PriorOverpayment, 1000);
  const int sp = add_form(kScheduleSP);
  edit(sp);
  // The worksheet does not exist until this chain has run, so its number of persons can only be
  // entered afterwards; the full recalculation then takes it into account.
  compute::recalculate_chain(sp);  // adds the worksheet
  const int w = form_entry(kSPWorksheet).first_copy;
  edit(w).set_i16(kSpWorksheetPersons, 1);
  compute::recalculate_return();
  EXPECT_EQ(value(w, kSpWorksheetPaTaxableIncomeYou), 500000);
  EXPECT_EQ(value(w, kSpWorksheetShare), 10000);
  EXPECT_EQ(value(sp, kScheduleSpEligibilityIncome), 500000);
  EXPECT_EQ(value(sp, kScheduleSpForgivenessPercentage), 10000);
  EXPECT_EQ(value(sp, kScheduleSpTaxForgiveness), 10500);
  EXPECT_EQ(pa40().money(kPa40TaxForgivenessCredit), 10500);
  EXPECT_EQ(pa40().money(kPa40EligibilityIncome), 500000);
  // The credit of 105.00 cancels the whole tax, so the earlier overpayment of 10.00 remains as the
  // new one.
  EXPECT_EQ(pa40().money(kPa40TaxDue), 0);
  EXPECT_EQ(pa40().money(kPa40Overpayment), 1000);
}

// Entries that make no sense must neither hang the recalculation nor change the PA-40. The cases
// are a parent link forming a loop, form numbers 0, 12 and 200, and copy indexes just outside the
// table at both ends.
TEST_P(RecalculateTest, DamagedEntriesAreSkipped) {
  pa40().set_money(kPa40GrossCompensation, 100);
  const int s = attach_statement(0, kPa40OtherIncome);
  fill_statement(s, 1, 5);
  // A parent link that leads back to the statement itself ends the climb.
  copy(s).parent_form = kStatement;
  copy(s).parent_ordinal = 1;
  edit(s);
  compute::recalculate_chain(s);
  EXPECT_EQ(forms::records_state().current_form, kStatement);
  EXPECT_EQ(form_entry(kStatement).current_copy, s);
  for (uint8_t form : {0, 12, 200}) {
    copy(s).form = form;
    compute::compute_copy(s);
    compute::recalculate_chain(s);
  }
  compute::compute_copy(-1);
  compute::compute_copy(kMaxCopies);
  compute::recalculate_chain(kMaxCopies);
  // The statement's 5 cents never arrive, because its parent link no longer leads to the PA-40.
  EXPECT_EQ(pa40().money(kPa40OtherIncome), 0);
}

}  // namespace
