#pragma once
// The terminal console (ncursesw): how PC attributes and cells are shown, exposed for
// tests. make_terminal_console itself is declared in console.h.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What the terminal can show: no colours (display kind "M"), 8 colours (bright
// foregrounds as bold), or 16 and more.
enum class ColourDepth : uint8_t { none, eight, sixteen };

// A PC attribute as the terminal shows it: a colour pair and video attributes.
struct CellStyle {
  int pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
};

// The curses colour of PC colour n (0..7): the PC counts blue as 1, curses red.
int curses_colour(int pc_colour);

// 16 colours: pair 1 + background x 16 + foreground, 128 pairs. 8 colours: pair
// background x 8 + (foreground & 7) with bold for the bright half, pair 0 being grey on
// black. No colours: the monochrome adapter's look (light background as reverse, the
// underline colour 1 on black, bright as bold). Bit 7 blinks in every depth.
CellStyle style_for_attribute(uint8_t attr, ColourDepth depth);

// The curses pair set up for `pair` in a depth: foreground and background curses
// colours. Pairs outside the depth's range give false.
bool pair_colours(int pair, ColourDepth depth, int& foreground, int& background);

// What stays in the terminal after the program has ended: the rows from the first to
// the last that is not blank, trailing blanks cut, as UTF-8 or as the ASCII fallback.
std::string final_screen_text(const uint8_t* cells, bool utf8);

// The message for a terminal smaller than 80x25 (printed when the user ends the wait
// for a larger window).
std::string too_small_message(int columns, int rows);

// Whether a terminal of that size holds the whole 80x25 screen.
bool screen_fits(int columns, int rows);

// What xterm and the terminals that follow it take as "make the text area 25 rows of
// 80 columns"; tmux and the Linux console ignore it.
inline constexpr char kWindowSizeRequest[] = "\033[8;25;80t";

// The notice shown while the terminal is smaller than 80x25: the size needed, the size
// it has, how to fix a console that cannot grow. At start-up the last line says how to
// give up; while the program runs it says that the keys typed are kept.
std::vector<std::string> size_notice(int columns, int rows, bool starting);

// A line of the notice placed on a terminal of the given size: centred, cut to the
// width. Rows and columns count from 0.
struct PlacedLine {
  int row = 0;
  int column = 0;
  std::string text;
};
// The lines as a block centred in the terminal; when there are more lines than rows,
// the first ones are kept.
std::vector<PlacedLine> place_notice(const std::vector<std::string>& lines, int columns, int rows);

// Whether a key (a BIOS key word) pressed at the start-up notice ends the program: Esc,
// q and Ctrl-C do; every other key is dropped.
bool ends_size_wait(uint16_t bios_key);

}  // namespace platform
