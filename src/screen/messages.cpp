/*
 * Writes messages, notes and progress texts on row 24 and tracks in the shared MessageShown flag
 * whether the next key should clear them. show_message and show_note set the flag, and
 * wait_for_key blanks the text and resets it once a key is there. Progress and recalculation texts
 * leave the flag alone, so they stand until cleared or drawn over. fatal_stop shows its message
 * through the same path before it ends the program.
 */
#include "screen/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/screen_state.h"
#include "screen/text.h"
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
  return screen::screen_state();
}

}  // namespace

void bell() {
  platform::machine().console->bell();
}

const char* message_text(int n) {
  return n >= 0 && n < kMessageCount ? MessageTable[n] : nullptr;
}

// A number without a message (8, 38, out of range) shows nothing.
void show_message(int n) {
  const char* text = message_text(n);
  if (text == nullptr) return;
  state().CurrentAttr = attrs().ClearAttr;
  // A shorter message would otherwise leave the tail of the one before it.
  clear_window(24, 1, 24, 53);
  state().CurrentAttr = attrs().MessageAttr;
  // Skips the class digit: "1Invalid value" appears as "Invalid value" from column 3, and its '1'
  // rings the bell below.
  put_text(24, 3, text + 1);
  if (text[0] != '0') {
    bell();
  }
  state().MessageShown = true;
}

// Unlike show_message this rings no bell and expects no class digit, so the text is shown from its
// first character.
void show_note(const char* text) {
  state().CurrentAttr = attrs().ClearAttr;
  clear_window(24, 1, 24, 53);
  state().CurrentAttr = attrs().MessageAttr;
  // Room for 51 characters, which from column 3 end at column 53, short of the NUM indicator at
  // 56.
  char cut[52];
  copy_text(cut, text, sizeof cut - 1);
  put_text(24, 3, cut);
  state().MessageShown = true;
}

bool message_shown() {
  return state().MessageShown;
}

void forget_message() {
  // The flag alone changes; no cell is written.
  state().MessageShown = false;
}

void keep_message_until_key() {
  state().MessageShown = true;
}

void show_progress(const char* text) {
  // Flips bit 7, the blink bit of a PC text attribute, to set progress apart from a message. The
  // row is not cleared first, so a shorter text leaves the end of a longer one standing.
  state().CurrentAttr = static_cast<uint8_t>(attrs().MessageAttr ^ 0x80);
  put_text(24, 3, text);
}

void clear_message_line() {
  state().CurrentAttr = attrs().ClearAttr;
  // This reaches over NUM, CAPS and INS as well. The lock indicators return when the shift state
  // changes or update_lock_indicators is forced.
  clear_window(24, 1, 24, 79);
}

void show_recalculating() {
  // Sets the intensity bit; with OR a colour that is already bright stays bright, where XOR would
  // dim it.
  state().CurrentAttr = static_cast<uint8_t>(attrs().MessageAttr | 0x08);
  clear_window(24, 1, 24, 54);
  put_text(24, 3, "Re-calculating...");
}

void clear_recalculating() {
  state().CurrentAttr = attrs().ClearAttr;
  clear_window(24, 1, 24, 54);
}

void fatal_stop(int n) {
  // A number without a text shows nothing, but the run still ends with status 8.
  show_message(n);
  set_cursor_visible(true);
  // Presents the screen a last time, so the message is displayed before the terminal is released.
  // Lines for standard error have to come after this.
  give_back_terminal();
  // The message names no file; the terminal is the user's again, so say which.
  for (const platform::DataFileProblem& problem : platform::machine().disk.data_file_problems())
    std::fprintf(stderr, "%s\n", platform::describe_data_file_problem(problem).c_str());
  std::exit(8);
}

}  // namespace screen
