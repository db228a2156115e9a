#pragma once
// The form editor: one copy of one form, page by page, with every action on the open
// return; the forms menu; the list of the return's forms and its marking screen.
#include <cstdint>

namespace forms {

int edit_copy(int copy);
int editor_menu(int form, int ordinal, int field, int copy);
void forms_menu(int calling_form);
int build_return_forms_list();
int choose_return_forms(int heading_page);
void info_screen();
void update_copy_description(int form, int copy);

}  // namespace forms
