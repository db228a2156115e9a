#pragma once
// Deleting form copies from the open return: a deleted copy takes every copy that
// supports it along, its line on the parent becomes zero and unlinked, the copies of
// its form are renumbered 1, 2, 3 ... and the CopyTable is compacted.

namespace returns {

// A copy that may be deleted: in the CopyTable, in use, and not the PA-40.
bool deletable(int copy);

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
