#include "compute/recalculate.h"

#include "compute/pa40.h"
#include "compute/schedule_sp.h"
#include "compute/schedule_ue.h"
#include "compute/schedules.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"

namespace compute {

namespace {

void select_and_compute(int copy) {
  int form = forms::copies_state().CopyTable[copy].form;
  if (!forms::is_tax_form(form)) return;
  forms::select_form(form);
  forms::switch_copy(form, copy);
  compute_copy(copy);
}

}  // namespace

void compute_copy(int copy) {
  if (!forms::is_copy_index(copy)) return;
  const forms::CopyRecord& entry = forms::copies_state().CopyTable[copy];
  switch (entry.form) {
    case forms::kPA40:
      compute_pa40();
      break;
    case forms::kScheduleA:
      compute_schedule_a();
      break;
    case forms::kScheduleB:
      compute_schedule_b();
      break;
    case forms::kScheduleD:
      compute_schedule_d();
      break;
    case forms::kScheduleG:
      compute_schedule_g(entry.ordinal);
      break;
    case forms::kScheduleSP:
      compute_schedule_sp();
      break;
    case forms::kScheduleUE:
      compute_schedule_ue(entry.ordinal);
      break;
    case forms::kScheduleUE2:
      compute_schedule_ue2(entry.ordinal);
      break;
    case forms::kScheduleDContinuation:
      compute_schedule_d_continuation();
      break;
    case forms::kSPWorksheet:
      compute_sp_worksheet();
      break;
    case forms::kStatement:
      compute_statement(copy);
      break;
    default:
      break;
  }
}

void recalculate_chain(int copy) {
  if (!forms::is_copy_index(copy)) return;
  const auto& table = forms::copies_state().CopyTable;
  int j = copy;
  // Every step climbs one level; a chain longer than the table can only be a loop
  // in damaged parent links, and ends there.
  for (int steps = 0; steps <= forms::kMaxCopies; ++steps) {
    select_and_compute(j);
    const forms::CopyRecord& entry = table[j];
    if (entry.form == forms::kPA40 || !forms::is_tax_form(entry.form)) break;
    j = forms::nth_copy(entry.parent_form, entry.parent_ordinal);
    if (!forms::is_copy_index(j)) break;
  }
  int form = table[copy].form;
  if (!forms::is_tax_form(form)) return;
  // Loaded, not only selected: a computation on the way (the first Schedule SP adds
  // its worksheet) may have left another form's definition in the working tables, and
  // the editor draws the page from them. With the form's own definition loaded this
  // is the same as selecting it.
  forms::load_definition(form);
  forms::switch_copy(form, copy);
}

void recalculate_return(const RecalculationNotice& notice) {
  if (notice.started) notice.started();

  for (int i = forms::copies_state().last_copy_index; i >= 0; --i) select_and_compute(i);
  // A worksheet added by the Schedule SP computation is taken in by this pass.
  for (int i = 1; i <= forms::copies_state().last_copy_index && i < forms::kMaxCopies; ++i)
    select_and_compute(i);
  if (notice.ended) notice.ended();
}

}  // namespace compute
