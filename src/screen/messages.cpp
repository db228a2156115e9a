#include "screen/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "forms/definitions/page.h"
#include "forms/records.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/keyboard.h"
#include "screen/video.h"

namespace screen {

// The first character of each text is its class digit: "0" would show the message
// without the bell, every other class rings it.
const char* const MessageTable[kMessageCount] = {
    "2Program disk not in B: or not installed",
    "1Invalid drive for temp work file",
    "1Invalid value",
    "1Not enough temp work space",
    "2Not enough memory",
    "1Diskette error (probably full)",
    "1Invalid filename",
    "1Drive for temp work disk not ready",
    nullptr,
    "1Can't delete main form",
    "1Disk drive error",
    "1Can't write tax return to disk",
    "1First load a tax return into memory",
    "1No tax returns on diskette",
    "2Printer not ready. Correct and press any key.",
    "1No supporting detail for this line",
    "1Can't support any more forms",
    "1Quorva federal program not found",
    "1Can't change control codes on HP printer",
    "1Error with temp storage file",
    "1Can't chain any more forms to this form",
    "1Not filing joint return",
    "1Max number of copies in use",
    "2Must start a new return from the main menu",
    "1Drive and/or path invalid.",
    "2Must access this form using F6 on specific line",
    "1Max number of returns listed",
    "1Supporting form cannot attach to this tax return",
    "1Error loading tax return",
    "1Entry not permitted. Supporting form present.",
    "2Form not available in this Quorva version.",
    "2Bad date format. Enter as MM-DD-YY (01-01-92)",
    "1Can't find print driver (.DRV)",
    "1Not enough memory to convert w/i Quorva.",
    "1Conversion program not found.",
    "2Date must be 01-01-91 or later",
    "2Date must be 01-01-92 or later",
    "1Can't open tax file",
    nullptr,
    "1Can't create tax file",
    "1Print file for form not found",
    "1Laser Forms Software not installed",
    "1Calculator result exceeds Quorva limits",
};

namespace {

ScreenState& state() {
  return data().screen;
}
const config::ScreenAttributes& attrs() {
  return data().options.attrs;
}

constexpr int kQuestionScreen = 6;

}  // namespace

const char* message_text(int n) {
  return n >= 0 && n < kMessageCount ? MessageTable[n] : nullptr;
}

// A number without a message (8, 38, out of range) shows nothing.
void show_message(int n) {
  const char* text = message_text(n);
  if (text == nullptr) return;
  state().CurrentAttr = attrs().ClearAttr;
  clear_window(24, 1, 24, 53);
  state().CurrentAttr = attrs().MessageAttr;
  put_text(24, 3, text + 1);
  if (text[0] != '0') {
    if (platform::Console* c = platform::machine().console.get()) c->bell();
  }
  state().MessageShown = true;
}

void show_progress(const char* text) {
  state().CurrentAttr = static_cast<uint8_t>(attrs().MessageAttr ^ 0x80);
  put_text(24, 3, text);
}

void clear_message_line() {
  state().CurrentAttr = attrs().ClearAttr;
  clear_window(24, 1, 24, 79);
}

// The question becomes the text of the dialog's second label through a buffer of our
// own, so a question longer than the file's text never writes over the string block
// and the caller's text need not outlive the call. A question of more than 80
// characters is cut; a dialog screen without a second label asks with what it has.
int ask_yes_no(const char* question) {
  ScreenState& s = state();
  const forms::FormEntry& e = data().form_table.entries[0];
  const int index = e.page_first_label[kQuestionScreen] + 1;
  if (index < e.page_first_label[kQuestionScreen + 1] && index < forms::kScreenLabels) {
    std::strncpy(s.question, question, sizeof s.question - 1);
    s.question[sizeof s.question - 1] = '\0';
    const int length = static_cast<int>(std::strlen(s.question));
    const int column = 40 - length / 2;
    forms::LabelDescriptor& l = data().definitions.screen_labels[index];
    l.text = s.question;
    l.column = static_cast<uint8_t>(column < 1 ? 1 : column);
  }

  reset_screen_keys();
  s.FunctionKeyBar[8] = 11;  // F9 "  Yes "
  s.FunctionKeyBar[9] = 12;  // F10 "  No  "
  data().line_editor.page_keys = false;
  draw_key_bar();
  forms::select_form(0);
  forms::draw_page(0, kQuestionScreen, 1);

  s.MenuPosition = 0;
  switch (select_menu_item(kQuestionScreen)) {
    case 'Y':
    case 'y':
    case kKeyF9:
      return 1;
    case 'N':
    case 'n':
    case kKeyEsc:
    case kKeyF10:
      return 0;
    default:
      if (platform::Console* c = platform::machine().console.get()) c->bell();
      return 0;
  }
}

void fatal_stop(int n) {
  show_message(n);
  set_cursor_visible(true);
  give_back_terminal();
  // The message names no file; the terminal is the user's again, so say which.
  for (const platform::DataFileProblem& problem : platform::machine().disk.data_file_problems())
    std::fprintf(stderr, "%s\n", platform::describe_data_file_problem(problem).c_str());
  std::exit(8);
}

}  // namespace screen
