/*
 * Draws the question page and repeats its menu until a key counts as an answer, then puts back the
 * menu position the caller had.
 */
#include "returns/replace_question.h"

#include "forms/definitions/page.h"
#include "forms/page_menus.h"
#include "forms/records.h"
#include "pages/screen_pages.h"
#include "screen/keyboard.h"
#include "screen/messages.h"

namespace returns {

namespace {
constexpr int kReplaceScreen = pages::kReplaceQuestionPage;
}  // namespace

int ask_replace() {
  // Kept because each pass of the loop sets the position to 0.
  const int menu_position = screen::menu_position();
  int answer = 0;
  while (answer == 0) {
    screen::set_key_context({.ExitKeyList = {screen::kKeyEsc, screen::kKeyEnter}});
    screen::draw_key_bar();
    forms::select_form(0);
    forms::draw_page(0, kReplaceScreen, 1);
    screen::set_menu_position(0);  // the question opens on its first answer
    const int key = forms::select_menu_item(kReplaceScreen);
    switch (key) {
      case '1':
      case '2':
      case '3':
        // The answer is the character code: '2' returns 50, not 2.
        answer = key;
        break;
      case screen::kKeyEsc:
        screen::bell();
        answer = screen::kKeyEsc;
        break;
      // The answer stays 0 here, so the loop draws the page and asks again.
      default:
        screen::bell();
        break;
    }
  }
  screen::set_menu_position(menu_position);
  return answer;
}

}  // namespace returns
