/*
 * Works out the tax forgiveness of Schedule SP and carries it to the PA-40. The worksheet step
 * copies the PA-40's taxable income, adds up two parts of income lines and leaves its figures in
 * the results table. The schedule step reads them back from there, tests whether the return
 * qualifies and turns eligibility income into a percentage of the net tax. The PA-40's taxable
 * income, tax liability and other-state credit must therefore be current before these steps run.
 * Amounts are in cents, and rates count 10000 as 100 %.
 */
#include "compute/schedule_sp.h"

#include "compute/arithmetic.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "fields/pa40.h"
#include "fields/schedule_sp.h"
#include "fields/sp_worksheet.h"
#include "forms/copies.h"
#include "forms/form_table.h"
#include "forms/records.h"

namespace compute {

using namespace fields;

namespace {

// A worksheet line: you, spouse, total.
constexpr int kWorksheetLine = kSpWorksheetNontaxableInterestYou - kSpWorksheetPaTaxableIncomeYou;

// The cast is needed because RecordFields takes a writable pointer; the record is only read here.
bool married_filing_separately(const uint8_t* pa40) {
  return RecordFields(forms::kPA40, const_cast<uint8_t*>(pa40)).ch(kPa40FilingStatus) == '4';
}

}  // namespace

// Rows are reached by arithmetic on field numbers: row r of a column is its first field plus
// kWorksheetLine * r. The worksheet's fields must keep their order and spacing, or sums would pick
// up the wrong lines.
void compute_sp_worksheet_record(uint8_t* worksheet, const uint8_t* pa40, Money* results) {
  RecordFields w(forms::kSPWorksheet, worksheet);
  RecordFields p(forms::kPA40, const_cast<uint8_t*>(pa40));
  const int you = kSpWorksheetPaTaxableIncomeYou, spouse = kSpWorksheetPaTaxableIncomeSpouse,
            total = kSpWorksheetPaTaxableIncomeTotal;
  w.set_money(kSpWorksheetPaTaxableIncomeYou, p.money(kPa40TotalTaxableIncome));
  // This must come before the sums, which read the spouse's fields back; amounts left there would
  // flow into the line totals and on into income per person.
  if (married_filing_separately(pa40)) {
    for (int r = 1; r <= 10; ++r) w.set_money(spouse + kWorksheetLine * r, 0);
    for (int r = 0; r <= 5; ++r) w.set_money(kSpWorksheetCashGiftsSpouse + kWorksheetLine * r, 0);
  }

  // Part 1: eleven lines of two columns and a line total.
  Money col1 = 0, col2 = 0, totals = 0;
  for (int r = 0; r <= 10; ++r) {
    const int line = kWorksheetLine * r;
    w.set_money(total + line, money_sum(w.money(you + line), w.money(spouse + line)));
    if (r == 0) continue;
    col1 = money_sum(col1, w.money(you + line));
    col2 = money_sum(col2, w.money(spouse + line));
    totals = money_sum(totals, w.money(total + line));
  }
  w.set_money(kSpWorksheetTotalLines2To11You, col1);
  w.set_money(kSpWorksheetTotalLines2To11Spouse, col2);
  w.set_money(kSpWorksheetTotalLines2To11Total, totals);
  w.set_money(kSpWorksheetTotalIncomeYou, money_sum(w.money(kSpWorksheetPaTaxableIncomeYou),
                                                    w.money(kSpWorksheetTotalLines2To11You)));
  w.set_money(kSpWorksheetTotalIncomeSpouse, money_sum(w.money(kSpWorksheetTotalLines2To11Spouse),
                                                       w.money(kSpWorksheetPaTaxableIncomeSpouse)));
  w.set_money(kSpWorksheetTotalIncomeTotal, money_sum(w.money(kSpWorksheetTotalLines2To11Total),
                                                      w.money(kSpWorksheetPaTaxableIncomeTotal)));

  // Part 2: six lines.
  col1 = col2 = totals = 0;
  for (int r = 0; r <= 5; ++r) {
    const int line = kWorksheetLine * r;
    w.set_money(kSpWorksheetCashGiftsTotal + line,
                money_sum(w.money(kSpWorksheetCashGiftsYou + line),
                          w.money(kSpWorksheetCashGiftsSpouse + line)));
    col1 = money_sum(col1, w.money(kSpWorksheetCashGiftsYou + line));
    col2 = money_sum(col2, w.money(kSpWorksheetCashGiftsSpouse + line));
    totals = money_sum(totals, w.money(kSpWorksheetCashGiftsTotal + line));
  }
  w.set_money(kSpWorksheetTotalLines14To19You, col1);
  w.set_money(kSpWorksheetTotalLines14To19Spouse, col2);
  w.set_money(kSpWorksheetTotalLines14To19Total, totals);

  w.set_money(kSpWorksheetTotalReceiptsYou, money_sum(w.money(kSpWorksheetTotalLines14To19You),
                                                      w.money(kSpWorksheetTotalIncomeYou)));
  w.set_money(kSpWorksheetTotalReceiptsSpouse,
              money_sum(w.money(kSpWorksheetTotalLines14To19Spouse),
                        w.money(kSpWorksheetTotalIncomeSpouse)));
  w.set_money(kSpWorksheetTotalReceiptsTotal, money_sum(w.money(kSpWorksheetTotalLines14To19Total),
                                                        w.money(kSpWorksheetTotalIncomeTotal)));

  // A count of zero or less is raised to 1 and written back, so the record shows the count that
  // was used. Total receipts of $30,000 give $10,000 a person with a count of 3, and $30,000 with
  // a count of 0.
  if (w.i16(kSpWorksheetPersons) < 1) w.set_i16(kSpWorksheetPersons, 1);
  // The divisor is at least 1, so the quotient always exists.
  w.set_money(
      kSpWorksheetIncomePerPerson,
      round_to_whole_dollars(w.money(kSpWorksheetTotalReceiptsTotal) / w.i16(kSpWorksheetPersons)));
  w.set_money(kSpWorksheetOwnIncome,
              money_diff(money_diff(w.money(kSpWorksheetTotalReceiptsYou),
                                    w.money(kSpWorksheetSupportFromOthersYou)),
                         w.money(kSpWorksheetNontaxableInterestYou)));
  // Own income comes from the "you" column alone. Receipts of $12,000 less $2,000 of support and
  // $1,000 of nontaxable interest leave $9,000; against $10,000 per person the share is 9000, or
  // 90 %.
  w.set_money(kSpWorksheetShare,
              ratio_rate(w.money(kSpWorksheetOwnIncome), w.money(kSpWorksheetIncomePerPerson)));

  for (int r = 0; r <= 10; ++r) {
    results[kWorksheetSlot + 2 * r] = w.money(you + kWorksheetLine * r);
    results[kWorksheetSlot + 2 * r + 1] = w.money(spouse + kWorksheetLine * r);
  }
  results[31] = w.money(kSpWorksheetTotalLines14To19You);
  results[32] = w.money(kSpWorksheetTotalLines14To19Spouse);
  results[33] = w.money(kSpWorksheetShare);
}

// Takes the worksheet's figures from the slots because both forms use the same record buffer. Both
// outcomes write the same three PA-40 fields, so a return that stops qualifying loses its earlier
// credit.
void compute_schedule_sp_record(uint8_t* schedule, uint8_t* pa40, const Money* slot) {
  RecordFields s(forms::kScheduleSP, schedule);
  RecordFields p(forms::kPA40, pa40);
  s.set_money(kScheduleSpWorksheetTotalYou, slot[31]);
  s.set_money(kScheduleSpWorksheetTotalSpouse, slot[32]);

  // One "Y" is enough to disqualify, and so is a share under 5000, when own income is less than
  // half of the income per person. A share of exactly 50 % passes.
  if (s.ch(kScheduleSpNonresident) == 'Y' || s.ch(kScheduleSpMarriedFilingSeparately) == 'Y' ||
      s.ch(kScheduleSpClaimedByParent) == 'Y' || slot[33] < 5000) {
    // Not qualified: no forgiveness, none of an earlier computation either.
    s.set_text(kScheduleSpQualifies, "NO ");
    s.clear_money(kScheduleSpTaxableIncomeYou, kScheduleSpTaxForgiveness);
    p.set_money(kPa40TaxForgivenessCredit, 0);
    p.set_i16(kPa40DependentChildren, 0);
    p.set_money(kPa40EligibilityIncome, 0);
    return;
  }
  s.set_text(kScheduleSpQualifies, "");
  s.set_money(kScheduleSpTaxableIncomeYou, slot[9]);
  s.set_money(kScheduleSpTaxableIncomeSpouse, slot[10]);
  s.set_money(kScheduleSpSocialSecurityYou, slot[13]);
  s.set_money(kScheduleSpSocialSecuritySpouse, slot[14]);
  s.set_money(kScheduleSpInterestAndPensionsYou, money_sum(slot[15], slot[11]));
  s.set_money(kScheduleSpInterestAndPensionsSpouse, money_sum(slot[16], slot[12]));
  // Lines 16 to 18 (alimony, child support, unemployment) show worksheet lines 5 to 7.
  for (int k = 0; k < 6; ++k) s.set_money(kScheduleSpAlimonyYou + k, slot[17 + k]);
  s.set_money(kScheduleSpOtherIncomeYou, money_sum(slot[23], slot[25], slot[27], slot[29]));
  s.set_money(kScheduleSpOtherIncomeSpouse, money_sum(slot[26], slot[24], slot[28], slot[30]));
  // Eligibility income: both columns of lines 13 to 19, each line once.
  Money eligibility = 0;
  // Walks consecutive field numbers, so a field inserted between these two would be counted as
  // income.
  for (int f = kScheduleSpTaxableIncomeYou; f <= kScheduleSpOtherIncomeSpouse; ++f)
    eligibility = money_sum(eligibility, s.money(f));
  s.set_money(kScheduleSpEligibilityIncome, eligibility);
  s.set_money(kScheduleSpTaxLiability, p.money(kPa40TaxLiability));
  s.set_money(kScheduleSpOtherStateCredit, p.money(kPa40OtherStateCredit));
  // A credit larger than the tax gives a net tax of zero, not a negative one.
  s.set_money(kScheduleSpNetTax, floor_at_zero(money_diff(s.money(kScheduleSpTaxLiability),
                                                          s.money(kScheduleSpOtherStateCredit))));

  const int32_t dependants = s.i16(kScheduleSpDependentChildren);
  Money base;
  if (married_filing_separately(pa40))
    base = money_sum(780000, money_times(100000, dependants));
  else
    base = dependants <= 0 ? 630000 : money_sum(680000, money_times(100000, dependants));
  // Each further $100 of eligibility income takes 10 % off the forgiveness.
  Rate forgiveness = 0;
  // The first limit above the eligibility income decides. With two dependants, not filing
  // separately, the base is $8,800; an income of $8,950 fails $8,800 and $8,900, passes $9,000 at
  // step 2 and gets 80 %. From $900 above the base no step matches and the forgiveness stays 0.
  for (int step = 0; step < 10; ++step) {
    if (s.money(kScheduleSpEligibilityIncome) < money_sum(base, money_times(10000, step))) {
      forgiveness = 10000 - 1000 * step;
      break;
    }
  }
  s.set_money(kScheduleSpForgivenessPercentage, forgiveness);
  s.set_money(kScheduleSpTaxForgiveness,
              apply_rate(s.money(kScheduleSpNetTax), s.money(kScheduleSpForgivenessPercentage)));

  p.set_money(kPa40TaxForgivenessCredit, s.money(kScheduleSpTaxForgiveness));
  p.set_i16(kPa40DependentChildren, s.i16(kScheduleSpDependentChildren));
  p.set_money(kPa40EligibilityIncome, s.money(kScheduleSpEligibilityIncome));
}

void compute_sp_worksheet() {
  forms::make_resident(forms::kSPWorksheet);
  compute_sp_worksheet_record(forms::form_record_buffer(), forms::pa40_record(),
                              compute::results_state().ResultsTable);
}

void compute_schedule_sp() {
  forms::make_resident(forms::kScheduleSP);

  const Money* slots = compute::results_state().ResultsTable;
  // Without a worksheet (the table was full) the schedule reads an empty one's
  // values, not whatever an earlier worksheet left in the table.
  static constexpr Money kNoWorksheet[kResultSlots] = {};
  // The empty table has a share of 0, which is below 5000, so a schedule without a worksheet does
  // not qualify.
  if (forms::form_entry(forms::kSPWorksheet).copy_count != 0)
    compute_sp_worksheet();
  else
    slots = kNoWorksheet;
  // Computing the worksheet put that form in the shared buffer; the schedule must be brought back
  // before the buffer is passed on.
  forms::make_resident(forms::kScheduleSP);
  compute_schedule_sp_record(forms::form_record_buffer(), forms::pa40_record(), slots);
}

}  // namespace compute
