/*
 * Checks a decoder that turns the bytes a terminal sends into 16-bit key words, mouse events and
 * pasted text. Bytes go in through feed(), time passes only through elapse(), and finished words
 * wait in a queue until pop_key() takes them, so the tests need no real clock. A mouse or paste
 * word carries no details itself: last_mouse() or last_paste() is read right after popping it.
 * Tables of byte strings with their expected words cover the sequences, and separate tests cover
 * timing, broken input and size limits.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// The defaults match a fresh run in a non-UTF-8 locale with the keypad sending cursor keys, so a
// table test can call decode() with the bytes alone.
struct Options {
  bool utf8 = false;
  bool keypad_digits = false;
  int gap_ms = -1;  // >= 0: the bytes come one by one, this far apart
};

// Feeds the bytes and lets enough time pass for anything pending to settle.
std::vector<uint16_t> decode(const std::string& bytes, Options o = {}) {
  // A new decoder for each call keeps a half-read sequence or a mode set by one case out of the
  // next one.
  KeyDecoder d;
  d.set_utf8(o.utf8);
  d.set_keypad_digits(o.keypad_digits);
  std::vector<uint16_t> keys;
  for (char c : bytes) {
    // Where plain char is signed, a byte such as 0xE1 would be negative; the cast gives the
    // decoder 0 to 255.
    d.feed(static_cast<uint8_t>(c));
    // A gap of 0 still calls elapse(0). Time also passes after the last byte, before the final
    // settling step.
    if (o.gap_ms >= 0) d.elapse(o.gap_ms);
  }
  // Some input is told apart only by the silence after it: a lone ESC yields 0x011B here and not
  // when it is fed. The time must therefore be no shorter than the escape delay.
  d.elapse(1000);
  while (d.has_key()) keys.push_back(d.pop_key());
  return keys;
}

// Comparing text instead of numbers makes a failed check print the words in hex, as the tables
// write them. An empty list gives an empty string, which is how the tests state that no key came
// out.
std::string hex(const std::vector<uint16_t>& keys) {
  std::string s;
  char buf[8];
  for (uint16_t k : keys) {
    // A 16-bit value takes four digits, a space and the terminating zero, six bytes of the eight.
    std::snprintf(buf, sizeof buf, "%04X ", k);
    s += buf;
  }
  return s;
}

// One byte string that must give exactly one word. The bytes are a C string, so they end at the
// first zero byte and cannot contain one.
struct Case {
  const char* what;
  const char* bytes;
  uint16_t key;
};

// Every key the program reads, as xterm, tmux, rxvt and the Linux console send it.
const Case kSequences[] = {
    {"F1 xterm/tmux", "\033OP", 0x3B00},
    {"F2 xterm", "\033OQ", 0x3C00},
    {"F3 xterm", "\033OR", 0x3D00},
    {"F4 xterm", "\033OS", 0x3E00},
    {"F1 vt220", "\033[11~", 0x3B00},
    {"F4 vt220", "\033[14~", 0x3E00},
    {"F5", "\033[15~", 0x3F00},
    {"F6", "\033[17~", 0x4000},
    {"F7", "\033[18~", 0x4100},
    {"F8", "\033[19~", 0x4200},
    {"F9", "\033[20~", 0x4300},
    {"F10", "\033[21~", 0x4400},
    {"F11", "\033[23~", 0x8500},
    {"F12", "\033[24~", 0x8600},
    {"F1 Linux", "\033[[A", 0x3B00},
    {"F2 Linux", "\033[[B", 0x3C00},
    {"F3 Linux", "\033[[C", 0x3D00},
    {"F4 Linux", "\033[[D", 0x3E00},
    {"F5 Linux", "\033[[E", 0x3F00},
    {"Shift-F1 xterm", "\033[1;2P", 0x5400},
    {"Shift-F4 xterm", "\033[1;2S", 0x5700},
    {"Shift-F5 xterm", "\033[15;2~", 0x5800},
    {"Shift-F10 xterm", "\033[21;2~", 0x5D00},
    {"Shift-F3 Linux/rxvt (F13)", "\033[25~", 0x5600},
    {"Shift-F6 Linux/rxvt", "\033[29~", 0x5900},
    {"Shift-F10 Linux/rxvt", "\033[34~", 0x5D00},
    {"Ctrl-F1 xterm", "\033[1;5P", 0x5E00},
    {"Ctrl-F10 xterm", "\033[21;5~", 0x6700},
    {"Alt-F1 xterm", "\033[1;3P", 0x6800},
    {"Alt-F10 xterm", "\033[21;3~", 0x7100},
    {"Ctrl-F2 old xterm", "\033O5Q", 0x5F00},
    {"Shift-Tab", "\033[Z", 0x0F00},
    {"Up", "\033[A", 0x4800},
    {"Up application", "\033OA", 0x4800},
    {"Down", "\033[B", 0x5000},
    {"Down application", "\033OB", 0x5000},
    {"Right", "\033[C", 0x4D00},
    {"Right application", "\033OC", 0x4D00},
    {"Left", "\033[D", 0x4B00},
    {"Left application", "\033OD", 0x4B00},
    {"Shift-Up xterm", "\033[1;2A", 0x4800},
    {"Shift-Up rxvt", "\033[a", 0x4800},
    {"Home xterm", "\033[H", 0x4700},
    {"Home application", "\033OH", 0x4700},
    {"Home tmux/Linux", "\033[1~", 0x4700},
    {"Home rxvt", "\033[7~", 0x4700},
    {"End xterm", "\033[F", 0x4F00},
    {"End application", "\033OF", 0x4F00},
    {"End tmux/Linux", "\033[4~", 0x4F00},
    {"End rxvt", "\033[8~", 0x4F00},
    {"PgUp", "\033[5~", 0x4900},
    {"PgDn", "\033[6~", 0x5100},
    {"Ins", "\033[2~", 0x5200},
    {"Del", "\033[3~", 0x5300},
    {"Ctrl-End xterm/tmux", "\033[1;5F", 0x7500},
    {"Ctrl-End vt220 form", "\033[4;5~", 0x7500},
    {"Ctrl-End rxvt", "\033[8^", 0x7500},
    {"Ctrl-Home", "\033[1;5H", 0x7700},
    {"Ctrl-Left", "\033[1;5D", 0x7300},
    {"Ctrl-Left rxvt", "\033Od", 0x7300},
    {"Ctrl-Right", "\033[1;5C", 0x7400},
    {"Ctrl-Right rxvt", "\033Oc", 0x7400},
    {"Ctrl-PgUp", "\033[5;5~", 0x8400},
    {"Ctrl-PgDn", "\033[6;5~", 0x7600},
    {"Ctrl-Shift-End counts as Ctrl-End", "\033[1;6F", 0x7500},
    {"Alt-Up xterm", "\033[1;3A", 0x9800},
    {"Alt-Up rxvt (Esc before the sequence)", "\033\033[A", 0x9800},
    {"Alt-F1 rxvt", "\033\033OP", 0x6800},
    {"Alt-F10 rxvt", "\033\033[21~", 0x7100},
    {"Alt-F1 Linux", "\033\033[[A", 0x6800},
    {"Alt-A", "\033a", 0x1E00},
    {"Alt-A shifted", "\033A", 0x1E00},
    {"Alt-Q", "\033q", 0x1000},
    {"Alt-P", "\033p", 0x1900},
    {"Alt-R", "\033r", 0x1300},
    {"Alt-T", "\033t", 0x1400},
    {"Alt-S", "\033s", 0x1F00},
    {"Alt-D", "\033d", 0x2000},
    {"Alt-F", "\033f", 0x2100},
    {"Alt-L", "\033l", 0x2600},
    {"Alt-Z", "\033z", 0x2C00},
    {"Alt-M", "\033m", 0x3200},
    {"Alt-1", "\0331", 0x7800},
    {"Alt-9", "\0339", 0x8000},
    {"Alt-0", "\0330", 0x8100},
    {"Alt-minus", "\033-", 0x8200},
    {"Alt-equals", "\033=", 0x8300},
    {"Alt-Backspace", "\033\177", 0x0E00},
    {"Alt-a as a high-bit byte", "\xE1", 0x1E00},
    {"Alt-1 as a high-bit byte", "\xB1", 0x7800},
    {"Alt-equals as a high-bit byte", "\xBD", 0x8300},
    {"keypad Enter", "\033OM", 0x1C0D},
    {"keypad +", "\033Ok", 0x4E2B},
    {"keypad -", "\033Om", 0x4A2D},
    {"keypad 1 without Num Lock", "\033Oq", 0x4F00},
    {"keypad 8 without Num Lock", "\033Ox", 0x4800},
    {"keypad 0 without Num Lock", "\033Op", 0x5200},
    {"keypad . without Num Lock", "\033On", 0x5300},
};

// The expected side is a list of one word, so a row fails on a wrong key and also when stray bytes
// of its sequence come out as further keys.
TEST(KeyDecoder, DecodesEveryTerminalSequence) {
  for (const Case& c : kSequences) EXPECT_EQ(hex(decode(c.bytes)), hex({c.key})) << c.what;
}

// Runs the same table as the test above, but lets time pass inside the sequences. A decoder that
// settled the ESC too early would give an Esc key followed by the rest as characters.
TEST(KeyDecoder, SequencesSplitIntoSingleBytesDecodeTheSame) {
  // A slow link delivers a sequence a byte at a time, well within the escape delay.
  for (const Case& c : kSequences) {
    Options o;
    o.gap_ms = 5;
    EXPECT_EQ(hex(decode(c.bytes, o)), hex({c.key})) << c.what;
  }
}

// No time passes between the rows, so each sequence must be recognised as complete from its bytes
// alone. An entry that needs the delay to settle, such as Alt-[ from ESC [, would not work in this
// table.
TEST(KeyDecoder, SequencesRunTogetherDecodeOneByOne) {
  std::string all;
  std::vector<uint16_t> expected;
  for (const Case& c : kSequences) {
    all += c.bytes;
    expected.push_back(c.key);
    // The plain x after each sequence shows that the decoder stopped at the right byte: taking one
    // too many loses the 0x2D78, and one too few adds a key before it.
    all += 'x';
    expected.push_back(0x2D78);
  }
  EXPECT_EQ(hex(decode(all)), hex(expected));
}

// For typed characters the high byte names the key and the low byte holds the character: a is
// 0x1E61 and A is 0x1E41, the same key 1E with ASCII 61 or 41. Carriage return and newline both
// give Enter, and both backspace bytes give 0x0E08.
TEST(KeyDecoder, CharacterKeys) {
  const Case cases[] = {
      {"a", "a", 0x1E61},
      {"A", "A", 0x1E41},
      {"1", "1", 0x0231},
      {"+", "+", 0x0D2B},
      {"space", " ", 0x3920},
      {"Enter", "\r", 0x1C0D},
      {"newline", "\n", 0x1C0D},
      {"Backspace DEL", "\177", 0x0E08},
      {"Backspace BS", "\b", 0x0E08},
      {"Tab", "\t", 0x0F09},
      {"Ctrl-A", "\001", 0x1E01},
      {"Esc", "\033", 0x011B},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(decode(c.bytes)), hex({c.key})) << c.what;
}

// The same keypad sequences keep their high byte but gain a character in the low one: ESC O q is
// 0x4F00 by default and 0x4F31, the digit 1, here. Keypad 5, which gives nothing in the default
// mode, becomes 0x4C35, while + is 0x4E2B in both.
TEST(KeyDecoder, KeypadGivesDigitsWithNumLock) {
  Options o;
  o.keypad_digits = true;
  EXPECT_EQ(hex(decode("\033Op\033Oq\033Ou\033Oy\033On\033Ok", o)),
            hex({0x5230, 0x4F31, 0x4C35, 0x4939, 0x532E, 0x4E2B}));
  // The cursor keys still decode.
  EXPECT_EQ(hex(decode("\033OA\033[D", o)), hex({0x4800, 0x4B00}));
}

TEST(KeyDecoder, LoneEscSettlesAfterTheEscapeDelay) {
  KeyDecoder d;
  // -1 means that nothing is pending, so a caller has no deadline to wait for.
  EXPECT_EQ(d.ms_until_settled(), -1);
  d.feed(0x1B);
  EXPECT_FALSE(d.has_key());
  EXPECT_EQ(d.ms_until_settled(), KeyDecoder::kDefaultEscapeDelayMs);
  d.elapse(10);
  EXPECT_FALSE(d.has_key());
  EXPECT_EQ(d.ms_until_settled(), KeyDecoder::kDefaultEscapeDelayMs - 10);
  // With the 10 ms above this adds up to the delay less 1 ms, so the Esc must still be held back.
  // The next single millisecond reaches the delay exactly, and that is enough to settle it.
  d.elapse(KeyDecoder::kDefaultEscapeDelayMs - 11);
  EXPECT_FALSE(d.has_key());
  d.elapse(1);
  ASSERT_TRUE(d.has_key());
  EXPECT_EQ(d.pop_key(), 0x011B);
  EXPECT_EQ(d.ms_until_settled(), -1);
  // A key typed after the Esc settled is a key of its own, not Alt with it.
  d.feed('a');
  EXPECT_EQ(d.pop_key(), 0x1E61);
  EXPECT_FALSE(d.has_key());
}

// Probes the other side of the limit: x arrives 1 ms before the Esc would settle, so both bytes
// become one key, 0x2D00. That is the 0x2D of a plain x with no character in the low byte.
TEST(KeyDecoder, EscFollowedQuicklyIsAlt) {
  KeyDecoder d;
  d.feed(0x1B);
  d.elapse(KeyDecoder::kDefaultEscapeDelayMs - 1);
  d.feed('x');
  EXPECT_EQ(d.pop_key(), 0x2D00);
  EXPECT_FALSE(d.has_key());
}

// ESC [ and ESC O begin longer sequences, so they can be read as Alt-[ and Alt-O only once the
// delay has passed with nothing after them.
TEST(KeyDecoder, EscapesThatSettleWithoutASequence) {
  const Case cases[] = {
      {"Esc Esc", "\033\033", 0},  // checked below: two Esc keys
      {"Alt-[", "\033[", 0x1A00},
      {"Alt-O", "\033O", 0x1800},
  };
  // This input gives two words and the key field holds one, so its 0 is not used and the three
  // rows are checked one by one instead of in a loop.
  EXPECT_EQ(hex(decode(cases[0].bytes)), hex({0x011B, 0x011B}));
  EXPECT_EQ(hex(decode(cases[1].bytes)), hex({cases[1].key}));
  EXPECT_EQ(hex(decode(cases[2].bytes)), hex({cases[2].key}));
  // Of three ESC bytes the first becomes a key of its own and the second turns the Down sequence
  // into Alt-Down, 0xA000. The line below follows the same rule with a character: Esc, then Alt-x.
  EXPECT_EQ(hex(decode("\033\033\033[B")), hex({0x011B, 0xA000}));
  EXPECT_EQ(hex(decode("\033\033x")), hex({0x011B, 0x2D00}));
}

// Swallowing means that the whole sequence vanishes. If the decoder gave up halfway, the remaining
// bytes would appear as typed characters, for example 99~ from the first row.
TEST(KeyDecoder, UnknownSequencesAreSwallowed) {
  const char* unknown[] = {
      "\033[99~",       // no such key
      "\033[?1;2c",     // a device attributes answer
      "\033[<0;10;5m",  // an SGR mouse release
      "\033[I",         // focus in
      "\033[1;2;3;4~",  // too many parameters
      "\033[201~",      // a bracketed paste's end without its start
      "\033[1 q",       // an intermediate byte
      "\033[[Z",        // no Linux F-key
      "\033OZ",         // no SS3 key
      "\033Ou",         // keypad 5 without Num Lock
      "\033[G",         // Linux keypad 5
      "\033\001",       // Esc with a control byte
      "\033[1;5",       // cut short: settles to nothing
  };
  for (const char* u : unknown) {
    std::string bytes = u;
    // substr(1) leaves the leading ESC out of the failure message, so printing it does not start a
    // sequence on the terminal that shows the test output.
    EXPECT_EQ(hex(decode(bytes)), "") << bytes.substr(1);
    // The key after it is untouched (for the cut-short one only after the delay).
    KeyDecoder d;
    for (char c : bytes) d.feed(static_cast<uint8_t>(c));
    // Without this wait the z would arrive while the cut-short ESC [ 1 ; 5 is still open and would
    // be taken as part of it.
    d.elapse(1000);
    d.feed('z');
    EXPECT_EQ(hex({d.pop_key()}), hex({0x2C7A})) << bytes.substr(1);
    EXPECT_FALSE(d.has_key());
  }
}

// An unfinished sequence is dropped without a key when a byte comes that cannot belong to it, and
// that byte keeps its own meaning. A new ESC starts the next sequence, here Up, and a carriage
// return is Enter, after which q is an ordinary key.
TEST(KeyDecoder, AnInterruptedSequenceGivesWayToTheNextOne) {
  EXPECT_EQ(hex(decode("\033[1;\033[A")), hex({0x4800}));
  EXPECT_EQ(hex(decode("\033[1\rq")), hex({0x1C0D, 0x1071}));
}

// Five thousand digits would overflow an integer if they were simply added up, and five thousand
// semicolons would overrun a fixed parameter array. Both sequences must still be read to their
// final byte and give nothing, so that only the q remains.
TEST(KeyDecoder, HugeParametersAreBounded) {
  std::string s = "\033[" + std::string(5000, '9') + ";" + std::string(5000, '7') + "~q";
  EXPECT_EQ(hex(decode(s)), hex({0x1071}));
  EXPECT_EQ(hex(decode("\033[" + std::string(5000, ';') + "Aq")), hex({0x1071}));
}

// A character that arrives as UTF-8 becomes its code page 437 byte with a zero high byte, so
// U+2550 gives 0x00CD. The Alt reading goes first where both are possible: U+00E1 exists in the
// code page, yet it gives Alt-a, 0x1E00.
TEST(KeyDecoder, Utf8Locale) {
  Options o;
  o.utf8 = true;
  // Code page 437 characters arrive as UTF-8.
  EXPECT_EQ(hex(decode("\xE2\x95\x90", o)), hex({0x00CD}));  // ═
  EXPECT_EQ(hex(decode("\xCE\xB1", o)), hex({0x00E0}));      // α
  // xterm's 8-bit meta in UTF-8 mode: Alt-a is U+00E1.
  EXPECT_EQ(hex(decode("\xC3\xA1", o)), hex({0x1E00}));
  EXPECT_EQ(hex(decode("\xC2\xBD", o)), hex({0x8300}));  // U+00BD: Alt-equals
  // A raw high-bit byte that starts no sequence is still Alt.
  EXPECT_EQ(hex(decode("\xE1", o)), hex({0x1E00}));
  // 0xE1 could begin a three-byte character, so it is held until the next byte. As x cannot
  // continue it, 0xE1 less the high bit is 0x61, giving Alt-a, and x is decoded as a key of its
  // own.
  EXPECT_EQ(hex(decode("\xE1x", o)), hex({0x1E00, 0x2D78}));
  // 0xB1 can only continue a UTF-8 character, not start one, so it counts as Alt with 0x31, the
  // digit 1.
  EXPECT_EQ(hex(decode("\xB1", o)), hex({0x7800}));
  // Characters code page 437 lacks, surrogates and overlong forms give no key.
  EXPECT_EQ(hex(decode("\xE2\x82\xAC", o)), "");                  // €
  EXPECT_EQ(hex(decode("\xED\xA0\x80", o)), "");                  // a surrogate
  EXPECT_EQ(hex(decode("\xE0\x80\xAF", o)), "");                  // overlong '/'
  // All four bytes must be consumed as one character without a key; read singly, they would look
  // like Alt keys in front of the q.
  EXPECT_EQ(hex(decode("\xF0\x9F\x98\x80q", o)), hex({0x1071}));  // emoji, then q
  // Split across reads within the delay.
  o.gap_ms = 5;
  EXPECT_EQ(hex(decode("\xE2\x95\x90", o)), hex({0x00CD}));
}

// Covers modifiers that are known apart from the byte stream and applied to a word already
// decoded. A key with no word for the combination comes back unchanged, such as Shift with End or
// Ctrl with Tab. The function keys move by a fixed step in the high byte: F10 is 0x44, plus 0x23
// is 0x67 for Ctrl, plus 0x19 is 0x5D for Shift.
TEST(KeyDecoder, ModifiersReadSeparately) {
  struct M {
    uint16_t key, with_ctrl, with_shift;
  };
  const M cases[] = {
      {bios::kEnd, bios::kCtrlEnd, bios::kEnd},
      {bios::kHome, bios::kCtrlHome, bios::kHome},
      {bios::kLeft, bios::kCtrlLeft, bios::kLeft},
      {bios::kRight, bios::kCtrlRight, bios::kRight},
      {bios::kPgUp, bios::kCtrlPgUp, bios::kPgUp},
      {bios::kPgDn, bios::kCtrlPgDn, bios::kPgDn},
      {bios::kTab, bios::kTab, bios::kShiftTab},
      {bios::kF1, bios::kCtrlF1, bios::kShiftF1},
      {0x4400, 0x6700, 0x5D00},  // F10
      {0x1E61, 0x1E61, 0x1E61},  // a character stays itself
  };
  for (const M& m : cases) {
    EXPECT_EQ(bios_with_ctrl(m.key), m.with_ctrl) << std::hex << m.key;
    EXPECT_EQ(bios_with_shift(m.key), m.with_shift) << std::hex << m.key;
  }
}

// Upper and lower case share a high byte, 0x10 for q and Q. A character with no key assigned, such
// as 0x82, gets a zero high byte, and bios_alt_key() returns 0 when there is no Alt word for its
// argument.
TEST(KeyDecoder, BiosKeysForCharactersAndAlt) {
  EXPECT_EQ(bios_key_for_char('q'), 0x1071);
  EXPECT_EQ(bios_key_for_char('Q'), 0x1051);
  EXPECT_EQ(bios_key_for_char('0'), 0x0B30);
  EXPECT_EQ(bios_key_for_char('/'), 0x352F);
  EXPECT_EQ(bios_key_for_char(0x82), 0x0082);  // é, typed on the numeric pad
  EXPECT_EQ(bios_alt_key('x'), 0x2D00);
  EXPECT_EQ(bios_alt_key('='), 0x8300);
  EXPECT_EQ(bios_alt_key(0x01), 0);
}

// Mouse reports as terminals send them: SGR (1006) and the older X10 form, whose
// three bytes are button, column and row plus 32.
struct MouseCase {
  const char* what;
  std::string bytes;
  // Events are written as kind, row, column, while the reports send the column first: ESC [ < 0 ;
  // 12 ; 5 M is a click at row 5, column 12.
  std::vector<MouseEvent> events;  // in order; each came as one bios::kMouse word
};

using MK = MouseEvent::Kind;

// Returns the mouse events in order and appends the remaining words to others, which may be null
// if the caller does not need them.
std::vector<MouseEvent> mouse_events(const std::string& bytes, std::vector<uint16_t>* others) {
  KeyDecoder d;
  // All bytes go in before the first pop, with no time between them. Two presses on one cell
  // therefore count as a double click, and last_mouse() has to describe the word just popped, not
  // the newest report.
  for (char c : bytes) d.feed(static_cast<uint8_t>(c));
  d.elapse(1000);
  std::vector<MouseEvent> events;
  while (d.has_key()) {
    const uint16_t k = d.pop_key();
    if (k == bios::kMouse)
      events.push_back(d.last_mouse());
    else if (others != nullptr)
      others->push_back(k);
  }
  return events;
}

TEST(KeyDecoder, MouseReports) {
  // Only left presses and the vertical wheel produce events. The button number carries flags: 4 is
  // Shift, 32 movement and 64 the wheel, so 64 is wheel up and 65 wheel down. In the X10 rows 32
  // is added to every number: byte 96 is button 64, and 32 + 12 is column 12.
  const MouseCase cases[] = {
      {"SGR left press", "\033[<0;12;5M", {{MK::click, 5, 12}}},
      {"SGR release alone is nothing", "\033[<0;12;5m", {}},
      {"SGR press and release", "\033[<0;1;1M\033[<0;1;1m", {{MK::click, 1, 1}}},
      {"SGR right and middle buttons", "\033[<2;3;4M\033[<1;3;4M", {}},
      {"SGR drag", "\033[<32;3;4M", {}},
      {"SGR wheel up", "\033[<64;40;10M", {{MK::wheel_up, 10, 40}}},
      {"SGR wheel down", "\033[<65;40;10M", {{MK::wheel_down, 10, 40}}},
      {"SGR wheel sideways", "\033[<66;40;10M", {}},
      {"SGR shift+click still a click", "\033[<4;7;8M", {{MK::click, 8, 7}}},
      {"SGR wide coordinates", "\033[<0;300;200M", {{MK::click, 200, 300}}},
      {"SGR column 0 is no cell", "\033[<0;0;5M", {}},
      {"SGR too few numbers", "\033[<0;5M", {}},
      {"SGR too many numbers", "\033[<0;5;6;7M", {}},
      {"SGR other final byte", "\033[<0;5;6X", {}},
      {"SGR double click",
       "\033[<0;9;9M\033[<0;9;9m\033[<0;9;9M\033[<0;9;9m",
       {{MK::click, 9, 9}, {MK::double_click, 9, 9}}},
      {"SGR two clicks on two cells",
       "\033[<0;9;9M\033[<0;10;9M",
       {{MK::click, 9, 9}, {MK::click, 9, 10}}},
      {"SGR a third click starts again",
       "\033[<0;9;9M\033[<0;9;9M\033[<0;9;9M",
       {{MK::click, 9, 9}, {MK::double_click, 9, 9}, {MK::click, 9, 9}}},
      {"X10 left press",
       std::string("\033[M") + char(32) + char(32 + 12) + char(32 + 5),
       {{MK::click, 5, 12}}},
      {"X10 release", std::string("\033[M") + char(32 + 3) + char(33) + char(33), {}},
      {"X10 wheel",
       std::string("\033[M") + char(96) + char(33) + char(34) + "\033[M" + char(97) + char(33) +
           char(34),
       {{MK::wheel_up, 2, 1}, {MK::wheel_down, 2, 1}}},
      {"X10 cut short", "\033[M ", {}},
  };
  for (const MouseCase& c : cases) {
    std::vector<uint16_t> others;
    EXPECT_EQ(mouse_events(c.bytes, &others), c.events) << c.what;
    // A report that gives no event must not leave its digits behind as typed keys either.
    EXPECT_TRUE(others.empty()) << c.what << ": " << hex(others);
  }
}

// The digits and letters of the report must not leak into the typing around it, and the keys keep
// their order: a, b, F1.
TEST(KeyDecoder, KeysAroundMouseReportsStayKeys) {
  std::vector<uint16_t> others;
  const auto events = mouse_events("a\033[<0;2;3Mb\033OP", &others);
  EXPECT_EQ(events, (std::vector<MouseEvent>{{MK::click, 3, 2}}));
  EXPECT_EQ(others, (std::vector<uint16_t>{0x1E61, 0x3062, 0x3B00}));
}

// Esc pressed just before a click or a paste (within the escape delay) stays the Esc
// key: the mouse and pastes come with no Alt.
TEST(KeyDecoder, EscJustBeforeAMouseReportOrAPasteIsTheEscKey) {
  // Before a cursor key a second ESC means Alt, as in the Alt-Up row of the table. Before a mouse
  // report it has to come out as a separate word, and the click is still recognised.
  std::vector<uint16_t> others;
  EXPECT_EQ(mouse_events("\033\033[<0;76;25M", &others),
            (std::vector<MouseEvent>{{MK::click, 25, 76}}));
  EXPECT_EQ(others, (std::vector<uint16_t>{bios::kEsc}));
  // mouse_events() appends to the list, so the Esc of the first check has to be removed.
  others.clear();
  EXPECT_EQ(mouse_events(std::string("\033\033[M") + char(32) + char(33) + char(33), &others),
            (std::vector<MouseEvent>{{MK::click, 1, 1}}));
  EXPECT_EQ(others, (std::vector<uint16_t>{bios::kEsc}));
  KeyDecoder d;
  for (char c : std::string("\033\033[200~a\033[201~")) d.feed(static_cast<uint8_t>(c));
  // The Esc was pressed first, so its word must leave the queue before the paste.
  EXPECT_EQ(d.pop_key(), bios::kEsc);
  EXPECT_EQ(d.pop_key(), bios::kPaste);
  EXPECT_EQ(d.last_paste(), "a");
}

TEST(KeyDecoder, ClicksApartInTimeAreNoDoubleClick) {
  KeyDecoder d;
  const std::string press = "\033[<0;9;9M";
  std::vector<MK> kinds;
  // Each gap is the time before a press, measured from the one before. 100 ms makes a double
  // click; exactly kDoubleClickMs is already too long and starts a new click, which the press 10
  // ms later completes.
  for (int gap : {0, 100, KeyDecoder::kDoubleClickMs, 10}) {
    // The gap is passed in two parts, so the decoder must add up the time over several calls.
    // Subtracting the first half keeps the sum exact for an odd gap as well.
    d.elapse(gap / 2);
    d.elapse(gap - gap / 2);
    for (char c : press) d.feed(static_cast<uint8_t>(c));
    while (d.has_key())
      if (d.pop_key() == bios::kMouse) kinds.push_back(d.last_mouse().kind);
  }
  EXPECT_EQ(kinds, (std::vector<MK>{MK::click, MK::double_click, MK::click, MK::double_click}));
}

// Bracketed paste: the text between ESC [ 200 ~ and ESC [ 201 ~ is one bios::kPaste
// word, never keys.
struct PasteCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> pastes;
  std::vector<uint16_t> keys;  // the other keys
  bool utf8 = false;
};

TEST(KeyDecoder, BracketedPaste) {
  // Each carriage return and each newline becomes one newline, so a CR LF pair gives two. Tabs
  // stay, while ESC, other control bytes and characters that cannot be shown become a zero byte.
  // Expected texts holding such a zero are built with an explicit length, because a plain literal
  // would end there.
  const PasteCase cases[] = {
      {"plain text", "\033[200~123-45-6789\033[201~", {"123-45-6789"}, {}},
      {"keys before and after", "a\033[200~xy\033[201~b", {"xy"}, {0x1E61, 0x3062}},
      {"line breaks", "\033[200~12\r\n34\n\033[201~", {"12\n\n34\n"}, {}},
      {"escape sequences are text",
       "\033[200~\033OP\033[21~1\033[201~",
       {std::string("\0OP\0[21~1", 9)},
       {}},
      {"a mark cut short is text", "\033[200~\033[20x\033[201~", {std::string("\0[20x", 5)}, {}},
      {"the end mark after an Esc", "\033[200~\033\033[201~", {std::string("\0", 1)}, {}},
      {"tabs and control bytes",
       "\033[200~a\tb\001\177\033[201~",
       {std::string("a\tb\0\0", 5)},
       {}},
      {"empty", "\033[200~\033[201~", {""}, {}},
      {"an end mark alone is nothing", "\033[201~", {}, {}},
      {"UTF-8 in a UTF-8 locale",
       "\033[200~\xC3\xA9\xE2\x96\x91z\033[201~",
       {"\x82\xB0z"},
       {},
       true},
      {"UTF-8 cut short", "\033[200~\xC2z\033[201~", {std::string("\0z", 2)}, {}, true},
      {"a character code page 437 lacks",
       "\033[200~\xE2\x82\xACz\033[201~",
       {std::string("\0z", 2)},
       {},
       true},
      {"high bytes outside UTF-8", "\033[200~\xC2\xA7\033[201~", {std::string("\0\0", 2)}, {}},
      {"two pastes", "\033[200~a\033[201~\033[200~b\033[201~", {"a", "b"}, {}},
  };
  for (const PasteCase& c : cases) {
    KeyDecoder d;
    d.set_utf8(c.utf8);
    for (char ch : c.bytes) d.feed(static_cast<uint8_t>(ch));
    std::vector<std::string> pastes;
    std::vector<uint16_t> keys;
    while (d.has_key()) {
      const uint16_t k = d.pop_key();
      if (k == bios::kPaste)
        pastes.push_back(d.last_paste());
      else
        keys.push_back(k);
    }
    EXPECT_EQ(pastes, c.pastes) << c.what;
    EXPECT_EQ(keys, c.keys) << c.what << ": " << hex(keys);
    // No time passes in this test, so -1 shows that the end mark itself closes the paste and
    // leaves nothing waiting.
    EXPECT_EQ(d.ms_until_settled(), -1) << c.what;
  }
}

// A lost end mark must not swallow the typing that follows for good. The paste closes once
// kPasteQuietMs passes without a byte and delivers the text collected so far.
TEST(KeyDecoder, PasteWithoutItsEndMarkEndsAfterQuiet) {
  KeyDecoder d;
  for (char c : std::string("\033[200~abc")) d.feed(static_cast<uint8_t>(c));
  EXPECT_FALSE(d.has_key());
  // The full quiet time is left although nine bytes have been fed, and the much-used escape delay
  // does not apply inside a paste.
  EXPECT_EQ(d.ms_until_settled(), KeyDecoder::kPasteQuietMs);
  d.elapse(KeyDecoder::kPasteQuietMs - 1);
  EXPECT_FALSE(d.has_key());
  d.elapse(1);
  ASSERT_EQ(d.pop_key(), bios::kPaste);
  EXPECT_EQ(d.last_paste(), "abc");
  d.feed('q');
  EXPECT_EQ(d.pop_key(), 0x1071);  // typing after it is keys again
}

TEST(KeyDecoder, PasteIsBounded) {
  KeyDecoder d;
  for (char c : std::string("\033[200~")) d.feed(static_cast<uint8_t>(c));
  // Feeds 100 characters more than the limit. The surplus is dropped, not turned into keys ahead
  // of the paste, and the end mark must still be recognised after the text is full.
  for (size_t i = 0; i < KeyDecoder::kMaxPaste + 100; ++i) d.feed('7');
  for (char c : std::string("\033[201~")) d.feed(static_cast<uint8_t>(c));
  ASSERT_EQ(d.pop_key(), bios::kPaste);
  EXPECT_EQ(d.last_paste().size(), KeyDecoder::kMaxPaste);
}

}  // namespace
}  // namespace platform
