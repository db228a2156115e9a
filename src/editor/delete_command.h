#pragma once
// The editor's delete command over the list of the return's forms.

namespace editor {

// How the delete command ended.
enum class DeleteResult {
  deleted,          // copies were deleted: the caller runs recalculate_return
  nothing_deleted,  // nothing marked, the PA-40 marked, or the question answered no
  left,             // the list was left without Enter
};

// The editor's delete command (Alt-D, editor menu "2"): the marking list of the
// return's forms, the question, the deletion.
DeleteResult delete_forms_command();

// Deletes the copies marked "+" in `marks` (one mark per ReturnFormsList entry,
// entries 0..return_forms_last). Marking the PA-40 gives message 9 and deletes
// nothing; otherwise asks first. 1 when at least one copy was deleted, else 0.
int delete_marked_copies(const char* marks);

}  // namespace editor
