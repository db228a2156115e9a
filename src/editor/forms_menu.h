#pragma once
// The F8 menu of the forms to add to the return or open.

namespace editor {

// The F8 menu of forms to add or open; `calling_form` is loaded and selected again
// afterwards.
void forms_menu(int calling_form);

}  // namespace editor
