#pragma once
// The save dialog (screen 4 of PASCRN1.S91).

namespace screens {

// The form editor's F2 and editor-menu "3": the dialog with the directory (from
// ReturnDir), ReturnName and TaxpayerName, then save_return. Returns 1 when the
// return was written, 0 when the user left without writing. Redraws the form
// editor's function-key bar before returning; the caller redraws its page.
int save_return_dialog();
// The same, by the name the editor's wiring uses.
inline int save_dialog() {
  return save_return_dialog();
}

}  // namespace screens
