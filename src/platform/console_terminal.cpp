#include "platform/console_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/end_signals.h"
#include "platform/key_decoder.h"

namespace platform {

int curses_colour(int pc_colour) {
  static constexpr int kMap[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return kMap[pc_colour & 7];
}

CellStyle style_for_attribute(uint8_t attr, ColourDepth depth) {
  CellStyle s;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
  s.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColourDepth::sixteen:
      s.pair = 1 + bg * 16 + fg;
      break;
    case ColourDepth::eight:
      s.pair = bg * 8 + (fg & 7);
      s.bold = (fg & 8) != 0;
      break;
    case ColourDepth::none:
      s.reverse = bg != 0;
      s.underline = bg == 0 && (fg & 7) == 1;
      s.bold = (fg & 8) != 0;
      break;
  }
  return s;
}

bool pair_colours(int pair, ColourDepth depth, int& foreground, int& background) {
  if (depth == ColourDepth::sixteen && pair >= 1 && pair <= 128) {
    const int fg = (pair - 1) % 16, bg = (pair - 1) / 16;
    foreground = curses_colour(fg) + (fg >= 8 ? 8 : 0);
    background = curses_colour(bg);
    return true;
  }
  if (depth == ColourDepth::eight && pair >= 1 && pair < 64) {
    foreground = curses_colour(pair % 8);
    background = curses_colour(pair / 8);
    return true;
  }
  return false;
}

std::string final_screen_text(const uint8_t* cells, bool utf8) {
  const auto blank = [](uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; };
  int row_length[kScreenRows];
  int first = -1, last = -1;
  for (int r = 0; r < kScreenRows; ++r) {
    int n = kScreenCols;
    while (n > 0 && blank(cells[(r * kScreenCols + n - 1) * 2])) --n;
    row_length[r] = n;
    if (n > 0) {
      if (first < 0) first = r;
      last = r;
    }
  }
  std::string out;
  for (int r = first; first >= 0 && r <= last; ++r) {
    for (int c = 0; c < row_length[r]; ++c) {
      const uint8_t ch = cells[(r * kScreenCols + c) * 2];
      if (utf8)
        append_cp437_utf8(out, ch);
      else
        out += cp437_fallback(ch).ascii;
    }
    out += '\n';
  }
  return out;
}

std::string too_small_message(int columns, int rows) {
  return "pa91 needs a terminal of at least 80 columns and 25 rows; this one has " +
         std::to_string(columns) + "x" + std::to_string(rows);
}

bool screen_fits(int columns, int rows) {
  return columns >= kScreenCols && rows >= kScreenRows;
}

std::vector<std::string> size_notice(int columns, int rows, bool starting) {
  return {
      "pa91 needs a terminal of 80 columns and 25 rows;",
      "this one has " + std::to_string(columns) + " columns and " + std::to_string(rows) + " rows.",
      "",
      starting ? "Make the window larger and pa91 starts."
               : "Make the window larger and work goes on.",
      "A console that cannot grow: run  stty rows 25",
      "before pa91, or choose a console font with 25 rows.",
      "",
      starting ? "Esc, q or Ctrl-C ends pa91." : "What you type meanwhile is kept.",
  };
}

std::vector<PlacedLine> place_notice(const std::vector<std::string>& lines, int columns, int rows) {
  std::vector<PlacedLine> placed;
  if (columns <= 0 || rows <= 0) return placed;
  const int count = static_cast<int>(lines.size()) < rows ? static_cast<int>(lines.size()) : rows;
  const int top = (rows - count) / 2;
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    const int length =
        static_cast<int>(line.size()) < columns ? static_cast<int>(line.size()) : columns;
    if (length == 0) continue;
    placed.push_back(
        {top + i, (columns - length) / 2, line.substr(0, static_cast<size_t>(length))});
  }
  return placed;
}

bool ends_size_wait(uint16_t bios_key) {
  const uint8_t ch = bios_key & 0xFF;
  return bios_key == bios::kEsc || ch == 'q' || ch == 'Q' || ch == 0x03;
}

namespace {

// Whether curses mode is on, and the signal handlers found before ours, for the signal
// and exit handlers, which cannot reach the console object: the only state of this
// backend outside it.
volatile std::sig_atomic_t g_curses_active = 0;
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                   SIGBUS, SIGFPE,  SIGILL, SIGABRT};
struct sigaction g_previous_action[NSIG];

const char* capability(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

void send(const char* s) {
  if (s == nullptr) return;
  putp(s);
  std::fflush(stdout);
}

void leave_curses_mode() {
  endwin();
  send(capability("rmkx"));
  // Mouse reports and paste marks off whether or not they were on: a terminal ignores
  // a mode it does not know, and one left on would fill the shell with reports.
  send(kMouseAndPasteOff);
  g_curses_active = 0;
}

void restore_at_exit() {
  if (g_curses_active) leave_curses_mode();
}

// Gives the terminal back, then lets the signal do what it did before we came: the
// handler that was there (a sanitizer's report, say), or the default end.
void restore_on_signal(int sig, siginfo_t* info, void* context) {
  if (g_curses_active) leave_curses_mode();
  const struct sigaction& previous = g_previous_action[sig];
  sigaction(sig, &previous, nullptr);
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
  } else if (previous.sa_handler == SIG_DFL) {
    // Delivered once this handler returns (a fault recurs at once).
    std::raise(sig);
  }
}

// Installed before curses starts, so that curses keeps out of these signals: its own
// SIGINT/SIGTERM handler would end the program with status 1 instead.
void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restore_at_exit);
  struct sigaction sa {};
  sa.sa_sigaction = restore_on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO;
  for (int sig : kHandledSignals) sigaction(sig, &sa, &g_previous_action[sig]);
}

chtype acs_char(AcsGlyph g, char ascii) {
  switch (g) {
    case AcsGlyph::none:
      break;
    case AcsGlyph::hline:
      return ACS_HLINE;
    case AcsGlyph::vline:
      return ACS_VLINE;
    case AcsGlyph::ulcorner:
      return ACS_ULCORNER;
    case AcsGlyph::urcorner:
      return ACS_URCORNER;
    case AcsGlyph::llcorner:
      return ACS_LLCORNER;
    case AcsGlyph::lrcorner:
      return ACS_LRCORNER;
    case AcsGlyph::ltee:
      return ACS_LTEE;
    case AcsGlyph::rtee:
      return ACS_RTEE;
    case AcsGlyph::ttee:
      return ACS_TTEE;
    case AcsGlyph::btee:
      return ACS_BTEE;
    case AcsGlyph::plus:
      return ACS_PLUS;
    case AcsGlyph::ckboard:
      return ACS_CKBOARD;
    case AcsGlyph::block:
      return ACS_BLOCK;
  }
  return static_cast<chtype>(static_cast<unsigned char>(ascii));
}

class TerminalConsole final : public Console {
 public:
  ~TerminalConsole() override {
    if (active_) leave_curses_mode();
    if (screen_ != nullptr) delscreen(screen_);
  }

  bool start(bool force_mono, std::string& error);

  void present(const uint8_t* cells, int cursor_row, int cursor_col, bool cursor_visible) override;
  bool key_waiting() override;
  bool key_ready() override;
  bool key_ready_now() override;
  uint16_t read_key() override;
  uint16_t shift_state() override;
  void set_numeric_keypad(bool on) override;
  MouseEvent mouse_event() const override { return decoder_.last_mouse(); }
  std::string pasted_text() const override { return decoder_.last_paste(); }
  void set_mouse(bool on) override;
  void bell() override {
    if (active_) beep();
  }
  bool monochrome() const override { return depth_ == ColourDepth::none; }
  void release(const uint8_t* cells) override;

 private:
  void init_colours(bool force_mono);
  void init_glyphs();
  // Start-up in a terminal smaller than 80x25: asks it to grow, then shows the notice
  // until it is large enough (true) or the user gives up (false, `error` set).
  bool wait_for_room(std::string& error);
  // The terminal's size changed (or may have): the notice while it is too small, the
  // whole screen drawn again once it fits.
  void size_changed();
  void show_size_notice(bool starting);
  void redraw_all();
  void place_cursor();
  void resume();
  void send_keypad_mode();
  void send_mouse_modes();
  void draw_cell(int index, const uint8_t* cells);
  // Tells the decoder how much time went by since the last call.
  void tick();
  // A byte for the decoder, or a resize; true for a resize.
  bool take_input(int ch);
  // Feeds the decoder every byte already waiting, without blocking.
  void take_waiting_bytes();
  int console_flags() const;  // the Linux console's lock flags, -1 elsewhere

  SCREEN* screen_ = nullptr;
  bool active_ = false;
  bool utf8_ = false;
  bool linux_console_ = false;
  bool alternate_screen_ = false;
  bool keypad_modes_ = false;   // the terminal knows DECKPAM/DECKPNM
  bool mouse_offered_ = false;  // the terminal reports the mouse (kmous)
  bool mouse_wanted_ = false;   // set_mouse
  ColourDepth depth_ = ColourDepth::none;

  wchar_t wide_[256] = {};
  chtype narrow_[256] = {};
  attr_t attrs_[256] = {};
  short pairs_[256] = {};

  // The cells last presented, and whether the terminal shows them as they are.
  uint8_t shadow_[kScreenBytes] = {};
  bool shadow_valid_ = false;
  bool presented_ = false;
  int cursor_visibility_ = -1;
  int cursor_row_ = 1, cursor_col_ = 1;
  bool cursor_visible_ = false;
  // The terminal is smaller than 80x25: the notice is up and keys are held.
  bool too_small_ = false;

  KeyDecoder decoder_;
  // key_ready looks at the terminal only every so many calls, and then only when
  // some time has passed, so that a busy loop pays almost nothing for asking.
  unsigned busy_calls_ = 0;
  std::chrono::steady_clock::time_point last_busy_look_{};
  std::chrono::steady_clock::time_point last_tick_ = std::chrono::steady_clock::now();
  bool numeric_keypad_ = false;
};

bool TerminalConsole::start(bool force_mono, std::string& error) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    error = "pa91 needs a terminal on standard input and output (or --script=FILE)";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "pa91 needs to know the terminal: TERM is not set";
    return false;
  }
  // Only the character set follows the user's locale (curses needs it for UTF-8);
  // numbers, collation and the rest stay in the C form the program expects.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  install_handlers();
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    error = std::string("pa91 cannot use this terminal (TERM=") + term + ")";
    return false;
  }
  active_ = true;
  g_curses_active = 1;

  if (capability("cup") == nullptr) {
    leave_curses_mode();
    active_ = false;
    error = std::string("pa91 cannot use this terminal (TERM=") + term +
            "): it cannot place the cursor";
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the bytes go to our own decoder
  intrflush(stdscr, FALSE);
  init_colours(force_mono);
  init_glyphs();

  char flags = 0;
  linux_console_ = ioctl(STDIN_FILENO, KDGKBLED, &flags) == 0;
  alternate_screen_ = capability("smcup") != nullptr;
  const char* smkx = capability("smkx");
  keypad_modes_ = smkx != nullptr && std::strstr(smkx, "\033=") != nullptr;
  send(smkx);
  mouse_offered_ = capability("kmous") != nullptr;
  send_mouse_modes();
  decoder_.set_utf8(utf8_);
  if (!screen_fits(COLS, LINES) && !wait_for_room(error)) {
    leave_curses_mode();
    active_ = false;
    return false;
  }
  return true;
}

bool TerminalConsole::wait_for_room(std::string& error) {
  using namespace std::chrono;
  if (!linux_console_) {
    // A terminal that can resize itself does so at once and reports it with SIGWINCH,
    // which curses turns into KEY_RESIZE: give it a moment before showing the notice.
    send(kWindowSizeRequest);
    const auto until = steady_clock::now() + milliseconds(200);
    for (auto now = steady_clock::now(); now < until; now = steady_clock::now()) {
      wtimeout(stdscr, static_cast<int>(duration_cast<milliseconds>(until - now).count()) + 1);
      const int ch = wgetch(stdscr);
      if (ch == ERR) break;
      if (ch == KEY_RESIZE && screen_fits(COLS, LINES)) return true;
      if (ch != KEY_RESIZE && ch >= 0 && ch <= 0xFF) decoder_.feed(static_cast<uint8_t>(ch));
    }
  }
  show_size_notice(true);
  last_tick_ = steady_clock::now();
  for (;;) {
    while (decoder_.has_key()) {
      if (ends_size_wait(decoder_.pop_key())) {
        error = too_small_message(COLS, LINES);
        return false;
      }
    }
    const int settle = decoder_.ms_until_settled();
    wtimeout(stdscr, settle >= 0 ? settle + 1 : 250);
    const int ch = wgetch(stdscr);
    tick();
    if (ch == KEY_RESIZE) {
      if (screen_fits(COLS, LINES)) {
        // What was typed at the notice was meant for it, not for the program.
        while (decoder_.has_key()) decoder_.pop_key();
        werase(stdscr);
        return true;
      }
      show_size_notice(true);
    } else if (ch >= 0 && ch <= 0xFF) {
      decoder_.feed(static_cast<uint8_t>(ch));
      last_tick_ = steady_clock::now();
    }
  }
}

void TerminalConsole::show_size_notice(bool starting) {
  werase(stdscr);
  for (const PlacedLine& line : place_notice(size_notice(COLS, LINES, starting), COLS, LINES))
    mvwaddstr(stdscr, line.row, line.column, line.text.c_str());
  leaveok(stdscr, TRUE);
  curs_set(0);
  cursor_visibility_ = 0;
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalConsole::size_changed() {
  if (!screen_fits(COLS, LINES)) {
    too_small_ = true;
    shadow_valid_ = false;
    show_size_notice(false);
    return;
  }
  too_small_ = false;
  redraw_all();
}

void TerminalConsole::redraw_all() {
  // Outside the 80x25 screen the terminal stays blank.
  werase(stdscr);
  if (presented_)
    for (int i = 0; i < kScreenRows * kScreenCols; ++i) draw_cell(i, shadow_);
  shadow_valid_ = presented_;
  clearok(curscr, TRUE);
  cursor_visibility_ = -1;
  place_cursor();
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalConsole::place_cursor() {
  const int row = cursor_row_ < 1 ? 1 : (cursor_row_ > kScreenRows ? kScreenRows : cursor_row_);
  const int col = cursor_col_ < 1 ? 1 : (cursor_col_ > kScreenCols ? kScreenCols : cursor_col_);
  // A hidden cursor is left wherever the last write put it: no moves sent for it.
  leaveok(stdscr, cursor_visible_ ? FALSE : TRUE);
  if (cursor_visible_) wmove(stdscr, row - 1, col - 1);
  const int visibility = cursor_visible_ ? 1 : 0;
  if (visibility != cursor_visibility_) {
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
}

void TerminalConsole::init_colours(bool force_mono) {
  depth_ = ColourDepth::none;
  if (force_mono || !has_colors() || start_color() == ERR) {
    for (int a = 0; a < 256; ++a) {
      const CellStyle s = style_for_attribute(static_cast<uint8_t>(a), ColourDepth::none);
      attrs_[a] = (s.bold ? A_BOLD : 0) | (s.blink ? A_BLINK : 0) | (s.reverse ? A_REVERSE : 0) |
                  (s.underline ? A_UNDERLINE : 0);
    }
    return;
  }
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    depth_ = ColourDepth::sixteen;
    // No cell uses pair 0: left as the terminal's own, ending an update costs no
    // colour change back to it.
    assume_default_colors(-1, -1);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth_ = ColourDepth::eight;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  } else {
    init_colours(true);
    return;
  }
  for (int p = 1; p <= 128; ++p) {
    int fg = 0, bg = 0;
    if (pair_colours(p, depth_, fg, bg))
      init_pair(static_cast<short>(p), static_cast<short>(fg), static_cast<short>(bg));
  }
  for (int a = 0; a < 256; ++a) {
    const CellStyle s = style_for_attribute(static_cast<uint8_t>(a), depth_);
    pairs_[a] = static_cast<short>(s.pair);
    attrs_[a] = (s.bold ? A_BOLD : 0) | (s.blink ? A_BLINK : 0);
  }
}

void TerminalConsole::init_glyphs() {
  for (int ch = 0; ch < 256; ++ch) {
    const Cp437Fallback f = cp437_fallback(static_cast<uint8_t>(ch));
    narrow_[ch] = acs_char(f.acs, f.ascii);
    const wchar_t w = static_cast<wchar_t>(cp437_to_unicode(static_cast<uint8_t>(ch)));
    // A glyph the locale would draw wider (or not at all) falls back, keeping columns.
    wide_[ch] = wcwidth(w) == 1 ? w : 0;
  }
}

void TerminalConsole::draw_cell(int index, const uint8_t* cells) {
  const uint8_t ch = cells[index * 2], a = cells[index * 2 + 1];
  const int y = index / kScreenCols, x = index % kScreenCols;
  // The last cell of an 80x25 terminal cannot advance the cursor: curses stores the
  // character and reports an error, which is no failure here.
  if (utf8_ && wide_[ch] != 0) {
    const wchar_t text[2] = {wide_[ch], 0};
    cchar_t cc;
    setcchar(&cc, text, attrs_[a], pairs_[a], nullptr);
    mvwadd_wch(stdscr, y, x, &cc);
  } else {
    mvwaddch(stdscr, y, x, narrow_[ch] | attrs_[a] | COLOR_PAIR(pairs_[a]));
  }
}

void TerminalConsole::resume() {
  // Back from another program: curses mode again, everything drawn anew.
  refresh();
  clearok(curscr, TRUE);
  active_ = true;
  g_curses_active = 1;
  shadow_valid_ = false;
  cursor_visibility_ = -1;
  send(capability("smkx"));
  send_keypad_mode();
  send_mouse_modes();
  // The window may have changed while the other program had it.
  too_small_ = !screen_fits(COLS, LINES);
  if (too_small_) show_size_notice(false);
}

void TerminalConsole::present(const uint8_t* cells, int cursor_row, int cursor_col,
                              bool cursor_visible) {
  if (!active_) resume();
  cursor_row_ = cursor_row;
  cursor_col_ = cursor_col;
  cursor_visible_ = cursor_visible;
  if (too_small_) {
    // Kept for the redraw once the window is large enough again; the notice stays.
    std::memcpy(shadow_, cells, kScreenBytes);
    presented_ = true;
    return;
  }
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) {
    if (shadow_valid_ && shadow_[i * 2] == cells[i * 2] && shadow_[i * 2 + 1] == cells[i * 2 + 1])
      continue;
    draw_cell(i, cells);
  }
  std::memcpy(shadow_, cells, kScreenBytes);
  shadow_valid_ = true;
  presented_ = true;
  place_cursor();
  wnoutrefresh(stdscr);
  doupdate();
}

bool TerminalConsole::take_input(int ch) {
  if (ch == KEY_RESIZE) {
    size_changed();
    return true;
  }
  if (ch >= 0 && ch <= 0xFF) decoder_.feed(static_cast<uint8_t>(ch));
  return false;
}

void TerminalConsole::take_waiting_bytes() {
  wtimeout(stdscr, 0);
  bool any = false;
  for (int ch = wgetch(stdscr); ch != ERR; ch = wgetch(stdscr)) any = !take_input(ch) || any;
  if (any) last_tick_ = std::chrono::steady_clock::now();
}

void TerminalConsole::tick() {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  const auto ms = duration_cast<milliseconds>(now - last_tick_);
  last_tick_ += ms;  // the part of a millisecond left over counts next time
  const long long n = ms.count();
  decoder_.elapse(n > 1000000 ? 1000000 : static_cast<int>(n));
}

int TerminalConsole::console_flags() const {
  if (!linux_console_) return -1;
  char flags = 0;
  if (ioctl(STDIN_FILENO, KDGKBLED, &flags) != 0) return -1;
  return flags & 0x07;
}

bool TerminalConsole::key_waiting() {
  act_on_end_signal();
  if (!active_) resume();
  if (too_small_) {
    // Keys are held, not lost: the decoder keeps what comes until the window is
    // large enough again.
    take_waiting_bytes();
    tick();
    if (too_small_) {
      const int settle = decoder_.ms_until_settled();
      wtimeout(stdscr, settle >= 0 && settle < 60 ? settle + 1 : 60);
      const int ch = wgetch(stdscr);
      tick();
      if (ch != ERR) {
        take_input(ch);
        take_waiting_bytes();
      }
      if (too_small_) return false;
    }
  }
  if (decoder_.has_key()) return true;
  if (linux_console_) {
    // The Linux console sends the keypad's application codes whatever Num Lock says.
    const int flags = console_flags();
    decoder_.set_keypad_digits(numeric_keypad_ || (flags >= 0 && (flags & K_NUMLOCK) != 0));
  }
  // Bytes that came while the program was busy belong together: take them before
  // counting the time, which starts again from the last byte.
  take_waiting_bytes();
  if (decoder_.has_key()) return true;
  tick();
  if (decoder_.has_key()) return true;  // a lone Esc settled
  // Wait a little for a key so the idle loop does not spin; a pending Esc is settled
  // on time.
  constexpr int kIdleWaitMs = 60;
  const int settle = decoder_.ms_until_settled();
  const int wait = settle >= 0 && settle < kIdleWaitMs ? settle + 1 : kIdleWaitMs;
  wtimeout(stdscr, wait);
  const int ch = wgetch(stdscr);
  tick();
  if (ch != ERR) {
    take_input(ch);
    take_waiting_bytes();
  }
  return !too_small_ && decoder_.has_key();
}

bool TerminalConsole::key_ready() {
  if (decoder_.has_key()) return true;
  if (!active_) return false;
  constexpr unsigned kCallsPerClockLook = 256;
  if (++busy_calls_ % kCallsPerClockLook != 1) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_busy_look_ < std::chrono::milliseconds(10)) return false;
  last_busy_look_ = now;
  take_waiting_bytes();
  tick();
  return decoder_.has_key();
}

bool TerminalConsole::key_ready_now() {
  if (!active_ || too_small_) return false;  // keys are held while the notice is up
  if (decoder_.has_key()) return true;
  take_waiting_bytes();
  tick();
  return decoder_.has_key();
}

uint16_t TerminalConsole::read_key() {
  while (too_small_ || !decoder_.has_key()) key_waiting();
  uint16_t key = decoder_.pop_key();
  if (linux_console_ && ((key & 0xFF) == 0 || key == bios::kTab)) {
    // The Linux console sends Ctrl-End as End and Shift-Tab as Tab; the modifiers
    // held can be asked for.
    char state = TIOCL_GETSHIFTSTATE;
    if (ioctl(STDIN_FILENO, TIOCLINUX, &state) == 0) {
      if ((state & (1 << KG_CTRL)) != 0)
        key = bios_with_ctrl(key);
      else if ((state & (1 << KG_SHIFT)) != 0)
        key = bios_with_shift(key);
    }
  }
  return key;
}

uint16_t TerminalConsole::shift_state() {
  uint16_t word = numeric_keypad_ ? 0x20 : 0;
  const int flags = console_flags();
  if (flags > 0) {
    if ((flags & K_CAPSLOCK) != 0) word |= 0x40;
    if ((flags & K_NUMLOCK) != 0) word |= 0x20;
    if ((flags & K_SCROLLLOCK) != 0) word |= 0x10;
  }
  return word;
}

void TerminalConsole::send_keypad_mode() {
  // DECKPNM makes the keypad send its digits; DECKPAM gives back application mode,
  // in which our decoder reads the keypad as the cursor keys.
  if (active_ && keypad_modes_) send(numeric_keypad_ ? "\033>" : "\033=");
}

void TerminalConsole::send_mouse_modes() {
  // Pasted text comes marked (bracketed paste) on every terminal but the Linux
  // console, which has no such mode; the mouse reports only where asked for.
  if (!active_) return;
  if (mouse_wanted_ && mouse_offered_)
    send(kMouseAndPasteOn);
  else if (!linux_console_)
    send(kPasteOn);
}

void TerminalConsole::set_mouse(bool on) {
  mouse_wanted_ = on;
  if (!on && active_) send(kMouseAndPasteOff);
  send_mouse_modes();
}

void TerminalConsole::set_numeric_keypad(bool on) {
  numeric_keypad_ = on;
  if (!linux_console_) decoder_.set_keypad_digits(on);
  send_keypad_mode();
}

void TerminalConsole::release(const uint8_t* cells) {
  if (!active_) return;
  leave_curses_mode();
  active_ = false;
  // With an alternate screen the last picture vanishes when curses ends; write it
  // again on the normal screen so the closing banner stays readable.
  if (alternate_screen_) {
    const std::string text = final_screen_text(cells, utf8_);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace

std::unique_ptr<Console> make_terminal_console(bool force_mono, std::string& error) {
  auto console = std::make_unique<TerminalConsole>();
  if (!console->start(force_mono, error)) return nullptr;
  return console;
}

}  // namespace platform
