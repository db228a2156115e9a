/*
 * Computes the plain schedules and passes their results on. Schedules A, B and D write their
 * totals straight into the PA-40, while G, UE2 and the Schedule D continuation leave theirs in the
 * results table; a Statement puts its total into the line of the parent copy it supports. The
 * record functions work on the bytes they are given, and the entry points first make their form
 * resident in a buffer that the forms share. A supporting form has to be computed before the form
 * that reads its result.
 */
#include "compute/schedules.h"

#include "compute/arithmetic.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "fields/pa40.h"
#include "fields/schedule_a.h"
#include "fields/schedule_b.h"
#include "fields/schedule_d.h"
#include "fields/schedule_d_continuation.h"
#include "fields/schedule_g.h"
#include "fields/schedule_ue2.h"
#include "fields/statement.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"

namespace compute {

using namespace fields;

namespace {

using forms::kPA40;

// Schedules A and B share their lines.
static_assert(kScheduleBPayer10 == kScheduleAPayer10 && kScheduleBAmount1 == kScheduleAAmount1 &&
              kScheduleBAmount2 == kScheduleAAmount2 &&
              kScheduleBTotalLines1To10 == kScheduleATotalLines1To10 &&
              kScheduleBPartnershipDividends == kScheduleAPartnershipInterest &&
              kScheduleBOtherStatesBondFunds == kScheduleAOtherStatesInterest &&
              kScheduleBTotalDividends == kScheduleATotalInterest);
// A line of payer and amount.
constexpr int kPayerLine = kScheduleAAmount2 - kScheduleAAmount1;

// Schedule D and its continuation share their sales rows.
static_assert(kScheduleDDescription1 == kScheduleDContinuationDescription1 &&
              kScheduleDDateAcquired1 == kScheduleDContinuationDateAcquired1 &&
              kScheduleDSalesPrice1 == kScheduleDContinuationSalesPrice1 &&
              kScheduleDCost1 == kScheduleDContinuationCost1 &&
              kScheduleDGain1 == kScheduleDContinuationGain1 &&
              kScheduleDJune1971Value1 == kScheduleDContinuationJune1971Value1 &&
              kScheduleDDescription2 == kScheduleDContinuationDescription2);
// Distance in field numbers from one sale to the next; adding it to a first-row field gives the
// same column of the following row.
constexpr int kSaleRow = kScheduleDDescription2 - kScheduleDDescription1;

// The Statement's pages hold the same fields.
constexpr int kStatementPage = kStatementStatementForOnPage2 - kStatementStatementFor;
// Lines repeat within a page and pages repeat within the record, so an amount is found by adding
// both distances to the first one.
constexpr int kStatementLine = kStatementAmount2 - kStatementAmount1;

uint8_t* record_buffer() {
  return forms::form_record_buffer();
}
Money* results() {
  return compute::results_state().ResultsTable;
}
uint8_t* pa40_record() {
  return forms::pa40_record();
}

}  // namespace

// Schedule A's field numbers serve both forms, which the assertions above guarantee. Any form
// other than Schedule B is treated as Schedule A and writes to the interest line.
void compute_schedule_ab_record(int form, uint8_t* record, const uint8_t* link_bytes,
                                uint8_t* pa40) {
  RecordFields s(form, record);
  // Only the tenth line is labelled, whatever other lines have supporting copies; its amount stays
  // in the sum.
  if (link_bytes[kScheduleAAmount10] != 0)
    s.set_text(kScheduleAPayer10, "See Statement                 ");
  Money amounts = 0;
  for (int r = 0; r < 10; ++r)
    amounts = money_sum(amounts, s.money(kScheduleAAmount1 + kPayerLine * r));
  s.set_money(kScheduleATotalLines1To10, amounts);
  s.set_money(kScheduleATotalInterest,
              money_sum(s.money(kScheduleATotalLines1To10), s.money(kScheduleAPartnershipInterest),
                        s.money(kScheduleAOtherStatesInterest)));
  RecordFields(kPA40, pa40)
      .set_money(form == forms::kScheduleB ? kPa40Dividends : kPa40Interest,
                 s.money(kScheduleATotalInterest));
}

// Property acquired after June 1, 1971 is measured from its cost, and property acquired on or
// before that day from the larger of cost and its June 1971 value. With a price of $10,000, a cost
// of $3,000 and a June value of $4,500, the gain is $7,000 for the later purchase and $5,500 for
// the earlier one.
Money compute_gain_rows(int form, uint8_t* record, int rows) {
  RecordFields s(form, record);
  const int16_t june_1971 = date_day_number("06-01-71");
  Money gains = 0;
  for (int r = 0; r < rows; ++r) {
    const int f = kSaleRow * r;
    // date_day_number reads at most eight characters, which the date's room of ten
    // always holds, whatever bytes a loaded record brings.
    const char* acquired = reinterpret_cast<const char*>(s.at(kScheduleDDateAcquired1 + f));
    Money price = s.money(kScheduleDSalesPrice1 + f), cost = s.money(kScheduleDCost1 + f),
          june_value = s.money(kScheduleDJune1971Value1 + f);
    Money basis =
        date_day_number(acquired) > june_1971 ? cost : (cost > june_value ? cost : june_value);
    // A loss is stored as a negative gain and lowers the sum; a row whose amounts are all zero
    // adds nothing.
    s.set_money(kScheduleDGain1 + f, money_diff(price, basis));
    gains = money_sum(gains, s.money(kScheduleDGain1 + f));
  }
  return gains;
}

void compute_schedule_d_record(uint8_t* record, Money continuation_total, uint8_t* pa40) {
  RecordFields s(forms::kScheduleD, record);
  // The returned sum is not needed here: the three gains are read back from the record and added
  // together with the continuation's.
  compute_gain_rows(forms::kScheduleD, record, 3);
  s.set_money(kScheduleDGainFromContinuation, continuation_total);
  s.set_money(kScheduleDTotalGains,
              money_sum(s.money(kScheduleDGainFromContinuation), s.money(kScheduleDGain1),
                        s.money(kScheduleDGain2), s.money(kScheduleDGain3)));
  // An exclusion larger than the residence gain brings it down to zero and cannot create a loss.
  s.set_money(kScheduleDTaxableResidenceGain,
              floor_at_zero(
                  money_diff(s.money(kScheduleDResidenceGain), s.money(kScheduleDExcludableGain))));
  s.set_money(
      kScheduleDNetGain,
      money_sum(s.money(kScheduleDTotalGains), s.money(kScheduleDInstallmentGain),
                s.money(kScheduleDPartnershipGain), s.money(kScheduleDInvoluntaryConversionGain),
                s.money(kScheduleDCapitalGainDistributions),
                s.money(kScheduleDTaxableResidenceGain)));
  RecordFields p(kPA40, pa40);
  // The PA-40 does not receive a negative amount: a net loss of $250 is stored as 0 with the word
  // "LOSS" beside it. The four blanks remove that word when a later computation gives zero or a
  // gain.
  if (s.money(kScheduleDNetGain) >= 0) {
    p.set_money(kPa40PropertyGain, s.money(kScheduleDNetGain));
    p.set_text(kPa40PropertyLoss, "    ");
  } else {
    p.set_money(kPa40PropertyGain, 0);
    p.set_text(kPa40PropertyLoss, "LOSS");
  }
}

void compute_schedule_g_record(uint8_t* record, int ordinal, Money* results) {
  RecordFields s(forms::kScheduleG, record);
  s.set_money(kScheduleGPaTax, apply_rate(s.money(kScheduleGIncomeTaxedByBoth), PaTaxRate));
  // The credit is the smaller of the two taxes. If the other state took $300 and the PA tax on the
  // same income is $280, the credit is $280.
  s.set_money(kScheduleGCredit, s.money(kScheduleGOtherStateTax) < s.money(kScheduleGPaTax)
                                    ? s.money(kScheduleGOtherStateTax)
                                    : s.money(kScheduleGPaTax));
  // Copies whose ordinal has no slot still get their credit in the record, but it is not passed on
  // through the table.
  if (Money* slot = ordinal_slot(results, kScheduleGSlot, ordinal))
    *slot = s.money(kScheduleGCredit);
}

// Follows the same pattern as Schedule G: the total goes into the record first, then into the slot
// of this ordinal if there is one.
void compute_schedule_ue2_record(uint8_t* record, int ordinal, Money* results) {
  RecordFields s(forms::kScheduleUE2, record);
  s.set_money(
      kScheduleUe2TotalExpenses,
      money_sum(s.money(kScheduleUe2UnionDues), s.money(kScheduleUe2WorkClothes),
                s.money(kScheduleUe2SmallTools), s.money(kScheduleUe2LicensesAndInsurance)));
  if (Money* slot = ordinal_slot(results, kUE2Slot, ordinal))
    *slot = s.money(kScheduleUe2TotalExpenses);
}

// Adds three pages of 15 lines. The sum is returned as well as stored, because the caller needs it
// after the Statement has left the shared buffer.
Money compute_statement_record(uint8_t* record) {
  RecordFields s(forms::kStatement, record);
  Money total = 0;
  for (int page = 0; page < 3; ++page)
    for (int j = 0; j < 15; ++j)
      total =
          money_sum(total, s.money(kStatementAmount1 + kStatementPage * page + kStatementLine * j));
  s.set_money(kStatementTotal, total);
  return total;
}

void store_line_value(int form, uint8_t* record, int field, Money value) {
  const forms::RecordLayout* layout = forms::record_layout(form);
  // Storing writes four bytes, so a smaller field would let the value run into its neighbour. An
  // unknown form or field is ignored without notice.
  if (!layout || field < 0 || field >= layout->field_count || layout->fields[field].room < 4)
    return;
  forms::put_i32(record + layout->fields[field].offset, value);
}

void compute_schedule_a() {
  forms::make_resident(forms::kScheduleA);
  compute_schedule_ab_record(forms::kScheduleA, record_buffer(),
                             forms::form_link_bytes(forms::kScheduleA), pa40_record());
}

void compute_schedule_b() {
  forms::make_resident(forms::kScheduleB);
  compute_schedule_ab_record(forms::kScheduleB, record_buffer(),
                             forms::form_link_bytes(forms::kScheduleB), pa40_record());
}

// The slot counts only while a continuation exists; without this test, the total of a removed one
// would stay in the gains. An existing continuation must have been computed before this call.
void compute_schedule_d() {
  forms::make_resident(forms::kScheduleD);
  Money continuation = forms::form_entry(forms::kScheduleDContinuation).copy_count != 0
                           ? results()[kDContinuationSlot]
                           : 0;
  compute_schedule_d_record(record_buffer(), continuation, pa40_record());
}

// Leaves its sum in the slot that compute_schedule_d reads; it does not touch Schedule D or the
// PA-40 itself.
void compute_schedule_d_continuation() {
  forms::make_resident(forms::kScheduleDContinuation);
  results()[kDContinuationSlot] =
      compute_gain_rows(forms::kScheduleDContinuation, record_buffer(), 20);
}

// The ordinal picks the result slot only; the values are those of the copy currently in the form's
// record.
void compute_schedule_g(int ordinal) {
  forms::make_resident(forms::kScheduleG);
  compute_schedule_g_record(record_buffer(), ordinal, results());
}

void compute_schedule_ue2(int ordinal) {
  forms::make_resident(forms::kScheduleUE2);
  compute_schedule_ue2_record(record_buffer(), ordinal, results());
}

// Goes from the Statement to its parent and back: it takes the total, switches to the parent copy,
// stores the value in the supported line and returns to this Statement. The parent's own totals
// include the new value only once the parent is computed afterwards.
void compute_statement(int copy) {
  if (copy < 0 || copy >= forms::kMaxCopies) return;
  forms::make_resident(forms::kStatement);
  Money total = compute_statement_record(record_buffer());

  // The entry is held as a local copy, so its parent fields stay as they were while copies are
  // switched below.
  const forms::CopyRecord entry = forms::copy_entry(copy);
  const int parent_form = entry.parent_form;
  // Without a valid parent form the total stays in the Statement alone, and the Statement is left
  // loaded with this copy current, as on the normal path.
  if (parent_form < kPA40 || parent_form >= forms::kFormCount) {
    forms::load_definition(forms::kStatement);
    forms::switch_copy(forms::kStatement, copy);
    return;
  }
  const int parent = forms::nth_copy(parent_form, entry.parent_ordinal);
  // A parent of one copy keeps its values in its record, and the total goes in through
  // the record layout, so with the Statement's definition loaded there is no need to
  // load the parent's and then the Statement's again: the state afterwards is the same.
  // A parent of several copies may be swapped through the work file, which needs its
  // definition.
  const bool direct = forms::working_form() == forms::kStatement &&
                      (parent_form == kPA40 || forms::form_entry(parent_form).max_copies <= 1);
  if (direct)
    forms::select_form(parent_form);
  else
    forms::load_definition(parent_form);
  forms::switch_copy(parent_form, parent);
  // The PA-40 has a record of its own; another parent must first be brought into the shared
  // buffer, where it takes the Statement's place.
  uint8_t* parent_record = pa40_record();
  if (parent_form != kPA40) {
    forms::make_resident(parent_form);
    parent_record = record_buffer();
  }
  store_line_value(parent_form, parent_record, entry.parent_field, total);
  // The way back must match the way in: selecting is enough if the Statement's definition stayed
  // loaded, otherwise it has to be loaded again before its copy is switched in.
  if (direct)
    forms::select_form(forms::kStatement);
  else
    forms::load_definition(forms::kStatement);
  forms::switch_copy(forms::kStatement, copy);
}

}  // namespace compute
