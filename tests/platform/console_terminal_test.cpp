/*
 * Checks the curses-backed terminal console in two ways. The first tests call functions that need
 * no terminal: attribute to style, colour pair numbers, the last screen as text, and the wording
 * and layout of the size notice. The later ones run a real console in a forked child on a
 * pseudo-terminal while the parent plays the terminal, typing, resizing and reading the escape
 * sequences. The two keep in step over a pair of pipes: the child reports a line, and may then
 * block until the parent lets it go on. That order ties each batch of output to the action that
 * caused it.
 */
#include "platform/console_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace platform {
namespace {

// ---- How attributes and cells are shown ----

TEST(TerminalStyle, SixteenColoursUse128Pairs) {
  struct S {
    uint8_t attr;
    int pair;
    bool blink;
  };
  // The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink, and the pair
  // is 1 + background * 16 + foreground. So 0x1E gives 1 + 16 + 14 = 31, and 0x9E gives the same
  // pair with blink set.
  const S cases[] = {{0x07, 8, false}, {0x1F, 32, false}, {0x1E, 31, false}, {0x70, 113, false},
                     {0x9E, 31, true}, {0x00, 1, false},  {0xFF, 128, true}};
  for (const S& c : cases) {
    const CellStyle s = style_for_attribute(c.attr, ColourDepth::sixteen);
    EXPECT_EQ(s.pair, c.pair) << std::hex << int(c.attr);
    EXPECT_EQ(s.blink, c.blink) << std::hex << int(c.attr);
    EXPECT_FALSE(s.bold);
  }
  // Start values that are no colour, so an output left unwritten shows up in the checks.
  int fg = -1, bg = -1;
  ASSERT_TRUE(pair_colours(31, ColourDepth::sixteen, fg, bg));  // PC yellow (14) on blue
  EXPECT_EQ(fg, 3 + 8);                                         // curses yellow, bright
  EXPECT_EQ(bg, 4);                                             // curses blue
  // Pair 66 undoes to foreground 1 and background 4 in PC numbers. Curses numbers red and blue the
  // other way round, hence 4 and 1 below.
  ASSERT_TRUE(pair_colours(1 + 4 * 16 + 1, ColourDepth::sixteen, fg, bg));  // blue on red
  EXPECT_EQ(fg, 4);
  EXPECT_EQ(bg, 1);
  // Pair 0 is the default pair of curses, so the usable ones run from 1 to 128 and both neighbours
  // are refused.
  EXPECT_FALSE(pair_colours(0, ColourDepth::sixteen, fg, bg));
  EXPECT_FALSE(pair_colours(129, ColourDepth::sixteen, fg, bg));
}

// With eight colours the pair is background * 8 + the low three foreground bits, and the fourth
// bit, brightness, moves into bold. 0x1F splits into background 1 and foreground 15, which gives
// pair 15 and bold.
TEST(TerminalStyle, EightColoursUseBoldForBright) {
  const CellStyle a = style_for_attribute(0x1F, ColourDepth::eight);
  EXPECT_EQ(a.pair, 1 * 8 + 7);
  EXPECT_TRUE(a.bold);
  const CellStyle b = style_for_attribute(0x07, ColourDepth::eight);
  EXPECT_EQ(b.pair, 7);
  EXPECT_FALSE(b.bold);
  int fg = -1, bg = -1;
  ASSERT_TRUE(pair_colours(15, ColourDepth::eight, fg, bg));
  EXPECT_EQ(fg, 7);
  EXPECT_EQ(bg, 4);
  // Eight by eight colours number the pairs up to 63, so 64 is the first one out of range.
  EXPECT_FALSE(pair_colours(64, ColourDepth::eight, fg, bg));
}

// Without colours the attribute has to survive as video effects: 0x70 turns into reverse,
// foreground 1 into underline, bit 3 into bold and bit 7 into blink. The pair stays 0, since there
// is no colour to select.
TEST(TerminalStyle, MonochromeLooksLikeTheMonochromeAdapter) {
  EXPECT_TRUE(style_for_attribute(0x70, ColourDepth::none).reverse);
  EXPECT_FALSE(style_for_attribute(0x07, ColourDepth::none).reverse);
  EXPECT_TRUE(style_for_attribute(0x01, ColourDepth::none).underline);
  EXPECT_TRUE(style_for_attribute(0x0F, ColourDepth::none).bold);
  EXPECT_TRUE(style_for_attribute(0x87, ColourDepth::none).blink);
  EXPECT_EQ(style_for_attribute(0x70, ColourDepth::none).pair, 0);
}

TEST(TerminalStyle, PcColoursToCurses) {
  // The PC keeps blue in bit 0 and red in bit 2, curses the reverse, so the mapping swaps those
  // two bits. Cyan, 3 (011), becomes 6 (110), while 0, 2, 5 and 7 map to themselves.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int n = 0; n < 8; ++n) EXPECT_EQ(curses_colour(n), expected[n]);
}

// Fills the buffer with spaces in light grey on black. A cell is two bytes, character first and
// attribute second, so the loop steps by two.
void blank(uint8_t* cells) {
  for (int i = 0; i < kScreenBytes; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
}

// Writes text into the cell buffer, with row and column counted from 1 as on the PC screen. On 80
// columns, row 2 column 1 lands at byte (80 + 0) * 2 = 160. There is no clipping: text running
// past the last column continues in the next row, so a caller must keep it inside the buffer.
void put(uint8_t* cells, int row, int col, const std::string& text, uint8_t attr = 0x07) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t* p = &cells[((row - 1) * kScreenCols + col - 1 + static_cast<int>(i)) * 2];
    p[0] = static_cast<uint8_t>(text[i]);
    p[1] = attr;
  }
}

TEST(TerminalStyle, FinalScreenKeepsTheRowsBetweenTheFirstAndLastText) {
  uint8_t cells[kScreenBytes];
  blank(cells);
  // A screen without text gives an empty string, not 25 empty lines.
  EXPECT_EQ(final_screen_text(cells, true), "");
  put(cells, 10, 5, "THANK YOU \xCD");
  put(cells, 12, 1, "bye");
  EXPECT_EQ(final_screen_text(cells, true), "    THANK YOU \xE2\x95\x90\n\nbye\n");
  EXPECT_EQ(final_screen_text(cells, false), "    THANK YOU -\n\nbye\n");
}

TEST(TerminalStyle, TooSmallMessage) {
  // The same text is the error that make_terminal_console gives when the user ends the wait at the
  // start notice.
  EXPECT_EQ(too_small_message(79, 24),
            "pa91 needs a terminal of at least 80 columns and 25 rows; this one has 79x24");
}

TEST(TerminalSize, TheScreenFitsFrom80x25Up) {
  struct S {
    int columns, rows;
    bool fits;
  };
  // Both limits are inclusive and tested one at a time: 132x24 shows that spare columns do not
  // make up for a missing row.
  const S cases[] = {{80, 25, true},  {200, 60, true}, {80, 24, false}, {79, 25, false},
                     {79, 24, false}, {0, 0, false},   {132, 24, false}};
  for (const S& c : cases)
    EXPECT_EQ(screen_fits(c.columns, c.rows), c.fits) << c.columns << "x" << c.rows;
}

TEST(TerminalSize, NoticeSaysWhatIsNeededWhatIsThereAndHowToFixIt) {
  // The notice has two forms: at the start the user may give up with a key, later the keys are
  // held for the running program.
  for (const bool starting : {true, false}) {
    const std::vector<std::string> lines = size_notice(80, 24, starting);
    std::string all;
    for (const std::string& l : lines) {
      EXPECT_LE(l.size(), 56u) << l;  // fits a narrow window whole
      all += l + "\n";
    }
    EXPECT_NE(all.find("80 columns and 25 rows"), std::string::npos) << all;
    EXPECT_NE(all.find("this one has 80 columns and 24 rows."), std::string::npos) << all;
    EXPECT_NE(all.find("stty rows 25"), std::string::npos) << all;
    // Comparing with the flag demands the line in one form and forbids it in the other.
    EXPECT_EQ(all.find("Esc, q or Ctrl-C ends pa91.") != std::string::npos, starting) << all;
    EXPECT_EQ(all.find("What you type meanwhile is kept.") != std::string::npos, !starting) << all;
  }
}

TEST(TerminalSize, NoticeIsCentredAndCutToTheTerminal) {
  const std::vector<std::string> lines = {"abcd", "", "abcdefgh", "xy"};
  struct Case {
    int columns, rows;
    std::vector<PlacedLine> placed;
  };
  // Row and column count from 0 and round down: (24 - 4) / 2 = 10 and (80 - 8) / 2 = 36, and 81x25
  // gives the same places. An empty line still takes up its row, which is why "abcdefgh" comes at
  // 12 and not 11. A terminal with no rows or no columns gets nothing.
  const Case cases[] = {
      // Four lines in 24 rows start at row 10; the empty one is not drawn.
      {80, 24, {{10, 38, "abcd"}, {12, 36, "abcdefgh"}, {13, 39, "xy"}}},
      {81, 25, {{10, 38, "abcd"}, {12, 36, "abcdefgh"}, {13, 39, "xy"}}},
      // Narrower than a line: the line is cut and starts at column 0.
      {6, 4, {{0, 1, "abcd"}, {2, 0, "abcdef"}, {3, 2, "xy"}}},
      // Fewer rows than lines: the first lines are kept.
      {10, 1, {{0, 3, "abcd"}}},
      {0, 10, {}},
      {10, 0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<PlacedLine> placed = place_notice(lines, c.columns, c.rows);
    // Has to stop the test here, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(placed.size(), c.placed.size()) << c.columns << "x" << c.rows;
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].row, c.placed[i].row) << c.columns << "x" << c.rows << " line " << i;
      EXPECT_EQ(placed[i].column, c.placed[i].column) << c.columns << "x" << c.rows << " " << i;
      EXPECT_EQ(placed[i].text, c.placed[i].text) << c.columns << "x" << c.rows << " " << i;
    }
  }
}

TEST(TerminalSize, EscQAndCtrlCEndTheWaitOtherKeysDoNot) {
  struct K {
    uint16_t key;
    bool ends;
  };
  // A key word holds the scan code in the high byte and the character in the low one. 0x1071 and
  // 0x1051 are q and Q, 0x2E03 is Ctrl-C. 0x1000 is Alt-Q, the same physical key without a
  // character, and it does not end the wait.
  const K cases[] = {{bios::kEsc, true}, {0x1071, true},        {0x1051, true},
                     {0x2E03, true},     {bios::kEnter, false}, {0x1E61, false},
                     {bios::kF1, false}, {0x1000, false},       {bios::kSpace, false}};
  for (const K& k : cases) EXPECT_EQ(ends_size_wait(k.key), k.ends) << std::hex << k.key;
}

// ---- The real backend on a pseudo-terminal ----

// Whether some SGR sequence (ESC [ ... m) in the output sets parameter n.
bool has_sgr(const std::string& out, int n) {
  // Each pass starts at one ESC [ and reads its parameters digit by digit. In ESC[1;93m the first
  // value is 1, the semicolon resets it, and the m closes 93.
  for (size_t at = out.find("\033["); at != std::string::npos; at = out.find("\033[", at + 1)) {
    size_t i = at + 2;
    int value = 0;
    bool digits = false;
    for (; i < out.size(); ++i) {
      const char c = out[i];
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        digits = true;
      } else if (c == ';' || c == 'm') {
        // The digits flag keeps an empty parameter from counting as a written 0.
        if (digits && value == n) {
          // A cursor move such as ESC[44;5H carries numbers too, so a match counts when nothing
          // but digits and semicolons stands before a closing m.
          const size_t end = out.find_first_not_of("0123456789;", at + 2);
          if (end != std::string::npos && out[end] == 'm') return true;
        }
        value = 0;
        digits = false;
        if (c == 'm') break;
      } else {
        // Any other character, like the ? of ESC[?25h, means this is no colour sequence, and the
        // search goes on with the next one.
        break;
      }
    }
  }
  return false;
}

// What a console sends when it gives the terminal back: the normal screen and the
// cursor shown again.
void expect_restored(const std::string& bytes, const std::string& what) {
  // Both sequences are those of the xterm family, so this check suits children started with such a
  // TERM.
  EXPECT_NE(bytes.find("\033[?1049l"), std::string::npos) << what << ": no normal screen";
  EXPECT_NE(bytes.find("\033[?25h"), std::string::npos) << what << ": no cursor";
}

// A child process running a console on a pty; it reports over a pipe, line by line,
// and waits for the parent's go-ahead where it asks.
class PtyChild {
 public:
  using Body = std::function<void(PtyChild&)>;

  // Forks, and returns in the parent only. The child runs the body and ends inside this
  // constructor, so the test code after it belongs to the parent.
  PtyChild(int cols, int rows, const char* term, const char* lang, const Body& body) {
    // up carries the child's reports, down the parent's go-aheads.
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) std::abort();
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    // The size goes in with the fork, so the child's first look at the terminal already finds it.
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      close(up[0]);
      // With this copy closed, a parent that goes away makes the read in wait_go() end instead of
      // blocking.
      close(down[1]);
      report_ = up[1];
      go_ = down[0];
      setenv("TERM", term, 1);
      setenv("LC_ALL", lang, 1);
      // Curses prefers these variables to the size the kernel reports, so inherited values would
      // defeat the size tests.
      unsetenv("LINES");
      unsetenv("COLUMNS");
      body(*this);
      // Skips the exit handlers and buffered output inherited from the test program. The body has
      // returned by now, so a console it held locally is already destroyed.
      _exit(0);
    }
    // Needed for noticing the child's end: while the parent held a write end itself, the pipe
    // would never report that it was closed.
    close(up[1]);
    close(down[0]);
    report_ = up[0];
    go_ = down[1];
  }

  // Ends a child that is still running, for instance one waiting for a go-ahead after a failed
  // ASSERT left the test early. Once wait_status() has reaped the child, pid_ is -1 and no signal
  // is sent.
  ~PtyChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(report_);
    close(go_);
  }

  // In the child.
  void say(const std::string& line) {
    // The line break is what next_line() stops at, so the text itself must not contain one.
    const std::string l = line + "\n";
    if (write(report_, l.data(), l.size()) < 0) _exit(1);
  }
  // Blocks until the parent's go(), one byte for each call. When the parent has closed its end,
  // the read fails and the child leaves too.
  void wait_go() {
    char c;
    if (read(go_, &c, 1) != 1) _exit(1);
  }
  // In the child: the terminal console; when it cannot be made, says why (after
  // PREFIX) and gives null.
  std::unique_ptr<Console> console_or_say(const std::string& prefix = "") {
    // The reason travels as an ordinary report line, so a parent expecting another word shows it
    // in its failure message.
    std::string error;
    auto console = make_terminal_console(false, error);
    if (!console) say(prefix + error);
    return console;
  }
  // In the child: says the next key's word as four hexadecimal digits.
  void say_key(Console& console) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", console.read_key());
    say(buf);
  }

  // In the parent: the child's next line, collecting what it sent to the terminal.
  std::string next_line(std::string& screen_bytes) {
    std::string line;
    for (;;) {
      // Watches the terminal as well as the pipe: if nobody emptied the terminal, a child with
      // much to draw could block before reaching its report.
      pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
      // Failures come back as text in brackets in place of a line, so the caller's comparison
      // prints them.
      if (poll(fds, 2, 10000) <= 0) return "(timeout)";
      if ((fds[0].revents & POLLIN) != 0) take_output(screen_bytes);
      // A hangup has to count as well: when the child has ended, the read below returns 0 and
      // gives "(child gone)".
      if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
        // Reads single bytes so that a second line already in the pipe, like "no key" right after
        // "made", stays there for the next call.
        char c;
        if (read(report_, &c, 1) != 1) return "(child gone)";
        if (c == '\n') break;
        line += c;
      }
    }
    // The pty may hand over the last output a moment after the report.
    for (;;) {
      pollfd fd = {master_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0 || !take_output(screen_bytes)) break;
    }
    return line;
  }
  void go() {
    if (write(go_, "g", 1) != 1) std::abort();
  }
  // Gives the terminal a new size; the kernel tells the child with SIGWINCH.
  void resize(int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (ioctl(master_, TIOCSWINSZ, &ws) != 0) std::abort();
  }
  // Collects what the child sends to the terminal until `text` has come (true) or
  // nothing more comes for a few seconds (false).
  bool wait_for_output(std::string& screen_bytes, const std::string& text) {
    // Looks through everything collected so far, so text from an earlier step returns true at once
    // without waiting.
    while (screen_bytes.find(text) == std::string::npos) {
      pollfd fd = {master_, POLLIN, 0};
      if (poll(&fd, 1, 5000) <= 0 || !take_output(screen_bytes)) return false;
    }
    return true;
  }
  // True when the child reports nothing for `ms` milliseconds (its output is
  // collected meanwhile).
  bool quiet_for(int ms, std::string& screen_bytes) {
    for (;;) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
      // The time starts anew after each piece of output, so the whole wait can last longer than
      // ms.
      if (poll(fds, 2, ms) <= 0) return true;
      // The end of the child counts as a report too. A line that has come is left in the pipe for
      // next_line().
      if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) return false;
      take_output(screen_bytes);
    }
  }
  // Writes to the master side, which the child reads as keyboard input.
  void type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) std::abort();
  }
  // Gives -1 when a signal ended the child, which no real exit code can equal.
  int exit_status() {
    const int status = wait_status();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Blocks until the child ends, and reaps it. Call it, directly or through exit_status(), once
  // for each child: afterwards pid_ is -1, which waitpid takes to mean any child.
  int wait_status() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  // Appends what one read gives, up to 4096 bytes, and is false at the end or on an error. The
  // read blocks when nothing is there, so callers poll first.
  bool take_output(std::string& out) {
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  // report_ and go_ are the ends this process uses: the child writes reports and reads go-aheads,
  // the parent does the opposite.
  int master_ = -1, report_ = -1, go_ = -1;
};

TEST(TerminalConsole, SendsOnlyWhatChanged) {
  PtyChild child(80, 25, "xterm-256color", "C.UTF-8", [](PtyChild& c) {
    auto console = c.console_or_say("error ");
    if (!console) return;
    uint8_t cells[kScreenBytes];
    blank(cells);
    put(cells, 1, 1, "Hello \xC9\xCD\xBB", 0x1E);
    put(cells, 2, 1, "blink", 0x9E);
    // Eight characters from column 73 end in column 80, so the n fills the bottom right cell,
    // where a plain write could scroll the terminal.
    put(cells, 25, 73, "F0Return", 0x70);
    console->present(cells, 3, 3, true);
    c.say(console->monochrome() ? "M" : "C");
    c.wait_go();
    // Same cells and same cursor as before, so next to nothing may be sent.
    console->present(cells, 3, 3, true);
    c.say("same");
    c.wait_go();
    put(cells, 5, 10, "Z");
    console->present(cells, 3, 3, true);
    c.say("one cell");
    c.wait_go();
    blank(cells);
    put(cells, 12, 20, "THANK YOU for using");
    console->present(cells, 1, 1, false);
    // Release gets the cells because the picture is to be written once more as text on the normal
    // screen.
    console->release(cells);
    c.say("released");
  });
  std::string first, same, one, last;
  ASSERT_EQ(child.next_line(first), "C");
  EXPECT_NE(first.find("Hello \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), std::string::npos);
  // The last cell of the screen is written with auto-margins off, so the text is split.
  EXPECT_NE(first.find("F0Retur"), std::string::npos);
  EXPECT_TRUE(has_sgr(first, 93)) << "bright yellow foreground";
  EXPECT_TRUE(has_sgr(first, 44)) << "blue background";
  EXPECT_TRUE(has_sgr(first, 5)) << "blink";
  EXPECT_LT(first.size(), 4096u);
  child.go();
  ASSERT_EQ(child.next_line(same), "same");
  EXPECT_LE(same.size(), 8u) << "an unchanged screen sent " << same.size() << " bytes";
  child.go();
  ASSERT_EQ(child.next_line(one), "one cell");
  EXPECT_NE(one.find('Z'), std::string::npos);
  EXPECT_LT(one.size(), 48u) << one.size() << " bytes for one cell";
  child.go();
  ASSERT_EQ(child.next_line(last), "released");
  // Back on the normal screen, the cursor shown, and the last picture written again.
  const size_t leave = last.find("\033[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(last.find("\033[?25h"), std::string::npos);
  // The search starts at the switch, since the same words were drawn before it on the screen that
  // is now gone.
  EXPECT_NE(last.find("THANK YOU for using", leave), std::string::npos);
  EXPECT_EQ(child.exit_status(), 0);
}

TEST(TerminalConsole, ComesBackAfterRelease) {
  // As after starting another program that failed: the next present takes the
  // terminal again and draws everything anew.
  PtyChild child(80, 25, "xterm-256color", "C.UTF-8", [](PtyChild& c) {
    auto console = c.console_or_say();
    if (!console) return;
    uint8_t cells[kScreenBytes];
    blank(cells);
    put(cells, 7, 7, "Back again");
    console->present(cells, 1, 1, false);
    console->release(cells);
    c.say("released");
    c.wait_go();
    // The cells are the same as before the release, so a console still comparing with its old
    // picture would send no text here.
    console->present(cells, 1, 1, false);
    c.say("presented");
    // Holds the child, so that the bytes sent when its console is destroyed do not mix with those
    // being checked.
    c.wait_go();
  });
  std::string before, after;
  ASSERT_EQ(child.next_line(before), "released");
  child.go();
  ASSERT_EQ(child.next_line(after), "presented");
  EXPECT_NE(after.find("\033[?1049h"), std::string::npos);
  EXPECT_NE(after.find("Back again"), std::string::npos);
  child.go();
}

TEST(TerminalConsole, TerminalIsRestoredOnSignalsAndExit) {
  struct Ending {
    const char* what;
    int signal;        // 0: std::exit(5) without release
    bool own_handler;  // a handler was there before the console: it still runs
  };
  // Without an earlier handler the child must still die of the signal itself, so that whoever
  // waits for it sees the true cause. With one, that handler must get its turn.
  const Ending endings[] = {{"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false},
                            {"SIGINT", SIGINT, false},   {"SIGQUIT", SIGQUIT, false},
                            {"SIGSEGV", SIGSEGV, true},  {"exit", 0, false}};
  for (const Ending& e : endings) {
    PtyChild child(80, 25, "xterm-256color", "C.UTF-8", [&e](PtyChild& c) {
      if (e.own_handler) {
        // Installed before the console is made, so the console finds it in place. Exit code 42
        // proves that it ran.
        struct sigaction sa {};
        sa.sa_handler = [](int) { _exit(42); };
        sigaction(e.signal, &sa, nullptr);
      }
      auto console = c.console_or_say();
      if (!console) return;
      uint8_t cells[kScreenBytes];
      blank(cells);
      console->present(cells, 1, 1, false);
      c.say("up");
      c.wait_go();
      if (e.signal != 0) raise(e.signal);
      // std::exit runs exit handlers but does not destroy local objects, so the console's
      // destructor cannot do the restoring here. A signal that failed to end the child would also
      // get this far, and code 5 would fail the status check.
      std::exit(5);
    });
    std::string bytes;
    ASSERT_EQ(child.next_line(bytes), "up") << e.what;
    // Marks where the ending begins, so that sequences sent while starting up do not count as
    // restoring.
    const size_t start = bytes.size();
    child.go();
    EXPECT_EQ(child.next_line(bytes), "(child gone)") << e.what;
    const std::string after = bytes.substr(start);
    expect_restored(after, e.what);
    const int status = child.wait_status();
    if (e.own_handler) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << e.what;
    } else if (e.signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signal) << e.what;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << e.what;
    }
  }
}

TEST(TerminalConsole, StartWaitsForATerminalOf80x25) {
  // Too small at start: the size request goes out, the notice comes up, a key other
  // than the ending ones is dropped, and the console is made once the window grows.
  const int sizes[][2] = {{79, 25}, {80, 24}};
  for (const auto& size : sizes) {
    PtyChild child(size[0], size[1], "xterm-256color", "C.UTF-8", [](PtyChild& c) {
      auto console = c.console_or_say();
      if (!console) return;
      c.say("made");
      // Shows that the x typed at the notice was thrown away and not left for the program.
      c.say(console->key_waiting() ? "a key" : "no key");
    });
    std::string bytes;
    const std::string has = "this one has " + std::to_string(size[0]) + " columns and " +
                            std::to_string(size[1]) + " rows.";
    ASSERT_TRUE(child.wait_for_output(bytes, has)) << bytes;
    EXPECT_NE(bytes.find(kWindowSizeRequest), std::string::npos);
    // The request to enlarge the window goes first, and the notice follows for a terminal that did
    // not grow.
    EXPECT_LT(bytes.find(kWindowSizeRequest), bytes.find(has));
    child.type("x");
    // Silence here means the x neither ended the wait nor got the console made in too small a
    // window.
    EXPECT_TRUE(child.quiet_for(200, bytes));
    child.resize(100, 30);
    EXPECT_EQ(child.next_line(bytes), "made");
    EXPECT_EQ(child.next_line(bytes), "no key");
    EXPECT_EQ(child.exit_status(), 0);
  }
}

TEST(TerminalConsole, EscQOrCtrlCAtTheStartNoticeEndWithTheTerminalRestored) {
  const std::pair<const char*, const char*> keys[] = {
      {"\033", "Esc"}, {"q", "q"}, {"\003", "Ctrl-C"}};
  for (const auto& [sent, name] : keys) {
    PtyChild child(80, 24, "xterm-256color", "C.UTF-8", [](PtyChild& c) {
      std::string error;
      auto console = make_terminal_console(false, error);
      c.say(console ? "made" : error);
    });
    std::string bytes;
    ASSERT_TRUE(child.wait_for_output(bytes, "Esc, q or Ctrl-C ends pa91.")) << name;
    const size_t start = bytes.size();
    // In the Ctrl-C case this is byte 3, and the child must take it as a key: killed by SIGINT, it
    // could not report the message expected next.
    child.type(sent);
    EXPECT_EQ(child.next_line(bytes), too_small_message(80, 24)) << name;
    const std::string after = bytes.substr(start);
    expect_restored(after, name);
  }
}

TEST(TerminalConsole, ShrunkWhileRunningHoldsTheKeysAndRedrawsWhenGrown) {
  PtyChild child(80, 25, "xterm-256color", "C.UTF-8", [](PtyChild& c) {
    auto console = c.console_or_say();
    if (!console) return;
    uint8_t cells[kScreenBytes];
    blank(cells);
    put(cells, 3, 5, "Schedule-A-form");
    console->present(cells, 3, 5, true);
    c.say("up");
    // One round for each of the three keys typed below.
    for (int i = 0; i < 3; ++i) {
      // The program's own loop: present, then look for a key.
      do console->present(cells, 3, 5, true);
      while (!console->key_waiting());
      c.say_key(*console);
    }
  });
  std::string bytes;
  ASSERT_EQ(child.next_line(bytes), "up");
  const size_t first = bytes.size();
  child.resize(60, 20);
  ASSERT_TRUE(child.wait_for_output(bytes, "What you type meanwhile is kept.")) << bytes;
  EXPECT_NE(bytes.find("this one has 60 columns and 20 rows.", first), std::string::npos);
  child.type("a\033OPb");  // a, F1, b
  // The child's loop goes on all this time, so the silence shows that key_waiting() stays false
  // while the window is too small.
  EXPECT_TRUE(child.quiet_for(300, bytes)) << "a key went through while the notice was up";
  // The form's text was already sent at the start, so the check for the redraw must look at bytes
  // from here on.
  const size_t grown = bytes.size();
  child.resize(100, 30);
  // The held keys come out in the order typed. F1 arrives as three bytes but is one key, with scan
  // code 3B and no character.
  EXPECT_EQ(child.next_line(bytes), "1E61");
  EXPECT_EQ(child.next_line(bytes), "3B00");
  EXPECT_EQ(child.next_line(bytes), "3062");
  // The whole screen again, not only what changed.
  EXPECT_NE(bytes.find("Schedule-A-form", grown), std::string::npos);
  EXPECT_EQ(child.exit_status(), 0);
}

TEST(TerminalConsole, RefusesATerminalThatCannotPlaceTheCursor) {
  // The window is large enough, so the refusal comes from the terminal type: dumb has no cursor
  // addressing.
  PtyChild child(80, 25, "dumb", "C.UTF-8", [](PtyChild& c) {
    std::string error;
    auto console = make_terminal_console(false, error);
    c.say(console ? "made" : error);
  });
  std::string bytes;
  EXPECT_EQ(child.next_line(bytes),
            "pa91 cannot use this terminal (TERM=dumb): it cannot place the cursor");
}

TEST(TerminalConsole, DisplayKindFollowsTheTerminal) {
  struct K {
    const char* term;
    bool force_mono;
    const char* kind;
  };
  // The kind follows from whether the terminal has colours, and the last row shows that force_mono
  // overrules a terminal that has them.
  const K cases[] = {{"xterm-256color", false, "C"},
                     {"xterm", false, "C"},
                     {"linux", false, "C"},
                     {"xterm-mono", false, "M"},
                     {"xterm-256color", true, "M"}};
  for (const K& k : cases) {
    PtyChild child(80, 25, k.term, "C.UTF-8", [&k](PtyChild& c) {
      std::string error;
      // Called directly because console_or_say() passes a fixed false for the first argument.
      auto console = make_terminal_console(k.force_mono, error);
      c.say(!console ? error : (console->monochrome() ? "M" : "C"));
    });
    std::string bytes;
    EXPECT_EQ(child.next_line(bytes), k.kind) << k.term;
  }
}

TEST(TerminalConsole, WithoutUtf8BoxesUseTheLineDrawingSet) {
  // The C locale is what rules out UTF-8 here, as the terminal type is the usual one.
  PtyChild child(80, 25, "xterm-256color", "C", [](PtyChild& c) {
    auto console = c.console_or_say();
    if (!console) return;
    uint8_t cells[kScreenBytes];
    blank(cells);
    put(cells, 1, 1, "\xC9\xCD\xBB \x82");
    console->present(cells, 1, 1, false);
    c.say("drawn");
    c.wait_go();
  });
  std::string bytes;
  ASSERT_EQ(child.next_line(bytes), "drawn");
  // xterm's line drawing: ESC ( 0, then (after the colours) l q k for the corners and
  // the line between, and back with ESC ( B.
  const size_t acs = bytes.find("\033(0");
  ASSERT_NE(acs, std::string::npos);
  // The three letters must stand together before the switch back, so one change of character set
  // serves the whole run.
  const size_t lqk = bytes.find("lqk\033(B", acs);
  ASSERT_NE(lqk, std::string::npos);
  EXPECT_LT(lqk - acs, 32u);
  // Byte 0x82 is an accented e, which falls back to the plain letter.
  EXPECT_NE(bytes.find(" e"), std::string::npos);
  // These two bytes begin the UTF-8 form of the double box lines, so none may slip through.
  EXPECT_EQ(bytes.find("\xE2\x95"), std::string::npos);
  child.go();
}

TEST(TerminalConsole, KeysFromTheTerminal) {
  PtyChild child(80, 25, "tmux-256color", "C.UTF-8", [](PtyChild& c) {
    auto console = c.console_or_say();
    if (!console) return;
    c.say("ready");
    // The count must match the six entries in the parent's table.
    for (int i = 0; i < 6; ++i) {
      while (!console->key_waiting()) {
      }
      c.say_key(*console);
    }
  });
  std::string bytes;
  ASSERT_EQ(child.next_line(bytes), "ready");
  const std::pair<const char*, const char*> keys[] = {
      {"\033[1;5F", "7500"},    {"q", "1071"},      {"\033", "011B"},
      {"\xE2\x95\x90", "00CD"}, {"\033OP", "3B00"}, {"\033a", "1E00"},
  };
  // The next key goes out after the word for the last one has come back. Without that pause the
  // lone Esc could be read as the start of the bytes behind it.
  for (const auto& [sent, word] : keys) {
    child.type(sent);
    EXPECT_EQ(child.next_line(bytes), word);
  }
}

TEST(TerminalConsole, BusyLooksSeeTypedKeys) {
  PtyChild child(80, 25, "tmux-256color", "C.UTF-8", [](PtyChild& c) {
    auto console = c.console_or_say();
    if (!console) return;
    // Nothing typed: a busy look never waits for one.
    c.say(console->key_ready() ? "key" : "none");
    for (int i = 0; i < 2; ++i) {
      c.say("ready");
      // Spins on purpose: key_ready() returns at once, so a lone Esc has to become ready across
      // many quick calls.
      while (!console->key_ready()) {
      }
      c.say_key(*console);
    }
  });
  std::string bytes;
  ASSERT_EQ(child.next_line(bytes), "none");
  // A character, and a lone Esc once it has settled.
  for (const auto& [sent, word] : {std::pair{"q", "1071"}, std::pair{"\033", "011B"}}) {
    ASSERT_EQ(child.next_line(bytes), "ready");
    child.type(sent);
    EXPECT_EQ(child.next_line(bytes), word);
  }
}

}  // namespace
}  // namespace platform
