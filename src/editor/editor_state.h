#pragma once
// State of the form editor that outlives one editor call: the list of the return's
// forms with its marks, the forms menu's last pick, and the texts that the editor's
// lists bind to the fields and labels of form 0 while they are shown.
#include <cstdint>

#include "editor/editor.h"

namespace editor {

constexpr int kListRows = 14;          // rows of the return forms list (screen 10)
constexpr int kCopiesRows = 13;        // rows of the copies list (screen 12)
constexpr int kFormsMenuEntries = 11;  // forms 1 to 11 on the forms menu (screen 17)
constexpr int kTitleRoom = 41;         // a catalogue title (40) and its NUL

struct EditorState {
  uint8_t ReturnFormsList[100] = {};  // CopyTable indexes, form order then chain order
  char ListMarks[100] = {};           // '+' marked, ' ' not
  int return_forms_last = 0;          // index of the list's last entry; -1 when empty
  int forms_menu_position = 0;        // label index picked last on the forms menu

  // Label texts of the forms menu (the catalogue titles).
  char forms_menu_titles[kFormsMenuEntries][kTitleRoom] = {};
  // Field texts of the return forms list: form title and parent form name per row.
  char list_titles[kListRows][kTitleRoom] = {};
  char list_parents[kListRows][9] = {};
  // The line label and description of each row's copy, and the return's name, as the
  // list shows them.
  char list_labels[kListRows][4] = {};
  char list_descriptions[kListRows][21] = {};
  char list_return_name[9] = {};
  // Field texts of the copies list: the form's title, then one text per row.
  char copies_title[kTitleRoom] = {};
  char copies_texts[kCopiesRows][21] = {};
  // The empty text that unused rows of the lists show.
  char empty_text[2] = {};
  char blank_mark[2] = {' ', 0};
  // 1 while a message stands on row 24 over the result line of the editor: the result
  // line is written again once the message is gone.
  uint8_t result_line_hidden = 0;
  EditorActions actions;  // set by the frame
};

// This room's part of the program-wide data area (program_data.h).
EditorState& editor_state();

}  // namespace editor
