#pragma once
// The pages of form 0 that choose: the menu pickers over a screen's labels, the key
// help screen and the yes/no question.
#include <cstdint>

namespace dialogs {

// Draws the help screen (screen 0 of form 0, form 0 made current) and returns the
// key that closed it as it came: its character, or its scan code.
uint16_t show_key_help();
// Returns the chosen item's hot key, Esc, F10, or an exit key. `item_of_key`, when
// given, turns an exit key into the hot key of an item, which is then chosen as if
// typed (the form editor's shortcut keys on its menu). MenuPosition is left on the item.
int select_menu_item(int screen, uint16_t (*item_of_key)(uint16_t key) = nullptr);
// Returns the chosen label's index, or -1 for Esc and F10.
int pick_item(int screen);
// pick_item over one page of a longer list that the caller turns: besides Enter (or a
// click) on a label, Esc and F10, the choice ends on PgUp, PgDn, Home and End, on Up
// from the page's first item and on Down from its last. `item` is the label under the
// bar then (-1 on a page without items); `key` the key that ended the choice, Enter
// for a label chosen. MenuPosition is left on the item.
struct PagePick {
  int item = -1;
  uint16_t key = 0;
};
PagePick pick_item_on_page(int screen);

// Label indices of form 0 on the screen; -1 when the screen has no selectable label.
int first_item(int screen);
int last_item(int screen);
int next_item(int screen, int i);
int previous_item(int screen, int i);
int next_on_row(int screen, int i);
int previous_on_row(int screen, int i);

// Asks on screen 6 of form 0: 1 for yes (Y, y, F9), 0 for anything else.
int ask_yes_no(const char* question);

}  // namespace dialogs
