#include "frame/new_return.h"

#include <cstring>

#include "config/options.h"
#include "editor/editor.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/records_state.h"
#include "forms/work_file.h"
#include "forms/work_file_state.h"
#include "platform/machine.h"
#include "screen/messages.h"

namespace frame {

namespace {

constexpr int32_t kNewReturnSpace = 20000;
constexpr int32_t kLoadReturnSpace = 12000;
constexpr uint8_t kNoCriticalError = 0xFF;

}  // namespace

int check_work_space(char kind) {
  const int32_t needed = kind == '1' ? kNewReturnSpace : kLoadReturnSpace;
  auto& fr = forms::work_file_state();
  fr.CriticalErrorCode = kNoCriticalError;
  // The work file of the return before is thrown away.
  if (fr.WorkFileHandle > 0) forms::delete_work_file();
  if (!config::work_file_stays_open()) return 1;

  if (forms::create_work_file() < 0) {
    screen::show_message(fr.CriticalErrorCode != kNoCriticalError ? screen::kMsgTempDriveNotReady
                                                                  : screen::kMsgInvalidTempDrive);
    return 0;
  }
  if (forms::work_drive_free_bytes() >= needed) return 1;
  screen::show_message(screen::kMsgNoTempSpace);
  return 0;
}

int start_new_return(int form) {
  screen::forget_message();
  for (int f = forms::kPA40; f <= forms::kStatement; ++f) {
    forms::FormEntry& entry = forms::form_entry(f);
    entry.copy_count = 0;
    entry.first_copy = 0;
    entry.last_copy = 0;
    entry.current_copy = 0;
  }
  forms::copies_state().last_copy_index = 0;
  forms::definition_state().WorkingForm = 0;
  forms::records_state().resident_form = 0;
  forms::form_entry(form).copy_count = 0;

  if (forms::load_definition(form) == 1) forms::clear_form(form);

  forms::CopyRecord& entry = forms::copies_state().CopyTable[0];
  entry = forms::CopyRecord{};
  entry.form = static_cast<uint8_t>(form);
  entry.ordinal = 1;
  std::memcpy(entry.line_label, "   ", 4);
  entry.next_copy = 0;
  entry.depth = 0;
  std::memset(entry.description, ' ', 20);
  entry.description[20] = '\0';
  entry.work_position = -1;
  return editor::edit_copy(0);
}

int continue_return() {
  if (forms::copies_state().CopyTable[0].form != forms::kPA40) {
    screen::show_message(screen::kMsgNoReturn);
    return 0;
  }
  editor::edit_copy(0);
  return 1;
}

}  // namespace frame
