#include "editor/editor.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "compute/recalculate.h"
#include "compute/result_line.h"
#include "compute/return_problems.h"
#include "compute/schedules.h"
#include "config/options.h"
#include "dialogs/page_menus.h"
#include "dialogs/recalculation_notice.h"
#include "dialogs/setup.h"
#include "editor/calculator.h"
#include "editor/delete_command.h"
#include "editor/editor_state.h"
#include "editor/forms_menu.h"
#include "editor/return_forms_list.h"
#include "editor/support.h"
#include "fields/statement.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "input/line_editor.h"
#include "input/validation.h"
#include "pages/screen_pages.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace editor {

namespace {

using namespace screen;

constexpr int kViewHeading = pages::kViewChoicePage;
constexpr int kEditorMenuScreen = pages::kEditorMenuPage;
constexpr int kInfoScreen = pages::kReturnInformationPage;
constexpr int kProblemScreen = pages::kProblemListPage;

// The rows under the editor menu: rows 3 to 22, and rows 2 and 23 as well, so that
// the help frame (which may reach row 2) leaves nothing when the menu comes back.
constexpr int kSavedTop = 2, kSavedBottom = 23;
constexpr int kSavedBytes = (kSavedBottom - kSavedTop + 1) * 80 * 2;

using screen::attrs;

using screen::bell;

const forms::CopyRecord& copy_record(int copy) {
  return forms::copy(copy);
}

// The copy is gone when its CopyTable entry no longer holds its form and ordinal.
bool copy_gone(int copy, int form, int ordinal) {
  return !forms::copy_in_use(copy) || copy_record(copy).form != form ||
         copy_record(copy).ordinal != ordinal;
}

void write_number(int row, int col, int value, uint8_t attr) {
  char text[3] = {' ', ' ', 0};
  if (value >= 10) text[0] = static_cast<char>('0' + value / 10 % 10);
  text[1] = static_cast<char>('0' + value % 10);
  put_text(row, col, text, attr);
}

// The result line again, once a message that stood over it has been cleared: one
// that stood there before the edit, or one the line editor showed while the user
// typed (message 29 on a line a schedule fills). Nothing is written while it is in
// place.
void restore_result_line() {
  auto& editor = editor::editor_state();
  if (screen::message_shown()) return;
  if (editor.result_line_hidden || input::edit_showed_message()) show_result_line();
  editor.result_line_hidden = 0;
}

// The field's normal colour, as the page draws it.
uint8_t field_attr(const forms::FieldDescriptor& field) {
  return (field.type & forms::kFieldAlternate) != 0 ? attrs().HighlightBrightAttr
                                                    : attrs().FieldAttr;
}

// Checks the field; a value the check corrected ("EE" blank to "1", upper case) is
// shown as it is now stored, not as it was typed.
int check_field(int form, int field) {
  const forms::FieldDescriptor* fields = forms::current_fields();
  if (fields == nullptr || field < 0 || field >= forms::loaded_field_count(form))
    return input::validate_field(form, field);
  char before[forms::kFieldBufferSize], after[forms::kFieldBufferSize];
  forms::format_field(field, before);
  const int ok = input::validate_field(form, field);
  forms::format_field(field, after);
  if (std::strcmp(before, after) != 0) {
    const forms::FieldDescriptor& fd = fields[field];
    put_text(fd.row, fd.column, after, field_attr(fd));
  }
  return ok;
}

void show_statement_total() {
  const int32_t total = update_statement_total();
  const forms::FieldDescriptor* current = forms::current_fields();
  if (current == nullptr) return;
  if (forms::loaded_field_count(forms::kStatement) <= fields::kStatementTotal) return;
  const forms::FieldDescriptor& field = current[fields::kStatementTotal];
  char text[forms::kFieldBufferSize];
  put_text(field.row, field.column, forms::format_amount(total, text, field.width, 2),
           attrs().FieldAttr);
}

// The calculator's result goes into the field by the field's type; the other types
// keep their value.
void store_calculator_result(int form, int field, int32_t result) {
  forms::select_form(form);
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) return;
  const forms::FieldDescriptor& fd = *current;
  if (fd.storage == nullptr) return;
  const int type = fd.type & 0x0F;
  if (type == forms::kTypeMoney || type == forms::kTypeZ || type >= forms::kTypeX) {
    forms::put_i32(fd.storage, result);
  } else if (type == forms::kTypeN) {
    forms::put_i32(fd.storage, result / 100);
  } else {
    return;
  }
  // A transferred value is a change like a typed one: quitting must ask.
  forms::mark_unsaved();
}

void calculator_action(int form, int field) {
  const forms::CurrentFormScope keep(form);
  const CalculatorResult r = run_calculator();
  if (r.transfer == 1) store_calculator_result(form, field, r.result);
}

// The save dialog; its result becomes the return-saved flag.
void save_action() {
  if (editor::editor_state().actions.save() == 1)
    forms::mark_saved();
  else
    forms::mark_unsaved();
}

// F7 and menu item "4": the print menu, the printer-ready test and the run (an
// unnamed return is printed as "TAX"); then the editor's form and copy again. The
// chain is recalculated first, from the key and from the menu alike: a figure typed
// just before must not print beside totals that do not count it yet.
void print_action(int form, int copy) {
  const forms::CurrentFormScope keep(form, copy);
  screen::show_message(compute::recalculate_chain(copy));
  editor::editor_state().actions.print();
}

// Alt-D: 1 when the copy being edited is gone afterwards.
int delete_forms_action(int form, int ordinal, int copy) {
  update_copy_description(form, copy);
  if (delete_forms_command() == DeleteResult::deleted)
    compute::recalculate_return(dialogs::recalculation_notice());
  if (copy_gone(copy, form, ordinal)) return 1;
  forms::load_definition(form);
  return 0;
}

// Alt-R: the first marked form of the list, never the PA-40 (entry 0).
void view_action(int form) {
  const forms::CurrentFormScope keep(form);
  const int last = build_return_forms_list();
  if (choose_return_forms(kViewHeading) == kKeyEnter) {
    const auto& editor = editor::editor_state();
    int marked = -1;
    for (int i = 0; i <= last && i < forms::kMaxCopies; ++i) {
      if (editor.ListMarks[i] == '+') {
        marked = i;
        break;
      }
    }
    if (marked >= 1) edit_copy(editor.ReturnFormsList[marked]);
  }
}

// The mark three columns left of a field of the current form, as the page shows it:
// "*" for a line with a supporting copy, "O" for an overridden one, else what the
// page's labels write there ("C" on a line that may be overridden).
uint8_t line_mark(int field) {
  const uint8_t link = forms::current_link(field);
  if (link != 0) return link < 0x80 ? '*' : 'O';
  const forms::FieldDescriptor& fd = forms::current_fields()[field];
  const int form = forms::current_form();
  return forms::label_char_at(form, input::page_of_field(form, field), fd.row, fd.column - 3);
}

// F9: only a line marked "C" (may be overridden) or "O" (overridden) changes.
void override_toggle(int field) {
  const forms::FieldDescriptor* current = forms::current_field(field);
  if (current == nullptr) return;
  const uint8_t mark = line_mark(field);
  if (mark != 'C' && mark != 'O') return;
  const forms::FieldDescriptor& fd = *current;
  const int col = fd.column - 3;
  if (forms::toggle_override(field)) {
    put_char(fd.row, col, 'O', attrs().BrightTextAttr);
  } else {
    put_char(fd.row, col, 'C', attrs().PlainTextAttr);
  }
}

// Leaving with unsaved changes asks first, in the editor level that opened the PA-40
// (`asks`: the level the menus start), whichever copy a jump from the check before
// filing has taken it to since; true when the editor may end.
bool may_leave(int form, bool asks) {
  if (!asks || forms::return_saved()) return true;
  const int yes = dialogs::ask_yes_no("OK to quit without saving tax return?");
  forms::select_form(form);
  if (yes != 1) return false;
  clear_message_line();
  return true;
}

// Where the editor goes once the command that chose it is over: a copy and its field
// (copy -1: stay).
struct Jump {
  int copy = -1, field = 0;
};
Jump pending_jump;

// Makes CopyTable entry `copy` the copy the editor works on: its form's definition
// loaded, the copy current (a form without a current copy holds nothing of this
// return yet and starts cleared) and a Statement's heading written. False when the
// form cannot be loaded; the user learns why from the message.
bool open_copy(int copy) {
  const int form = copy_record(copy).form;
  if (form < 1 || form > 11) return false;
  if (forms::load_definition(form) != 1) {
    // The program goes on without the form; the user learns why it did not open.
    show_message(kMsgProgramDisk);
    return false;
  }
  if (forms::form_entry(form).current_copy == 0 && form != forms::kPA40) forms::clear_form(form);
  forms::switch_copy(form, copy);
  if (form == forms::kStatement) write_statement_heading(copy);
  return true;
}

// Lays problems top, top + 1, ... onto the list screen's labels first .. end - 1,
// one each; the labels left over are blank and cannot be chosen.
void lay_out_problems(const std::vector<compute::ReturnProblem>& problems, size_t top, int first,
                      int end) {
  constexpr int kTextRoom = 73;
  static char texts[forms::kScreenLabels][kTextRoom];
  for (int label = first; label < end; ++label) {
    const size_t i = top + static_cast<size_t>(label - first);
    char* text = texts[label - first];
    if (i >= problems.size()) {
      std::snprintf(text, kTextRoom, " ");
      forms::set_screen_label_text(label, text);
      forms::set_screen_label_look(label, false, 2);
      continue;
    }
    const compute::ReturnProblem& p = problems[i];
    const char* title = forms::form_entry(p.form).title;
    // What is wrong, its line, the form and the copy: a long problem gives up the end
    // of the form's title first, then the title, and only then its own end.
    const std::string line = p.line.empty() ? "" : ", line " + p.line;
    const std::string copy = " copy " + std::to_string(p.ordinal);
    const size_t room = kTextRoom - 1;
    std::string shown = p.text + line + ": " + (title != nullptr ? title : "?");
    if (shown.size() + copy.size() > room) {
      const size_t head = p.text.size() + line.size() + 2;
      // A title cut to fewer than eight characters says nothing: it goes whole.
      if (head + 8 <= room - copy.size()) {
        // Cut at a word's end where one falls in the title's room.
        size_t cut = room - copy.size();
        const size_t blank = shown.rfind(' ', cut);
        if (blank != std::string::npos && blank >= head + 8) cut = blank;
        shown.resize(cut);
      } else {
        shown = p.text + line + ",";
      }
    }
    shown += copy;
    if (shown.size() > room)
      shown = p.text.substr(0, room - line.size() - copy.size() - 1) + line + "," + copy;
    std::snprintf(text, kTextRoom, "%s", shown.c_str());
    forms::set_screen_label_text(label, text);
    forms::set_screen_label_look(label, true, 2);
  }
}

// The check before filing: the problems of the return on the list screen, a page of
// them at a time, turned as the other lists turn theirs (PgUp, PgDn, Home, End, and
// Up or Down past the page's edge, which starts the page at the new line); "PGUP" and
// "PGDN" two rows under the last line say that problems are hidden above or below.
// Enter on one sends the editor to its field. None: a note says so.
void check_action(int form, int copy) {
  std::vector<compute::ReturnProblem> problems;
  {
    const forms::ReturnPlaceScope keep;
    problems = compute::find_return_problems();
  }
  forms::load_definition(form);
  forms::switch_copy(form, copy);
  if (problems.empty()) {
    screen::show_note("No problems found");
    return;
  }
  constexpr int kFixedLabels = 2;  // the box title and the heading
  const forms::CurrentFormScope back(form, copy);
  screen::set_key_context({.FunctionKeyBar = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4},
                           .ExitKeyList = {kKeyEnter, kKeyEsc, kKeyF10}});
  forms::select_form(0);
  const forms::FormEntry& screens = forms::form_entry(0);
  const int first = screens.page_first_label[kProblemScreen] + kFixedLabels;
  int end = screens.page_first_label[kProblemScreen + 1];
  if (end > forms::kScreenLabels) end = forms::kScreenLabels;
  if (first >= end) return;
  const int rows = end - first;
  const int last = static_cast<int>(problems.size()) - 1;
  int marks_row = (forms::label_table(0)[end - 1].position & forms::kLabelRowBits) + 2;
  if (marks_row > 22) marks_row = 22;  // never on the message row or the key bar
  int top = 0, cursor = 0;
  for (;;) {
    lay_out_problems(problems, static_cast<size_t>(top), first, end);
    draw_key_bar();
    forms::draw_page(0, kProblemScreen, 1);
    if (top > 0) put_text(marks_row, 11, "PGUP", attrs().HighlightTextAttr);
    if (last >= top + rows) put_text(marks_row, 17, "PGDN", attrs().HighlightTextAttr);
    screen::set_menu_position(first + cursor - top);
    const dialogs::PagePick picked = dialogs::pick_item_on_page(kProblemScreen);
    if (picked.item >= first && picked.item < end) cursor = top + picked.item - first;
    if (cursor > last) cursor = last;
    switch (picked.key) {
      case kKeyEnter: {
        const compute::ReturnProblem& p = problems[static_cast<size_t>(cursor)];
        pending_jump = {p.copy, p.field};
        return;
      }
      case kKeyPgDn:
        if (last >= top + rows) top = cursor = top + rows;
        break;
      case kKeyPgUp:
        if (top > 0) top = cursor = top > rows ? top - rows : 0;
        break;
      case kKeyHome:
        top = cursor = 0;
        break;
      case kKeyEnd:
        cursor = last;
        if (last >= top + rows) top = last;
        break;
      case kKeyDown:
        if (cursor < last) ++cursor;
        if (cursor >= top + rows) top = cursor;
        break;
      case kKeyUp:
        if (cursor > 0) --cursor;
        if (cursor < top) top = cursor;
        break;
      default:
        return;  // Esc, F10
    }
  }
}

// The copy the editor works on, as a command sees it; `asks_on_leaving`: leaving this
// level with unsaved changes asks first (may_leave).
struct EditorCall {
  int form, ordinal, field, copy;
  bool asks_on_leaving = false;
};

// What a command leaves the editor to do.
enum class Outcome { redraw, leave, gone };

// One command of the editor: its key in the editor (and the KeyLabels number the key
// bar shows for it, 0 for a key that is not an F-key), its item on the editor menu
// (0: none), and what it does. `recalculate`: the editor recalculates the chain
// before the command; `restore`: the menu puts back the rows under it first;
// `reload`: the menu loads the form again afterwards (the forms menu and the delete
// command end the menu at once).
struct EditorCommand {
  uint16_t key = 0;
  uint8_t label = 0;
  char menu_item = 0;
  bool recalculate = false, restore = false, reload = false;
  Outcome (*run)(const EditorCall& call) = nullptr;
};

constexpr EditorCommand kCommands[] = {
    {.key = kKeyF1,
     .label = 1,
     .run =
         [](const EditorCall&) {
           dialogs::show_key_help();
           return Outcome::redraw;
         }},
    {.key = kKeyF2,
     .label = 5,
     .menu_item = '3',
     .recalculate = true,
     .restore = true,
     .reload = true,
     .run =
         [](const EditorCall&) {
           save_action();
           return Outcome::redraw;
         }},
    {.key = kKeyF3,
     .label = 22,
     .menu_item = 'P',
     .reload = true,
     .run =
         [](const EditorCall&) {
           editor::editor_state().actions.prime();
           return Outcome::redraw;
         }},
    {.key = kKeyF4, .label = 8, .run = [](const EditorCall&) { return Outcome::redraw; }},
    {.key = kKeyF5,
     .label = 9,
     .run =
         [](const EditorCall& c) {
           return editor_menu(c.form, c.ordinal, c.field, c.copy) == 1 ? Outcome::gone
                                                                       : Outcome::redraw;
         }},
    {.key = kKeyF6,
     .label = 7,
     .recalculate = true,
     .run =
         [](const EditorCall& c) {
           update_copy_description(c.form, c.copy);
           const int supporting = open_supporting(c.copy, c.field);
           if (supporting >= 1) {
             const forms::CurrentFormScope keep(c.form);
             edit_copy(supporting);
           }
           return Outcome::redraw;
         }},
    {.key = kKeyF7,
     .label = 21,
     .menu_item = '4',
     .reload = true,
     .run =
         [](const EditorCall& c) {
           print_action(c.form, c.copy);
           return Outcome::redraw;
         }},
    {.key = kKeyF8,
     .label = 6,
     .menu_item = '1',
     .recalculate = true,
     .run =
         [](const EditorCall& c) {
           forms_menu(c.form);
           return Outcome::redraw;
         }},
    {.key = kKeyF9,
     .label = 10,
     .run =
         [](const EditorCall& c) {
           override_toggle(c.field);
           return Outcome::redraw;
         }},
    {.key = kKeyF10,
     .label = 4,
     .recalculate = true,
     .run =
         [](const EditorCall& c) {
           update_copy_description(c.form, c.copy);
           return may_leave(c.form, c.asks_on_leaving) ? Outcome::leave : Outcome::redraw;
         }},
    {.key = kKeyEsc,
     .recalculate = true,
     .run =
         [](const EditorCall& c) {
           update_copy_description(c.form, c.copy);
           return may_leave(c.form, c.asks_on_leaving) ? Outcome::leave : Outcome::redraw;
         }},
    {.key = kKeyPlus,
     .menu_item = '5',
     .restore = true,
     .reload = true,
     .run =
         [](const EditorCall& c) {
           calculator_action(c.form, c.field);
           return Outcome::redraw;
         }},
    {.key = kKeyAltD,
     .menu_item = '2',
     .run =
         [](const EditorCall& c) {
           return delete_forms_action(c.form, c.ordinal, c.copy) == 1 ? Outcome::gone
                                                                      : Outcome::redraw;
         }},
    {.key = kKeyAltT,
     .menu_item = '6',
     .restore = true,
     .reload = true,
     .run =
         [](const EditorCall&) {
           info_screen();
           return Outcome::redraw;
         }},
    {.key = kKeyAltS,
     .menu_item = '7',
     .restore = true,
     .reload = true,
     .run =
         [](const EditorCall&) {
           // Leaves form 0 current and the screen keys reset: the editor's redraw puts
           // its own form and keys back.
           editor::editor_state().actions.setup();
           return Outcome::redraw;
         }},
    {.key = kKeyAltF,
     .menu_item = '8',
     .restore = true,
     .reload = true,
     .run =
         [](const EditorCall&) {
           editor::editor_state().actions.files();
           return Outcome::redraw;
         }},
    {.key = kKeyAltR,
     .menu_item = '9',
     .reload = true,
     .run =
         [](const EditorCall& c) {
           view_action(c.form);
           return Outcome::redraw;
         }},
    {.menu_item = 'C',
     .recalculate = true,
     .restore = true,
     .reload = true,
     .run =
         [](const EditorCall& c) {
           check_action(c.form, c.copy);
           return Outcome::redraw;
         }},
};

const EditorCommand* command_of_key(uint16_t key) {
  if (key == 0) return nullptr;
  for (const EditorCommand& c : kCommands)
    if (c.key == key) return &c;
  return nullptr;
}

const EditorCommand* command_of_item(int item) {
  if (item >= 'a' && item <= 'z') item -= 'a' - 'A';
  for (const EditorCommand& c : kCommands)
    if (c.menu_item != 0 && c.menu_item == item) return &c;
  return nullptr;
}

// The key bar from the table; its keys other than F-keys and the page keys Alt-1 ..
// Alt-equals end input; PgUp and PgDn turn the page.
void install_editor_keys() {
  screen::KeyContext keys{.page_keys = true};
  int n = 0;
  for (const EditorCommand& c : kCommands) {
    if (c.key >= kKeyF1 && c.key <= kKeyF10)
      keys.FunctionKeyBar[c.key - kKeyF1] = c.label;
    else if (c.key != 0)
      keys.ExitKeyList[n++] = c.key;
  }
  for (uint16_t k = kKeyAlt1; k <= kKeyAltEquals; ++k) keys.ExitKeyList[n++] = k;
  screen::set_key_context(keys);
}

// The editor menu's keys: Help and Return on the bar; Enter, Esc and the shortcut
// keys of its items end the choice.
void install_editor_menu_keys() {
  screen::KeyContext keys{.FunctionKeyBar = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4},
                          .ExitKeyList = {kKeyEnter, kKeyEsc}};
  int n = 2;
  for (const EditorCommand& c : kCommands)
    if (c.menu_item != 0 && c.key != 0) keys.ExitKeyList[n++] = c.key;
  screen::set_key_context(keys);
}

}  // namespace

void show_result_line() {
  const compute::ResultLineText line = compute::result_line_text(forms::pa40_record());
  const uint8_t attr = attrs().MessageAttr;
  clear_window(24, 1, 24, 53, attr);
  put_text(24, 4, "TAX = ", attr);
  put_text(24, 15, line.tax, attr);
  put_text(24, 25, line.balance_label, attr);
  put_text(24, 25 + static_cast<int>(std::strlen(line.balance_label)), line.balance, attr);
}

void write_statement_heading(int copy) {
  if (!forms::copy_in_use(copy)) return;
  const forms::CopyRecord& record = copy_record(copy);
  const forms::FieldLayout& room =
      forms::record_layout(forms::kStatement)->fields[fields::kStatementStatementFor];
  // The text and its NUL, the rest of the room zero: a protected heading shows no
  // blanks turned into underscores. A text longer than the heading's room (a long
  // title and its line) is cut there.
  char heading[forms::kFieldBufferSize] = {};
  const int limit = room.room < forms::kFieldBufferSize ? room.room : forms::kFieldBufferSize;
  int n = 0;
  auto append = [&](const char* text) {
    for (; text != nullptr && *text != '\0' && n < limit - 1; ++text) heading[n++] = *text;
  };
  append(forms::form_entry(record.parent_form).title);
  append(" Line ");
  char label[sizeof record.line_label + 1] = {};
  std::memcpy(label, record.line_label, sizeof record.line_label);
  append(label);
  std::memcpy(forms::form_record(forms::kStatement) + room.offset, heading,
              static_cast<size_t>(limit));
}

int32_t update_statement_total() {
  return compute::compute_statement_record(forms::form_record(forms::kStatement));
}

void update_copy_description(int form, int copy) {
  if (!forms::copy_in_use(copy)) return;
  forms::set_copy_description(copy, "");
  if (form < 1 || form > 11 || forms::form_entry(form).max_copies <= 1) return;

  const uint8_t* source = nullptr;
  const uint8_t* record = forms::form_record(form);
  const uint8_t* pa40 = forms::pa40_record();
  switch (form) {
    case forms::kScheduleG:
      source = record + 1;
      break;
    case forms::kScheduleUE:
    case forms::kScheduleUE2:
      // The owner character chooses the taxpayer's name (PA-40 field 0) or the
      // spouse's (field 4).
      source = pa40 + forms::record_layout(forms::kPA40)->fields[record[0] == '1' ? 0 : 4].offset;
      break;
    case forms::kStatement:
      source = record + forms::record_layout(form)->fields[fields::kStatementDescription].offset;
      break;
    default:
      return;
  }
  // A text shorter than 20 characters ends at its NUL; the rest stays blank.
  forms::set_copy_description(copy, reinterpret_cast<const char*>(source));
}

void redraw_editor(int copy, int form, int page) {
  screen::show_message(compute::recalculate_chain(copy));
  auto& editor = editor::editor_state();
  // A message that stands on row 24 (F6 refused, a work-file error) stays over the
  // redraw until the next key.
  uint8_t message[53 * 2];
  const bool keep_message = screen::message_shown();
  if (keep_message) save_rectangle(24, 1, 24, 53, message);

  clear_window(1, 1, 25, 80, attrs().ClearAttr);
  screen::forget_shown_time();  // the clock and the lock indicators come back at once
  install_editor_keys();
  draw_key_bar();
  forms::select_form(0);
  forms::draw_page(0, pages::kHeaderPage, 1);
  forms::select_form(form);
  forms::draw_page(form, page, 1);

  const forms::FormEntry& entry = forms::form_entry(form);
  const char* title = entry.title != nullptr ? entry.title : "";
  const int length = static_cast<int>(std::strlen(title));
  put_text(1, (80 - length) / 2, title, attrs().BrightTextAttr);

  const uint8_t title_attr = attrs().TitleAttr;
  put_text(24, 69, "PG ", title_attr);
  write_number(24, 72, page, title_attr);
  put_text(24, 74, " of ", title_attr);
  write_number(24, 78, entry.page_count, title_attr);
  show_result_line();
  show_insert_mode(!input::insert_mode());
  update_lock_indicators(true);

  if (keep_message) {
    restore_rectangle(24, 1, 24, 53, message);
    editor.result_line_hidden = 1;
  }
}

int edit_copy(int copy, int start_field) {
  if (!forms::copy_in_use(copy)) return 0;
  clear_window(1, 1, 25, 80, attrs().ClearAttr);
  if (!open_copy(copy)) return 0;

  // A jump from the check before filing moves this level to another copy: form and
  // ordinal follow the copy.
  int form = copy_record(copy).form;
  int ordinal = copy_record(copy).ordinal;
  const bool asks_on_leaving = form == forms::kPA40;
  int page = 1;
  int field = start_field >= 0 ? start_field : input::first_field(form, page);
  bool redraw = true;
  // Makes `to`, opened already, this level's copy with the cursor on `to_field`.
  const auto move_to = [&](int to, int to_field) {
    copy = to;
    form = copy_record(copy).form;
    ordinal = copy_record(copy).ordinal;
    field = to_field;
    redraw = true;
  };

  for (;;) {
    const int field_page = input::page_of_field(form, field);
    if (field_page != page) {
      redraw = true;
      page = field_page;
    }
    if (redraw) {
      redraw_editor(copy, form, page);
      redraw = false;
    }

    int key;
    for (;;) {
      // A message shown since the last redraw stands where the result line was.
      if (screen::message_shown()) editor::editor_state().result_line_hidden = 1;
      key = input::edit_field(field);
      restore_result_line();
      if (key == -kKeyF1 || check_field(form, field) == 1) break;
    }
    if (form == forms::kStatement) show_statement_total();
    // Recalculating as you type: a changed field, once left, redraws the page and the
    // result line as F4 does (redraw_editor recalculates the chain first).
    if (input::edit_changed() && config::options().RecalculateAsYouType == 'Y') redraw = true;

    const int k = key < 0 ? -key : key;
    if (k >= kKeyAlt1 && k <= kKeyAltEquals) {
      page = k - (kKeyAlt1 - 1);
      const int pages = forms::form_entry(form).page_count;
      if (page > pages) page = pages;
      field = input::first_field(form, page);
      redraw = true;
      continue;
    }
    switch (k) {
      case kKeyTab:
      case kKeyEnter:
        field = input::next_field(form, page, field);
        continue;
      case kKeyShiftTab:
      case kKeyUp:
        field = input::previous_field(form, page, field);
        continue;
      case kKeyDown:
        field = input::next_line(form, page, field);
        continue;
      case kKeyHome:
        field = input::first_field(form, page);
        continue;
      case kKeyEnd:
        field = input::last_field_of_page(form, page);
        continue;
      case kKeyPgUp:
        field = input::previous_page(form, page);
        continue;
      case kKeyPgDn:
        field = input::next_page(form, page);
        continue;
      case kKeyMouse:
        field = input::clicked_field();
        continue;
      default:
        break;
    }
    const EditorCommand* command = command_of_key(static_cast<uint16_t>(k));
    if (command == nullptr) {
      bell();
      continue;
    }
    if (command->recalculate) screen::show_message(compute::recalculate_chain(copy));
    switch (command->run({form, ordinal, field, copy, asks_on_leaving})) {
      case Outcome::leave:
        return 1;
      case Outcome::gone:
        // The level the menus started, taken by a jump to the copy just deleted,
        // goes back to the PA-40 rather than ending with the return unsaved.
        if (!asks_on_leaving || copy == 0 || !open_copy(0)) return 0;
        move_to(0, input::first_field(forms::kPA40, 1));
        continue;
      case Outcome::redraw:
        redraw = true;
        break;
    }
    // A jump changes the copy of this level, as leaving one copy and opening the
    // other would, but stays one level: leaving goes where it always goes.
    const Jump jump = std::exchange(pending_jump, Jump{});
    if (jump.copy == copy) {
      field = jump.field;
    } else if (jump.copy >= 0 && forms::copy_in_use(jump.copy)) {
      update_copy_description(form, copy);
      if (open_copy(jump.copy)) {
        move_to(jump.copy, jump.field);
      } else {
        forms::load_definition(form);
      }
    }
  }
}

int editor_menu(int form, int ordinal, int field, int copy) {
  uint8_t saved[kSavedBytes];
  save_rectangle(kSavedTop, 1, kSavedBottom, 80, saved);
  auto restore = [&saved] { restore_rectangle(kSavedTop, 1, kSavedBottom, 80, saved); };

  for (;;) {
    install_editor_menu_keys();
    forms::select_form(0);
    draw_key_bar();
    forms::draw_page(0, kEditorMenuScreen, 1);
    screen::set_menu_position(0);

    const int choice = dialogs::select_menu_item(kEditorMenuScreen, editor_menu_item_of_key);
    if (choice == kKeyF1) {
      dialogs::show_key_help();
      restore();
      continue;
    }
    const EditorCommand* command =
        choice == kKeyF3 ? command_of_key(kKeyF3) : command_of_item(choice);
    if (command != nullptr) {
      if (command->restore) restore();
      const Outcome outcome = command->run({form, ordinal, field, copy});
      if (!command->reload) return outcome == Outcome::gone ? 1 : 0;
    } else if (choice != kKeyEsc && choice != 'Q' && choice != 'q' && choice != kKeyF10) {
      show_message(screen::kMsgInvalidValue);
      continue;
    }
    forms::load_definition(form);
    return 0;
  }
}

uint16_t editor_menu_item_of_key(uint16_t key) {
  const EditorCommand* c = command_of_key(key);
  return c != nullptr && c->menu_item >= '1' && c->menu_item <= '9' ? c->menu_item : key;
}

void set_editor_actions(const EditorActions& actions) {
  editor::editor_state().actions = actions;
}

void info_screen() {
  if (!dialogs::load_screen_file("PASCRN3.S91")) {
    // Without its screen the summary is not worth a stop: the return stays in memory.
    dialogs::load_screen_file("PASCRN1.S91");
    show_message(kMsgProgramDisk);
    // The editor redraws the whole screen at once; the message must be seen first.
    read_key();
    return;
  }
  // PA-40 lines 1c, 9, 10, 22, 24, 25, 28 and 23.
  static constexpr int kLines[8] = {28, 45, 46, 60, 62, 64, 63, 61};
  const forms::FormEntry& screens = forms::form_entry(0);
  const int first = screens.page_first_field[kInfoScreen];
  const int count = forms::loaded_field_count(0);
  const forms::RecordLayout* layout = forms::record_layout(forms::kPA40);
  // The bindings are put back afterwards: the screen file loaded next keeps the
  // storage of its fields, and no other screen may show the PA-40 by accident.
  forms::Binding previous[8];
  int bound = 0;
  for (; bound < 8; ++bound) {
    const int i = first + bound;
    if (i >= count || i >= screens.page_first_field[kInfoScreen + 1]) break;
    previous[bound] = forms::bind_screen_field(
        i, forms::form_record(forms::kPA40) + layout->fields[kLines[bound]].offset,
        layout->fields[kLines[bound]].room);
  }
  screen::set_key_context({.FunctionKeyBar = {0, 0, 0, 0, 0, 0, 0, 0, 0, 4}});
  draw_key_bar();
  forms::select_form(0);
  forms::draw_page(0, kInfoScreen, 1);
  read_key();
  for (int k = 0; k < bound; ++k) forms::rebind_screen_field(first + k, previous[k]);
  dialogs::load_screen_file("PASCRN1.S91");
}

}  // namespace editor
