#include "editor/forms_menu.h"

// The forms menu (F8): every form of the catalogue that DE91.S91 holds, to add to the
// return or to open.
#include <cstring>

#include "dialogs/page_menus.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/support.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "pages/screen_pages.h"
#include "screen/keyboard.h"
#include "screen/messages.h"

namespace editor {

namespace {

using namespace screen;

constexpr int kFormsScreen = pages::kFormsMenuPage;
constexpr int kFixedLabels = 3;

// Lays the forms onto the menu's labels; `form_of` receives the form of each label
// (0 for a label left over). Returns the index of the first form label.
int lay_out_forms(int* form_of, int capacity) {
  auto& editor = editor::editor_state();
  const forms::FormEntry& screens = forms::form_entry(0);
  const int first = screens.page_first_label[kFormsScreen] + kFixedLabels;
  int end = screens.page_first_label[kFormsScreen + 1];
  if (end > forms::kScreenLabels) end = forms::kScreenLabels;
  int label = first, slot = 0;
  for (int g = forms::kPA40; g <= forms::kStatement && label < end; ++g) {
    const forms::FormEntry& entry = forms::form_entry(g);
    if (entry.definition_offset == 0) continue;
    char* text = editor.forms_menu_titles[slot++];
    std::memset(text, 0, kTitleRoom);
    if (entry.title != nullptr) std::strncpy(text, entry.title, kTitleRoom - 1);
    forms::set_screen_label_text(label, text);
    forms::set_screen_label_look(label, true, entry.copy_count != 0 ? 3 : 2);
    if (label - first < capacity) form_of[label - first] = g;
    ++label;
  }
  for (; label < end; ++label) {
    forms::set_screen_label_look(label, false, 2);
    if (label - first < capacity) form_of[label - first] = 0;
  }
  return first;
}

// The copy of a present form to open, or -1.
int copy_to_open(int form) {
  const forms::FormEntry& entry = forms::form_entry(form);
  // The PA-40 sits at entry 0 of CopyTable, so its copy is named directly instead of through
  // first_copy.
  if (entry.max_copies <= 1) return form == forms::kPA40 ? 0 : entry.first_copy;
  if (forms::can_attach(form) != 0) return form_copies_list(form);
  // As F6 on the line of the parent's first copy that the form supports.
  const forms::ChainParent chain = forms::find_chain_parent(form);
  // open_supporting reads the fields and link bytes of the current form, so the parent must be
  // loaded and its first copy made current before the call.
  if (forms::load_definition(chain.parent_form) != 1) return -1;
  const int parent_copy = forms::nth_copy(chain.parent_form, 1);
  forms::switch_copy(chain.parent_form, parent_copy);
  return open_supporting(parent_copy, chain.field);
}

}  // namespace

void forms_menu(int calling_form) {
  auto& editor = editor::editor_state();
  // Leaving the menu comes back to the calling form; so does every form opened from it.
  const forms::CurrentFormScope keep(calling_form);
  for (;;) {
    screen::set_key_context({.FunctionKeyBar = {1, 0, 0, 0, 0, 0, 0, 0, 0, 4},
                             .ExitKeyList = {kKeyEnter, kKeyEsc, kKeyF10}});
    forms::select_form(0);

    int form_of[forms::kScreenLabels] = {};
    const int first = lay_out_forms(form_of, forms::kScreenLabels);
    draw_key_bar();
    forms::draw_page(0, kFormsScreen, 1);
    screen::set_menu_position(editor.forms_menu_position);
    const int picked = dialogs::pick_item(kFormsScreen);
    if (picked < 0) return;
    editor.forms_menu_position = picked;
    const int form =
        picked - first >= 0 && picked - first < forms::kScreenLabels ? form_of[picked - first] : 0;
    if (form == 0) continue;

    int copy;
    if (forms::form_entry(form).copy_count == 0) {
      const int refusal = forms::can_attach(form);
      if (refusal != 0) {
        show_message(refusal);
        continue;
      }
      const forms::AddedCopy added = forms::add_form_copy(form);
      if (!added.added()) {
        show_message(added.refusal);
        continue;
      }
      copy = added.copy;
    } else {
      copy = copy_to_open(form);
    }
    if (copy >= 0 && (copy >= 1 || form == forms::kPA40)) edit_copy(copy);
    forms::load_definition(calling_form);
  }
}

}  // namespace editor
