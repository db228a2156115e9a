/*
 * Computes one person's employee business expenses and compares them with the reimbursements. The
 * record function totals the sections in the order they feed each other, erases the amounts of a
 * section whose conditions fail, and ends with either an excess of expenses or an excess of
 * reimbursement, which goes to the results table by the copy's ordinal. The labelling function
 * names the copy after its owner, using the name on the PA-40. The entry point does both for the
 * copy whose values are already in the form's record.
 */
#include "compute/schedule_ue.h"

#include <cstring>
#include <initializer_list>

#include "compute/arithmetic.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "fields/pa40.h"
#include "fields/schedule_ue.h"
#include "forms/copies.h"
#include "forms/form_table.h"

namespace compute {

using namespace fields;

// Totals are written to the record and read back by later sums, so the sections must stay in this
// order. The moving answers can be filled in by default, but the education answers cannot: a blank
// there fails the test and erases the education amounts.
void compute_schedule_ue_record(uint8_t* record, const uint8_t* link_bytes, int ordinal,
                                Money* results) {
  RecordFields s(forms::kScheduleUE, record);
  s.set_money(kScheduleUeTotalDirectExpenses,
              money_sum(s.money(kScheduleUeUnionDues), s.money(kScheduleUeWorkClothes),
                        s.money(kScheduleUeSmallTools), s.money(kScheduleUeLicensesAndInsurance)));

  // The office in the home counts only with all three answers "Y"; otherwise it erases its amounts.
  if (s.ch(kScheduleUeOfficeOnlyForWork) == 'Y' && s.ch(kScheduleUeOfficePrincipalPlace) == 'Y' &&
      s.ch(kScheduleUeOfficeForEmployer) == 'Y') {
    // A nonzero link byte means that a supporting copy is attached to this line, so the item's
    // text points to it. The amount itself is still read from this record.
    if (link_bytes[kScheduleUeOtherOfficeExpense] != 0)
      s.set_text(kScheduleUeOtherOfficeItem, "See Statement            ");
    s.set_money(kScheduleUeTotalLines10To18,
                money_sum(s.money(kScheduleUeRent), s.money(kScheduleUeMortgageInterest),
                          s.money(kScheduleUeRealEstateTaxes), s.money(kScheduleUeInsurance),
                          s.money(kScheduleUeUtilities), s.money(kScheduleUeRepairs),
                          s.money(kScheduleUeCleaning), s.money(kScheduleUeOtherOfficeExpense),
                          s.money(kScheduleUeDepreciation)));
    // Both areas are in the same unit, so only their ratio matters: 200 of 2,000 gives a rate of
    // 1000, or 10 %. Of $5,000 in shared costs, $500 then counts.
    s.set_money(kScheduleUeBusinessPercentage,
                ratio_rate(s.money(kScheduleUeOfficeArea), s.money(kScheduleUeHomeArea)));
    s.set_money(kScheduleUeBusinessPart, apply_rate(s.money(kScheduleUeTotalLines10To18),
                                                    s.money(kScheduleUeBusinessPercentage)));
    s.set_money(kScheduleUeOfficeInHome, money_sum(s.money(kScheduleUeOfficeDirectExpenses),
                                                   s.money(kScheduleUeBusinessPart)));
  } else {
    // This wipes the filer's own entries as well as the derived totals, so changing an answer back
    // to "Y" does not bring them back. The two areas are not in the list and keep their values.
    for (int f : {kScheduleUeOfficeDirectExpenses, kScheduleUeRent, kScheduleUeMortgageInterest,
                  kScheduleUeRealEstateTaxes, kScheduleUeInsurance, kScheduleUeUtilities,
                  kScheduleUeRepairs, kScheduleUeCleaning, kScheduleUeOtherOfficeExpense,
                  kScheduleUeDepreciation, kScheduleUeTotalLines10To18,
                  kScheduleUeBusinessPercentage, kScheduleUeBusinessPart, kScheduleUeOfficeInHome})
      s.set_money(f, 0);
  }
  // Reads the office amount just computed or zeroed, so it must follow both branches above.
  s.set_money(kScheduleUeTotalLines5To24,
              money_sum(s.money(kScheduleUeTravel), s.money(kScheduleUeOfficeInHome),
                        s.money(kScheduleUeTotalDirectExpenses)));

  // Moving expenses: the answers default to "Y" once amounts exist.
  if (s.money(kScheduleUeMovingGoods) > 0 || s.money(kScheduleUeMovingTravel) > 0) {
    // Only an explicit "N" survives; a blank or other character becomes "Y". This has to happen
    // before the test below, which accepts nothing but "Y".
    if (s.ch(kScheduleUeMovedForJob) != 'N') s.set_ch(kScheduleUeMovedForJob, 'Y');
    if (s.ch(kScheduleUeWorkedFullTime) != 'N') s.set_ch(kScheduleUeWorkedFullTime, 'Y');
  }
  // The difference of the two counts is taken in 16 bits.
  auto difference = static_cast<int16_t>(s.i16(kScheduleUeMilesToNewWorkplace) -
                                         s.i16(kScheduleUeMilesToOldWorkplace));
  // A new workplace that is nearer than the old one counts as 0 miles. With 60 and 20 miles the
  // difference is 40, which meets the 35 required below; with 20 and 60 it is stored as 0.
  s.set_i16(kScheduleUeMilesDifference, difference < 0 ? 0 : difference);
  // When a condition fails, the entered moving amounts are cleared together with their total, so
  // the next computation finds no amounts and leaves the answers alone.
  if (s.ch(kScheduleUeMovedForJob) == 'Y' && s.ch(kScheduleUeWorkedFullTime) == 'Y' &&
      s.i16(kScheduleUeMilesDifference) >= 35)
    s.set_money(kScheduleUeMovingExpenses,
                money_sum(s.money(kScheduleUeMovingGoods), s.money(kScheduleUeMovingTravel)));
  else
    s.clear_money(kScheduleUeMovingGoods, kScheduleUeMovingExpenses);

  // Education expenses count only when required and neither basic nor for a new trade.
  if (s.ch(kScheduleUeEducationRequired) == 'Y' && s.ch(kScheduleUeEducationForBasicNeeds) == 'N' &&
      s.ch(kScheduleUeEducationForNewTrade) == 'N')
    s.set_money(kScheduleUeEducationExpenses,
                money_sum(s.money(kScheduleUeOtherEducation), s.money(kScheduleUeTuition),
                          s.money(kScheduleUeBooks)));
  else
    s.clear_money(kScheduleUeTuition, kScheduleUeEducationExpenses);

  s.set_money(kScheduleUeVehicleTotal1,
              money_sum(s.money(kScheduleUeVehicleCosts1), s.money(kScheduleUeVehicleTolls1)));
  s.set_money(kScheduleUeVehicleTotal2,
              money_sum(s.money(kScheduleUeVehicleCosts2), s.money(kScheduleUeVehicleTolls2)));
  s.set_money(kScheduleUeVehicleTotal3,
              money_sum(s.money(kScheduleUeVehicleCosts3), s.money(kScheduleUeVehicleTolls3)));
  s.set_money(kScheduleUeVehicleExpenses,
              money_sum(s.money(kScheduleUeVehicleTotal3), s.money(kScheduleUeVehicleTotal1),
                        s.money(kScheduleUeVehicleTotal2)));
  s.set_money(kScheduleUeOtherExpenses,
              money_sum(s.money(kScheduleUeOtherExpense1), s.money(kScheduleUeOtherExpense3),
                        s.money(kScheduleUeOtherExpense2)));
  // Sections that failed their conditions were zeroed above and add nothing here.
  s.set_money(kScheduleUeTotalExpenses,
              money_sum(s.money(kScheduleUeEducationExpenses), s.money(kScheduleUeTotalLines5To24),
                        s.money(kScheduleUeVehicleExpenses), s.money(kScheduleUeMovingExpenses),
                        s.money(kScheduleUeOtherExpenses)));

  // At most one of the two results is nonzero. Expenses of $1,200 against $1,500 reimbursed give
  // an excess of $300 and expenses of 0; the reverse gives expenses of $300. Equal amounts give
  // two zeros.
  Money excess = 0, expenses = 0;
  if (s.money(kScheduleUeTotalExpenses) < s.money(kScheduleUeReimbursements)) {
    s.set_money(kScheduleUeExcessExpenses, 0);
    excess = money_diff(s.money(kScheduleUeReimbursements), s.money(kScheduleUeTotalExpenses));
  } else {
    s.set_money(kScheduleUeExcessExpenses,
                money_diff(s.money(kScheduleUeTotalExpenses), s.money(kScheduleUeReimbursements)));
    expenses = s.money(kScheduleUeExcessExpenses);
  }
  // Both slots are written even when the value is 0, so a figure from an earlier computation is
  // replaced. An ordinal without a slot gets a null pointer and is skipped.
  if (Money* slot = ordinal_slot(results, kUEExcessSlot, ordinal)) *slot = excess;
  if (Money* slot = ordinal_slot(results, kUEExpenseSlot, ordinal)) *slot = expenses;
}

// An owner other than "2", blank included, means the taxpayer. The casts only satisfy
// RecordFields; neither record is changed.
void label_schedule_ue_copy(int copy, const uint8_t* record, const uint8_t* pa40) {
  // The caller passes the result of nth_copy unchecked, so an index outside the table, or one that
  // belongs to another form, is dropped here.
  if (copy < 0 || copy >= forms::kMaxCopies) return;
  if (forms::copy_entry(copy).form != forms::kScheduleUE) return;
  RecordFields s(forms::kScheduleUE, const_cast<uint8_t*>(record));
  RecordFields p(forms::kPA40, const_cast<uint8_t*>(pa40));
  // The 20 bytes are taken as they stand, blanks and terminator included.
  forms::set_copy_description_bytes(
      copy, reinterpret_cast<const char*>(
                p.at(s.ch(kScheduleUeWhose) == '2' ? kPa40SpouseFirstName : kPa40FirstName)));
}

// The ordinal selects the label and the result slots, not the values: the right copy must already
// be the form's current one.
void compute_schedule_ue(int ordinal) {
  forms::make_resident(forms::kScheduleUE);
  uint8_t* record = forms::form_record_buffer();
  label_schedule_ue_copy(forms::nth_copy(forms::kScheduleUE, ordinal), record,
                         forms::pa40_record());
  compute_schedule_ue_record(record, forms::form_link_bytes(forms::kScheduleUE), ordinal,
                             compute::results_state().ResultsTable);
}

}  // namespace compute
