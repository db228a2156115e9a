#pragma once
// The save dialog (screen 4 of PASCRN1.S91) and the question whether to replace an
// existing return (screen 5).

namespace returns {

// The form editor's F2 and editor-menu "3": the dialog with the directory (from
// ReturnDir), ReturnName and TaxpayerName, then save_return. Returns 1 when the
// return was written, 0 when the user left without writing. Redraws the form
// editor's function-key bar before returning; the caller redraws its page.
int save_return_dialog();
// The same, by the name the editor's wiring uses.
inline int save_dialog() {
  return save_return_dialog();
}

// Asks what to do with an existing return: '1' replace and keep a backup, '2'
// replace without a backup, '3' do not replace, 27 (Esc). Changes no file: the
// backup is made by save_return once the new file is complete.
int ask_replace();

}  // namespace returns
