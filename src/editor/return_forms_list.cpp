/*
 * Gathers the copies in the open return into a list and lets the user mark entries on a screen of
 * 14 rows. build_return_forms_list must run first: it follows each form's chain, stores the copy
 * indexes and blanks the marks. choose_return_forms then loops over keys and mouse events and
 * draws a page by binding the fields of form 0 to texts in the shared EditorState. Marks belong to
 * list entries, not to rows, so they survive paging and remain for the caller after the loop
 * returns.
 */
#include "editor/return_forms_list.h"

// The list of the forms of the open return (ReturnFormsList) and its marking screen,
// shared by viewing a form, deleting forms and printing chosen forms.
#include <cstring>

#include "dialogs/page_menus.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "pages/screen_pages.h"
#include "screen/keyboard.h"
#include "screen/video.h"

namespace editor {

namespace {

using namespace screen;

constexpr int kReturnFormsScreen = pages::kReturnFormsPage;
constexpr int kFieldsPerRow = 5;
// The name follows the 14 rows of five fields (mark, title, parent, line label, description), so
// it is field 70 of the screen.
constexpr int kReturnNameField = kListRows * kFieldsPerRow;

using screen::attrs;

// Copies at most `room` - 1 characters and always ends the text, so `room` must be at least 1. A
// null source gives an empty text.
void copy_cut(char* dest, const char* source, int room) {
  int n = 0;
  for (; source != nullptr && source[n] != '\0' && n < room - 1; ++n) dest[n] = source[n];
  dest[n] = '\0';
}

uint8_t* bytes(char* text) {
  return reinterpret_cast<uint8_t*>(text);
}

// Field k of screen 10, or null when the loaded screen file has no such field.
int list_field_index(int k) {
  const forms::FormEntry& screens = forms::form_entry(0);
  const int i = screens.page_first_field[kReturnFormsScreen] + k;
  // The next page's first field ends this page. The loaded count is tested too, so that a shorter
  // screen file cannot lead to a field it lacks.
  if (i >= screens.page_first_field[kReturnFormsScreen + 1] || i >= forms::loaded_field_count(0))
    return -1;
  return i;
}

const forms::FieldDescriptor* list_field(int k) {
  const int i = list_field_index(k);
  return i >= 0 ? &forms::screen_field(i) : nullptr;
}

void bind(int k, uint8_t* storage, int room, bool selectable) {
  const int i = list_field_index(k);
  if (i < 0) return;
  forms::bind_screen_field(i, storage, room);
  forms::set_screen_field_protected(i, !selectable);
}

// Binds the 14 rows from entry `top` and the return's name.
void bind_rows(int top) {
  auto& editor = editor::editor_state();
  editor.empty_text[0] = '\0';
  for (int row = 0; row < kListRows; ++row) {
    const int entry = top + row;
    const int k = row * kFieldsPerRow;
    if (entry > editor.return_forms_last) {
      for (int c = 0; c < kFieldsPerRow; ++c)
        bind(k + c, bytes(editor.empty_text), sizeof editor.empty_text, false);
      // Replaces the empty text just bound to the mark field by a single blank. All five fields of
      // an unused row stay protected.
      bind(k, bytes(editor.blank_mark), sizeof editor.blank_mark, false);
      continue;
    }
    const forms::CopyRecord& copy = forms::copy(editor.ReturnFormsList[entry]);
    copy_cut(editor.list_titles[row], forms::form_entry(copy.form).title, kTitleRoom);
    // The field is bound to the mark byte itself, so a redraw shows the current mark without
    // copying. The room is 1 because the marks stand side by side with no NUL between them.
    bind(k, bytes(&editor.ListMarks[entry]), 1, true);
    bind(k + 1, bytes(editor.list_titles[row]), kTitleRoom, true);
    if (entry == 0) {
      bind(k + 2, bytes(editor.empty_text), sizeof editor.empty_text, true);
      bind(k + 3, bytes(editor.empty_text), sizeof editor.empty_text, true);
    } else {
      copy_cut(editor.list_parents[row], forms::form_entry(copy.parent_form).name,
               sizeof editor.list_parents[row]);
      bind(k + 2, bytes(editor.list_parents[row]), sizeof editor.list_parents[row], true);
      std::memcpy(editor.list_labels[row], copy.line_label, sizeof editor.list_labels[row]);
      bind(k + 3, bytes(editor.list_labels[row]), sizeof editor.list_labels[row], true);
    }
    std::memcpy(editor.list_descriptions[row], copy.description,
                sizeof editor.list_descriptions[row]);
    bind(k + 4, bytes(editor.list_descriptions[row]), sizeof editor.list_descriptions[row], true);
  }
  std::memcpy(editor.list_return_name, forms::return_name(), sizeof editor.list_return_name);
  bind(kReturnNameField, bytes(editor.list_return_name), sizeof editor.list_return_name, false);
}

void draw_list(int top, int heading_page) {
  bind_rows(top);
  // Neither this function nor choose_return_forms selects the earlier form again, so a caller that
  // needs its own form must select it afterwards.
  forms::select_form(0);
  screen::set_key_context({.FunctionKeyBar = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4}});
  draw_key_bar();
  clear_window(3, 1, 22, 80, attrs().ClearAttr);
  forms::draw_page(0, pages::kHeaderPage, 1);
  forms::draw_page(0, kReturnFormsScreen, 1);
  forms::draw_page(0, heading_page, 1);
  if (top > 0) put_text(22, 11, "PGUP", attrs().HighlightTextAttr);
  // With 14 entries the last index is 13 and no PGDN appears; with 15 it is 14, and 0 + 14 <= 14
  // shows it.
  if (top + kListRows <= editor::editor_state().return_forms_last)
    put_text(22, 17, "PGDN", attrs().HighlightTextAttr);
}

// The mark of the entry on row `row`, with a blank on each side when highlighted.
// Shown plain, it takes the colour the page gives the field (HighlightBrightAttr for
// a field of bit 6, FieldAttr otherwise), so the bar leaves no trace of itself.
void show_mark(int row, int entry, bool highlighted) {
  const forms::FieldDescriptor* field = list_field(row * kFieldsPerRow);
  if (field == nullptr) return;
  const uint8_t sides = highlighted ? attrs().SelectionBarAttr : attrs().ClearAttr;
  put_char(field->row, field->column - 1, ' ', sides);
  put_char(field->row, field->column + 1, ' ', sides);
  const uint8_t plain =
      (field->type & forms::kFieldAlternate) != 0 ? attrs().HighlightBrightAttr : attrs().FieldAttr;
  put_char(field->row, field->column, static_cast<uint8_t>(editor::editor_state().ListMarks[entry]),
           highlighted ? attrs().SelectionBarAttr : plain);
}

// The list's row (0 from the top) shown on a screen row, or -1.
int list_row_at(int screen_row) {
  for (int row = 0; row < kListRows; ++row) {
    const forms::FieldDescriptor* field = list_field(row * kFieldsPerRow);
    if (field != nullptr && field->row == screen_row) return row;
  }
  return -1;
}

// Help over the list: the rows it covers are put back before the list is drawn again.
void help_over_list() {
  constexpr int kTop = 2, kBottom = 23;
  // Two bytes for each of the 80 cells on the 22 rows saved, 3520 bytes on the stack.
  uint8_t saved[(kBottom - kTop + 1) * 80 * 2];
  save_rectangle(kTop, 1, kBottom, 80, saved);
  dialogs::show_key_help();
  restore_rectangle(kTop, 1, kBottom, 80, saved);
}

}  // namespace

int build_return_forms_list() {
  auto& editor = editor::editor_state();
  std::memset(editor.ListMarks, ' ', sizeof editor.ListMarks);
  int n = 0;
  for (int form = forms::kPA40; form <= forms::kStatement; ++form) {
    const forms::FormEntry& entry = forms::form_entry(form);
    // The PA-40 starts at copy 0 without consulting first_copy; the other forms start at their
    // entry's first_copy.
    int copy = form == forms::kPA40 ? 0 : entry.first_copy;
    // The copy count bounds the walk even if the chain does not end, and kMaxCopies bounds the
    // whole list. That limit must not exceed the 100 places of ReturnFormsList.
    for (int k = 0; k < entry.copy_count && n < forms::kMaxCopies; ++k) {
      editor.ReturnFormsList[n++] = static_cast<uint8_t>(copy);
      const int next = forms::copy(copy).next_copy;
      if (next == copy || next >= forms::kMaxCopies) break;  // the chain's last copy
      copy = next;
    }
  }
  editor.return_forms_last = n - 1;
  return n - 1;
}

int choose_return_forms(int heading_page) {
  auto& editor = editor::editor_state();
  // Read once on entry, so the list must be built before the call and must not change while the
  // screen runs.
  const int last = editor.return_forms_last;
  int top = 0, current = 0;
  bool redraw = true;
  for (;;) {
    if (redraw) {
      draw_list(top, heading_page);
      redraw = false;
    }
    if (last < 0) {
      // No return: nothing to mark, only leaving.
      const uint16_t key = read_key();
      if (key == kKeyEsc || key == kKeyF10) return key;
      continue;
    }
    show_mark(current - top, current, true);
    uint16_t key = read_event(true);
    // The bar is taken off before `current` can change, or it would stay behind on the old row.
    // Enter leaves it standing because the loop ends there.
    if (key != kKeyEnter) show_mark(current - top, current, false);
    if (key == kKeyMouse) {
      // A click moves the bar to the form on its row; a double click is Enter there.
      const platform::MouseEvent m = mouse();
      const int row = list_row_at(m.row);
      // A click outside the rows, or on a row past the last entry, changes nothing; the next pass
      // puts the bar back.
      if (row < 0 || top + row > last) continue;
      current = top + row;
      if (m.kind != platform::MouseEvent::Kind::double_click) continue;
      key = kKeyEnter;
    }

    bool move_next = false, move_previous = false;
    switch (key) {
      case kKeyEnter: {
        bool any = false;
        for (int i = 0; i <= last; ++i) any = any || editor.ListMarks[i] == '+';
        // The entry under the bar is added only when there is no mark at all. With other entries
        // marked, Enter or a double click leaves the marks as they are.
        if (!any) editor.ListMarks[current] = '+';
        return kKeyEnter;
      }
      case kKeyEsc:
      case kKeyF10:
        return key;
      case ' ':
        editor.ListMarks[current] = editor.ListMarks[current] == '+' ? ' ' : '+';
        move_next = true;
        break;
      case '+':
        editor.ListMarks[current] = '+';
        move_next = true;
        break;
      case '-':
        editor.ListMarks[current] = ' ';
        move_next = true;
        break;
      case kKeyTab:
      case kKeyDown:
        move_next = true;
        break;
      case kKeyShiftTab:
      case kKeyUp:
        move_previous = true;
        break;
      case kKeyPgUp:
        if (top > 0) {
          // `top` need not be a multiple of 14, since moving up past the first row sets it to the
          // entry reached. From top 13 this goes to 0 rather than to -1.
          top = top >= kListRows ? top - kListRows : 0;
          current = top;
          redraw = true;
        }
        break;
      case kKeyPgDn:
        if (top + kListRows <= last) {
          top += kListRows;
          current = top;
          redraw = true;
        }
        break;
      case kKeyF1:
        help_over_list();
        redraw = true;
        break;
      default:
        break;
    }
    // Writes the mark again because a key may have changed it since it was last drawn. This must
    // come before the move below, while `current` is still the changed entry.
    show_mark(current - top, current, false);
    if (move_next && current < last) ++current;
    if (move_previous && current > 0) --current;
    // Leaving the page at either end makes the entry reached the top row. Down from entry 13 with
    // top 0 gives top 14, a whole new page; Up from there gives top 13, a shift of one row.
    if (current >= top + kListRows || current < top) {
      top = current;
      redraw = true;
    }
  }
}

print::ReturnFormsChoice return_forms_choice() {
  // The functions and the arrays belong together: the entries mean something only after build_list
  // has run, which also blanks the marks, so it must not run again between choosing and reading
  // them.
  return {.build_list = build_return_forms_list,
          .choose = choose_return_forms,
          .entries = editor_state().ReturnFormsList,
          .marks = editor_state().ListMarks};
}

}  // namespace editor
