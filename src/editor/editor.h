#pragma once
// The form editor: one copy of one form, page by page, with every action on the open
// return, and its menu.
#include <cstdint>

namespace editor {

// What the editor does through the frame rather than by including the dialogs that do
// it (of the dialogs it uses only the pickers, setup's screen file and the
// recalculation notice): the save dialog (1 when the return was written), the setup
// menu, priming from a federal return, the return file menu and printing the open
// return (the print menu, the printer-ready test and the run; each form's current
// copy is the same afterwards). The frame hands them over at start-up; until then
// they do nothing.
struct EditorActions {
  int (*save)() = [] { return 0; };
  void (*setup)() = [] {};
  int (*prime)() = [] { return 0; };
  void (*files)() = [] {};
  int (*print)() = [] { return 0; };
};
void set_editor_actions(const EditorActions& actions);

// On the editor menu the shortcut key of a numbered item picks that item: its hot
// key, or the key itself for any other key.
uint16_t editor_menu_item_of_key(uint16_t key);

// Runs the editor on CopyTable entry `copy` until the user leaves it. Returns 0 at
// once when the copy's form cannot be loaded, 0 when the copy ceased to exist while
// it was edited, and 1 when the user left it. The cursor starts on `start_field`, or on
// the first field of the first page when it is -1.
int edit_copy(int copy, int start_field = -1);
// The F5 menu over the editor of copy `copy` (form `form`, its `ordinal`, the current
// `field`): 1 when the copy being edited no longer exists, else 0.
int editor_menu(int form, int ordinal, int field, int copy);
// The Alt-T summary of the PA-40 (screen 9 of PASCRN3.S91).
void info_screen();
// Sets the 20-character description of copy `copy` of `form` from the form's record
// (Schedule G, UE, UE2 and the Statement); 20 blanks for every other form.
void update_copy_description(int form, int copy);

// Writes a Statement copy's heading: the title of the form it supports, " Line " and
// the line label, cut to the heading's 40 characters and ended by a NUL. Makes the
// Statement resident; `copy` must be its current copy.
void write_statement_heading(int copy);
// Adds up the Statement's 45 amounts into its total (the Statement resident).
int32_t update_statement_total();

// The result line on row 24 (columns 1 to 53, in the message colour): "TAX = " with
// the PA-40's tax, then its overpayment or balance due.
void show_result_line();

// One redraw of the editor on copy `copy` of `form` at page `page`: recalculation of
// the chain, key context, header, page, title, page number and result line.
void redraw_editor(int copy, int form, int page);

}  // namespace editor
