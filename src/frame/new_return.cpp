/*
 * Checks work-file space, then runs the form editor on copy 0, either for a freshly begun return
 * or for the one already in memory.
 */
#include "frame/new_return.h"

#include <cstring>

#include "config/options.h"
#include "editor/editor.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "screen/messages.h"

namespace frame {

namespace {

constexpr int32_t kNewReturnSpace = 20000;
constexpr int32_t kLoadReturnSpace = 12000;

}  // namespace

int check_work_space(char kind) {
  // Any kind other than '1' gets the smaller load limit.
  const int32_t needed = kind == '1' ? kNewReturnSpace : kLoadReturnSpace;
  // Cleared first, so that an error pending after a failed create arose during this call and picks
  // the drive-not-ready message.
  forms::clear_critical_error();
  // The work file of the return before is thrown away.
  if (forms::work_file_handle() > 0) forms::delete_work_file();
  // With a work file that stays open, neither creation nor free space is checked.
  if (!config::work_file_stays_open()) return 1;

  if (forms::create_work_file() < 0) {
    screen::show_message(forms::critical_error_pending() ? screen::kMsgTempDriveNotReady
                                                         : screen::kMsgInvalidTempDrive);
    return 0;
  }
  // Exactly the needed amount passes: 20000 free bytes are enough for kind '1', 19999 are not.
  if (forms::work_drive_free_bytes() >= needed) return 1;
  screen::show_message(screen::kMsgNoTempSpace);
  return 0;
}

int start_new_return(int form) {
  screen::forget_message();
  forms::begin_return(form);
  return editor::edit_copy(0);
}

int continue_return() {
  // Copy 0 holding the PA-40 is the test for an open return.
  if (forms::copy(0).form != forms::kPA40) {
    screen::show_message(screen::kMsgNoReturn);
    return 0;
  }
  // The editor's result is dropped; 1 only tells the caller that the editor ran.
  editor::edit_copy(0);
  return 1;
}

}  // namespace frame
