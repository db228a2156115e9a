/*
 * Turns a key script's text into checked items in one pass, line by line. parse_key_script cuts
 * off the first word, picks the branch for it and lets the small helpers check the arguments; the
 * item joins the list only after its line has passed. The first bad line stops the parse, empties
 * the list and puts its number in the error. Key names go through key_for_name, typed text through
 * text_keys, and mouse and paste items are stored as the bytes a terminal would send. Nothing is
 * kept between calls.
 */
#include "platform/key_script.h"

#include <signal.h>

#include "platform/cp437.h"
#include "platform/key_decoder.h"

namespace platform {

namespace {

struct NamedKey {
  const char* name;
  uint16_t key;
};

// Names that key_for_name looks up before it tries its rules; some keys have two spellings. F11
// and F12 stand here because their BIOS codes do not follow on from F10, so counting up from F1
// would not reach them.
constexpr NamedKey kNamedKeys[] = {
    {"enter", bios::kEnter},
    {"esc", bios::kEsc},
    {"escape", bios::kEsc},
    {"tab", bios::kTab},
    {"shift-tab", bios::kShiftTab},
    {"btab", bios::kShiftTab},
    {"backspace", bios::kBackspace},
    {"bspace", bios::kBackspace},
    {"space", bios::kSpace},
    {"home", bios::kHome},
    {"end", bios::kEnd},
    {"pgup", bios::kPgUp},
    {"pgdn", bios::kPgDn},
    {"up", bios::kUp},
    {"down", bios::kDown},
    {"left", bios::kLeft},
    {"right", bios::kRight},
    {"ins", bios::kIns},
    {"del", bios::kDel},
    {"ctrl-end", bios::kCtrlEnd},
    {"ctrl-left", bios::kCtrlLeft},
    {"ctrl-right", bios::kCtrlRight},
    {"ctrl-home", bios::kCtrlHome},
    {"ctrl-pgup", bios::kCtrlPgUp},
    {"ctrl-pgdn", bios::kCtrlPgDn},
    {"alt-minus", 0x8200},
    {"alt-equals", 0x8300},
    {"f11", bios::kF11},
    {"f12", bios::kF12},
};

// Folds ASCII letters only, whatever the locale, so the bytes of a UTF-8 sequence pass unchanged.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool starts_with_word(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && same_word(s.substr(0, prefix.size()), prefix);
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The words are views into the caller's text and are valid only as long as it is.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    // Blanks at the end leave `i` equal to `start`; without the test they would add an empty word.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// A number of 1 to max_digits digits in the base, at most `limit`.
bool parse_number(std::string_view s, int base, size_t max_digits, uint32_t limit, uint32_t& out) {
  // Leading zeros count as digits, so 007 fails where two are allowed. The limit also keeps `v`
  // from overflowing: callers allow at most 10 digits, which is 40 bits even in base 16.
  if (s.empty() || s.size() > max_digits) return false;
  uint64_t v = 0;
  for (char c : s) {
    int d;
    const char l = lower(c);
    if (l >= '0' && l <= '9')
      d = l - '0';
    else if (base == 16 && l >= 'a' && l <= 'f')
      d = l - 'a' + 10;
    else
      return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  // `out` is written only on success, so a caller's default survives a refused number.
  if (v > limit) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// Needs `at + 1` to lie inside `s`. The -1 for a non-digit is below the lower bounds
// parse_three_parts is called with (0 or 1), so its range test refuses it.
int two_digits(std::string_view s, size_t at) {
  const char a = s[at], b = s[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// "NN?NN?NN" with the separator `sep` and each part within its range.
bool parse_three_parts(std::string_view s, char sep, int lo0, int hi0, int lo1, int hi1, int lo2,
                       int hi2) {
  // The length comes first: it makes the separator tests and the two_digits calls stay inside the
  // text.
  if (s.size() != 8 || s[2] != sep || s[5] != sep) return false;
  const int a = two_digits(s, 0), b = two_digits(s, 3), c = two_digits(s, 6);
  return a >= lo0 && a <= hi0 && b >= lo1 && b <= hi1 && c >= lo2 && c <= hi2;
}

// The characters of a `type` text as keys. Returns an empty text on success, else
// what is wrong.
std::string text_keys(std::string_view text, std::vector<uint16_t>& keys) {
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      if (b < 0x20 && b != '\t') return "control character in the text";
      if (b == 0x7F) return "control character in the text";
      keys.push_back(bios_key_for_char(b));
      ++i;
      continue;
    }
    // C0 and C1 could only begin overlong forms, and leads from F0 up begin characters beyond
    // U+FFFF; both get length 0 and are refused. The length test below keeps a sequence cut off at
    // the end of the text from being read past it.
    int length = b >= 0xC2 && b <= 0xDF ? 2 : (b >= 0xE0 && b <= 0xEF ? 3 : 0);
    if (length == 0 || i + static_cast<size_t>(length) > text.size())
      return "text is not UTF-8 or has a character code page 437 lacks";
    // The lead byte gives its low 5 or 4 bits and each later byte 6 more. For é, the bytes C3 A9,
    // 3 shifted by 6 is 0xC0, and adding 0x29 gives U+00E9.
    char32_t cp = b & (length == 2 ? 0x1F : 0x0F);
    for (int k = 1; k < length; ++k) {
      const uint8_t c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) return "text is not UTF-8 or has a character code page 437 lacks";
      cp = (cp << 6) | (c & 0x3F);
    }
    // A code below 0x80 has no business in a longer sequence, so it skips the lookup and shares
    // the -1 that the next test refuses.
    const int ch = cp >= 0x80 ? unicode_to_cp437(cp) : -1;
    if (ch < 0x80) return "text is not UTF-8 or has a character code page 437 lacks";
    keys.push_back(static_cast<uint16_t>(ch));
    i += static_cast<size_t>(length);
  }
  return "";
}

// An SGR mouse report (xterm's 1006 mode) of a button at a cell.
std::string sgr_report(int button, uint32_t row, uint32_t col, char final_byte) {
  // The report has the column before the row, the reverse of the script: `click 5 10` gives 0;10;5
  // after the "<". The final byte is M for a press and m for a release.
  return "\033[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         final_byte;
}

// ROW COL of a mouse item: 1..25 and 1..80.
bool parse_cell(const std::vector<std::string_view>& args, size_t at, uint32_t& row,
                uint32_t& col) {
  // Words after the cell are refused too. `row` may already be changed when the column fails, so
  // neither value is to be used after false.
  return args.size() == at + 2 && parse_number(args[at], 10, 2, 25, row) && row >= 1 &&
         parse_number(args[at + 1], 10, 2, 80, col) && col >= 1;
}

}  // namespace

// Tries the table first, then the numbered function keys, then Alt with one letter or digit; a
// name that fits none gives nullopt.
std::optional<uint16_t> key_for_name(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (same_word(name, k.name)) return k.key;
  // F1..F10 and their Shift, Ctrl and Alt forms.
  struct FPrefix {
    const char* prefix;
    uint16_t f1;
  };
  static constexpr FPrefix kFPrefixes[] = {{"f", bios::kF1},
                                           {"shift-f", bios::kShiftF1},
                                           {"ctrl-f", bios::kCtrlF1},
                                           {"alt-f", bios::kAltF1}};
  // The scan code sits in the high byte and rises by one from key to key, so F3 is the F1 word
  // plus 2 << 8, that is 0x0200.
  for (const FPrefix& p : kFPrefixes) {
    const std::string_view prefix = p.prefix;
    uint32_t n = 0;
    // parse_number refuses an empty rest, so the character after the prefix is read only when
    // there is one. The test on it refuses a leading zero: f01 is no key name, though it would
    // count as 1.
    if (starts_with_word(name, prefix) && parse_number(name.substr(prefix.size()), 10, 2, 10, n) &&
        n >= 1 && name[prefix.size()] != '0')
      return static_cast<uint16_t>(p.f1 + ((n - 1) << 8));
  }
  // `alt-f` arrives here as well: the loop above matched its prefix but found no number after it.
  if (name.size() == 5 && starts_with_word(name, "alt-")) {
    const char c = name[4];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      return bios_alt_key(static_cast<uint8_t>(c));
  }
  return std::nullopt;
}

// A script with no items is a success. `error` is written only on failure, so it means something
// only after false.
bool parse_key_script(std::string_view text, KeyScript& script, std::string& error) {
  script.items.clear();
  int line_number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // A last line without a newline runs to the end of the text, and `pos` then lands one past it,
    // which ends the loop. A final newline does not start another line.
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Returns false so that a branch can report and leave in one statement. Dropping the items
    // already parsed keeps a caller from running half a script.
    const auto fail = [&](const std::string& what) {
      error = "key script line " + std::to_string(line_number) + ": " + what;
      script.items.clear();
      return false;
    };

    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    size_t word_end = 0;
    while (word_end < line.size() && !is_blank(line[word_end])) ++word_end;
    const std::string_view word = line.substr(0, word_end);
    ScriptItem item;
    item.line = line_number;

    // `type` and `paste` come before the arguments are split, since splitting would lose their
    // blanks. With two blanks, `type  a` types a blank and then a.
    if (same_word(word, "type")) {
      // Everything after the one blank that ends the word is typed, blanks included.
      const std::string_view typed = word_end < line.size() ? line.substr(word_end + 1) : "";
      if (typed.empty()) return fail("type needs a text");
      const std::string wrong = text_keys(typed, item.keys);
      if (!wrong.empty()) return fail(wrong);
      script.items.push_back(std::move(item));
      continue;
    }

    if (same_word(word, "paste")) {
      // Everything after the one blank, as the terminal sends a paste: between the
      // bracketed paste marks, in UTF-8, a line break as CR.
      const std::string_view pasted = word_end < line.size() ? line.substr(word_end + 1) : "";
      // An empty text is no error here, unlike for `type`: the item is then the two marks with
      // nothing between them.
      std::string bytes = "\033[200~";
      for (size_t i = 0; i < pasted.size(); ++i) {
        // A backslash before another character, or at the very end, stays as it is. Both
        // characters of a pair are taken in one step, so `\\n` gives a backslash and the letter n,
        // not a line break.
        if (pasted[i] == '\\' && i + 1 < pasted.size() &&
            (pasted[i + 1] == 'n' || pasted[i + 1] == '\\')) {
          bytes += pasted[++i] == 'n' ? '\r' : '\\';
          continue;
        }
        bytes += pasted[i];
      }
      item.kind = ScriptItem::Kind::input;
      item.text = bytes + "\033[201~";
      script.items.push_back(std::move(item));
      continue;
    }

    const std::vector<std::string_view> args = split_words(trim(line.substr(word_end)));
    const std::string quoted_word = "\"" + std::string(word) + "\"";
    if (same_word(word, "busy") || same_word(word, "wait")) {
      // A key pressed while the program is busy (printing), or while it waits for
      // another program: that look for a key sees it, and a wait for a key takes it
      // like any other.
      const bool busy = same_word(word, "busy");
      if (args.size() != 1)
        return fail(busy ? "busy takes one key name" : "wait takes one key name");
      const std::optional<uint16_t> key = key_for_name(args[0]);
      if (!key) return fail("unknown key name \"" + std::string(args[0]) + "\"");
      item.keys.push_back(*key);
      item.busy = busy;
      item.waiting = !busy;
    } else if (same_word(word, "key")) {
      if (args.empty()) return fail("key needs a key name");
      if (args.size() > 2) return fail("key takes a name and an optional xN");
      const std::optional<uint16_t> key = key_for_name(args[0]);
      if (!key) return fail("unknown key name \"" + std::string(args[0]) + "\"");
      item.keys.push_back(*key);
      if (args.size() == 2) {
        uint32_t n = 0;
        const std::string_view count = args[1];
        // The size test guards count[0] and makes sure a digit may follow the x. Six digits are
        // just enough for kMaxRepeat, 100000; x0 is refused because an item is pressed at least
        // once.
        if (count.size() < 2 || lower(count[0]) != 'x' ||
            !parse_number(count.substr(1), 10, 6, kMaxRepeat, n) || n == 0)
          return fail("bad repeat \"" + std::string(count) + "\" (want x1 to x" +
                      std::to_string(kMaxRepeat) + ")");
        item.repeat = static_cast<int>(n);
      }
    } else if (same_word(word, "click") || same_word(word, "double-click")) {
      uint32_t row = 0, col = 0;
      if (!parse_cell(args, 0, row, col))
        return fail(quoted_word + " wants ROW COL (1 to 25, 1 to 80)");
      // A click is a press and a release in one item; a double click is that pair twice in the
      // same bytes.
      const std::string once = sgr_report(0, row, col, 'M') + sgr_report(0, row, col, 'm');
      item.kind = ScriptItem::Kind::input;
      item.mouse = true;
      item.text = same_word(word, "click") ? once : once + once;
    } else if (same_word(word, "wheel")) {
      // This cell stands when only a direction is given, because parse_cell is then not called.
      uint32_t row = 12, col = 40;
      const bool up = !args.empty() && same_word(args[0], "up");
      if (args.empty() || (!up && !same_word(args[0], "down")) ||
          (args.size() != 1 && !parse_cell(args, 1, row, col)))
        return fail("wheel wants up or down, then optionally ROW COL");
      item.kind = ScriptItem::Kind::input;
      item.mouse = true;
      // 64 and 65 are xterm's button codes for wheel up and down. The wheel has no release, so one
      // report is a whole step.
      item.text = sgr_report(up ? 64 : 65, row, col, 'M');
    } else if (same_word(word, "screen") || same_word(word, "attrs")) {
      if (!args.empty()) return fail(quoted_word + " takes no arguments");
      item.kind = same_word(word, "screen") ? ScriptItem::Kind::screen : ScriptItem::Kind::attrs;
    } else if (same_word(word, "date")) {
      if (args.size() != 1 || !parse_three_parts(args[0], '/', 1, 12, 1, 31, 0, 99))
        return fail("date wants MM/DD/YY");
      item.kind = ScriptItem::Kind::date;
      item.text = std::string(args[0]);
    } else if (same_word(word, "time")) {
      if (args.size() != 1 || !parse_three_parts(args[0], ':', 0, 23, 0, 59, 0, 59))
        return fail("time wants HH:MM:SS");
      item.kind = ScriptItem::Kind::time;
      item.text = std::string(args[0]);
    } else if (same_word(word, "shift")) {
      std::string_view hex = args.size() == 1 ? args[0] : "";
      // The prefix goes before the digits are counted, so 0xFFFF still fits the limit of four. A
      // bare 0x keeps its x and fails as a number.
      if (hex.size() > 2 && hex[0] == '0' && lower(hex[1]) == 'x') hex.remove_prefix(2);
      if (args.size() != 1 || !parse_number(hex, 16, 4, 0xFFFF, item.value))
        return fail("shift wants a hexadecimal word (0 to FFFF)");
      item.kind = ScriptItem::Kind::shift;
    } else if (same_word(word, "memory")) {
      std::string_view units = args.size() == 1 ? args[0] : "";
      int base = 10;
      // The prefix chooses the base: 0x8000 is 32768 units, or 512 KiB, while 8000 is read as
      // decimal.
      if (units.size() > 2 && units[0] == '0' && lower(units[1]) == 'x') {
        units.remove_prefix(2);
        base = 16;
      }
      if (args.size() != 1 || !parse_number(units, base, 10, kMaxMemoryUnits, item.value))
        return fail("memory wants a number of 16-byte units (0 to " +
                    std::to_string(kMaxMemoryUnits) + ")");
      item.kind = ScriptItem::Kind::memory;
    } else if (same_word(word, "signal")) {
      if (args.size() != 1 ||
          (!same_word(args[0], "TERM") && !same_word(args[0], "HUP") && !same_word(args[0], "INT")))
        return fail("signal wants TERM, HUP or INT");
      item.kind = ScriptItem::Kind::signal;
      item.value = same_word(args[0], "TERM")  ? SIGTERM
                   : same_word(args[0], "HUP") ? SIGHUP
                                               : SIGINT;
    } else {
      return fail("unknown item " + quoted_word);
    }
    // Reached only by lines that passed their checks, so items stay in script order with no partly
    // filled one among them.
    script.items.push_back(std::move(item));
  }
  return true;
}

}  // namespace platform
