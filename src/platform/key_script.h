#pragma once
// Key scripts: the keys and checkpoints of a headless run, one item a line.
//
//   type TEXT        types TEXT's characters (UTF-8 in the script, code page 437 typed)
//   key NAME [xN]    presses a named key, N times (Enter, Esc, F1, Alt-X, Ctrl-End, ...)
//   busy NAME        presses a key while the program is busy (printing): only a busy
//                    look for a key sees it before the program next waits for one
//   wait NAME        presses a key while the program waits for another program (a
//                    printer port's command, the PDF renderer): only that wait's look
//                    for a key sees it before the program next waits for one
//   click ROW COL    the left mouse button pressed and let go on a cell (from 1)
//   double-click ROW COL  the same twice at once
//   wheel up|down [ROW COL]  the mouse wheel turned one step (over row 12, column 40)
//   paste TEXT       TEXT pasted with bracketed paste; in it \n is a line break, \\ a
//                    backslash
//   screen           writes the screen: 25 lines of 80 characters in UTF-8, then "--"
//   attrs            writes the attribute bytes: 25 lines of 160 hex digits, then "--"
//   date MM/DD/YY    sets the clock's date
//   time HH:MM:SS    sets the clock's time
//   shift HEX        sets the keyboard shift-state word (20 Num Lock, 40 Caps Lock)
//   memory UNITS     sets the largest free memory block, in 16-byte units, for start-up
//   signal TERM|HUP|INT  the program receives SIGTERM, SIGHUP or SIGINT while it waits
//                    for a key
//   # ...            a comment; blank lines are ignored
//
// Item words and key names are matched without regard to case.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptItem {
  enum class Kind : uint8_t { keys, input, screen, attrs, date, time, shift, memory, signal };
  Kind kind = Kind::keys;
  int line = 0;                // 1-based line of the script
  std::vector<uint16_t> keys;  // kind keys: BIOS key words, pressed in order
  int repeat = 1;              // kind keys: how often the whole sequence is pressed
  bool busy = false;           // kind keys: pressed while the program is busy
  bool waiting = false;        // kind keys: pressed while it waits for another program
  std::string text;            // kind date, time: the text as the clock takes it; kind
                               // input: the bytes a terminal sends for it
  bool mouse = false;          // kind input: a mouse report (none while the mouse is off)
  uint32_t value = 0;          // kind shift, memory; kind signal: the signal number
};

struct KeyScript {
  std::vector<ScriptItem> items;
};

// Parses a script. On failure returns false with `error` naming the line, e.g.
// "key script line 4: unknown key name \"F13\"".
bool parse_key_script(std::string_view text, KeyScript& script, std::string& error);

// The BIOS key word of a key name as scripts write it, case-insensitive.
std::optional<uint16_t> key_for_name(std::string_view name);

// Limits: a key may be repeated up to kMaxRepeat times; memory goes up to 16 MiB.
constexpr int kMaxRepeat = 100000;
constexpr uint32_t kMaxMemoryUnits = 0x100000;

}  // namespace platform
