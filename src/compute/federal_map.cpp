/*
 * Lists, row by row, which federal form and field feeds which state field and by what action, and
 * finds the row for a given pair. Rows that gather totals instead of filling a field carry the
 * PA-40 and field 0 as fillers, and their action tells what to gather. Several federal fields may
 * share one state field: fields 89, 90 and 92 of form 1 all go to kPa40PropertyGain. Such rows
 * stand next to each other, since amounts are added within a run of rows on one field. The lookup
 * relies on the order by federal form and on the end row, so a new row must keep both.
 */
#include "compute/federal_map.h"

#include "fields/pa40.h"
#include "fields/schedule_a.h"
#include "fields/schedule_b.h"
#include "fields/schedule_ue.h"
#include "forms/form_table.h"

namespace compute {

using namespace fields;
using forms::kPA40;
using forms::kScheduleA;
using forms::kScheduleB;
using forms::kScheduleUE;
using P = PrimeAction;

namespace {

// Federal form number of the end row, and the bound that stops the scan in find_prime_row. It has
// to equal the number in the last row of PrimeMap and lie above the form numbers of the real rows,
// 45 being the highest now. A real row numbered 99 or more would end the scan early and hide
// itself and the rows after it.
constexpr int kEndForm = 99;

}  // namespace

// Federal forms 1 and 37 carry the names, the home address and the filing status
// (and form 1 the other income lines), 2 the expense categories, 3 and 38 the
// interest and dividend payers, 15 and 20 the employee business expenses, 43 the
// wage statements, 44 and 45 further statements of tax withheld.
const PrimeRow PrimeMap[kPrimeRows + 1] = {
    {1, 0, P::text, kPA40, kPa40FirstName},
    {1, 1, P::text, kPA40, kPa40LastName},
    {1, 2, P::text, kPA40, kPa40Ssn},
    {1, 3, P::text, kPA40, kPa40Occupation},
    {1, 4, P::text, kPA40, kPa40SpouseFirstName},
    {1, 5, P::text, kPA40, kPa40SpouseLastName},
    {1, 6, P::text, kPA40, kPa40SpouseSsn},
    {1, 7, P::text, kPA40, kPa40SpouseOccupation},
    {1, 8, P::text, kPA40, kPa40HomeAddress},
    {1, 9, P::text, kPA40, kPa40City},
    {1, 10, P::text, kPA40, kPa40State},
    {1, 11, P::text, kPA40, kPa40ZipCode},
    {1, 16, P::character, kPA40, kPa40FilingStatus},
    {1, 18, P::text, kPA40, kPa40SeparateSpouse},
    {1, 88, P::business, kPA40, 0},
    {1, 89, P::amount, kPA40, kPa40PropertyGain},
    {1, 90, P::amount, kPA40, kPa40PropertyGain},
    {1, 92, P::amount, kPA40, kPa40PropertyGain},
    {1, 97, P::amount, kPA40, kPa40Rents},
    {1, 98, P::amount, kPA40, kPa40EstateIncome},
    {1, 100, P::business, kPA40, 0},
    {1, 107, P::amount, kPA40, kPa40OtherIncome},
    {2, 28, P::category_name, kPA40, 0},
    {2, 29, P::category_amount, kPA40, 0},
    {2, 31, P::category_name, kPA40, 0},
    {2, 32, P::category_amount, kPA40, 0},
    {2, 33, P::category_name, kPA40, 0},
    {2, 34, P::category_amount, kPA40, 0},
    {3, 0, P::amount, kScheduleA, kScheduleAAmount1},
    {3, 1, P::description, kScheduleA, kScheduleAPayer1},
    {3, 2, P::description, kScheduleA, kScheduleAPayer2},
    {3, 3, P::amount, kScheduleA, kScheduleAAmount2},
    {3, 4, P::description, kScheduleA, kScheduleAPayer3},
    {3, 5, P::amount, kScheduleA, kScheduleAAmount3},
    {3, 6, P::description, kScheduleA, kScheduleAPayer4},
    {3, 7, P::amount, kScheduleA, kScheduleAAmount4},
    {3, 8, P::description, kScheduleA, kScheduleAPayer5},
    {3, 9, P::amount, kScheduleA, kScheduleAAmount5},
    {3, 10, P::description, kScheduleA, kScheduleAPayer6},
    {3, 11, P::amount, kScheduleA, kScheduleAAmount6},
    {3, 12, P::description, kScheduleA, kScheduleAPayer7},
    {3, 13, P::amount, kScheduleA, kScheduleAAmount7},
    {3, 22, P::description, kScheduleB, kScheduleBPayer1},
    {3, 23, P::amount, kScheduleB, kScheduleBAmount1},
    {3, 24, P::description, kScheduleB, kScheduleBPayer2},
    {3, 25, P::amount, kScheduleB, kScheduleBAmount2},
    {3, 26, P::description, kScheduleB, kScheduleBPayer3},
    {3, 27, P::amount, kScheduleB, kScheduleBAmount3},
    {3, 28, P::description, kScheduleB, kScheduleBPayer4},
    {3, 29, P::amount, kScheduleB, kScheduleBAmount4},
    {3, 30, P::description, kScheduleB, kScheduleBPayer5},
    {3, 31, P::amount, kScheduleB, kScheduleBAmount5},
    {3, 32, P::description, kScheduleB, kScheduleBPayer6},
    {3, 33, P::amount, kScheduleB, kScheduleBAmount6},
    {3, 34, P::description, kScheduleB, kScheduleBPayer7},
    {3, 35, P::amount, kScheduleB, kScheduleBAmount7},
    {3, 36, P::description, kScheduleB, kScheduleBPayer8},
    {3, 37, P::amount, kScheduleB, kScheduleBAmount8},
    {3, 38, P::description, kScheduleB, kScheduleBPayer9},
    {3, 39, P::amount, kScheduleB, kScheduleBAmount9},
    {3, 40, P::description, kScheduleB, kScheduleBPayer10},
    {3, 41, P::amount, kScheduleB, kScheduleBAmount10},
    {15, 0, P::character, kScheduleUE, kScheduleUeWhose},
    {15, 1, P::text, kScheduleUE, kScheduleUeOccupation},
    {15, 2, P::amount, kScheduleUE, kScheduleUeTravel},
    {15, 3, P::amount, kScheduleUE, kScheduleUeTravel},
    {15, 4, P::amount, kScheduleUE, kScheduleUeTravel},
    {15, 6, P::amount, kScheduleUE, kScheduleUeTravel},
    {20, 0, P::number, kScheduleUE, kScheduleUeMilesToNewWorkplace},
    {20, 1, P::number, kScheduleUE, kScheduleUeMilesToOldWorkplace},
    {20, 4, P::amount, kScheduleUE, kScheduleUeMovingGoods},
    {20, 5, P::amount, kScheduleUE, kScheduleUeMovingTravel},
    {20, 6, P::amount, kScheduleUE, kScheduleUeMovingTravel},
    {37, 0, P::text, kPA40, kPa40FirstName},
    {37, 1, P::text, kPA40, kPa40LastName},
    {37, 2, P::text, kPA40, kPa40Ssn},
    {37, 3, P::text, kPA40, kPa40Occupation},
    {37, 4, P::text, kPA40, kPa40SpouseFirstName},
    {37, 5, P::text, kPA40, kPa40SpouseLastName},
    {37, 6, P::text, kPA40, kPa40SpouseSsn},
    {37, 7, P::text, kPA40, kPa40SpouseOccupation},
    {37, 8, P::text, kPA40, kPa40HomeAddress},
    {37, 9, P::text, kPA40, kPa40City},
    {37, 10, P::text, kPA40, kPa40State},
    {37, 11, P::text, kPA40, kPa40ZipCode},
    {37, 14, P::character, kPA40, kPa40FilingStatus},
    {37, 16, P::text, kPA40, kPa40SeparateSpouse},
    {38, 0, P::description, kScheduleA, kScheduleAPayer1},
    {38, 1, P::amount, kScheduleA, kScheduleAAmount1},
    {38, 2, P::description, kScheduleA, kScheduleAPayer2},
    {38, 3, P::amount, kScheduleA, kScheduleAAmount2},
    {38, 4, P::description, kScheduleA, kScheduleAPayer3},
    {38, 5, P::amount, kScheduleA, kScheduleAAmount3},
    {38, 6, P::description, kScheduleA, kScheduleAPayer4},
    {38, 7, P::amount, kScheduleA, kScheduleAAmount4},
    {38, 8, P::description, kScheduleA, kScheduleAPayer5},
    {38, 9, P::amount, kScheduleA, kScheduleAAmount5},
    {38, 10, P::description, kScheduleA, kScheduleAPayer6},
    {38, 11, P::amount, kScheduleA, kScheduleAAmount6},
    {38, 18, P::description, kScheduleB, kScheduleBPayer1},
    {38, 19, P::amount, kScheduleB, kScheduleBAmount1},
    {38, 20, P::description, kScheduleB, kScheduleBPayer2},
    {38, 21, P::amount, kScheduleB, kScheduleBAmount2},
    {38, 22, P::description, kScheduleB, kScheduleBPayer3},
    {38, 23, P::amount, kScheduleB, kScheduleBAmount3},
    {38, 24, P::description, kScheduleB, kScheduleBPayer4},
    {38, 25, P::amount, kScheduleB, kScheduleBAmount4},
    {38, 26, P::description, kScheduleB, kScheduleBPayer5},
    {38, 27, P::amount, kScheduleB, kScheduleBAmount5},
    {38, 28, P::description, kScheduleB, kScheduleBPayer6},
    {38, 29, P::amount, kScheduleB, kScheduleBAmount6},
    {38, 30, P::description, kScheduleB, kScheduleBPayer7},
    {38, 31, P::amount, kScheduleB, kScheduleBAmount7},
    {38, 32, P::description, kScheduleB, kScheduleBPayer8},
    {38, 33, P::amount, kScheduleB, kScheduleBAmount8},
    {38, 34, P::description, kScheduleB, kScheduleBPayer9},
    {38, 35, P::amount, kScheduleB, kScheduleBAmount9},
    {38, 36, P::description, kScheduleB, kScheduleBPayer10},
    {38, 37, P::amount, kScheduleB, kScheduleBAmount10},
    {43, 12, P::state_code, kPA40, 0},
    {43, 13, P::wages, kPA40, 0},
    {43, 14, P::withheld, kPA40, 0},
    {43, 15, P::state_code, kPA40, 0},
    {43, 16, P::wages, kPA40, 0},
    {43, 17, P::withheld, kPA40, 0},
    {44, 6, P::state_code, kPA40, 0},
    {44, 7, P::withheld, kPA40, 0},
    {45, 16, P::state_code, kPA40, 0},
    {45, 18, P::withheld, kPA40, 0},
    {99, 0, P::text, kPA40, 0},
};

// Scans from the top and returns the index of the matching row. The index counts from 0 over the
// whole table, not within a form: form 1 fills rows 0 to 21 and form 2 starts at row 22, so form
// 2, field 31 gives 24. PrimeStep holds such an index in its row member, and apply_step uses it on
// PrimeMap directly, so a caller must test for -1 before keeping the result. An unmapped pair is
// an ordinary outcome here, and no message is shown for it.
int find_prime_row(int federal_form, int federal_field) {
  // The end row is what stops this loop; kPrimeRows is not consulted. Form 50, for example, passes
  // rows 0 to 128 and stops at row 129. The end row itself is never returned, so asking for form
  // 99, field 0 also gives -1.
  for (int row = 0; PrimeMap[row].federal_form < kEndForm; ++row) {
    const PrimeRow& r = PrimeMap[row];
    // The rows are sorted by form, so the first higher form number proves that the wanted one is
    // not further down. Form 4, for example, stops at row 62, the first row of form 15. A form's
    // rows must therefore stay together in ascending place: a row of form 3 put after those of
    // form 15 would never be found.
    if (r.federal_form > federal_form) return -1;
    // The order of fields within a form does not matter to this test, but the first match wins, so
    // a second row with the same form and field would have no effect. Both sides are compared as
    // int, so a number above 255 matches no row instead of wrapping round to a small one.
    if (r.federal_form == federal_form && r.federal_field == federal_field) return row;
  }
  // Reached when the form is higher than the last mapped one, or is 45 with a field that has no
  // row.
  return -1;
}

}  // namespace compute
