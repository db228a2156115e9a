#pragma once
// Which computations run, and in which order.
namespace compute {

// Runs the computation of tax form `form` for its copy at CopyTable index `copy`, the
// form's copy `ordinal` (from 1); nothing for a form without one. The form and copy
// must be selected and current.
void compute_form(int form, int copy, int ordinal);

// Runs the computation of CopyTable entry `copy` by its form. The copy's form must be
// selected and the copy made current by the caller.
void compute_copy(int copy);

// A return's first Schedule SP brings its worksheet: the recalculation that computes
// the schedule (or the PA-40, which computes it) adds the worksheet first. When that
// cannot be done (the copy table is full, its definition does not load) the schedule
// is computed as with an empty worksheet, and the recalculation says why.

// Computes the copy and then each of its ancestors up to the PA-40; the copy it
// started with is selected and current again afterwards. Returns screen::kNoMessage,
// or the message saying why the worksheet could not be added.
int recalculate_chain(int copy);

// Told when a recalculation of the whole return starts and when it has ended, so that
// the caller can show a notice meanwhile (screen::show_recalculating), and with the
// message saying why the worksheet could not be added; each may be null.
struct RecalculationNotice {
  void (*started)() = nullptr;
  void (*ended)() = nullptr;
  void (*refused)(int message) = nullptr;
};

// Computes every copy of the return: all of them from the last down to the PA-40,
// then the supporting copies again from the first up, between the notice's two calls.
// The copy left current is the last one computed. Returns as recalculate_chain.
int recalculate_return(const RecalculationNotice& notice = {});

}  // namespace compute
