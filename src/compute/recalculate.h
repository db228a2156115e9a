#pragma once
// Which computations run, and in which order.
namespace compute {

// Runs the computation of CopyTable entry `copy` by its form. The copy's form must be
// selected and the copy made current by the caller.
void compute_copy(int copy);

// Computes the copy and then each of its ancestors up to the PA-40; the copy it
// started with is selected and current again afterwards.
void recalculate_chain(int copy);

// Computes every copy of the return: all of them from the last down to the PA-40,
// then the supporting copies again from the first up, with "Re-calculating..." on
// row 24. The copy left current is the last one computed.
void recalculate_return();

}  // namespace compute
