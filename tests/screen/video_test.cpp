/*
 * Exercises drawing into the program's 80 by 25 cell buffer, where a cell is a character byte
 * followed by an attribute byte, and the hand-over of that buffer to the console. Drawing calls
 * without an attribute use CurrentAttr, the pen; a Pen object or an attribute argument replaces it
 * for a while. Rows and columns count from 1, and coordinates off the screen are clipped instead
 * of wrapping. Nothing reaches the console until present() copies the cells and the cursor, so
 * most tests look at the cells directly, often against a copy taken beforehand.
 */
#include "screen/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/fake_console.h"

namespace screen_test {
namespace {

using namespace screen;

class ScreenVideo : public ScreenTest {};

const uint8_t* cells() {
  return screen::screen_state().cells;
}

// The buffer is 25 * 160 = 4,000 bytes, and the step of 2 goes from cell to cell.
TEST_F(ScreenVideo, StartsAsAFreshColourTextMode) {
  for (int i = 0; i < platform::kScreenBytes; i += 2) {
    ASSERT_EQ(cells()[i], ' ') << i;
    ASSERT_EQ(cells()[i + 1], 0x07) << i;
  }
}

TEST_F(ScreenVideo, PutCharWritesCharacterAndAttributeAtTheCellOffset) {
  screen::screen_state().CurrentAttr = 0x4E;
  put_char(3, 5, 0xC9);
  // A row takes 160 bytes and a cell two, so row 3, column 5 is at 320 + 8 = 328. The last cell,
  // row 25, column 80, is at 3,840 + 158 = 3,998.
  const int offset = (3 - 1) * 160 + (5 - 1) * 2;
  EXPECT_EQ(cells()[offset], 0xC9);
  EXPECT_EQ(cells()[offset + 1], 0x4E);
  EXPECT_EQ(read_char(3, 5), 0xC9);
  EXPECT_EQ(read_attr(3, 5), 0x4E);
  EXPECT_EQ(get_cursor().row, 3);
  EXPECT_EQ(get_cursor().col, 5);
  // The corners of the screen are reachable.
  put_char(25, 80, 'z');
  EXPECT_EQ(cells()[platform::kScreenBytes - 2], 'z');
}

// The cursor ends on the last character, not after it: three characters from column 20 leave it at
// 22.
TEST_F(ScreenVideo, PutTextLeavesTheCursorOnTheLastCharacter) {
  screen::screen_state().CurrentAttr = 0x1F;
  put_text(10, 20, "ABC");
  EXPECT_EQ(row_text(10, 20, 22), "ABC");
  EXPECT_EQ(attr_at(10, 22), 0x1F);
  EXPECT_EQ(get_cursor().col, 22);
}

TEST_F(ScreenVideo, PutTextWithAnEmptyTextWritesNothingAndKeepsTheCursor) {
  move_cursor(7, 9);
  std::vector<uint8_t> before(cells(), cells() + platform::kScreenBytes);
  // Differs from the attribute on the fresh screen, so a cell that was merely recoloured would
  // show in the comparison.
  screen::screen_state().CurrentAttr = 0x70;
  put_text(12, 40, "");
  EXPECT_EQ(std::memcmp(before.data(), cells(), before.size()), 0);
  EXPECT_EQ(get_cursor().row, 7);
  EXPECT_EQ(get_cursor().col, 9);
}

// Column 81 of row 5 would have the same offset as column 1 of row 6, so the clipping has to go by
// column; a check of the offset alone would let the text spill over. From column 78 three
// characters fit, and from column 79 two dashes.
TEST_F(ScreenVideo, TextDoesNotWrapIntoTheNextRow) {
  put_text(5, 78, "WXYZ");
  EXPECT_EQ(row_text(5, 78, 80), "WXY");
  EXPECT_EQ(read_char(6, 1), ' ');
  put_repeated(5, 79, '-', 10);
  EXPECT_EQ(row_text(5, 78, 80), "W--");
  EXPECT_EQ(read_char(6, 1), ' ');
}

// Includes positions whose offset would still fall inside the buffer, such as row 1, column 81,
// and values that strain the arithmetic: 2,000,000,000 + 2,000,000,000 does not fit in a 32-bit
// int, so the end column may not be computed by a plain addition. Reading off the screen gives a
// blank.
TEST_F(ScreenVideo, WritesOffTheScreenTouchNothing) {
  struct Case {
    int row, col, count;
  };
  const Case cases[] = {{0, 1, 1},           {26, 1, 1},
                        {1, 0, 1},           {1, 81, 1},
                        {-5, -5, 3},         {1000, 9, 2},
                        {25, 81, 100000},    {-1, 1, 80},
                        {3, -2000000000, 5}, {4, 2000000000, 2000000000}};
  std::vector<uint8_t> before(cells(), cells() + platform::kScreenBytes);
  for (const Case& c : cases) {
    put_repeated(c.row, c.col, '#', c.count);
    put_char(c.row, c.col, '#');
    put_text(c.row, c.col, "#");
    EXPECT_EQ(read_char(c.row, c.col), ' ');
    clear_window(c.row, c.col, c.row, c.col);
  }
  EXPECT_EQ(std::memcmp(before.data(), cells(), before.size()), 0);
}

// The columns left of the screen use up part of the count: of five characters, those at -1 and 0
// are lost and three remain.
TEST_F(ScreenVideo, RepeatedCharacterStartingLeftOfTheScreenIsClipped) {
  put_repeated(2, -1, '=', 5);  // columns -1..3
  EXPECT_EQ(row_text(2, 1, 4), "=== ");
}

TEST_F(ScreenVideo, ClearWindowFillsTheRectangleCornersIncluded) {
  screen::screen_state().CurrentAttr = 0x07;
  for (int r = 1; r <= 25; ++r) put_repeated(r, 1, 'x', 80);
  screen::screen_state().CurrentAttr = 0x30;
  clear_window(4, 10, 6, 12);
  // Looks one cell beyond the rectangle on each side, so a window that is one row or column too
  // large fails as well as one too small.
  for (int r = 3; r <= 7; ++r) {
    for (int c = 9; c <= 13; ++c) {
      const bool inside = r >= 4 && r <= 6 && c >= 10 && c <= 12;
      EXPECT_EQ(read_char(r, c), inside ? ' ' : 'x') << r << "," << c;
      EXPECT_EQ(read_attr(r, c), inside ? 0x30 : 0x07) << r << "," << c;
    }
  }
}

TEST_F(ScreenVideo, ClearWindowOfOneCellClearsExactlyThatCell) {
  for (int r = 1; r <= 25; ++r) put_repeated(r, 1, 'x', 80);
  screen::screen_state().CurrentAttr = 0x5A;
  clear_window(13, 40, 13, 40);
  int blanks = 0;
  // Counts over the whole screen, which also catches a blank written far from the window.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) blanks += read_char(r, c) == ' ';
  EXPECT_EQ(blanks, 1);
  EXPECT_EQ(read_char(13, 40), ' ');
  EXPECT_EQ(read_attr(13, 40), 0x5A);
}

TEST_F(ScreenVideo, ClearWindowPartlyOffTheScreenClearsTheVisiblePart) {
  for (int r = 1; r <= 25; ++r) put_repeated(r, 1, 'x', 80);
  // Of the rectangle up to row 30, column 90, four cells are visible: rows 24 and 25, columns 79
  // and 80.
  clear_window(24, 79, 30, 90);
  EXPECT_EQ(row_text(24, 77, 80), "xx  ");
  EXPECT_EQ(row_text(25, 77, 80), "xx  ");
  EXPECT_EQ(row_text(23, 77, 80), "xxxx");
}

TEST_F(ScreenVideo, SaveAndRestoreRectangleGiveBackCharactersAndAttributes) {
  for (int r = 1; r <= 25; ++r) {
    // Each row gets its own attribute and the letters shift from cell to cell, so data put back in
    // the wrong row or column does not compare equal.
    screen::screen_state().CurrentAttr = static_cast<uint8_t>(r * 7);
    for (int c = 1; c <= 80; ++c) put_char(r, c, static_cast<uint8_t>('A' + (r + c) % 26));
  }
  std::vector<uint8_t> before(cells(), cells() + platform::kScreenBytes);

  // Rows 3 to 22 across the screen: 3,200 bytes exactly; the guard byte stays.
  std::vector<uint8_t> saved(3200 + 1, 0xEE);
  // Twenty full rows of 160 bytes are contiguous in the screen buffer too, so the saved bytes can
  // be compared with it in one piece, starting at the offset of row 3.
  save_rectangle(3, 1, 22, 80, saved.data());
  EXPECT_EQ(saved[3200], 0xEE);
  EXPECT_EQ(std::memcmp(saved.data(), cells() + 2 * 160, 3200), 0);

  screen::screen_state().CurrentAttr = 0x4F;
  clear_window(3, 1, 22, 80);
  put_text(3, 1, "popup over the top corner");
  put_text(22, 70, "and the bottom");
  restore_rectangle(3, 1, 22, 80, saved.data());
  EXPECT_EQ(std::memcmp(before.data(), cells(), before.size()), 0);

  // A smaller panel in the middle, saved row by row, left to right.
  std::vector<uint8_t> panel(19 * 68 * 2);
  save_rectangle(4, 7, 22, 74, panel.data());
  EXPECT_EQ(panel[0], read_char(4, 7));
  EXPECT_EQ(panel[1], read_attr(4, 7));
  EXPECT_EQ(panel[68 * 2], read_char(5, 7));
  clear_window(4, 7, 22, 74);
  restore_rectangle(4, 7, 22, 74, panel.data());
  EXPECT_EQ(std::memcmp(before.data(), cells(), before.size()), 0);
}

// Each call with an attribute draws in it and leaves the pen as it found it; a
// Pen draws the calls without one in its attribute and gives the pen back when it ends,
// also when Pens nest.
TEST_F(ScreenVideo, DrawingWithAnAttributeAndPensLeaveThePenAsFound) {
  screen::screen_state().CurrentAttr = 0x17;
  const struct {
    const char* what;
    void (*draw)();
    // The last cell the call should reach, such as column 3 + 4 - 1 = 6 for four characters, so
    // that a call stopping short is noticed.
    int row, col;
  } cases[] = {
      {"put_char", [] { put_char(2, 3, 'c', 0x4E); }, 2, 3},
      {"put_repeated", [] { put_repeated(3, 3, 'r', 4, 0x4E); }, 3, 6},
      {"put_text", [] { put_text(4, 3, "text", 0x4E); }, 4, 6},
      {"clear_window", [] { clear_window(5, 3, 6, 8, 0x4E); }, 6, 8},
  };
  for (const auto& c : cases) {
    c.draw();
    EXPECT_EQ(read_attr(c.row, c.col), 0x4E) << c.what;
    // Draws without an attribute right after the call: the cell shows the pen the call left
    // behind.
    put_char(20, 1, 'p');
    EXPECT_EQ(read_attr(20, 1), 0x17) << c.what << " changed the pen";
  }

  {
    // The Pen needs a name. An unnamed one would end with its own statement and give the pen back
    // before the character is drawn.
    const Pen outer(0x30);
    put_char(21, 1, 'o');
    {
      const Pen inner(0x5A);
      put_char(21, 2, 'i');
    }
    put_char(21, 3, 'o');
  }
  put_char(21, 4, 'p');
  EXPECT_EQ(read_attr(21, 1), 0x30);
  EXPECT_EQ(read_attr(21, 2), 0x5A);
  EXPECT_EQ(read_attr(21, 3), 0x30);
  EXPECT_EQ(read_attr(21, 4), 0x17);
}

TEST_F(ScreenVideo, RectangleReachingOffTheScreenKeepsItsBufferLayout) {
  put_char(25, 80, 'Q');
  // The buffer has to be sized for the full rectangle, here 2 * 2 cells of two bytes, even though
  // one cell is visible.
  std::vector<uint8_t> saved(2 * 2 * 2);
  save_rectangle(25, 80, 26, 81, saved.data());  // one visible cell, three off screen
  EXPECT_EQ(saved[0], 'Q');
  saved[0] = 'R';
  restore_rectangle(25, 80, 26, 81, saved.data());
  EXPECT_EQ(read_char(25, 80), 'R');
}

TEST_F(ScreenVideo, HiddenCursorReportsStartLine20hAndShowingRestoresTheShapeFound) {
  screen::screen_state().cursor_start = 0x0B;  // the shape found at start-up
  screen::screen_state().cursor_end = 0x0C;
  // The shape must be saved before the cursor is hidden, because hiding overwrites both fields
  // with 0x20 and 0; showing it again takes them from the saved copy.
  save_cursor_shape();
  set_cursor_visible(false);
  EXPECT_EQ(get_cursor().start_line, 0x20);
  EXPECT_EQ(screen::screen_state().cursor_end, 0);
  // The console learns of the change at the next present, not from set_cursor_visible itself.
  present();
  EXPECT_FALSE(console->cursor_visible);
  set_cursor_visible(true);
  EXPECT_EQ(get_cursor().start_line, 0x0B);
  EXPECT_EQ(screen::screen_state().cursor_end, 0x0C);
  present();
  EXPECT_TRUE(console->cursor_visible);
}

TEST_F(ScreenVideo, PresentHandsTheCellsAndCursorToTheConsole) {
  put_text(2, 3, "hello");
  move_cursor(9, 11);
  present();
  // A count of exactly one also shows that put_text and move_cursor do not present by themselves.
  EXPECT_EQ(console->presents, 1);
  EXPECT_EQ(std::memcmp(console->shown, cells(), platform::kScreenBytes), 0);
  EXPECT_EQ(console->cursor_row, 9);
  EXPECT_EQ(console->cursor_col, 11);
}

// The call runs in a child process, because it ends the process it is called in and would take the
// test run with it.
TEST_F(ScreenVideo, EndProgramExitsWithTheStatus) {
  EXPECT_EXIT(end_program(5), ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace screen_test
