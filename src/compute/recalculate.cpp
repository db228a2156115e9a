#include "compute/recalculate.h"

#include "compute/pa40.h"
#include "compute/schedule_sp.h"
#include "compute/schedule_ue.h"
#include "compute/schedules.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "screen/messages.h"

namespace compute {

namespace {

// Each tax form's computation; it is told the copy's CopyTable index and ordinal.
struct FormComputation {
  int form;
  void (*compute)(int copy, int ordinal);
};
constexpr FormComputation kFormComputations[] = {
    {forms::kPA40, [](int, int) { compute_pa40(); }},
    {forms::kScheduleA, [](int, int) { compute_schedule_a(); }},
    {forms::kScheduleB, [](int, int) { compute_schedule_b(); }},
    {forms::kScheduleD, [](int, int) { compute_schedule_d(); }},
    {forms::kScheduleG, [](int, int ordinal) { compute_schedule_g(ordinal); }},
    {forms::kScheduleSP, [](int, int) { compute_schedule_sp(); }},
    {forms::kScheduleUE, [](int, int ordinal) { compute_schedule_ue(ordinal); }},
    {forms::kScheduleUE2, [](int, int ordinal) { compute_schedule_ue2(ordinal); }},
    {forms::kScheduleDContinuation, [](int, int) { compute_schedule_d_continuation(); }},
    {forms::kSPWorksheet, [](int, int) { compute_sp_worksheet(); }},
    {forms::kStatement, [](int copy, int) { compute_statement(copy); }},
};

// Adds the worksheet of the return's Schedule SP when it has none; kNoMessage, or why
// it could not be added.
int add_missing_worksheet() {
  if (forms::form_entry(forms::kScheduleSP).copy_count == 0 ||
      forms::form_entry(forms::kSPWorksheet).copy_count != 0)
    return screen::kNoMessage;
  const forms::AddedCopy added = forms::add_form_copy(forms::kSPWorksheet);
  return added.added() ? screen::kNoMessage : added.refusal;
}

// Computes the copy; the first refusal met on the way is kept in `refusal`.
void select_and_compute(int copy, int& refusal) {
  int form = forms::copy_entry(copy).form;
  if (!forms::is_tax_form(form)) return;
  if (form == forms::kPA40 || form == forms::kScheduleSP) {
    const int worksheet = add_missing_worksheet();
    if (refusal == screen::kNoMessage) refusal = worksheet;
  }
  forms::select_form(form);
  forms::switch_copy(form, copy);
  compute_copy(copy);
}

}  // namespace

void compute_form(int form, int copy, int ordinal) {
  for (const FormComputation& c : kFormComputations)
    if (c.form == form) return c.compute(copy, ordinal);
}

void compute_copy(int copy) {
  if (!forms::is_copy_index(copy)) return;
  const forms::CopyRecord& entry = forms::copy_entry(copy);
  compute_form(entry.form, copy, entry.ordinal);
}

int recalculate_chain(int copy) {
  int refusal = screen::kNoMessage;
  if (!forms::is_copy_index(copy)) return refusal;
  int j = copy;
  // Every step climbs one level; a chain longer than the table can only be a loop
  // in damaged parent links, and ends there.
  for (int steps = 0; steps <= forms::kMaxCopies; ++steps) {
    select_and_compute(j, refusal);
    const forms::CopyRecord& entry = forms::copy_entry(j);
    if (entry.form == forms::kPA40 || !forms::is_tax_form(entry.form)) break;
    j = forms::nth_copy(entry.parent_form, entry.parent_ordinal);
    if (!forms::is_copy_index(j)) break;
  }
  int form = forms::copy_entry(copy).form;
  if (!forms::is_tax_form(form)) return refusal;
  // Loaded, not only selected: a computation on the way (the first Schedule SP adds
  // its worksheet) may have left another form's definition in the working tables, and
  // the editor draws the page from them. With the form's own definition loaded this
  // is the same as selecting it.
  forms::load_definition(form);
  forms::switch_copy(form, copy);
  return refusal;
}

int recalculate_return(const RecalculationNotice& notice) {
  if (notice.started) notice.started();

  int refusal = screen::kNoMessage;
  for (int i = forms::last_copy_index(); i >= 0; --i) select_and_compute(i, refusal);
  // A worksheet added on the way is taken in by this pass.
  for (int i = 1; i <= forms::last_copy_index() && i < forms::kMaxCopies; ++i)
    select_and_compute(i, refusal);
  if (notice.ended) notice.ended();
  if (refusal != screen::kNoMessage && notice.refused) notice.refused(refusal);
  return refusal;
}

}  // namespace compute
