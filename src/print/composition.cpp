#include "print/composition.h"

#include <cstring>

#include "config/options.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "print/control_codes.h"
#include "print/output.h"
#include "print/print_state.h"
#include "print/values.h"
#include "screen/keyboard.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace print {

namespace {

PrintState& state() {
  return print::print_state();
}
using config::options;
const config::PrintSettings& settings() {
  return state().settings;
}

// Depends on the section being read, which the "//" markers in the print file set, not on the
// user's option directly.
bool direct_mode() {
  return state().SectionMode == '4';
}

void send_text(const char* text, int length) {
  for (int i = 0; i < length; ++i) put_print_byte(static_cast<uint8_t>(text[i]));
}

// One character at Column in line mode, sent in direct mode.
void place_char(char c) {
  PrintState& s = state();
  if (direct_mode()) {
    put_print_byte(static_cast<uint8_t>(c));
    return;
  }
  // Column stops at kLineBufferSize; characters beyond the buffer are dropped without a notice.
  if (s.Column >= 0 && s.Column < kLineBufferSize) s.LineBuffer[s.Column] = c;
  if (s.Column < kLineBufferSize) ++s.Column;
}

// TextBuffer at Column (line mode, Column moves past it) or sent (direct mode).
void place_value() {
  PrintState& s = state();
  if (direct_mode()) {
    send_text(s.TextBuffer, s.text_length);
    return;
  }
  place_text(s.Column);
  s.Column += s.text_length;
  // Holding Column at the end makes later text on this line fall outside the buffer instead of
  // wrapping.
  if (s.Column > kLineBufferSize) s.Column = kLineBufferSize;
}

// Ends LineBuffer at position 80 + InsertedCount, prints it and clears it.
void print_pending_line() {
  PrintState& s = state();
  // Control bytes take places in the buffer but none on paper, so 80 printed columns need that
  // many extra bytes: with 6 inserted, the line ends at 86. Callers must therefore reset
  // InsertedCount after this call, not before.
  const int end = 80 + s.InsertedCount;
  s.LineBuffer[end < kLineBufferSize ? end : kLineBufferSize] = '\0';
  print_line(s.LineBuffer);
  clear_line();
}

// The bytes of a running print file, with what the composition needs to know of it.
class PrintFileReader {
 public:
  explicit PrintFileReader(screen::TextStream& stream) : stream_(stream) {}
  // The next byte, or -1 at the end of the file (which then stays ended).
  int next() {
    if (ended_) return -1;
    const int b = stream_.get_byte();
    if (b < 0)
      ended_ = true;
    else
      ++offset_;
    return b;
  }
  // Bytes read so far.
  long offset() const { return offset_; }
  // The next byte of a section's material, or -1 at the end: section markers ("//"
  // and the mode) set `section` on the way. `lone_slash` tells that a "/" stood
  // before the byte: a literal "/", the byte after it read as any other.
  int material(char& section, bool& lone_slash) {
    lone_slash = false;
    for (;;) {
      const int b = next();
      if (b != '/') return b;
      const int after = next();
      if (after != '/') {
        lone_slash = true;
        return after;
      }
      const int mode = next();
      if (mode < 0) return -1;
      section = static_cast<char>(mode);
    }
  }
  bool ended() const { return ended_; }
  // A name ended by "*": at most capacity - 1 bytes are kept, the rest skipped
  // (`cut` tells). False when the file ends first.
  bool name(char* out, int capacity, bool* cut = nullptr) {
    int n = 0;
    if (cut != nullptr) *cut = false;
    for (;;) {
      const int b = next();
      if (b < 0) {
        out[n] = '\0';
        return false;
      }
      if (b == '*') break;
      if (n + 1 < capacity)
        out[n++] = static_cast<char>(b);
      else if (cut != nullptr)
        *cut = true;
    }
    out[n] = '\0';
    return true;
  }

 private:
  screen::TextStream& stream_;
  bool ended_ = false;
  long offset_ = 0;
};

// The operand bytes of an opcode, read before it runs.
struct Operands {
  int n[3] = {};
  char name[64] = {};
  bool cut = false;  // a name longer than `name` holds
};

// Reads the operands of opcode `op`. False when the file ends inside them.
bool read_operands(uint8_t op, PrintFileReader& in, Operands& out) {
  int count = 0;
  switch (op) {
    case 223:
    case 225:
    case 243:
    case 228:
      count = 1;
      break;
    case 242:
      count = 2;
      break;
    case 226:
      count = 3;
      break;
    case 227:
    case 244:
      return in.name(out.name, sizeof out.name, &out.cut);
    default:
      return true;
  }
  for (int i = 0; i < count; ++i)
    if ((out.n[i] = in.next()) < 0) return false;
  return true;
}

bool data_only_printing(int form) {
  const char form_class = state().FormClass;
  return (form == forms::kPA40 && settings().PrintMode == '2') ||
         (form_class == 'N' && settings().SubstituteMode == '2');
}

void page_start(char page, int form) {
  PrintState& s = state();
  const auto& o = options();
  s.InsertedCount = 0;
  s.Column = 0;
  s.DataLineCount = 0;
  s.LineCounter = 1;
  count_printed_page();

  const char* title = forms::form_entry(form).title;
  const bool pause = o.PauseEachPage == 'Y';
  // The printer has every page before it when the user is asked to put in paper.
  if (pause) flush_print_output();
  if (s.notice.page_started != nullptr)
    s.notice.page_started({.page = page,
                           .title = title != nullptr ? title : "",
                           .return_name = forms::return_name(),
                           .to_file = settings().PrintToFile == 'Y',
                           .pause = pause});

  // A symbol on the page before may have switched to another schedule.
  if (data_only_printing(form)) forms::select_form(form);

  const bool printing = o.RunFlag4 == 'N' && o.DataFileFlag == 'N';
  if (printing)
    for (int i = 0; i < kSetupBytesSize && s.SetupBytes[i] != 0; ++i)
      put_print_byte(s.SetupBytes[i]);
  if (s.SectionMode == '2' && settings().LineOffset < 0)
    for (int i = 0; i < -settings().LineOffset && i < 999; ++i) line_end();
  if (o.PrinterType >= '5' && o.RunFlag4 == 'N') {
    send_code(0);
    for (char c : {'\x1B', '&', 'a', '3', '0', '0', 'V'}) put_print_byte(static_cast<uint8_t>(c));
  }
}

void page_end() {
  PrintState& s = state();
  const auto& o = options();
  // The last line may have no line end opcode of its own, so it is printed before the page is
  // closed. InsertedCount must still hold that line's value here.
  if (!direct_mode()) print_pending_line();
  if (o.RunFlag4 == 'N' && o.DataFileFlag == 'N')
    put_print_byte(12);
  else
    line_end();
  s.InsertedCount = 0;
  s.DataLineCount = 0;
}

void go_to_column(int n) {
  PrintState& s = state();
  if (direct_mode()) {
    put_print_byte(13);
    for (int i = 1; i < n; ++i) put_print_byte(' ');
    return;
  }
  int column;
  if (s.EffectiveMode == '3')
    column = settings().ColumnOffset + s.InsertedCount + n - 3;
  else if (s.SectionMode == '2')
    column = settings().ColumnOffset + s.InsertedCount + n - 1;
  else
    column = s.InsertedCount + n - 1;
  // Column 0 of a Draft line would be position -1: the line starts at its left end.
  if (column < 0) column = 0;
  s.Column = column < kLineBufferSize ? column : kLineBufferSize;
}

void line_end_opcode() {
  PrintState& s = state();
  if (direct_mode()) {
    line_end();
  } else if (s.SectionMode == '2') {
    if (s.DataLineCount < settings().LineOffset)
      clear_line();
    else
      print_pending_line();
    ++s.DataLineCount;
  } else {
    print_pending_line();
  }
  s.InsertedCount = 0;
  s.Column = 0;
}

// A name cut to its buffer names no image file: it is not looked for.
void laser_form_image(const char* name, bool cut) {
  const auto& o = options();
  if (o.RunFlag4 == 'Y' || o.DataFileFlag == 'Y') {
    put_print_byte('\\');
    put_print_byte('\\');
    send_text(name, static_cast<int>(std::strlen(name)));
    line_end();
    return;
  }
  if (state().EffectiveMode != '3') return;
  char path[96];
  screen::TextStream image;
  screen::join_path(path, config::laser_forms_dir(), name, ".HP");
  if (cut || !image.open(path)) {
    screen::join_path(path, "C:\\FED91", name, ".HP");
    if (cut || !image.open(path)) {
      tell_print_problem(PrintProblem::laser_image_missing);
      return;
    }
  }
  for (int b = image.get_byte(); b >= 0 && !print_output_failed(); b = image.get_byte())
    put_print_byte(static_cast<uint8_t>(b));
}

// Codes sent by opcodes 229..237: L, M, I, J, E, F, G, A, B.
constexpr int kOpcodeCodes[9] = {11, 12, 8, 9, 4, 5, 6, 0, 1};

// One opcode with its operands.
void run_opcode(uint8_t op, const Operands& ops, int form) {
  PrintState& s = state();
  const auto& o = options();
  switch (op) {
    case 220:
      if (direct_mode()) put_print_byte(13);
      s.Column = 0;
      return;
    case 221:
      line_end_opcode();
      return;
    case 223:
      go_to_column(ops.n[0]);
      return;
    case 225:
    case 243:
      format_field_value(ops.n[0]);
      place_value();
      return;
    case 226:
      // n, a skipped byte, c.
      format_field_value(ops.n[0]);
      if (s.text_length > 0 && static_cast<uint8_t>(s.TextBuffer[0]) == ops.n[2]) place_char('X');
      return;
    case 227:
      resolve_symbol(ops.name);
      place_value();
      return;
    case 228:
      page_start(static_cast<char>(ops.n[0]), form);
      return;
    case 229:
    case 230:
    case 231:
    case 232:
    case 233:
    case 234:
    case 235:
    case 236:
    case 237:
      send_code(kOpcodeCodes[op - 229]);
      return;
    case 238:
    case 239:
      s.underlined_stretch = op == 238;
      if (settings().UnderlineFlag == 'Y' || s.SectionMode == '4') {
        send_code(op == 238 ? 2 : 3);
        s.UnderlineOn = op == 238;
      }
      return;
    case 240:
      page_end();
      return;
    case 241:
      if (o.RunFlag4 == 'N' && o.DataFileFlag == 'N')
        for (int code : {0, 12, 3, 5, 9, 10}) send_code(code);
      return;
    case 242: {
      const int c = ops.n[0];
      const int n = ops.n[1];
      // Blanks of an underlined stretch print as underscores, except where a laser
      // printer's underline code underlines them itself.
      const bool printer_underlines = s.UnderlineOn && o.PrinterType >= '5';
      const char ch =
          c == ' ' && s.underlined_stretch && !printer_underlines ? '_' : static_cast<char>(c);
      for (int i = 0; i <= n; ++i) place_char(ch);
      return;
    }
    case 244:
      laser_form_image(ops.name, ops.cut);
      return;
    case 255:
      return;
    default:  // 222, 224, 245..254: the byte itself, at once
      put_print_byte(op);
      return;
  }
}

// Whether the page whose start (opcode 228) ends at `offset` of the print file shows
// a form the return has: a page of a combined print file names its schedules by their
// symbols before its page end. A page that names none prints as any other.
bool page_shows_a_present_form(const char* path, long offset) {
  const PrintState& s = state();
  screen::TextStream stream;
  if (!stream.open(path)) return true;
  PrintFileReader in(stream);
  for (long i = 0; i < offset; ++i)
    if (in.next() < 0) return true;
  char section = s.SectionMode;
  bool named = false;
  for (;;) {
    bool lone_slash = false;
    const int b = in.material(section, lone_slash);
    if (b < 0) break;
    if (section != s.SectionKey || b < 220) continue;
    Operands ops;
    if (!read_operands(static_cast<uint8_t>(b), in, ops) || b == 240 || b == 228) break;
    if (b != 227) continue;
    if (const int form = schedule_of_symbol(ops.name); form != 0) {
      if (forms::form_entry(form).copy_count != 0) return true;
      named = true;
    }
  }
  return !named;
}

const forms::CopyRecord& copy_record(int copy) {
  return forms::copy(copy >= 0 && copy < kPrintCopies ? copy : 0);
}

// The combined print file that prints the copy with the schedules sharing its pages
// (Schedule SP and the first UE2; Schedules A, B, D and the first G); null for a
// print file of its own.
const char* combined_page_name(int copy) {
  const forms::CopyRecord& record = copy_record(copy);
  const int form = record.form;
  if (form == forms::kScheduleSP || (form == forms::kScheduleUE2 && record.ordinal == 1))
    return "PAUE2SP";
  if ((form >= forms::kScheduleA && form <= forms::kScheduleD) ||
      (form == forms::kScheduleG && record.ordinal == 1))
    return "PAABDG";
  return nullptr;
}

// The current directory first, then C:\FED91; `path` (96 bytes) is the last tried.
bool open_print_file(int copy, screen::TextStream& stream, char* path) {
  // The name depends on SectionKey, which must be set before this is called.
  char name[32];
  print_file_name(copy, name, sizeof name);
  screen::join_path(path, "", name, ".P91");
  if (stream.open(path)) return true;
  screen::join_path(path, "C:\\FED91", name, ".P91");
  return stream.open(path);
}

}  // namespace

void print_file_name(int copy, char* name, int capacity) {
  const char* base = combined_page_name(copy);
  if (base == nullptr) base = forms::form_entry(copy_record(copy).form).name;
  if (base == nullptr) base = "";
  int n = 0;
  const char* prefix = state().SectionKey == '4' ? "DOT" : "";
  for (const char* p = prefix; *p != '\0' && n + 1 < capacity; ++p) name[n++] = *p;
  for (const char* p = base; *p != '\0' && n + 1 < capacity; ++p) name[n++] = *p;
  name[n] = '\0';
}

// Column is left as it is; place_value moves it afterwards. Clipping is done per character: "ABCD"
// at column -2 leaves "CD" at positions 0 and 1.
void place_text(int column) {
  PrintState& s = state();
  for (int i = 0; i < s.text_length; ++i) {
    const int at = column + i;
    if (at >= 0 && at < kLineBufferSize) s.LineBuffer[at] = s.TextBuffer[i];
  }
}

void send_code(int index) {
  PrintState& s = state();
  // A zero byte ends a code, so an empty code does nothing. In line mode a two-byte code at Column
  // 10 fills 10 and 11, what stood at 10 moves to 12, and Column and InsertedCount rise by 2. With
  // Column at the buffer's end the bytes are dropped and not counted.
  for (const uint8_t* b = control_code(index); *b != 0; ++b) {
    if (direct_mode()) {
      put_print_byte(*b);
    } else if (s.Column >= 0 && s.Column < kLineBufferSize) {
      // The rest of the line moves one place right; its last character falls off.
      std::memmove(s.LineBuffer + s.Column + 1, s.LineBuffer + s.Column,
                   static_cast<size_t>(kLineBufferSize - s.Column - 1));
      s.LineBuffer[s.Column++] = static_cast<char>(*b);
      ++s.InsertedCount;
    }
  }
}

void print_line(const char* text) {
  for (; *text != '\0'; ++text) put_print_byte(static_cast<uint8_t>(*text));
  line_end();
}

void line_end() {
  PrintState& s = state();
  put_print_byte(13);
  ++s.LineCounter;
  // The HP sequence has a plus sign, which makes the move relative to the present position; it
  // replaces the line feed.
  if (options().PrinterType >= '5' && s.SectionMode == '4') {
    for (char c : {'\x1B', '&', 'a', '+', '6', '0', 'V'}) put_print_byte(static_cast<uint8_t>(c));
  } else {
    put_print_byte(10);
  }
}

void clear_line() {
  PrintState& s = state();
  // The array has one place more than kLineBufferSize, for the closing NUL. Filling the whole line
  // also wipes the NUL that print_pending_line set inside it.
  std::memset(s.LineBuffer, ' ', kLineBufferSize);
  s.LineBuffer[kLineBufferSize] = '\0';
}

RunResult print_form_copy(int copy) {
  PrintState& s = state();
  if (copy < 0 || copy >= kPrintCopies) return RunResult::printed;
  const int form = forms::copy(copy).form;
  clear_line();
  forms::load_definition(form);
  forms::switch_copy(form, copy);

  s.EffectiveMode = s.FormClass == 'X'   ? settings().PrintMode
                    : s.FormClass == 'Y' ? '1'
                                         : settings().SubstituteMode;
  s.SectionKey = s.EffectiveMode == '3' ? '2' : s.EffectiveMode;
  s.Column = 0;
  s.InsertedCount = 0;
  s.UnderlineOn = false;
  s.underlined_stretch = false;

  char path[96];
  screen::TextStream stream;
  if (!open_print_file(copy, stream, path)) {
    tell_print_problem(s.EffectiveMode == '3' ? PrintProblem::laser_print_file_missing
                                              : PrintProblem::print_file_missing,
                       path);
    return RunResult::failed;
  }

  // Bytes before the file's first section marker belong to no section.
  s.SectionMode = 0;
  s.last_key = 0;
  const bool combined = combined_page_name(copy) != nullptr;
  // A page of a combined file whose schedules the return lacks: read up to its page
  // end, nothing of it printed.
  bool skipping_page = false;
  PrintFileReader in(stream);
  for (;;) {
    if (const uint16_t key = s.notice.key_typed != nullptr ? s.notice.key_typed() : 0; key != 0) {
      if (key == screen::kKeyEsc) return RunResult::stopped;
      s.last_key = key;
    }
    if (print_output_failed()) return RunResult::failed;
    bool lone_slash = false;
    const int b = in.material(s.SectionMode, lone_slash);
    if (lone_slash && s.SectionMode == s.SectionKey && !skipping_page) place_char('/');
    if (b < 0) break;
    if (s.SectionMode != s.SectionKey) continue;
    if (b >= 220) {
      const auto op = static_cast<uint8_t>(b);
      Operands ops;
      if (!read_operands(op, in, ops)) break;
      if (skipping_page) {
        if (op == 240) skipping_page = false;
        continue;
      }
      if (op == 228 && combined && !page_shows_a_present_form(path, in.offset())) {
        skipping_page = true;
        continue;
      }
      run_opcode(op, ops, form);
    } else if (skipping_page) {
      continue;
    } else if (b >= forms::kFirstWordCode && b < forms::kFirstWordCode + forms::kWordCount) {
      const char* word = forms::expand_word(static_cast<uint8_t>(b));
      const int n = static_cast<int>(std::strlen(word));
      std::memcpy(s.TextBuffer, word, static_cast<size_t>(n) + 1);
      s.text_length = n;
      place_value();
    } else if (!(direct_mode() && b == 26)) {
      place_char(static_cast<char>(b));
    }
  }
  return print_output_failed() ? RunResult::failed : RunResult::printed;
}

}  // namespace print
