#pragma once
// The copies of the open return: the ChainTable, adding forms, walking copy chains
// and switching the current copy of a form.
#include <cstdint>

#include "forms/copies_state.h"

namespace forms {

struct ChainEntry {
  uint8_t form, parent_form, parent_field;
};
// Ends with form 255.
extern const ChainEntry ChainTable[];

struct ChainParent {
  uint8_t parent_form = 0, field = 0, field2 = 0;
};

// Three numbers name a copy. A copy index is its place in the CopyTable (0 is the
// PA-40's one copy). An ordinal counts the copies of one form, 1, 2, 3 ... in chain
// order (CopyRecord::ordinal). A form's current_copy (FormEntry) is the copy index
// whose values stand in the form's record now; 0 for a form without one.

// A CopyTable index, in use or not.
constexpr bool is_copy_index(int copy) {
  return copy >= 0 && copy < kMaxCopies;
}
// The index of a CopyTable entry in use (0 .. last_copy_index).
bool copy_in_use(int copy);

// Whether a copy of `form` may be added from the forms menu: 0 when it may, else the
// message that says why not (23: no return started, 25: the form is reached only
// through F6 on its line, 27: no chain of parents leads to the PA-40).
int can_attach(int form);
ChainParent find_chain_parent(int form);
// Adds a copy of tax form `form` (2..11) at the end of the CopyTable, adding its parent
// first when the parent has no copy, links it to the parent's line and makes it the
// form's current copy (cleared); the form that was current before is selected again.
// Returns the new copy index, or 0 when nothing was added (its message is shown).
int add_form(int form);
// The copy index of ordinal `n` (from 1) of `form`, walking its chain from first_copy;
// 0 for the PA-40 and for forms outside 0..11. An ordinal past the chain's end gives
// its last copy.
int nth_copy(int form, int n);
// Makes copy index `copy` the current copy of `form`: the values of the copy current
// before are written to the work file and those of `copy` read back (a copy never
// written starts cleared). A single-copy form or one without a current copy only
// takes the new index. Returns 1 when every step worked, 0 when a save, load or
// definition failed (current_copy is `copy` all the same).
int switch_copy(int form, int copy);

// CopyTable entry `copy` (a copy index, is_copy_index), and the last entry in use.
inline const CopyRecord& copy_entry(int copy) {
  return copies_state().CopyTable[is_copy_index(copy) ? copy : 0];
}
inline int last_copy_index() {
  return copies_state().last_copy_index;
}
// Sets the 20-character description of entry `copy` to the 20 bytes at `text`, as
// they stand, and its terminator.
void set_copy_description(int copy, const char* text);

}  // namespace forms
