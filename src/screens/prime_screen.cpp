#include "screens/prime_screen.h"

#include <cstring>
#include <string>

#include "compute/prime.h"
#include "config/options_state.h"
#include "forms/work_file.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screens/return_list.h"
#include "screens/return_list_state.h"

namespace screens {

namespace {

void redraw_editor_key_bar() {
  // Help Save Prime Recalc Menu Supp Print Forms Ovride Return.
  static constexpr uint8_t kEditorLabels[10] = {1, 5, 22, 8, 9, 7, 21, 6, 10, 4};
  screen::set_key_bar(kEditorLabels);
  screen::draw_key_bar();
}

void show_primed_file(const char* name) {
  char path[160];
  screens::list_file_path(path, sizeof path, config::options_state().options.FederalDataDir, name,
                          ".R91");
  screen::show_note((std::string("Primed from ") + path).c_str());
}

}  // namespace

int prime_command() {
  auto& list = screens::return_list_state();
  list.ReturnListStale = true;
  char previous_name[9];
  std::memcpy(previous_name, forms::return_name(), sizeof previous_name);

  int result = 27;
  if (screens::choose_returns(config::options_state().options.FederalDataDir, ".R91", 'M',
                              list.Marks) == 1) {
    int entry = -1;
    for (int i = 0; i < list.ReturnListCount && i < screens::kMaxListed; ++i) {
      if (list.Marks[i] == '+') {
        entry = i;
        break;
      }
    }
    if (entry >= 0) {
      forms::set_return_name(list.ReturnList[entry].name);
      bool changed = false;
      if (compute::prime_from_federal(changed) == 1) {
        result = 1;
        // What priming left out, when it says so, stays before this.
        if (!screen::message_shown()) show_primed_file(list.ReturnList[entry].name);
      }
      // A refused file changed nothing, so the return keeps its own name too.
      if (result != 1 && !changed) forms::set_return_name(previous_name);
    }
  }
  redraw_editor_key_bar();
  return result;
}

}  // namespace screens
