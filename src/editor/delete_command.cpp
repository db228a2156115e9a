/*
 * Turns the user's "+" marks on the list of the return's forms into deletions. The command builds
 * the list, lets the user mark it, and only after Enter hands the shared ListMarks to the deleting
 * function, which pairs mark i with entry i of ReturnFormsList. The list must therefore stay
 * unchanged between marking and deletion.
 */
#include "editor/delete_command.h"

#include "dialogs/page_menus.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/return_forms_list.h"
#include "forms/copies.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "pages/screen_pages.h"
#include "returns/delete_forms.h"
#include "screen/keyboard.h"
#include "screen/messages.h"

namespace editor {

namespace {
constexpr int kDeleteHeading = pages::kDeleteChoicePage;
}  // namespace

DeleteResult delete_forms_command() {
  build_return_forms_list();
  if (choose_return_forms(kDeleteHeading) != screen::kKeyEnter) return DeleteResult::left;
  return delete_marked_copies(editor_state().ListMarks) == 1 ? DeleteResult::deleted
                                                             : DeleteResult::nothing_deleted;
}

int delete_marked_copies(const char* marks) {
  const auto& editor = editor_state();
  int last = editor.return_forms_last;
  if (last < 0) return 0;
  if (last >= static_cast<int>(sizeof editor.ReturnFormsList))
    last = static_cast<int>(sizeof editor.ReturnFormsList) - 1;

  const int first_copy = editor.ReturnFormsList[0];
  // The range tests come first so that copy() is not called with an index outside the table. A
  // mark here refuses the whole request: "+" on entries 0 and 2 deletes neither.
  if (marks[0] == '+' && first_copy <= forms::last_copy_index() && first_copy < forms::kMaxCopies &&
      forms::copy(first_copy).form == forms::kPA40) {
    screen::show_message(screen::kMsgCantDeleteMainForm);
    return 0;
  }
  bool any = false;
  for (int i = 0; i <= last && !any; ++i) any = marks[i] == '+';
  if (!any) return 0;
  if (!dialogs::ask_yes_no("Are you sure you want to delete tax form(s)?")) return 0;

  // Stays false when deletable() turns down every marked copy; the table and the unsaved state are
  // then left alone.
  bool deleted = false;
  for (int i = 0; i <= last; ++i) {
    const int c = editor.ReturnFormsList[i];
    // A copy already removed as the supporter of an earlier one is skipped.
    if (marks[i] != '+' || !returns::deletable(c)) continue;
    screen::show_progress("Deleting forms...");
    returns::delete_copy(c);
    deleted = true;
  }
  if (deleted) {
    // Compacting waits for the end of the loop because the list entries still to be read are
    // indexes into the copy table.
    forms::compact_copy_table();
    screen::clear_message_line();
    forms::mark_unsaved();  // quitting now asks
  }
  return deleted ? 1 : 0;
}

}  // namespace editor
