#pragma once
// Supporting detail: the schedules and statements attached to single lines, the
// lists of a form's copies, and the creation of a supporting copy.

namespace editor {

// F6 on field `field` of copy `copy` (the copy's form selected): the CopyTable index
// to edit, or -1 when there is nothing to open (a message has been shown, or the
// user cancelled a list).
int open_supporting(int copy, int field);

// The copies of `form` attached to field `field` of copy `parent_copy`, with a free
// place ("Unused") for every further copy the form may still have. Returns the chosen
// copy (a free place creates one) or -1.
int line_copies_list(int form, int parent_copy, int field);

// Every copy of `form`, without free places. Returns the chosen copy or -1.
int form_copies_list(int form);

// Creates a copy of `form` attached to field `field` of copy `parent_copy`. Returns
// its CopyTable index, or -1 after message 30, 3, 16 or 20.
int create_supporting_copy(int form, int parent_copy, int field);

}  // namespace editor
