/*
 * Brings the values of a federal return file into the open state return. prime_from_federal loads
 * the bytes, and prime_records parses and checks them completely before the first change, then
 * writes the steps, the PA-40 totals and the expense categories, and recalculates. The steps hold
 * offsets into the file's bytes, not copies, so the bytes must stay in place until the steps are
 * applied. Writing goes through the current form and copy, which are therefore remembered
 * beforehand and put back afterwards, also when applying stops part way.
 */
#include "compute/prime.h"

#include "compute/arithmetic.h"
#include "compute/federal_map.h"
#include "compute/pa40.h"
#include "compute/recalculate.h"
#include "compute/record_fields.h"
#include "compute/results_state.h"
#include "fields/pa40.h"
#include "fields/schedule_ue.h"
#include "fields/schedule_ue2.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "forms/work_file.h"

namespace compute {

using namespace fields;
using forms::kPA40;
using forms::kScheduleUE;
using forms::kScheduleUE2;
using P = PrimeAction;

namespace {

constexpr int kDescriptionBytes = 30;

char upper(uint8_t c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// The width a text written into field `field` of the loaded form may take: the
// field's own width when it is a text bound to its room, else its room less the
// terminator.
int text_width(int form, int field, const forms::FieldLayout& layout) {
  const int limit = layout.room - 1;
  // The bound width comes from the loaded definition, so select_step_copy has to load the form
  // first. With a room of 26 the limit is 25: a bound width of 20 is used, while one of 40 or a
  // negative one gives way to 25.
  if (field < forms::loaded_field_count(form)) {
    const int width = forms::bound_text_width(field, layout.offset);
    if (width >= 0 && width <= limit) return width;
  }
  return limit;
}

// A text up to its first zero byte and at most `length` bytes, cut to `width` and
// blank-padded to it, then its terminator.
void put_field_text(uint8_t* at, int width, const uint8_t* text, int length) {
  // A field with no room gives a width of -1, and then not even the terminator may be written.
  // Otherwise width + 1 bytes are filled: "ABC" at width 5 becomes "ABC", two blanks and the zero.
  if (width < 0) return;
  int i = 0;
  for (; i < length && i < width && text[i] != 0; ++i) at[i] = text[i];
  for (; i < width; ++i) at[i] = ' ';
  at[i] = 0;
}

// Expects the record of the copy that select_step_copy just made current. The value's length needs
// no test here: read_federal_return refuses amounts and numbers that are too short and makes no
// step for an empty value. A field that the layout lacks, or whose room is too small for the
// number, is left unchanged.
void apply_step(const PrimeStep& step, const uint8_t* bytes, uint8_t* record) {
  const PrimeRow& r = PrimeMap[step.row];
  const forms::RecordLayout* layout = forms::record_layout(r.state_form);
  if (layout == nullptr || r.state_field >= layout->field_count) return;
  const forms::FieldLayout& field = layout->fields[r.state_field];
  uint8_t* at = record + field.offset;
  const uint8_t* value = bytes + step.value_at;
  const int length = step.value_length;
  switch (r.action) {
    case P::text:
      put_field_text(at, text_width(r.state_form, r.state_field, field), value, length);
      break;
    case P::description:
      put_field_text(at, text_width(r.state_form, r.state_field, field), value,
                     length < kDescriptionBytes ? length : kDescriptionBytes);
      break;
    case P::character:
      if (field.room >= 1) *at = value[0];
      break;
    case P::amount:
      if (field.room >= 4) {
        const Money v = forms::get_i32(value);
        // In a run of 1200 and 300 the first step stores 1200 and the second makes it 1500.
        // Because the first step replaces what was there, priming again gives 1500 and not 3000.
        forms::put_i32(at, step.adds ? money_sum(forms::get_i32(at), v) : v);
      }
      break;
    case P::number:
      if (field.room >= 2) {
        const int16_t v = forms::get_i16(value);
        // The sum is taken on unsigned 16-bit values and narrowed back: -5 and 8 are 65531 + 8 =
        // 65539, which narrows to 3. read_federal_return has already refused sums outside the
        // 16-bit range.
        forms::put_i16(at,
                       static_cast<int16_t>(step.adds ? static_cast<uint16_t>(forms::get_i16(at)) +
                                                            static_cast<uint16_t>(v)
                                                      : v));
      }
      break;
    // The remaining actions only feed PrimeTotals and never become steps.
    default:
      break;
  }
}

// Makes copy `n` (1 = first) of the step's form current, adding a copy when the form
// has fewer than n.
PrimeOutcome select_step_copy(const PrimeRow& r, int n) {
  // A call adds at most one copy, and a number beyond the last copy selects the last one.
  // check_federal_copies counts additions by the same rule, one per step at most, so the two must
  // change together.
  const int form = r.state_form;
  if (form != kPA40 && forms::form_entry(form).copy_count < n) {
    const forms::AddedCopy added = forms::add_form_copy(form);
    if (!added.added()) return {PrimeStatus::form_not_added, added.refusal};
  }
  if (forms::load_definition(form) != 1) return {PrimeStatus::definition_unreadable};
  if (form == kPA40) return {};
  forms::FormEntry& entry = forms::form_entry(form);
  const int copy = forms::nth_copy(form, n < entry.copy_count ? n : entry.copy_count);
  // Switching is skipped when the copy is already current, as it is for consecutive steps of one
  // copy.
  if (entry.current_copy != copy && forms::switch_copy(form, copy) != 1)
    return {PrimeStatus::form_not_added, screen::kMsgTempStorage};
  forms::make_resident(form);
  return {};
}

// Makes the form's first copy current and resident.
PrimeOutcome make_first_copy_current(int form) {
  // place_expense_categories writes through form_record_buffer right after this, so the first copy
  // must be the one in use by the time it returns.
  if (forms::load_definition(form) != 1) return {PrimeStatus::definition_unreadable};
  forms::FormEntry& entry = forms::form_entry(form);
  if (entry.current_copy != entry.first_copy && forms::switch_copy(form, entry.first_copy) != 1)
    return {PrimeStatus::form_not_added, screen::kMsgTempStorage};
  forms::make_resident(form);
  return {};
}

// A copy of `form` added, or why not.
PrimeOutcome add_copy(int form) {
  const forms::AddedCopy added = forms::add_form_copy(form);
  if (added.added()) return {};
  return {PrimeStatus::form_not_added, added.refusal};
}

void finish_pa40(const PrimeTotals& t) {
  const RecordFields p(kPA40, forms::pa40_record());
  // Tested after the steps are applied, so that a status one of them stored is converted too.
  if (p.ch(kPa40FilingStatus) == '4' || p.ch(kPa40FilingStatus) == '5')
    p.set_ch(kPa40FilingStatus, '1');
  p.set_money(kPa40TaxWithheld, t.pa_withheld);
  const uint8_t* state = p.at(kPa40State);
  // A Pennsylvania address takes all wages, any other only the Pennsylvania ones: with 30000 in
  // pa_wages and 10000 in other_wages the compensation is 40000 or 30000. read_federal_return has
  // checked that the two fit in one amount. The box marked here also keeps the later PA-40
  // computation from choosing one by address.
  if (upper(state[0]) == 'P' && upper(state[1]) == 'A') {
    p.set_ch(kPa40Resident, 'X');
    p.set_ch(kPa40PartYearResident, ' ');
    p.set_ch(kPa40Nonresident, ' ');
    p.set_money(kPa40GrossCompensation, money_sum(t.other_wages, t.pa_wages));
  } else {
    p.set_ch(kPa40Resident, ' ');
    p.set_ch(kPa40PartYearResident, ' ');
    p.set_ch(kPa40Nonresident, 'X');
    p.set_money(kPa40GrossCompensation, t.pa_wages);
  }
  p.set_money(kPa40BusinessIncome, t.business_income);
  // Unlike mark_loss, a zero clears the marker here: the total is gathered afresh from the file,
  // so 0 means no loss, not one floored earlier.
  if (t.business_income < 0) {
    p.set_money(kPa40BusinessIncome, 0);
    p.set_text(kPa40BusinessLoss, "LOSS");
  } else {
    p.set_text(kPa40BusinessLoss, "    ");
  }
  // A positive amount never keeps a marker of an earlier priming.
  mark_loss(p, kPa40PropertyGain, kPa40PropertyLoss);
  mark_loss(p, kPa40Rents, kPa40RentsLoss);
  mark_loss(p, kPa40EstateIncome, kPa40EstateLoss);
}

// The form current before priming, and every form's current copy: priming visits and
// adds copies, and the editor goes on with the copy it showed.
struct Remembered {
  // The copies are indexed by form number; a 0 means there is no copy to go back to.
  int form = 0;
  uint8_t current_copy[forms::kFormCount] = {};
};

Remembered remember() {
  Remembered r;
  r.form = forms::current_form();
  for (int f = 1; f < forms::kFormCount; ++f) r.current_copy[f] = forms::form_entry(f).current_copy;
  return r;
}

void restore(const Remembered& r) {
  // A form that had no current copy before priming is passed over, so a form priming attached
  // keeps the copy it was left on. A definition that cannot be loaded leaves that form's copy as
  // it is.
  for (int f = 2; f < forms::kFormCount; ++f) {
    const int copy = r.current_copy[f];
    if (copy == 0 || f == r.form || forms::form_entry(f).current_copy == copy) continue;
    if (forms::load_definition(f) == 1) forms::switch_copy(f, copy);
  }
  // The remembered form is loaded after the loop, so that it ends up current and not the last form
  // the loop visited.
  forms::load_definition(r.form);
  if (r.form >= 1 && r.current_copy[r.form] != 0)
    forms::switch_copy(r.form, r.current_copy[r.form]);
}

// Writes the file's fields into the return, then the totals; primed, or why a
// definition or a copy could not be had.
PrimeOutcome apply_federal_return(const FederalReturn& f, const uint8_t* bytes) {
  if (f.has_name) forms::set_taxpayer_name(f.taxpayer, kFederalNameLength);
  for (const PrimeStep& step : f.steps) {
    // Stopping here keeps the steps already written; nothing is rolled back.
    if (const PrimeOutcome s = select_step_copy(PrimeMap[step.row], step.copy);
        s.status != PrimeStatus::primed)
      return s;
    apply_step(step, bytes, forms::current_record());
  }
  // The totals follow the steps because they depend on PA-40 fields that steps may write: the
  // filing status, the state, the amounts with a loss marker and the name used for a new Schedule
  // UE2.
  finish_pa40(f.totals);
  return place_expense_categories(f.totals);
}

}  // namespace

PrimeResult prime_records(const uint8_t* bytes, size_t size, const RecalculationNotice& notice) {
  PrimeResult result;
  // The first entry of the copy table has to be the PA-40; without it there is no return to prime.
  if (forms::copy_entry(0).form != kPA40) {
    result.status = PrimeStatus::no_return;
    return result;
  }
  FederalReturn federal;
  result.federal = size > kLargestFederalFile ? FederalStatus::too_large
                                              : read_federal_return(bytes, size, federal);
  // The check also edits the parsed return, dropping the steps of copies a form cannot hold, so it
  // has to come before the steps are applied.
  if (result.federal == FederalStatus::ok) result.federal = check_federal_copies(federal);
  if (result.federal != FederalStatus::ok) {
    result.status = PrimeStatus::refused;
    result.refused_form = federal.refused_form;
    return result;
  }

  const Remembered before = remember();
  // Set before the first write, so that a priming that fails half way still reports the return as
  // changed.
  result.changed = true;
  forms::mark_unsaved();
  const PrimeOutcome applied = apply_federal_return(federal, bytes);
  result.status = applied.status;
  result.refusal = applied.refusal;
  const bool primed = result.status == PrimeStatus::primed;
  // Recalculates only after a complete priming. A refusal from the recalculation is passed on
  // while the status stays primed.
  if (primed) result.refusal = recalculate_return({notice.started, notice.ended, nullptr});
  // Comes after the recalculation, and before the early return so that a failed priming gets its
  // form and copies back as well.
  restore(before);
  if (!primed) return result;
  // Only the lowest-numbered form with copies left out is reported; the break drops the others.
  for (int form = 1; form < forms::kFormCount; ++form) {
    if (federal.skipped_copies[form] <= 0) continue;
    result.skipped_form = form;
    result.skipped_copies = federal.skipped_copies[form];
    break;
  }
  return result;
}

PrimeResult prime_from_federal(const RecalculationNotice& notice) {
  std::vector<uint8_t> bytes;
  if (const FederalStatus status = load_federal_file(bytes); status != FederalStatus::ok) {
    PrimeResult result;
    // A file that cannot be loaded gets the same status as one that fails the checks; the federal
    // field tells them apart.
    result.status = PrimeStatus::refused;
    result.federal = status;
    return result;
  }
  return prime_records(bytes.data(), bytes.size(), notice);
}

PrimeOutcome place_expense_categories(const PrimeTotals& t) {
  if (!any_expense_category(t)) return {};
  const Money insurance_and_license = money_sum(t.insurance, t.license);
  const bool has_ue = forms::form_entry(kScheduleUE).copy_count > 0;
  // This is the choice check_federal_copies made when it counted the copy to add, so both must
  // follow one rule. Union dues of 300 alone go to a Schedule UE2 if the return has no Schedule
  // UE; with books of 80 as well, a Schedule UE is added, since the UE2 branch stores neither
  // tuition nor books.
  if (has_ue || t.tuition > 0 || t.books > 0) {
    if (!has_ue)
      if (const PrimeOutcome s = add_copy(kScheduleUE); s.status != PrimeStatus::primed) return s;
    if (const PrimeOutcome s = make_first_copy_current(kScheduleUE);
        s.status != PrimeStatus::primed)
      return s;
    const RecordFields ue(kScheduleUE, forms::form_record_buffer());
    // The first copy's fields are replaced even by totals of 0, so amounts from an earlier priming
    // do not linger. The education answers are set whether or not there is tuition or books.
    ue.set_money(kScheduleUeUnionDues, t.union_dues);
    ue.set_money(kScheduleUeWorkClothes, t.work_clothes);
    ue.set_money(kScheduleUeSmallTools, t.tools);
    ue.set_money(kScheduleUeLicensesAndInsurance, insurance_and_license);
    ue.set_ch(kScheduleUeEducationRequired, 'Y');
    ue.set_ch(kScheduleUeEducationForBasicNeeds, 'N');
    ue.set_ch(kScheduleUeEducationForNewTrade, 'N');
    ue.set_money(kScheduleUeTuition, t.tuition);
    ue.set_money(kScheduleUeBooks, t.books);
    return {};
  }
  // The categories a Schedule UE2 already holds are the user's: they stay.
  if (forms::form_entry(kScheduleUE2).copy_count > 0) return {};
  if (const PrimeOutcome s = add_copy(kScheduleUE2); s.status != PrimeStatus::primed) return s;
  if (const PrimeOutcome s = make_first_copy_current(kScheduleUE2); s.status != PrimeStatus::primed)
    return s;
  const RecordFields ue2(kScheduleUE2, forms::form_record_buffer());
  ue2.set_ch(kScheduleUe2Whose, '1');
  ue2.set_money(kScheduleUe2UnionDues, t.union_dues);
  ue2.set_money(kScheduleUe2WorkClothes, t.work_clothes);
  ue2.set_money(kScheduleUe2SmallTools, t.tools);
  ue2.set_money(kScheduleUe2LicensesAndInsurance, insurance_and_license);
  // The lists show the new copy under the taxpayer's name.
  const uint8_t* name = RecordFields(kPA40, forms::pa40_record()).at(kPa40FirstName);
  // Exactly 20 bytes without a terminator: "ANNA" becomes four letters and 16 blanks, and a longer
  // name is cut.
  char description[20];
  int i = 0;
  for (; i < 20 && name[i] != 0; ++i) description[i] = static_cast<char>(name[i]);
  for (; i < 20; ++i) description[i] = ' ';
  forms::set_copy_description_bytes(forms::form_entry(kScheduleUE2).first_copy, description);
  return {};
}

}  // namespace compute
