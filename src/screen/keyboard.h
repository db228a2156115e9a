#pragma once
// KeyCodes, the idle loop (clock, lock indicators, clearing a message) and the
// function-key bar.
#include <cstdint>
#include <string>

#include "platform/key_decoder.h"
namespace screen {

// What the active screen offers: the labels of F1..F10, the keys that end an entry or
// a menu, and how the line editor ends an entry. Set whole by set_key_context.
struct KeyContext {
  uint8_t FunctionKeyBar[10] = {};  // KeyLabels number on F1..F10; 0: not offered
  uint16_t ExitKeyList[20] = {};
  bool page_keys = false;   // PgUp/PgDn end input (the form editor's pages)
  uint16_t finish_key = 0;  // returned when the last field of a dialog is left forward
};

// KeyCodes the program uses.
enum KeyCode : uint16_t {
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEsc = 27,
  kKeyPlus = 43,
  kKeyShiftTab = 137,
  kKeyAltR = 141,
  kKeyAltT = 142,
  kKeyAltS = 153,
  kKeyAltD = 154,
  kKeyAltF = 155,
  kKeyF1 = 181,
  kKeyF2 = 182,
  kKeyF3 = 183,
  kKeyF4 = 184,
  kKeyF5 = 185,
  kKeyF6 = 186,
  kKeyF7 = 187,
  kKeyF8 = 188,
  kKeyF9 = 189,
  kKeyF10 = 190,
  kKeyHome = 193,
  kKeyUp = 194,
  kKeyPgUp = 195,
  kKeyLeft = 197,
  kKeyRight = 199,
  kKeyEnd = 201,
  kKeyDown = 202,
  kKeyPgDn = 203,
  kKeyIns = 204,
  kKeyDel = 205,
  kKeyCtrlLeft = 237,
  kKeyCtrlRight = 238,
  kKeyAltF1 = 226,
  kKeyCtrlEnd = 239,
  kKeyAlt1 = 242,  // Alt-1..Alt-9, Alt-0, Alt-minus, Alt-equals: 242..253
  kKeyAltEquals = 253,
  // No key of the PC: a click or double click of the mouse (mouse() says where) and
  // pasted text (pasted()), which only read_event gives.
  kKeyMouse = 0x100,
  kKeyPaste = 0x101,
};

// Converts a BIOS key (low byte character, high byte scan code) to a KeyCode: the
// character, or 122 + the scan code for a key without one (scan codes above 132 as
// they are).
constexpr uint16_t key_code_from_bios(uint16_t bios_key) {
  if (bios_key == platform::bios::kMouse) return kKeyMouse;
  if (bios_key == platform::bios::kPaste) return kKeyPaste;
  const uint16_t ch = bios_key & 0xFF;
  const uint16_t scan = bios_key >> 8;
  if (ch != 0) return ch;
  return scan <= 132 ? static_cast<uint16_t>(122 + scan) : scan;
}

// The program's keys beside the BIOS words the platform names them by (its key
// scripts and the terminal's key decoder deliver these): one vocabulary, checked
// against key_code_from_bios when this header is compiled.
struct KeyWord {
  KeyCode code;
  uint16_t bios;
};
inline constexpr KeyWord kKeyWords[] = {
    {kKeyEsc, platform::bios::kEsc},
    {kKeyBackspace, platform::bios::kBackspace},
    {kKeyTab, platform::bios::kTab},
    {kKeyShiftTab, platform::bios::kShiftTab},
    {kKeyEnter, platform::bios::kEnter},
    {kKeyF1, platform::bios::kF1},
    {kKeyHome, platform::bios::kHome},
    {kKeyUp, platform::bios::kUp},
    {kKeyPgUp, platform::bios::kPgUp},
    {kKeyLeft, platform::bios::kLeft},
    {kKeyRight, platform::bios::kRight},
    {kKeyEnd, platform::bios::kEnd},
    {kKeyDown, platform::bios::kDown},
    {kKeyPgDn, platform::bios::kPgDn},
    {kKeyIns, platform::bios::kIns},
    {kKeyDel, platform::bios::kDel},
    {kKeyAltF1, platform::bios::kAltF1},
    {kKeyCtrlLeft, platform::bios::kCtrlLeft},
    {kKeyCtrlRight, platform::bios::kCtrlRight},
    {kKeyCtrlEnd, platform::bios::kCtrlEnd},
    {kKeyAlt1, platform::bios::kAlt1},
    {kKeyMouse, platform::bios::kMouse},
    {kKeyPaste, platform::bios::kPaste},
};

// The BIOS word the keyboard reads as `key`: the platform's word for it where it
// names one, else a character key as its character alone and any other key as 0
// and its scan code.
constexpr uint16_t bios_key_of(KeyCode key) {
  for (const KeyWord& w : kKeyWords)
    if (w.code == key) return w.bios;
  return key < 128 ? static_cast<uint16_t>(key) : static_cast<uint16_t>((key - 122) << 8);
}

constexpr bool key_words_agree() {
  for (const KeyWord& w : kKeyWords)
    if (key_code_from_bios(w.bios) != w.code) return false;
  return true;
}
static_assert(key_words_agree(), "a BIOS word of the platform is read as another key");

// Waits through wait_for_key and returns the next key as a KeyCode. The mouse and
// pastes are passed over, but for a click on a label of the key bar (row 25), which is
// that function key.
uint16_t read_key();
// As read_key, for the screens that answer the mouse and pasting: a click or double
// click elsewhere is kKeyMouse (mouse() tells where), pasted text kKeyPaste (pasted()).
// The wheel is PgUp and PgDn where `wheel_pages`, else passed over.
uint16_t read_event(bool wheel_pages);
// The mouse event of the kKeyMouse read_event gave last, and the text of its kKeyPaste.
platform::MouseEvent mouse();
std::string pasted();
// The function key whose key-bar label is at the cell (F1..F10 on row 25, eight columns
// each), or 0 when there is none or it is not offered.
uint16_t key_bar_key_at(int row, int col);
// Returns when a key is waiting, without reading it. Before every look for a key the
// lock indicators and the clock are brought up to date and the screen is presented;
// a message shown on row 24 is cleared once the key is there.
void wait_for_key();
// Called at the start of every wait_for_key, before the screen is presented (null:
// nothing): the frame shows there what a lower room noted meanwhile, a work-file fault.
void set_key_wait_hook(void (*hook)());
// For busy loops (printing): the KeyCode of a key that is already waiting, read and
// taken; 0 when none. Never waits and does no idle work, so it may be asked before
// every byte.
uint16_t poll_key();
// The key context of the screen about to read keys, replacing the whole context
// before it (the bar is drawn by draw_key_bar).
void set_key_context(const KeyContext& keys);
// Only the labels of F1..F10, the rest of the context kept.
void set_key_bar(const uint8_t (&labels)[10]);
const KeyContext& key_context();
void draw_key_bar();
// The KeyLabels number offered on F1..F10 (key_index 0..9); 0 when none.
int key_bar_label(int key_index);
void update_lock_indicators(bool force);
void update_clock();
// The time "HH:MM" the clock last showed on row 1; empty before it was first drawn.
const char* shown_time();
// The next look for a key draws the clock again (the screen under it was cleared).
void forget_shown_time();
// The item a menu picker opens on (0: its first item); a picker leaves it on the
// item last chosen.
int menu_position();
void set_menu_position(int item);
// Keeps a copy of a question (cut to 80 characters) for the label that asks it, which
// may be shorter in the screen file; the copy lasts until the next question.
char* hold_question(const char* question);
// Returns 1 when insert mode is on (insert_off false).
int show_insert_mode(bool insert_off);
// Not a digit, letter or blank, and on the ExitKeyList or an offered F1..F10.
bool is_exit_key(uint16_t key);

// Six-character labels and help texts by label number 0..23.
extern const char* const KeyLabels[24];
extern const char* const KeyHelpTexts[24];

}  // namespace screen
