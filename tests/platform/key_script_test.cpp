/*
 * Checks that parse_key_script turns script text, one item to a line, into the ordered items of a
 * KeyScript, and that key_for_name maps key names to 16-bit BIOS key codes. The tests pass literal
 * text through the parser and then compare item fields such as kind, line, keys, repeat, value and
 * text. Refused scripts must give false, an error that names the line, and no items. Accepted
 * limits and the first values beyond them sit in separate tests, so a changed limit touches both.
 * The tests share no state.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

#include "platform/key_decoder.h"

namespace platform {
namespace {

using Kind = ScriptItem::Kind;

TEST(KeyScript, ParsesEveryItem) {
  const char* text =
      "# a comment\n"
      "\n"
      "type Ab 1\n"
      "key Enter\n"
      "   key down x3\r\n"
      "screen\n"
      "attrs\n"
      "date 03/15/92\n"
      "time 23:59:01\n"
      "shift 60\n"
      "shift 0x20\n"
      "memory 4096\n"
      "\t# an indented comment\n"
      "KEY F10";  // no newline at the end
  KeyScript s;
  std::string error;
  ASSERT_TRUE(parse_key_script(text, s, error)) << error;
  ASSERT_EQ(s.items.size(), 11u);

  EXPECT_EQ(s.items[0].kind, Kind::keys);
  EXPECT_EQ(s.items[0].line, 3);
  // A code holds the scan code in its high byte and the character in its low byte: 'A' is 0x1E
  // with 0x41. The blank between "Ab" and "1" is a typed key too, 0x3920.
  EXPECT_EQ(s.items[0].keys, (std::vector<uint16_t>{0x1E41, 0x3062, 0x3920, 0x0231}));
  EXPECT_EQ(s.items[0].repeat, 1);

  EXPECT_EQ(s.items[1].keys, std::vector<uint16_t>{bios::kEnter});
  EXPECT_EQ(s.items[2].keys, std::vector<uint16_t>{bios::kDown});
  // The count is kept beside a single key and not expanded into three. This line also has leading
  // blanks and a carriage return before its newline, and neither may end up in the name or the
  // count.
  EXPECT_EQ(s.items[2].repeat, 3);
  EXPECT_EQ(s.items[2].line, 5);

  EXPECT_EQ(s.items[3].kind, Kind::screen);
  EXPECT_EQ(s.items[4].kind, Kind::attrs);
  EXPECT_EQ(s.items[5].kind, Kind::date);
  EXPECT_EQ(s.items[5].text, "03/15/92");
  EXPECT_EQ(s.items[6].kind, Kind::time);
  EXPECT_EQ(s.items[6].text, "23:59:01");
  EXPECT_EQ(s.items[7].kind, Kind::shift);
  // Shift values are read as hexadecimal with or without the 0x prefix, so "60" means 0x60 (96).
  // Memory differs: a plain 4096 is decimal and needs the prefix to be hexadecimal.
  EXPECT_EQ(s.items[7].value, 0x60u);
  EXPECT_EQ(s.items[8].value, 0x20u);
  EXPECT_EQ(s.items[9].kind, Kind::memory);
  EXPECT_EQ(s.items[9].value, 4096u);
  EXPECT_EQ(s.items[10].keys, std::vector<uint16_t>{0x4400});
  EXPECT_EQ(s.items[10].line, 14);
}

TEST(KeyScript, BusyKeysAreMarked) {
  KeyScript s;
  std::string error;
  ASSERT_TRUE(parse_key_script("key Esc\nBUSY esc\ntype x\n", s, error)) << error;
  ASSERT_EQ(s.items.size(), 3u);
  EXPECT_FALSE(s.items[0].busy);
  EXPECT_TRUE(s.items[1].busy);
  // A busy key keeps the kind of an ordinary key, so code that looks at kind alone can't tell them
  // apart; the flag must be read as well.
  EXPECT_EQ(s.items[1].kind, Kind::keys);
  EXPECT_EQ(s.items[1].keys, std::vector<uint16_t>{bios::kEsc});
  EXPECT_FALSE(s.items[2].busy);
}

// A key typed while the program waits for another program is neither a busy key nor
// an ordinary one.
TEST(KeyScript, WaitKeysAreMarked) {
  KeyScript s;
  std::string error;
  ASSERT_TRUE(parse_key_script("wait Esc\nbusy Esc\nkey Esc\n", s, error)) << error;
  ASSERT_EQ(s.items.size(), 3u);
  EXPECT_TRUE(s.items[0].waiting);
  EXPECT_FALSE(s.items[0].busy);
  EXPECT_EQ(s.items[0].keys, std::vector<uint16_t>{bios::kEsc});
  EXPECT_FALSE(s.items[1].waiting);
  EXPECT_FALSE(s.items[2].waiting);
  EXPECT_FALSE(parse_key_script("wait\n", s, error));
  EXPECT_EQ(error, "key script line 1: wait takes one key name");
}

TEST(KeyScript, TypeKeepsBlanksAndTakesCodePage437Characters) {
  KeyScript s;
  std::string error;
  ASSERT_TRUE(parse_key_script("type  two  \ntype \xE2\x95\x90\xC3\xA9\n", s, error)) << error;
  ASSERT_EQ(s.items.size(), 2u);
  // Just one blank after "type" is the separator. The rest belongs to the text: one blank, three
  // letters and two trailing blanks make six keys.
  ASSERT_EQ(s.items[0].keys.size(), 6u);  // " two  "
  EXPECT_EQ(s.items[0].keys[0], bios::kSpace);
  EXPECT_EQ(s.items[0].keys[5], bios::kSpace);
  // UTF-8 input becomes one code page 437 byte per character: E2 95 90 gives CD and C3 A9 gives
  // 82. The scan code in the high byte is zero for these.
  EXPECT_EQ(s.items[1].keys, (std::vector<uint16_t>{0x00CD, 0x0082}));  // ═ é
}

TEST(KeyScript, KeyNames) {
  struct Name {
    const char* name;
    uint16_t key;
  };
  // Names match in any letter case. Codes can't all be computed from a neighbour: F1 to F10 run
  // from 0x3B00 to 0x4400, but F11 jumps to 0x8500, and Alt-0 follows Alt-9 instead of preceding
  // Alt-1.
  const Name names[] = {
      {"Enter", 0x1C0D},     {"Esc", 0x011B},        {"Tab", 0x0F09},    {"Shift-Tab", 0x0F00},
      {"Backspace", 0x0E08}, {"Space", 0x3920},      {"F1", 0x3B00},     {"F5", 0x3F00},
      {"F10", 0x4400},       {"Home", 0x4700},       {"End", 0x4F00},    {"PgUp", 0x4900},
      {"PgDn", 0x5100},      {"Up", 0x4800},         {"Down", 0x5000},   {"Left", 0x4B00},
      {"Right", 0x4D00},     {"Ins", 0x5200},        {"Del", 0x5300},    {"Ctrl-End", 0x7500},
      {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400}, {"Alt-A", 0x1E00},  {"Alt-D", 0x2000},
      {"Alt-F", 0x2100},     {"Alt-R", 0x1300},      {"Alt-S", 0x1F00},  {"Alt-T", 0x1400},
      {"Alt-Z", 0x2C00},     {"Alt-1", 0x7800},      {"Alt-9", 0x8000},  {"Alt-0", 0x8100},
      {"Alt-minus", 0x8200}, {"Alt-equals", 0x8300}, {"alt-f", 0x2100},  {"ENTER", 0x1C0D},
      {"shift-f1", 0x5400},  {"Ctrl-F10", 0x6700},   {"Alt-F2", 0x6900}, {"F11", 0x8500},
      {"Ctrl-PgUp", 0x8400}, {"Ctrl-Home", 0x7700},
  };
  for (const Name& n : names) {
    const std::optional<uint16_t> k = key_for_name(n.name);
    // Stops the test here, since reading an empty optional on the next line would be undefined
    // behaviour.
    ASSERT_TRUE(k.has_value()) << n.name;
    EXPECT_EQ(*k, n.key) << n.name;
  }
  // The whole name must match: a leading zero (F01), a trailing letter (Enterx) or two letters
  // after Alt- is refused. Ctrl-A is refused although Ctrl works with keys such as End.
  for (const char* bad : {"F0", "F13", "F01", "Alt-", "Alt-AB", "Alt-!", "Ctrl-A", "", "Enterx"})
    EXPECT_FALSE(key_for_name(bad).has_value()) << bad;
}

TEST(KeyScript, ErrorsNameTheLine) {
  struct Bad {
    const char* text;
    const char* error;
  };
  // Several rows sit one step past a limit: row 26, column 81, repeat 100001, 1048577 memory
  // units, and shift 10000, which is hexadecimal and so one above FFFF. The twenty-digit memory
  // value exceeds 64 bits and must be refused, not wrapped into range.
  const Bad cases[] = {
      {"jump\n", "key script line 1: unknown item \"jump\""},
      {"key Enter\n\nkey F13\n", "key script line 3: unknown key name \"F13\""},
      {"key\n", "key script line 1: key needs a key name"},
      {"key Enter x0\n", "key script line 1: bad repeat \"x0\""},
      {"key Enter 3\n", "key script line 1: bad repeat \"3\""},
      {"key Enter x100001\n", "key script line 1: bad repeat \"x100001\""},
      {"key Enter x2 x3\n", "key script line 1: key takes a name"},
      {"busy\n", "key script line 1: busy takes one key name"},
      {"busy Esc x2\n", "key script line 1: busy takes one key name"},
      {"busy F13\n", "key script line 1: unknown key name \"F13\""},
      {"type\n", "key script line 1: type needs a text"},
      {"type a\x01\n", "key script line 1: control character"},
      {"type \xFF\n", "key script line 1: text is not UTF-8"},
      {"type \xE2\x82\xAC\n", "key script line 1: text is not UTF-8"},  // € is not in 437
      {"type \xE2\x95\n", "key script line 1: text is not UTF-8"},      // cut short
      {"screen 2\n", "key script line 1: \"screen\" takes no arguments"},
      {"date 3/15/92\n", "key script line 1: date wants MM/DD/YY"},
      {"date 13/01/92\n", "key script line 1: date wants MM/DD/YY"},
      {"date 01/32/92\n", "key script line 1: date wants MM/DD/YY"},
      {"time 24:00:00\n", "key script line 1: time wants HH:MM:SS"},
      {"time 12:60:00\n", "key script line 1: time wants HH:MM:SS"},
      {"time 12-00-00\n", "key script line 1: time wants HH:MM:SS"},
      {"shift\n", "key script line 1: shift wants"},
      {"shift 10000\n", "key script line 1: shift wants"},
      {"shift 4g\n", "key script line 1: shift wants"},
      {"memory -1\n", "key script line 1: memory wants"},
      {"memory 1048577\n", "key script line 1: memory wants"},
      {"memory 99999999999999999999\n", "key script line 1: memory wants"},
      {"click 5\n", "key script line 1: \"click\" wants ROW COL"},
      {"click 0 5\n", "key script line 1: \"click\" wants ROW COL"},
      {"click 26 5\n", "key script line 1: \"click\" wants ROW COL"},
      {"double-click 5 81\n", "key script line 1: \"double-click\" wants ROW COL"},
      {"click 5 6 7\n", "key script line 1: \"click\" wants ROW COL"},
      {"wheel\n", "key script line 1: wheel wants up or down"},
      {"wheel left\n", "key script line 1: wheel wants up or down"},
      {"wheel up 3\n", "key script line 1: wheel wants up or down"},
  };
  for (const Bad& b : cases) {
    KeyScript s;
    // A leftover item makes the emptiness check below meaningful: a failed parse must clear what
    // the caller passed in, as well as items read before the bad line.
    s.items.push_back({});
    std::string error;
    EXPECT_FALSE(parse_key_script(b.text, s, error)) << b.text;
    // Searching backwards from position 0 can match only at the start, so the table needs just the
    // beginning of each message.
    EXPECT_EQ(error.rfind(b.error, 0), 0u) << "got: " << error;
    EXPECT_TRUE(s.items.empty());
  }
}

// Mouse items and pastes are the bytes a terminal sends for them.
TEST(KeyScript, MouseAndPasteItemsAreTerminalBytes) {
  struct Case {
    const char* line;
    std::string bytes;
    bool mouse;
  };
  // Scripts give row then column, while the terminal sequence puts the column first: "click 5 12"
  // becomes 12;5, with M for press and m for release. A wheel item without a position uses column
  // 40, row 12. In a paste, backslash-n becomes a carriage return and a doubled backslash becomes
  // one, so the last "\\n" stays as text.
  const Case cases[] = {
      {"click 5 12", "\033[<0;12;5M\033[<0;12;5m", true},
      {"Double-Click 25 80", "\033[<0;80;25M\033[<0;80;25m\033[<0;80;25M\033[<0;80;25m", true},
      {"wheel up", "\033[<64;40;12M", true},
      {"wheel DOWN 3 4", "\033[<65;4;3M", true},
      {"paste 123-45-6789", "\033[200~123-45-6789\033[201~", false},
      {"paste  a b ", "\033[200~ a b \033[201~", false},
      {"paste 12\\n34\\\\n", "\033[200~12\r34\\n\033[201~", false},
      {"paste", "\033[200~\033[201~", false},
  };
  for (const Case& c : cases) {
    KeyScript s;
    std::string error;
    ASSERT_TRUE(parse_key_script(c.line, s, error)) << c.line << ": " << error;
    ASSERT_EQ(s.items.size(), 1u) << c.line;
    EXPECT_EQ(s.items[0].kind, ScriptItem::Kind::input) << c.line;
    EXPECT_EQ(s.items[0].text, c.bytes) << c.line;
    // Mouse items and pastes share one kind, so this flag is what separates them.
    EXPECT_EQ(s.items[0].mouse, c.mouse) << c.line;
  }
}

TEST(KeyScript, LimitsAreAccepted) {
  KeyScript s;
  std::string error;
  ASSERT_TRUE(
      parse_key_script("key Up x100000\nmemory 1048576\nmemory 0x10\nshift FFFF\n", s, error))
      << error;
  // The largest accepted values, 100000 repeats and 1048576 units, are compared with the
  // constants, which ties the script's numbers to them.
  EXPECT_EQ(s.items[0].repeat, kMaxRepeat);
  EXPECT_EQ(s.items[1].value, kMaxMemoryUnits);
  EXPECT_EQ(s.items[2].value, 16u);
  EXPECT_EQ(s.items[3].value, 0xFFFFu);
}

TEST(KeyScript, EmptyScriptIsValid) {
  KeyScript s;
  std::string error;
  EXPECT_TRUE(parse_key_script("", s, error));
  // A script of blank lines and comments succeeds with no items, just like an empty text.
  EXPECT_TRUE(parse_key_script("\n\n# nothing\n", s, error));
  EXPECT_TRUE(s.items.empty());
}

}  // namespace
}  // namespace platform
