/*
 * Turns the outcome of priming into what the user sees, and runs the prime command from file list
 * to key bar. prime_command takes the first marked entry of the shared return list, makes its name
 * the return name and calls compute::prime_from_federal. The PrimeResult then goes through
 * show_prime_result, which uses prime_message to choose between a message and a note on skipped
 * copies.
 */
#include "dialogs/prime_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/options.h"
#include "dialogs/recalculation_notice.h"
#include "dialogs/return_list.h"
#include "dialogs/return_list_state.h"
#include "forms/copies.h"
#include "forms/form_table.h"
#include "forms/work_file.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"

namespace dialogs {

namespace {

void redraw_editor_key_bar() {
  // Help Save Prime Recalc Menu Supp Print Forms Ovride Return.
  static constexpr uint8_t kEditorLabels[10] = {1, 5, 22, 8, 9, 7, 21, 6, 10, 4};
  screen::set_key_bar(kEditorLabels);
  screen::draw_key_bar();
}

void show_primed_file(const char* name) {
  char path[160];
  dialogs::list_file_path(path, sizeof path, config::options().FederalDataDir, name, ".R91");
  screen::show_note((std::string("Primed from ") + path).c_str());
}

}  // namespace

// The federal status counts only when the status is refused, because every other case returns from
// the first switch. A primed result can still carry a message in refusal.
int prime_message(const compute::PrimeResult& result) {
  using compute::FederalStatus;
  using compute::PrimeStatus;
  switch (result.status) {
    case PrimeStatus::no_return:
      return screen::kMsgNoReturn;
    case PrimeStatus::definition_unreadable:
      return screen::kMsgLoadError;
    case PrimeStatus::primed:
    case PrimeStatus::form_not_added:
      return result.refusal;
    case PrimeStatus::refused:
      break;
  }
  switch (result.federal) {
    case FederalStatus::unreadable:
      return screen::kMsgDiskError;
    case FederalStatus::too_large:
    case FederalStatus::malformed:
      return screen::kMsgLoadError;
    case FederalStatus::copy_table_full:
      return screen::kMsgNoMoreForms;
    case FederalStatus::form_full:
      return screen::kMsgMaxCopies;
    case FederalStatus::cannot_attach:
      // The refusal's message is obtained by asking can_attach again for the form that was
      // refused.
      return forms::can_attach(result.refused_form);
    case FederalStatus::ok:
      break;
  }
  return screen::kNoMessage;
}

// A message wins over the skipped-copies note. With no message, a primed result and skipped_copies
// of 1, the note starts "Not primed: 1 more copy of".
void show_prime_result(const compute::PrimeResult& result) {
  if (const int message = prime_message(result); message != screen::kNoMessage) {
    screen::show_message(message);
    return;
  }
  const int n = result.skipped_copies;
  if (result.status != compute::PrimeStatus::primed || n <= 0) return;
  const char* title = forms::form_entry(result.skipped_form).title;
  char text[96];
  std::snprintf(text, sizeof text, "Not primed: %d more %s of %s", n, n == 1 ? "copy" : "copies",
                title != nullptr ? title : "a form");
  screen::show_note(text);
}

int prime_command() {
  auto& list = dialogs::return_list_state();
  list.ReturnListStale = true;
  char previous_name[9];
  // Copied before set_return_name replaces the name, so that it can be put back.
  std::memcpy(previous_name, forms::return_name(), sizeof previous_name);

  int result = screen::kKeyEsc;
  if (dialogs::choose_returns(config::options().FederalDataDir, ".R91", 'M', list.Marks) == 1) {
    int entry = -1;
    // The first "+" wins and later marks are ignored. With no mark, entry stays -1 and the command
    // returns kKeyEsc.
    for (int i = 0; i < list.ReturnListCount && i < dialogs::kMaxListed; ++i) {
      if (list.Marks[i] == '+') {
        entry = i;
        break;
      }
    }
    if (entry >= 0) {
      // Set before priming, since prime_from_federal is passed no name. If priming fails after
      // changing the return, this name stays.
      forms::set_return_name(list.ReturnList[entry].name);
      const compute::PrimeResult primed = compute::prime_from_federal(recalculation_notice());
      show_prime_result(primed);
      if (primed.status == compute::PrimeStatus::primed) {
        result = 1;
        // What priming left out, when it says so, stays before this.
        if (!screen::message_shown()) show_primed_file(list.ReturnList[entry].name);
      }
      // A refused file changed nothing, so the return keeps its own name too.
      if (result != 1 && !primed.changed) forms::set_return_name(previous_name);
    }
  }
  redraw_editor_key_bar();
  return result;
}

}  // namespace dialogs
