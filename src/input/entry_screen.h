#pragma once
// The data-entry screen loop that runs the program's own dialog screens, and the
// screen rules of their fields.

namespace input {

// The data-entry screen loop on page `page` of `form`; returns the KeyCode that
// ended it (positive). The key context's finish_key, when not 0, is returned when
// the user leaves the page's last field forward. The page is not drawn first: the
// caller has drawn it; the loop draws a page only when the cursor moves to another.
int run_entry_screen(int form, int page);

// The screen rules of form 0's dialogs for field `field` on page `page` of the
// selected form 0: a "DIR" field must name a drive or an existing directory (and is
// completed to "c:\"), PASCRN3's preference and colour fields must hold their ranges,
// PASCRN2's control-code numbers 0 to 255 and its print mode, substitute mode and copy
// count their digits.
// Returns 1 when the value passes, else 0 after message 24 or 2.
int check_screen_field(int field, int page);

}  // namespace input
