#pragma once
// The question whether to replace an existing return (screen 5 of PASCRN1.S91).

namespace returns {

// Asks what to do with an existing return: '1' replace and keep a backup, '2'
// replace without a backup, '3' do not replace, 27 (Esc). Changes no file: the
// backup is made by save_return once the new file is complete.
int ask_replace();

}  // namespace returns
