/*
 * Turns BIOS keys and mouse events into KeyCodes and keeps the status corner current while a
 * screen waits for input. read_key filters read_event, which first goes through wait_for_key: that
 * runs the hook, then refreshes lock indicators and clock and presents the screen on each pass
 * until a key is there. The key bar, the exit keys and the values last drawn sit in the shared
 * ScreenState, so a screen sets its key context before it reads keys. Setting the context draws
 * nothing; draw_key_bar does that.
 */
#include "screen/keyboard.h"

#include <cstring>

#include "platform/machine.h"
#include "screen/screen_state.h"
#include "screen/video.h"

namespace screen {

// Six characters fill the columns after the two-character key name, so a new label covers the old
// one whole. Entry 0 is blanks and thereby wipes the label of a key that is not offered.
const char* const KeyLabels[24] = {
    "      ", " Help ", "  Go  ", "NewDir", "Return", " Save ", "Forms ", " Supp ",
    "Recalc", " Menu ", "Ovride", "  Yes ", "  No  ", "C Ent.", "C Mem ", "C All ",
    "Mem + ", "Mem - ", "R Mem ", "Save R", "NoSave", "Print ", "Prime ", " View ",
};

// Indexed by the same number as KeyLabels, so the two tables must keep the same order and length.
const char* const KeyHelpTexts[24] = {
    " ",
    "Display function key HELP screen",
    "Process screen input",
    "Display tax returns on the default drive",
    "Return to the previous screen",
    "Write the tax return to a disk",
    "Get list of all tax forms supported by Quorva",
    "Access the tax form that supports the highlighted line",
    "Recalculate the tax return",
    "Select features from menu",
    "Turn 'override' feature on / off",
    "Answer 'YES' to the question",
    "Answer 'NO' to the question",
    "Clear the entry line of the calculator",
    "Clear the entry in the calculator memory",
    "Reset the calculator",
    "Add the result to the calculator memory",
    "Subtract result from the calculator memory",
    "Recall the value in the calculator memory",
    "Transfer result to tax form",
    "Do NOT transfer result to tax form",
    "Print the tax return",
    "Prime state forms from a federal tax return",
    "View the highlighted form",
};

namespace {

constexpr uint16_t kCapsLockBit = 0x40;
constexpr uint16_t kNumLockBit = 0x20;
// Must equal the value set_cursor_visible stores when hiding, since write_aside recognises a
// hidden cursor by it.
constexpr uint8_t kHiddenStartLine = 0x20;
ScreenState& state() {
  return screen::screen_state();
}
platform::Console* console() {
  return platform::machine().console.get();
}

// Runs `write` between hiding the cursor and putting it back where it was, shown
// again only when it was visible before: the status corner changes while the user
// types without the visible cursor moving.
template <typename Write>
void write_aside(Write write) {
  const CursorInfo saved = get_cursor();
  set_cursor_visible(false);
  write();
  // put_char and put_text move the cursor as they draw, hence the move back. CurrentAttr is not
  // put back and keeps what `write` set.
  move_cursor(saved.row, saved.col);
  if (saved.start_line != kHiddenStartLine) set_cursor_visible(true);
}

bool is_digit_letter_or_blank(uint16_t k) {
  return k == ' ' || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}

}  // namespace

// The status corner is brought up to date and the screen shown before every look for
// a key, also when one is already waiting: a session whose keys come faster than the
// idle loop (a key script, a paste) still sees the clock and the indicators.
namespace {
// Set once by the frame; it belongs to the running program, not to its data.
void (*g_key_wait_hook)() = nullptr;
}  // namespace

void set_key_wait_hook(void (*hook)()) {
  g_key_wait_hook = hook;
}

void wait_for_key() {
  if (g_key_wait_hook != nullptr) g_key_wait_hook();
  platform::Console* c = console();
  for (;;) {
    update_lock_indicators(false);
    update_clock();
    present();
    if (c->key_waiting()) break;
  }
  // Columns 1 to 53 are cleared, so the indicators from column 56 on stay. The key itself is still
  // unread here, and the blanked row reaches the display with the next present().
  if (state().MessageShown) {
    write_aside([] {
      state().CurrentAttr = attrs().ClearAttr;
      clear_window(24, 1, 24, 53);
      state().MessageShown = false;
    });
  }
}

// Bypasses wait_for_key, so a message on row 24 stays. Mouse and paste words are not filtered out
// but come back as kKeyMouse and kKeyPaste.
uint16_t poll_key() {
  platform::Console* c = console();
  if (c == nullptr || !c->key_ready()) return 0;
  return key_code_from_bios(c->read_key());
}

uint16_t read_event(bool wheel_pages) {
  using Kind = platform::MouseEvent::Kind;
  for (;;) {
    wait_for_key();
    platform::Console* c = console();
    const uint16_t key = key_code_from_bios(c->read_key());
    // Pasted text leaves here too, as kKeyPaste; what follows deals with the mouse alone, and
    // events that mean nothing go round the loop to wait again.
    if (key != kKeyMouse) return key;
    const platform::MouseEvent m = c->mouse_event();
    switch (m.kind) {
      case Kind::wheel_up:
      case Kind::wheel_down:
        if (wheel_pages) return m.kind == Kind::wheel_up ? kKeyPgUp : kKeyPgDn;
        break;
      case Kind::click:
        if (m.row == platform::kScreenRows) {
          if (const uint16_t f = key_bar_key_at(m.row, m.col); f != 0) return f;
          break;  // the bar's gaps and unoffered keys are no target
        }
        return kKeyMouse;
      case Kind::double_click:
        // Its first press was a click already: on the key bar that pressed the key.
        if (m.row != platform::kScreenRows) return kKeyMouse;
        break;
      case Kind::none:
        break;
    }
  }
}

// Passing false keeps the wheel from posing as PgUp or PgDn, while the real keys still come
// through.
uint16_t read_key() {
  for (;;) {
    const uint16_t key = read_event(false);
    if (key != kKeyMouse && key != kKeyPaste) return key;
  }
}

platform::MouseEvent mouse() {
  return console()->mouse_event();
}

std::string pasted() {
  return console()->pasted_text();
}

uint16_t key_bar_key_at(int row, int col) {
  if (row != platform::kScreenRows || col < 1 || col > platform::kScreenCols) return 0;
  // Integer division gives the slot: columns 1 to 8 are 0 (F1), column 17 gives 16 / 8 = 2 (F3),
  // column 80 gives 9 (F10).
  const int k = (col - 1) / 8;
  return key_bar_label(k) != 0 ? static_cast<uint16_t>(kKeyF1 + k) : 0;
}

void set_key_context(const KeyContext& keys) {
  state().keys = keys;
}

void set_key_bar(const uint8_t (&labels)[10]) {
  // The parameter is a reference to an array of ten, so sizeof is the 10 bytes of the bar and not
  // the size of a pointer.
  std::memcpy(state().keys.FunctionKeyBar, labels, sizeof labels);
}

const KeyContext& key_context() {
  return state().keys;
}

int key_bar_label(int key_index) {
  // A bad index or a label number of 24 or more becomes 0, which keeps the lookup in KeyLabels
  // within its table.
  const uint8_t n = key_index >= 0 && key_index < 10 ? state().keys.FunctionKeyBar[key_index] : 0;
  return n < 24 ? n : 0;
}

void draw_key_bar() {
  for (int k = 1; k <= 10; ++k) {
    // Eight columns a key: F1 starts at column 1, F10 at 73 with its label in 75 to 80. The
    // remainder by 10 shows F10 as "F0".
    const int c = 8 * (k - 1) + 1;
    state().CurrentAttr = attrs().TitleAttr;
    put_char(25, c, 'F');
    put_char(25, c + 1, static_cast<uint8_t>('0' + k % 10));
    state().CurrentAttr = attrs().EditFieldAttr;
    put_text(25, c + 2, KeyLabels[key_bar_label(k - 1)]);
  }
}

void update_lock_indicators(bool force) {
  platform::Console* c = console();
  const uint16_t word = c->shift_state();
  // The whole word is compared, so a change in some other bit redraws as well. `force` is for when
  // the indicators were wiped but the state is unchanged.
  if (word == state().last_shift_state && !force) return;
  write_aside([word] {
    state().last_shift_state = word;
    state().CurrentAttr = attrs().TitleAttr;
    put_text(24, 60, (word & kCapsLockBit) != 0 ? "CAPS" : "    ");
    put_text(24, 56, (word & kNumLockBit) != 0 ? "NUM" : "   ");
  });
}

void update_clock() {
  char time[9] = {};
  platform::machine().clock.time_text(time);
  // Cutting after the minutes makes the comparison fail once a minute instead of once a second.
  // The date is drawn in the same step, so it changes along with the time at midnight.
  time[5] = '\0';
  if (std::strcmp(time, state().last_time) == 0) return;
  write_aside([&time] {
    std::memcpy(state().last_time, time, sizeof state().last_time);
    char date[9] = {};
    platform::machine().clock.date_text(date);
    date[8] = '\0';
    state().CurrentAttr = attrs().BrightTextAttr;
    put_text(1, 66, date);
    put_text(1, 75, time);
  });
}

const char* shown_time() {
  return state().last_time;
}

void forget_shown_time() {
  // An empty text differs from the current time, so update_clock draws both date and time again.
  state().last_time[0] = '\0';
}

int menu_position() {
  return state().MenuPosition;
}

void set_menu_position(int item) {
  state().MenuPosition = item;
}

char* hold_question(const char* question) {
  char* held = state().question;
  std::strncpy(held, question, sizeof state().question - 1);
  // strncpy adds no NUL when the question fills the 80 characters.
  held[sizeof state().question - 1] = '\0';
  return held;
}

// Drawn without write_aside, so the cursor is left on column 67 of row 24.
int show_insert_mode(bool insert_off) {
  if (!insert_off) {
    state().CurrentAttr = attrs().TitleAttr;
    put_text(24, 65, "INS");
  } else {
    state().CurrentAttr = attrs().ClearAttr;
    put_text(24, 65, "   ");
  }
  return insert_off ? 0 : 1;
}

bool is_exit_key(uint16_t key) {
  // Unused slots of ExitKeyList are 0, so key 0 would match them. The character test comes first,
  // so a letter on the list does not end an entry.
  if (key == 0 || is_digit_letter_or_blank(key)) return false;
  for (uint16_t k : state().keys.ExitKeyList) {
    if (k == key) return true;
  }
  return key >= kKeyF1 && key <= kKeyF10 && state().keys.FunctionKeyBar[key - kKeyF1] != 0;
}

}  // namespace screen
