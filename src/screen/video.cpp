#include "screen/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/machine.h"
#include "screen/screen_state.h"

namespace screen {

namespace {

constexpr int kRows = platform::kScreenRows;
constexpr int kCols = platform::kScreenCols;
constexpr int kRowBytes = kCols * 2;
constexpr uint8_t kHiddenStartLine = 0x20;

bool on_screen(int row, int col) {
  return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
}

uint8_t* cell(int row, int col) {
  return &screen_state().cells[(row - 1) * kRowBytes + (col - 1) * 2];
}

int clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// This platform always has an 80x25 colour text buffer of its own, so there is no mode
// to choose, no monochrome segment and no snow: the buffer starts as a freshly set text
// mode does, all blanks in grey on black. A monochrome terminal still gets display
// kind "M" from start-up; the cells are the same.
void init_video() {
  ScreenState& s = screen_state();
  for (int i = 0; i < platform::kScreenBytes; i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = 0x07;
  }
}

// A cell outside 1..25 / 1..80 is never written; the cursor, which the PC could not
// place off the screen either, is kept on the nearest cell.
void move_cursor(int row, int col) {
  screen_state().cursor_row = static_cast<uint8_t>(clamp(row, 1, kRows));
  screen_state().cursor_col = static_cast<uint8_t>(clamp(col, 1, kCols));
}

void put_char(int row, int col, uint8_t ch) {
  put_repeated(row, col, ch, 1);
}

void put_char(int row, int col, uint8_t ch, uint8_t attr) {
  put_repeated(row, col, ch, 1, attr);
}

void put_repeated(int row, int col, uint8_t ch, int count) {
  put_repeated(row, col, ch, count, screen_state().CurrentAttr);
}

void put_repeated(int row, int col, uint8_t ch, int count, uint8_t attr) {
  move_cursor(row, col);
  if (row < 1 || row > kRows) return;
  const long long first = col < 1 ? 1 : col;
  const long long last = std::min(static_cast<long long>(col) + count - 1, 0LL + kCols);
  uint8_t* p = first <= last ? cell(row, static_cast<int>(first)) : nullptr;
  for (long long c = first; c <= last; ++c, p += 2) {
    p[0] = ch;
    p[1] = attr;
  }
}

void put_text(int row, int col, const char* text) {
  put_text(row, col, text, screen_state().CurrentAttr);
}

// As put_char character by character: the cells on the screen are written and the
// cursor is left on the last character's cell.
void put_text(int row, int col, const char* text, uint8_t attr) {
  if (text == nullptr || *text == '\0') return;
  const bool row_shown = row >= 1 && row <= kRows;
  for (; *text != '\0'; ++text, ++col) {
    if (row_shown && col >= 1 && col <= kCols) {
      uint8_t* p = cell(row, col);
      p[0] = static_cast<uint8_t>(*text);
      p[1] = attr;
    }
  }
  move_cursor(row, col - 1);
}

Pen::Pen(uint8_t attr) : saved_(screen_state().CurrentAttr) {
  screen_state().CurrentAttr = attr;
}

Pen::~Pen() {
  screen_state().CurrentAttr = saved_;
}

uint8_t read_char(int row, int col) {
  move_cursor(row, col);
  return on_screen(row, col) ? cell(row, col)[0] : ' ';
}

uint8_t read_attr(int row, int col) {
  return on_screen(row, col) ? cell(row, col)[1] : 0;
}

void clear_window(int top, int left, int bottom, int right) {
  clear_window(top, left, bottom, right, screen_state().CurrentAttr);
}

void clear_window(int top, int left, int bottom, int right, uint8_t attr) {
  top = clamp(top, 1, kRows + 1);
  bottom = clamp(bottom, 0, kRows);
  left = clamp(left, 1, kCols + 1);
  right = clamp(right, 0, kCols);
  for (int r = top; r <= bottom; ++r) {
    uint8_t* p = left <= right ? cell(r, left) : nullptr;
    for (int c = left; c <= right; ++c, p += 2) {
      p[0] = ' ';
      p[1] = attr;
    }
  }
}

CursorInfo get_cursor() {
  const ScreenState& s = screen_state();
  return {s.cursor_row, s.cursor_col, s.cursor_start};
}

void save_cursor_shape() {
  ScreenState& s = screen_state();
  s.saved_cursor_start = s.cursor_start;
  s.saved_cursor_end = s.cursor_end;
}

void set_cursor_visible(bool visible) {
  ScreenState& s = screen_state();
  if (visible) {
    s.cursor_start = s.saved_cursor_start;
    s.cursor_end = s.saved_cursor_end;
  } else {
    s.cursor_start = kHiddenStartLine;
    s.cursor_end = 0;
  }
}

// The buffer always holds the whole rectangle as asked for; cells of it that lie off
// the screen are saved as blanks and skipped on restore, so a caller's buffer size
// never depends on where the rectangle sits.
void save_rectangle(int top, int left, int bottom, int right, uint8_t* buffer) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c, buffer += 2) {
      if (on_screen(r, c)) {
        std::memcpy(buffer, cell(r, c), 2);
      } else {
        buffer[0] = ' ';
        buffer[1] = 0x07;
      }
    }
  }
}

void restore_rectangle(int top, int left, int bottom, int right, const uint8_t* buffer) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c, buffer += 2) {
      if (on_screen(r, c)) std::memcpy(cell(r, c), buffer, 2);
    }
  }
}

void present() {
  const ScreenState& s = screen_state();
  platform::machine().console->present(s.cells, s.cursor_row, s.cursor_col,
                                       s.cursor_start != kHiddenStartLine);
}

void release_terminal() {
  platform::machine().console->release(screen_state().cells);
}

void give_back_terminal() {
  present();
  release_terminal();
}

void end_program(int status) {
  give_back_terminal();
  std::exit(status);
}

bool monochrome() {
  return screen_state().DisplayKind == 'M';
}

void set_monochrome(bool monochrome) {
  screen_state().DisplayKind = monochrome ? 'M' : 'C';
}

const ScreenAttributes& attrs() {
  return screen_state().attrs;
}

void set_attributes(const ScreenAttributes& a) {
  screen_state().attrs = a;
}

}  // namespace screen
