#include "returns/replace_question.h"

#include "forms/definitions/page.h"
#include "forms/page_menus.h"
#include "forms/records.h"
#include "pages/screen_pages.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/screen_state.h"

namespace returns {

namespace {
constexpr int kReplaceScreen = pages::kReplaceQuestionPage;
}  // namespace

int ask_replace() {
  auto& s = screen::screen_state();
  const int menu_position = s.MenuPosition;
  int answer = 0;
  while (answer == 0) {
    screen::set_key_context({.ExitKeyList = {screen::kKeyEsc, screen::kKeyEnter}});
    screen::draw_key_bar();
    s.CurrentAttr = screen::screen_state().attrs.PlainTextAttr;
    forms::select_form(0);
    forms::draw_page(0, kReplaceScreen, 1);
    s.MenuPosition = 0;  // the question opens on its first answer
    const int key = forms::select_menu_item(kReplaceScreen);
    switch (key) {
      case '1':
      case '2':
      case '3':
        answer = key;
        break;
      case screen::kKeyEsc:
        screen::bell();
        answer = screen::kKeyEsc;
        break;
      default:
        screen::bell();
        break;
    }
  }
  s.MenuPosition = menu_position;
  s.CurrentAttr = screen::screen_state().attrs.ClearAttr;
  return answer;
}

}  // namespace returns
