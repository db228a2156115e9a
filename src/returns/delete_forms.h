#pragma once
// Deleting form copies from the open return: a deleted copy takes every copy that
// supports it along, its line on the parent becomes zero and unlinked, the copies of
// its form are renumbered 1, 2, 3 ... and the CopyTable is compacted.

namespace returns {

// The editor's delete command (Alt-D, editor menu "2"): the marking list of the
// return's forms, the question, the deletion. -1: copies were deleted (the caller
// runs recalculate_return); 0: nothing deleted; -2: the list was left without Enter.
int delete_forms_command();

// Deletes the copies marked "+" in `marks` (one mark per ReturnFormsList entry,
// entries 0..return_forms_last). Marking the PA-40 gives message 9 and deletes
// nothing; otherwise asks first. 1 when at least one copy was deleted, else 0.
int delete_marked_copies(const char* marks);

// Deletes copy `copy` (never entry 0, the PA-40) and, before it, every copy that
// supports it, at any depth. The deleted copies keep their places, with form 0,
// until compact_copy_table.
void delete_copy(int copy);

// Takes the copy out of its form's chain and renumbers the form's later copies (and
// the parent ordinals of the copies that support them).
void unlink_copy(int copy);

// Removes the records of form 0, shifting the later records down, and relinks the
// lines of the parents to the new indexes.
void compact_copy_table();
// Every copy index at or after `removed` (chain links, first, last and current copy
// of each form) moves down by one.
void shift_copy_indexes(int removed);
// Sets the LinkBytes of every supported line to the index of the copy supporting it.
void relink_lines();

}  // namespace returns
