#include "editor/support.h"

#include <cstring>

#include "dialogs/page_menus.h"
#include "editor/editor_state.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "pages/screen_pages.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace editor {

namespace {

using namespace screen;

constexpr int kCopiesScreen = pages::kCopiesPage;
constexpr int kMaxDepth = 9;

using screen::attrs;

const forms::CopyRecord& copy_record(int copy) {
  return forms::copy(copy);
}

bool single_copy(int form) {
  return forms::form_entry(form).max_copies <= 1;
}

// The copies list's entries: CopyTable indexes, then -1 for each free place.
struct CopiesList {
  int entries[forms::kMaxCopies + 255] = {};
  int count = 0;
  void add(int e) {
    if (count < static_cast<int>(sizeof entries / sizeof entries[0])) entries[count++] = e;
  }
};

// The screen field of field k of screen 12 (0 the title, 1..13 the rows), or -1 when
// the screen file has no such field.
int copies_field_index(int k) {
  const forms::FormEntry& screens = forms::form_entry(0);
  const int i = screens.page_first_field[kCopiesScreen] + k;
  if (i >= screens.page_first_field[kCopiesScreen + 1] || i >= forms::loaded_field_count(0))
    return -1;
  return i;
}

const forms::FieldDescriptor* copies_field(int k) {
  const int i = copies_field_index(k);
  return i >= 0 ? &forms::screen_field(i) : nullptr;
}

// "PGUP" and "PGDN" stand on the last row inside the list's box (rows 3 to 21), which
// the page draws afresh each time; the form beneath is never written on.
constexpr int kMarkerRow = 20;

void draw_copies_list(int form, const CopiesList& list, int top) {
  auto& editor = editor::editor_state();
  screen::set_key_context({.FunctionKeyBar = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4}});

  std::memset(editor.copies_title, 0, sizeof editor.copies_title);
  const char* title = forms::form_entry(form).title;
  if (title != nullptr) std::strncpy(editor.copies_title, title, kTitleRoom - 1);
  if (const int f = copies_field_index(0); f >= 0)
    forms::bind_screen_field(f, editor.copies_title, sizeof editor.copies_title);
  for (int row = 0; row < kCopiesRows; ++row) {
    char* text = editor.copies_texts[row];
    std::memset(text, 0, sizeof editor.copies_texts[row]);
    const int entry = top + row;
    if (entry < list.count) {
      const int copy = list.entries[entry];
      if (copy >= 0)
        std::memcpy(text, copy_record(copy).description, 20);
      else
        std::strcpy(text, "Unused");
    }
    if (const int f = copies_field_index(row + 1); f >= 0)
      forms::bind_screen_field(f, text, sizeof editor.copies_texts[row]);
  }

  forms::select_form(0);
  draw_key_bar();
  forms::draw_page(0, kCopiesScreen, 1);
  if (top > 0) put_text(kMarkerRow, 22, "PGUP", attrs().HighlightTextAttr);
  if (top + kCopiesRows < list.count) put_text(kMarkerRow, 28, "PGDN", attrs().HighlightTextAttr);
}

// The entry on row `row` as the bar shows it (a blank on each side) or plain.
void show_entry(int row, bool highlighted) {
  const forms::FieldDescriptor* field = copies_field(row + 1);
  if (field == nullptr || field->storage == nullptr) return;
  char text[forms::kFieldBufferSize];
  std::memset(text, ' ', field->width);
  text[field->width] = '\0';
  const char* value = reinterpret_cast<const char*>(field->storage);
  for (int i = 0; i < field->width && value[i] != '\0'; ++i) text[i] = value[i];
  const uint8_t sides = highlighted ? attrs().SelectionBarAttr : attrs().HighlightTextAttr;
  put_char(field->row, field->column - 1, ' ', sides);
  put_char(field->row, field->column + field->width, ' ', sides);
  // Plain, the entry takes the colour the page gives the field.
  const uint8_t plain =
      (field->type & forms::kFieldAlternate) != 0 ? attrs().HighlightBrightAttr : attrs().FieldAttr;
  put_text(field->row, field->column, text, highlighted ? attrs().SelectionBarAttr : plain);
}

// The list's row (0 from the top) shown on a screen row, or -1.
int copies_row_at(int screen_row) {
  for (int row = 0; row < kCopiesRows; ++row) {
    const forms::FieldDescriptor* field = copies_field(row + 1);
    if (field != nullptr && field->row == screen_row) return row;
  }
  return -1;
}

// Runs the copies list. A free place chosen creates a copy for `parent` and `field`.
int run_copies_list(int form, const CopiesList& list, int parent, int field) {
  int top = 0, current = 0;
  bool redraw = true;
  const int last = list.count - 1;
  for (;;) {
    if (redraw) {
      draw_copies_list(form, list, top);
      redraw = false;
    }
    if (last >= 0) show_entry(current - top, true);
    uint16_t key = read_event(true);
    if (last >= 0) show_entry(current - top, false);
    if (key == kKeyMouse) {
      // A click moves the bar to the entry on its row; a double click is Enter there.
      const platform::MouseEvent m = mouse();
      const int row = copies_row_at(m.row);
      if (row < 0 || top + row > last) continue;
      current = top + row;
      if (m.kind != platform::MouseEvent::Kind::double_click) continue;
      key = kKeyEnter;
    }
    switch (key) {
      case kKeyTab:
      case kKeyDown:
        if (current < last) ++current;
        break;
      case kKeyShiftTab:
      case kKeyUp:
        if (current > 0) --current;
        break;
      case kKeyPgUp:
        if (top > 0) {
          top = top >= kCopiesRows ? top - kCopiesRows : 0;
          current = top;
          redraw = true;
        }
        break;
      case kKeyPgDn:
        if (top + kCopiesRows <= last) {
          top += kCopiesRows;
          current = top;
          redraw = true;
        }
        break;
      case kKeyF1: {
        // The rows under the help are put back before the list is drawn again.
        constexpr int kTop = 2, kBottom = 23;
        uint8_t saved[(kBottom - kTop + 1) * 80 * 2];
        save_rectangle(kTop, 1, kBottom, 80, saved);
        dialogs::show_key_help();
        restore_rectangle(kTop, 1, kBottom, 80, saved);
        redraw = true;
        break;
      }
      case kKeyEsc:
      case kKeyF10:
        return -1;
      case kKeyEnter:
        if (last < 0) break;
        if (list.entries[current] >= 0) return list.entries[current];
        return create_supporting_copy(form, parent, field);
      default:
        break;
    }
    if (current >= top + kCopiesRows || current < top) {
      top = current;
      redraw = true;
    }
  }
}

}  // namespace

int open_supporting(int copy, int field) {
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) {
    show_message(screen::kMsgNoSupport);
    return -1;
  }
  const int form = current->support_form;
  if (form < 1 || form > 11) {
    show_message(screen::kMsgNoSupport);
    return -1;
  }
  const int attached = forms::current_link(field) & 0x7F;
  if (attached != 0) {
    if (single_copy(form) || form == forms::kStatement) return attached;
    return line_copies_list(form, copy, field);
  }
  return create_supporting_copy(form, copy, field);
}

int line_copies_list(int form, int parent_copy, int field) {
  if (form < 1 || form > 11 || !forms::copy_in_use(parent_copy)) return -1;
  const forms::CopyRecord& parent = copy_record(parent_copy);
  const forms::FormEntry& entry = forms::form_entry(form);
  CopiesList list;
  for (int n = 1; n <= entry.copy_count; ++n) {
    const int c = forms::nth_copy(form, n);
    if (!forms::copy_in_use(c)) continue;
    const forms::CopyRecord& r = copy_record(c);
    if (r.parent_form == parent.form && r.parent_ordinal == parent.ordinal &&
        (r.parent_field == field || r.parent_field2 == field))
      list.add(c);
  }
  // One free place for every further copy the form may still have in the return.
  for (int free = entry.max_copies - entry.copy_count; free > 0; --free) list.add(-1);
  return run_copies_list(form, list, parent_copy, field);
}

int form_copies_list(int form) {
  if (form < 1 || form > 11) return -1;
  CopiesList list;
  for (int n = 1; n <= forms::form_entry(form).copy_count; ++n) {
    const int c = forms::nth_copy(form, n);
    if (forms::copy_in_use(c)) list.add(c);
  }
  return run_copies_list(form, list, 0, 0);
}

int create_supporting_copy(int form, int parent_copy, int field) {
  if (form < 1 || form > 11 || !forms::copy_in_use(parent_copy)) return -1;
  const forms::FormEntry& entry = forms::form_entry(form);
  // Each failing test replaces the message: the last one's is shown.
  int message = 0;
  if (entry.definition_offset == 0) message = screen::kMsgNotAvailable;
  if (!single_copy(form) && forms::work_drive_free_bytes() < forms::kWorkFileSpaceNeeded)
    message = screen::kMsgNoTempSpace;
  if (forms::last_copy_index() >= forms::kMaxCopies - 1) message = screen::kMsgNoMoreForms;
  if (copy_record(parent_copy).depth >= kMaxDepth) message = screen::kMsgTooDeep;
  if (message != 0) {
    show_message(message);
    return -1;
  }

  const forms::CopyRecord& parent = copy_record(parent_copy);
  const int parent_form = parent.form;
  // A form without a chain entry (the Statement) attaches to the line itself; so does
  // a form whose chain names another parent than the copy it is attached to.
  forms::ChainParent chain = forms::find_chain_parent(form);
  if (chain.parent_form != parent_form)
    chain = forms::ChainParent{0, static_cast<uint8_t>(field), static_cast<uint8_t>(field)};

  // A copy whose definition does not load could never be shown: nothing is attached.
  if (forms::load_definition(form) != 1) {
    forms::load_definition(parent_form);
    show_message(screen::kMsgProgramDisk);
    return -1;
  }
  // The parent's definition (for the line label) and LinkBytes.
  forms::load_definition(parent_form);
  const forms::FieldDescriptor* fields = forms::current_fields();
  const char* label = fields != nullptr && field < forms::loaded_field_count(parent_form)
                          ? fields[field].line_label
                          : nullptr;
  return forms::append_supporting_copy(form, parent_copy, chain, label);
}

}  // namespace editor
