#pragma once
// The save dialog (screen 4 of PASCRN1.S91).

namespace dialogs {

// The question whether to replace an existing return (screen 5 of PASCRN1.S91):
// '1' replace and keep a backup, '2' replace without a backup, '3' do not replace,
// kKeyEsc. Changes no file: the backup is made by the save once the new file is
// complete.
int ask_replace();

// Saves the open return in `dir` (returns::save_return) as the dialog does: asks
// whether to replace a return that is there, shows "Saving tax return..." while it is
// written and the message of a failure. Returns 1 when the new return is in place,
// else 0 (a message has been shown unless the user declined). The form current
// before is current afterwards.
int save_return_file(const char* dir);

// The form editor's F2 and editor-menu "3": the dialog with the directory (from
// ReturnDir), ReturnName and TaxpayerName, then save_return. Returns 1 when the
// return was written, 0 when the user left without writing. Redraws the form
// editor's function-key bar before returning; the caller redraws its page.
int save_return_dialog();
// The same, by the name the editor's wiring uses.
inline int save_dialog() {
  return save_return_dialog();
}

}  // namespace dialogs
