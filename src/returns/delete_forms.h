#pragma once
// Deleting form copies from the open return: a deleted copy takes every copy that
// supports it along, its line on the parent becomes zero and unlinked, the copies of
// its form are renumbered 1, 2, 3 ... and the CopyTable is compacted.

namespace returns {

// A copy that may be deleted: in the CopyTable, in use, and not the PA-40.
bool deletable(int copy);

// Deletes copy `copy` (never entry 0, the PA-40) and, before it, every copy that
// supports it, at any depth. The deleted copies keep their places, with form 0,
// until forms::compact_copy_table.
void delete_copy(int copy);

// The CopyTable's part (unlinking, compacting) is forms' (forms/copies.h).

}  // namespace returns
