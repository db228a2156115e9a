#pragma once
// The 80x25 text screen: cell writes in a given attribute or the pen's, the cursor,
// and the block save/restore of rectangles. Rows and columns count from 1; characters
// are code page 437. Cells outside 1..25 / 1..80 are never written (a text running
// past column 80 is cut, nothing wraps) and read back as blanks; the cursor is kept
// on the screen.
#include <cstdint>

namespace screen {

// The attribute bytes the screen writes with, computed from the colour scheme.
struct ScreenAttributes {
  uint8_t PanelBackground = 0x10;
  uint8_t PlainTextAttr = 0x17;
  uint8_t BrightTextAttr = 0x1F;
  uint8_t FieldAttr = 0x17;
  uint8_t MessageAttr = 0x1B;
  uint8_t TitleAttr = 0x1B;
  uint8_t ClearAttr = 0x17;
  uint8_t HighlightBackground = 0x40;
  uint8_t HighlightTextAttr = 0x47;
  uint8_t HighlightBrightAttr = 0x4F;
  uint8_t HighlightAccentAttr = 0x4F;
  uint8_t EditFieldAttr = 0x71;
  uint8_t SelectionBarAttr = 0x70;
};


// Sets up the text screen: this platform always has 80x25 colour text, so the cells
// become blanks in 07h.
void init_video();
// The attribute bytes every screen writes with, and their replacement (the options
// set them from the colour scheme).
const ScreenAttributes& attrs();
void set_attributes(const ScreenAttributes& a);
void put_char(int row, int col, uint8_t ch);
void put_repeated(int row, int col, uint8_t ch, int count);
void put_text(int row, int col, const char* text);
// The same with the attribute given; the pen is left as it was.
void put_char(int row, int col, uint8_t ch, uint8_t attr);
void put_repeated(int row, int col, uint8_t ch, int count, uint8_t attr);
void put_text(int row, int col, const char* text, uint8_t attr);
void clear_window(int top, int left, int bottom, int right, uint8_t attr);
uint8_t read_char(int row, int col);
uint8_t read_attr(int row, int col);  // for tests and the headless dump
void clear_window(int top, int left, int bottom, int right);

// The attribute the calls without one draw with (the pen) while a Pen lives; the
// attribute before it is the pen's again when it ends.
class Pen {
 public:
  explicit Pen(uint8_t attr);
  ~Pen();
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;

 private:
  uint8_t saved_;
};
void move_cursor(int row, int col);

struct CursorInfo {
  int row, col;
  uint8_t start_line;  // 0x20 = hidden
};
CursorInfo get_cursor();
void save_cursor_shape();
void set_cursor_visible(bool visible);

// buffer receives (bottom-top+1) x (right-left+1) x 2 bytes.
void save_rectangle(int top, int left, int bottom, int right, uint8_t* buffer);
void restore_rectangle(int top, int left, int bottom, int right, const uint8_t* buffer);

// Hands the cells and cursor to the console (just before waiting for a key).
void present();

// Whether the screen is monochrome (display kind "M"), as start-up found the console.
bool monochrome();
void set_monochrome(bool monochrome);

// Gives the console back as the terminal is now, presenting nothing more: a run that
// ends before its first screen.
void release_terminal();

// Presents the screen and gives the console back (the last screen stays readable):
// the end of a run, before anything more is written to the terminal.
void give_back_terminal();

// Ends the program: presents the screen, gives the console back (the last screen
// stays readable) and exits with the status.
[[noreturn]] void end_program(int status);

}  // namespace screen
