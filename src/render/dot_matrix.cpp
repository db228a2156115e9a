// Epson ESC/P and IBM Proprinter: the dot-matrix printers. Both languages share one
// carriage: a print head that moves along a line in character cells and dot steps,
// paper that advances by line spacings and dot rows, and a form length after which
// the next sheet begins. Where the two languages differ, `ibm_` says which is read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/byte_stream.h"
#include "render/page_builder.h"
#include "render/printer_language.h"

namespace render {

namespace {

constexpr int64_t kInch = kUnitsPerInch;
// Column 1 of a line sits a quarter inch in from the paper's left edge, and the
// carriage holds 8 inches: 80 columns at 10 characters per inch.
constexpr int64_t kPaperLeft = kInch / 4;
constexpr int64_t kCarriage = kInch * 8;
// Continuous paper is fed so that the top of the form lies a third of an inch below
// the sheet's upper edge.
constexpr int64_t kPaperTop = kInch / 3;
// A character's baseline lies 3/4 of a sixth of an inch below the head's top pin.
constexpr int64_t kBaseline = kInch / 8;
constexpr int64_t kEm = kInch / 6;  // 12 points
constexpr int64_t kDefaultForm = kInch * 11;
constexpr int64_t kMinForm = kInch / 6;

int64_t dot_of_density(int dots_per_inch) {
  return kInch / dots_per_inch;
}

class DotMatrix {
 public:
  DotMatrix(ByteStream& in, PrinterKind kind, PageSink& sink)
      : in_(in),
        out_(stats_, sink),
        ibm_(kind == PrinterKind::ibm9 || kind == PrinterKind::ibm24),
        pins24_(kind == PrinterKind::epson24 || kind == PrinterKind::ibm24) {
    reset();
    form_length_ = kDefaultForm;
  }

  void run() {
    uint8_t b = 0;
    while (in_.next(b)) {
      if (!byte(b)) {
        stats_.truncated = true;
        break;
      }
    }
    out_.finish();
    stats_.input_cut = in_.cut();
  }

  const Stats& stats() const { return stats_; }

 private:
  enum class Pitch { pica, elite, micron };  // 10, 12, 15 characters per inch

  void reset() {
    pitch_ = Pitch::pica;
    condensed_ = bold_ = double_strike_ = italic_ = underline_ = false;
    double_width_ = double_width_line_ = double_height_ = false;
    script_ = 0;
    extra_space_ = 0;
    line_spacing_ = kInch / 6;
    ibm_spacing_ = kInch / 6;
    left_ = 0;
    right_ = kCarriage;
    skip_perforation_ = 0;
    set_default_tabs();
    vtabs_.clear();
    for (int i = 0; i < 4; ++i) reassigned_[i] = i;
    italic_table_ = false;
    upper_controls_ = ibm_;
  }

  void set_default_tabs() {
    tabs_.clear();
    for (int64_t at = 8 * (kInch / 10); at < kCarriage; at += 8 * (kInch / 10)) tabs_.push_back(at);
  }

  int64_t column_width() const {
    switch (pitch_) {
      case Pitch::elite:
        return kInch / 12;
      case Pitch::micron:
        return kInch / 15;
      case Pitch::pica:
        break;
    }
    return kInch / 10;
  }

  int64_t advance() const {
    int64_t a = column_width();
    // Condensed: 10 cpi becomes 17.14 (7/120 inch), 12 cpi becomes 20; 15 cpi stays.
    // An Epson 9-pin head cannot print emphasised and condensed together: emphasis
    // wins.
    const bool condensed = condensed_ && !(bold_ && !pins24_ && !ibm_);
    if (condensed && pitch_ == Pitch::pica) a = kInch * 7 / 120;
    if (condensed && pitch_ == Pitch::elite) a = kInch / 20;
    if (double_width_ || double_width_line_) a *= 2;
    return a + extra_space_;
  }

  Look look() const {
    Look l;
    l.advance = static_cast<int32_t>(advance());
    int64_t h = kEm;
    if (double_height_) h *= 2;
    if (script_ != 0) h = h * 2 / 3;
    l.height = static_cast<int32_t>(h);
    l.bold = bold_ || double_strike_;
    l.italic = italic_;
    l.underline = underline_;
    return l;
  }

  // ---- carriage and paper ----
  void carriage_return() { x_ = left_; }

  void line_feed() {
    x_ = left_;
    double_width_line_ = false;
    feed(line_spacing_);
  }

  void feed(int64_t d) {
    y_ += d;
    if (y_ < 0) y_ = 0;
    const int64_t bottom = skip_perforation_ > 0 && skip_perforation_ < form_length_
                               ? form_length_ - skip_perforation_
                               : form_length_;
    if (y_ < bottom) return;
    if (skip_perforation_ > 0 && bottom < form_length_) {
      out_.eject();
      y_ = 0;
      return;
    }
    out_.eject(y_ / form_length_);
    y_ %= form_length_;
  }

  void form_feed() {
    out_.eject();
    y_ = 0;
    x_ = left_;
    double_width_line_ = false;
  }

  void vertical_tab() {
    for (int64_t t : vtabs_) {
      if (t > y_) {
        x_ = left_;
        feed(t - y_);
        return;
      }
    }
    line_feed();
  }

  void horizontal_tab() {
    for (int64_t t : tabs_) {
      const int64_t at = left_ + t;
      if (at > x_ && at < right_) {
        x_ = at;
        return;
      }
    }
  }

  void print(uint8_t ch) {
    const Look l = look();
    if (x_ + l.advance > right_) line_feed();  // the line is full: the printer starts the next
    int64_t base = y_ + kBaseline;
    if (script_ == 1) base -= kEm / 3;
    if (script_ == 2) base += kEm / 8;
    out_.put_char(kPaperLeft + x_, kPaperTop + base, l, ch);
    x_ += l.advance;
  }

  // A bit image of `columns` columns, `bytes_per_column` bytes (8 dots each, the top
  // dot in the high bit) per column.
  bool bit_image(size_t columns, int bytes_per_column, int64_t dot_width, int64_t dot_height) {
    const uint8_t* data = nullptr;
    if (!in_.take(columns * static_cast<size_t>(bytes_per_column), data)) return false;
    // Dots beyond the right margin are not printed.
    size_t fit = columns;
    if (dot_width > 0 && x_ + static_cast<int64_t>(columns) * dot_width > right_)
      fit = x_ >= right_ ? 0 : static_cast<size_t>((right_ - x_) / dot_width);
    if (fit > 0) {
      BitImage img;
      img.x = clamp_position(kPaperLeft + x_);
      img.y = clamp_position(kPaperTop + y_);
      img.dot_width = static_cast<int32_t>(dot_width);
      img.dot_height = static_cast<int32_t>(dot_height);
      img.columns = static_cast<int32_t>(fit);
      img.rows = 8 * bytes_per_column;
      img.bits.assign(img.stride() * static_cast<size_t>(img.rows), 0);
      bool any = false;
      for (size_t c = 0; c < fit; ++c) {
        for (int k = 0; k < bytes_per_column; ++k) {
          const uint8_t v =
              data[c * static_cast<size_t>(bytes_per_column) + static_cast<size_t>(k)];
          if (v == 0) continue;
          any = true;
          for (int bit = 0; bit < 8; ++bit) {
            if (!(v & (0x80 >> bit))) continue;
            const size_t row = static_cast<size_t>(k * 8 + bit);
            img.bits[row * img.stride() + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
          }
        }
      }
      if (any) out_.add_image(std::move(img));
    }
    x_ += static_cast<int64_t>(fit) * dot_width;
    return true;
  }

  // Dots per inch of an Epson graphics mode, with the bytes per column; 0 when the
  // printer has no such mode.
  int epson_density(int m, int& bytes_per_column) const {
    bytes_per_column = 1;
    static const int kEight[8] = {60, 120, 120, 240, 80, 72, 90, 144};
    if (m >= 0 && m < 8) {
      if (pins24_ && (m == 5 || m == 7)) return 0;
      return kEight[m];
    }
    if (!pins24_) return 0;
    bytes_per_column = 3;
    switch (m) {
      case 32:
        return 60;
      case 33:
        return 120;
      case 38:
        return 90;
      case 39:
        return 180;
      case 40:
        return 360;
      default:
        return 0;
    }
  }

  int64_t eight_dot_height() const { return pins24_ ? kInch / 60 : kInch / 72; }

  bool epson_graphics(int m, size_t columns) {
    int bpc = 1;
    const int dpi = epson_density(m, bpc);
    if (dpi == 0) {
      // An unknown mode: its data is skipped by the length the mode number implies.
      unknown();
      return in_.skip(columns * static_cast<size_t>(m >= 32 ? 3 : 1));
    }
    return bit_image(columns, bpc, dot_of_density(dpi),
                     bpc == 3 ? kInch / 180 : eight_dot_height());
  }

  // ---- the byte loop ----
  bool byte(uint8_t b) {
    switch (b) {
      case control::kCarriageReturn:
        carriage_return();
        return true;
      case control::kLineFeed:
        line_feed();
        return true;
      case control::kFormFeed:
        form_feed();
        return true;
      case control::kVerticalTab:
        vertical_tab();
        return true;
      case control::kTab:
        horizontal_tab();
        return true;
      case control::kBackspace:
        x_ = std::max(left_, x_ - advance());
        return true;
      case control::kShiftOut:
        double_width_line_ = true;
        return true;
      case control::kShiftIn:
        condensed_ = true;
        return true;
      case control::kDc2:
        condensed_ = false;
        if (ibm_) pitch_ = Pitch::pica;
        return true;
      case control::kDc4:
        double_width_line_ = false;
        return true;
      case control::kEscape:
        return escape();
      case control::kNul:
      case control::kBell:
      case control::kDc1:
      case control::kDc3:
      case control::kCancel:
      case control::kDelete:
        ++stats_.ignored_controls;
        return true;
      default:
        break;
    }
    if (b < 32) {
      ++stats_.ignored_controls;
      return true;
    }
    // Bytes 128-159 act as the control codes 0-31 after Epson's ESC 7 and in IBM's
    // character set 1 (ESC 7, the IBM printer's own choice until ESC 6).
    if (upper_controls_ && b >= 0x80 && b < 0xA0) return byte(static_cast<uint8_t>(b - 0x80));
    // Epson's italic character table: the upper half repeats the lower in italics,
    // its first 32 codes the control codes.
    if (italic_table_ && b >= 0x80) {
      if (b < 0xA0) return byte(static_cast<uint8_t>(b - 0x80));
      const bool was = italic_;
      italic_ = true;
      print(static_cast<uint8_t>(b - 0x80));
      italic_ = was;
      return true;
    }
    print(b);
    return true;
  }

  static bool on(uint8_t n) { return n == 1 || n == '1'; }
  static bool off(uint8_t n) { return n == 0 || n == '0'; }

  bool arg(uint8_t& v) { return in_.next(v); }

  bool skip_args(size_t n) { return in_.skip(n); }

  // A list of bytes ended by 0 (or by a byte not above the one before, or by `max`
  // entries): tab stops.
  bool stops(std::vector<uint8_t>& list, size_t max) {
    list.clear();
    uint8_t v = 0;
    while (true) {
      if (!arg(v)) return false;
      if (v == 0) return true;
      if (!list.empty() && v <= list.back()) return true;
      if (list.size() < max) list.push_back(v);
    }
  }

  // ---- the escape sequences ----
  // Each language's commands by the byte after ESC, each a small procedure given that
  // byte that reads its own operands: false when the stream ends inside them. A byte
  // no entry names is an unknown sequence.
  using Procedure = bool (DotMatrix::*)(uint8_t c);
  struct Entry {
    const char* codes;  // the bytes after ESC that name the command
    Procedure procedure;
  };
  using EscapeTable = std::array<Procedure, 256>;

  // The commands both languages spell alike, then a language's own; where both name a
  // byte, the shared command is the one read.
  static EscapeTable escape_table(std::span<const Entry> own) {
    static const Entry kShared[] = {
        {"E", &DotMatrix::bold_on},
        {"F", &DotMatrix::bold_off},
        {"G", &DotMatrix::double_strike_on},
        {"H", &DotMatrix::double_strike_off},
        {"-", &DotMatrix::underline},
        {"W", &DotMatrix::double_width},
        {"S", &DotMatrix::script_on},
        {"T", &DotMatrix::script_off},
        {"0", &DotMatrix::eighth_inch_spacing},
        {"1", &DotMatrix::seven_72nds_spacing},
        {"J", &DotMatrix::fine_feed},
        {"C", &DotMatrix::form_length},
        {"N", &DotMatrix::skip_over_perforation},
        {"O", &DotMatrix::cancel_skip_over_perforation},
        {"D", &DotMatrix::horizontal_tab_stops},
        {"B", &DotMatrix::vertical_tab_stops},
        {"KLYZ", &DotMatrix::graphics},
        {"6", &DotMatrix::upper_controls_printable},
        {"7", &DotMatrix::upper_controls},
        {"89", &DotMatrix::no_operand},  // paper-out detection
        {"U", &DotMatrix::one_operand},  // one-way printing
    };
    EscapeTable table;
    table.fill(&DotMatrix::unknown_escape);
    for (const std::span<const Entry> entries : {own, std::span<const Entry>(kShared)}) {
      for (const Entry& e : entries)
        for (const char* c = e.codes; *c != 0; ++c) table[static_cast<uint8_t>(*c)] = e.procedure;
    }
    return table;
  }

  static const EscapeTable& epson_commands() {
    static const Entry kEpson[] = {
        {"@", &DotMatrix::initialize},
        {"4", &DotMatrix::italic_on},
        {"5", &DotMatrix::italic_off},
        {"\x0f", &DotMatrix::condensed_on},
        {"\x0e", &DotMatrix::double_width_line},
        {"P", &DotMatrix::pica},
        {"M", &DotMatrix::elite},
        {"g", &DotMatrix::micron},
        {"!", &DotMatrix::master_select},
        {"2", &DotMatrix::sixth_inch_spacing},
        {"3", &DotMatrix::fine_line_spacing},
        {"A", &DotMatrix::dot_line_spacing},
        {"+", &DotMatrix::line_spacing_360ths},
        {"j", &DotMatrix::reverse_feed},
        {"$", &DotMatrix::absolute_position},
        {"\\", &DotMatrix::relative_position},
        {"l", &DotMatrix::left_margin},
        {"Q", &DotMatrix::right_margin},
        {"w", &DotMatrix::double_height},
        {" ", &DotMatrix::character_spacing},
        {"*", &DotMatrix::select_graphics},
        {"?", &DotMatrix::reassign_graphics},
        {"^", &DotMatrix::nine_dot_graphics},
        {"(", &DotMatrix::epson_extended},
        {"&", &DotMatrix::epson_define_characters},
        {".", &DotMatrix::epson_raster},
        {"b", &DotMatrix::channel_tab_stops},
        {"t", &DotMatrix::character_table},
        // One operand, no mark on the page: quality, typeface, character table, country,
        // speed, proportional, justification, outline, colour, immediate mode, sheet
        // feeder, tab channel, user characters, double height (9-pin).
        {"xkRspaqri\x19/%hIm", &DotMatrix::one_operand},
        {"efc", &DotMatrix::two_operands},
        {"X:", &DotMatrix::three_operands},
        {"<=>#", &DotMatrix::no_operand},
    };
    static const EscapeTable table = escape_table(kEpson);
    return table;
  }

  static const EscapeTable& ibm_commands() {
    static const Entry kIbm[] = {
        {":", &DotMatrix::elite},
        {"\x0f", &DotMatrix::condensed_on},
        {"A", &DotMatrix::next_line_spacing},
        {"2", &DotMatrix::start_line_spacing},
        {"3", &DotMatrix::fine_line_spacing},
        {"4", &DotMatrix::no_operand},  // this line is the top of the form
        {"5", &DotMatrix::one_operand},
        {"_", &DotMatrix::one_operand},  // overscore
        {"X", &DotMatrix::ibm_margins},
        {"R", &DotMatrix::default_tab_stops},
        {"\\", &DotMatrix::print_all_characters},
        {"^", &DotMatrix::print_one_character},
        {"d", &DotMatrix::ibm_relative_position},
        {"=", &DotMatrix::loaded_characters},
        {"[", &DotMatrix::ibm_bracket},
        {"PIQr", &DotMatrix::one_operand},
        {"j<", &DotMatrix::no_operand},
    };
    static const EscapeTable table = escape_table(kIbm);
    return table;
  }

  bool escape() {
    uint8_t c = 0;
    if (!in_.next(c)) return false;
    return (this->*(ibm_ ? ibm_commands() : epson_commands())[c])(c);
  }

  // The one place where a sequence the printer does not know is counted.
  void unknown() { ++stats_.unknown_sequences; }
  bool unknown_escape(uint8_t) {
    unknown();
    return true;
  }

  bool no_operand(uint8_t) { return true; }
  bool one_operand(uint8_t) {
    uint8_t n = 0;
    return arg(n);
  }
  bool two_operands(uint8_t) { return skip_args(2); }
  bool three_operands(uint8_t) { return skip_args(3); }

  // ---- the look of characters ----
  bool bold_on(uint8_t) {
    bold_ = true;
    return true;
  }
  bool bold_off(uint8_t) {
    bold_ = false;
    return true;
  }
  bool double_strike_on(uint8_t) {
    double_strike_ = true;
    return true;
  }
  bool double_strike_off(uint8_t) {
    double_strike_ = false;
    return true;
  }
  bool italic_on(uint8_t) {
    italic_ = true;
    return true;
  }
  bool italic_off(uint8_t) {
    italic_ = false;
    return true;
  }
  bool underline(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    if (on(n) || n == 2 || n == '2') underline_ = true;
    if (off(n)) underline_ = false;
    return true;
  }
  bool double_width(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    if (on(n)) double_width_ = true;
    if (off(n)) double_width_ = false;
    return true;
  }
  bool double_width_line(uint8_t) {
    double_width_line_ = true;
    return true;
  }
  bool double_height(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    double_height_ = on(n);
    return true;
  }
  bool script_on(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    script_ = (n == 1 || n == '1') ? 2 : 1;
    return true;
  }
  bool script_off(uint8_t) {
    script_ = 0;
    return true;
  }
  bool condensed_on(uint8_t) {
    condensed_ = true;
    return true;
  }
  bool pica(uint8_t) {
    pitch_ = Pitch::pica;
    return true;
  }
  bool elite(uint8_t) {
    pitch_ = Pitch::elite;
    return true;
  }
  bool micron(uint8_t) {
    pitch_ = Pitch::micron;
    return true;
  }
  bool master_select(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    pitch_ = (n & 1) ? Pitch::elite : Pitch::pica;
    condensed_ = n & 4;
    bold_ = n & 8;
    double_strike_ = n & 16;
    double_width_ = n & 32;
    italic_ = n & 64;
    underline_ = n & 128;
    return true;
  }
  bool character_spacing(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    extra_space_ = int64_t{n} * (pins24_ ? kInch / 180 : kInch / 120);
    return true;
  }
  bool character_table(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    if (n == 0 || n == '0') italic_table_ = true;
    if (n == 1 || n == '1') italic_table_ = false;
    return true;
  }
  bool upper_controls_printable(uint8_t) {
    upper_controls_ = false;
    return true;
  }
  bool upper_controls(uint8_t) {
    upper_controls_ = true;
    return true;
  }
  bool initialize(uint8_t) {
    reset();
    form_length_ = kDefaultForm;
    x_ = left_;
    return true;
  }

  // ---- line spacing and paper ----
  void set_form_lines(uint8_t n) {
    form_length_ = std::max<int64_t>(kMinForm, int64_t{n} * line_spacing_);
  }

  int64_t fine_feed_unit() const { return (pins24_ && !ibm_) ? kInch / 180 : kInch / 216; }

  bool eighth_inch_spacing(uint8_t) {
    line_spacing_ = kInch / 8;
    return true;
  }
  bool seven_72nds_spacing(uint8_t) {
    line_spacing_ = kInch * 7 / 72;
    return true;
  }
  bool sixth_inch_spacing(uint8_t) {
    line_spacing_ = kInch / 6;
    return true;
  }
  bool fine_line_spacing(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    line_spacing_ = int64_t{n} * fine_feed_unit();
    return true;
  }
  bool dot_line_spacing(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    line_spacing_ = int64_t{n} * (pins24_ ? kInch / 60 : kInch / 72);
    return true;
  }
  bool line_spacing_360ths(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    line_spacing_ = int64_t{n} * (kInch / 360);
    return true;
  }
  // The IBM printer's ESC A takes effect at the next ESC 2.
  bool next_line_spacing(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    ibm_spacing_ = int64_t{n} * (kInch / 72);
    return true;
  }
  bool start_line_spacing(uint8_t) {
    line_spacing_ = ibm_spacing_;
    return true;
  }
  bool fine_feed(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    feed(int64_t{n} * fine_feed_unit());
    return true;
  }
  bool reverse_feed(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    y_ = std::max<int64_t>(0, y_ - int64_t{n} * fine_feed_unit());
    return true;
  }
  bool form_length(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    if (n == 0) {
      if (!arg(n)) return false;
      if (n >= 1 && n <= 22) form_length_ = int64_t{n} * kInch;
    } else {
      set_form_lines(n);
    }
    return true;
  }
  bool skip_over_perforation(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    if (n >= 1) skip_perforation_ = int64_t{n} * line_spacing_;
    return true;
  }
  bool cancel_skip_over_perforation(uint8_t) {
    skip_perforation_ = 0;
    return true;
  }

  // ---- tabs, margins and the head's position ----
  bool horizontal_tab_stops(uint8_t) {
    std::vector<uint8_t> list;
    if (!stops(list, 32)) return false;
    tabs_.clear();
    for (uint8_t t : list) tabs_.push_back(int64_t{t} * column_width());
    return true;
  }
  bool vertical_tab_stops(uint8_t) {
    std::vector<uint8_t> list;
    if (!stops(list, 16)) return false;
    vtabs_.clear();
    for (uint8_t t : list) vtabs_.push_back(int64_t{t} * line_spacing_);
    return true;
  }
  bool channel_tab_stops(uint8_t) {  // a channel's vertical tabs
    uint8_t n = 0;
    if (!arg(n)) return false;
    std::vector<uint8_t> list;
    return stops(list, 16);
  }
  bool default_tab_stops(uint8_t) {
    set_default_tabs();
    vtabs_.clear();
    return true;
  }
  bool left_margin(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    if (int64_t{n} * column_width() < right_) left_ = int64_t{n} * column_width();
    x_ = std::max(x_, left_);
    return true;
  }
  bool right_margin(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    if (int64_t{n} * column_width() > left_)
      right_ = std::min(kCarriage, int64_t{n} * column_width());
    return true;
  }
  bool ibm_margins(uint8_t) {
    uint8_t l = 0, r = 0;
    if (!arg(l) || !arg(r)) return false;
    const int64_t nl = l > 0 ? (int64_t{l} - 1) * column_width() : left_;
    const int64_t nr = r > 0 ? std::min(kCarriage, int64_t{r} * column_width()) : right_;
    if (nl < nr) {
      left_ = nl;
      right_ = nr;
    }
    x_ = std::max(x_, left_);
    return true;
  }
  bool absolute_position(uint8_t) {
    size_t v = 0;
    if (!in_.next_u16(v)) return false;
    if (left_ + static_cast<int64_t>(v) * (kInch / 60) < right_)
      x_ = left_ + static_cast<int64_t>(v) * (kInch / 60);
    return true;
  }
  bool relative_position(uint8_t) {
    size_t v = 0;
    if (!in_.next_u16(v)) return false;
    const int64_t d = static_cast<int16_t>(static_cast<uint16_t>(v));
    const int64_t to = x_ + d * (pins24_ ? kInch / 180 : kInch / 120);
    if (to >= left_ && to < right_) x_ = to;
    return true;
  }
  bool ibm_relative_position(uint8_t) {
    size_t v = 0;
    if (!in_.next_u16(v)) return false;
    const int64_t to = x_ + static_cast<int64_t>(v) * (kInch / 120);
    if (to < right_) x_ = to;
    return true;
  }

  // ---- characters given as data ----
  bool print_all_characters(uint8_t) {  // the next n bytes are characters, control codes included
    size_t v = 0;
    if (!in_.next_u16(v)) return false;
    const uint8_t* p = nullptr;
    if (!in_.take(v, p)) return false;
    for (size_t i = 0; i < v; ++i) print(p[i]);
    return true;
  }
  bool print_one_character(uint8_t) {
    uint8_t n = 0;
    if (!arg(n)) return false;
    print(n);
    return true;
  }
  bool loaded_characters(uint8_t) {  // characters loaded into the printer
    size_t v = 0;
    if (!in_.next_u16(v)) return false;
    return skip_args(v);
  }

  // ---- graphics ----
  // ESC K, L, Y, Z: a graphics mode of its own on the IBM printer, Epson's as ESC ?
  // reassigned it.
  bool graphics(uint8_t c) {
    size_t cols = 0;
    if (!in_.next_u16(cols)) return false;
    const int which = c == 'K' ? 0 : c == 'L' ? 1 : c == 'Y' ? 2 : 3;
    if (ibm_) {
      static const int kDpi[4] = {60, 120, 120, 240};
      return bit_image(cols, 1, dot_of_density(kDpi[which]), kInch / 72);
    }
    return epson_graphics(reassigned_[which], cols);
  }
  bool select_graphics(uint8_t) {
    uint8_t m = 0;
    size_t v = 0;
    if (!arg(m) || !in_.next_u16(v)) return false;
    return epson_graphics(m, v);
  }
  bool reassign_graphics(uint8_t) {
    uint8_t which = 0, n = 0;
    if (!arg(which) || !arg(n)) return false;
    const int slot = which == 'K' ? 0 : which == 'L' ? 1 : which == 'Y' ? 2 : which == 'Z' ? 3 : -1;
    if (slot >= 0) reassigned_[slot] = n;
    return true;
  }
  bool nine_dot_graphics(uint8_t) {  // two bytes a column
    uint8_t m = 0;
    size_t v = 0;
    if (!arg(m) || !in_.next_u16(v)) return false;
    if (pins24_) unknown();
    return skip_args(v * 2);
  }

  // ESC ( c nL nH data: the extended commands carry their length.
  bool epson_extended(uint8_t) {
    uint8_t c = 0;
    size_t len = 0;
    if (!arg(c) || !in_.next_u16(len)) return false;
    const uint8_t* p = nullptr;
    if (!in_.take(len, p)) return false;
    auto u16 = [&](size_t at) {
      return at + 1 < len ? int64_t{p[at]} + 256 * int64_t{p[at + 1]} : 0;
    };
    switch (c) {
      case 'U':
        if (len >= 1 && p[0] > 0) unit_ = kInch * p[0] / 3600;
        return true;
      case 'C':
        if (len >= 2 && u16(0) > 0) form_length_ = std::max(kMinForm, u16(0) * unit_);
        return true;
      case 'V':
        if (len >= 2) {
          const int64_t to = u16(0) * unit_;
          if (to >= y_) feed(to - y_);
        }
        return true;
      case 'v':
        if (len >= 2) feed(static_cast<int16_t>(static_cast<uint16_t>(u16(0))) * unit_);
        return true;
      case '-':  // score lines: d1 1 is the underline, d2 0 off, else on
        if (len >= 3 && p[1] == 1) underline_ = p[2] != 0;
        return true;
      case '^':  // data printed as characters, control codes included
        for (size_t i = 0; i < len; ++i) print(p[i]);
        return true;
      case 'c':
      case 't':
      case 'G':
      case 'i':
      case 'B':
        return true;
      default:
        unknown();
        return true;
    }
  }

  // ESC & 0 n m: user characters n..m, each with its dot pattern.
  bool epson_define_characters(uint8_t) {
    uint8_t zero = 0, first = 0, last = 0;
    if (!arg(zero) || !arg(first) || !arg(last)) return false;
    for (int ch = first; ch <= last; ++ch) {
      if (pins24_) {
        uint8_t a0 = 0, width = 0, a2 = 0;
        if (!arg(a0) || !arg(width) || !arg(a2)) return false;
        if (!skip_args(size_t{width} * 3)) return false;
      } else {
        if (!skip_args(12)) return false;
      }
    }
    return true;
  }

  // ESC . c v h m nL nH: raster graphics; the length follows from the band size and,
  // for run-length data, from the runs.
  bool epson_raster(uint8_t) {
    uint8_t comp = 0, vd = 0, hd = 0, m = 0;
    size_t width = 0;
    if (!arg(comp) || !arg(vd) || !arg(hd) || !arg(m) || !in_.next_u16(width)) return false;
    unknown();
    const size_t total = size_t{m} * ((width + 7) / 8);
    if (comp == 0) return skip_args(total);
    size_t done = 0;
    while (done < total) {
      uint8_t counter = 0;
      if (!arg(counter)) return false;
      if (counter < 128) {
        if (!skip_args(size_t{counter} + 1)) return false;
        done += size_t{counter} + 1;
      } else {
        if (!skip_args(1)) return false;
        done += 257 - size_t{counter};
      }
    }
    return true;
  }

  // ESC [ c n1 n2 data: the length comes first.
  bool ibm_bracket(uint8_t) {
    uint8_t c = 0;
    size_t len = 0;
    if (!arg(c) || !in_.next_u16(len)) return false;
    if (c == 'g' && len >= 1) {
      uint8_t m = 0;
      if (!arg(m)) return false;
      int bpc = 1, dpi = 0;
      switch (m) {
        case 0:
          dpi = 60;
          break;
        case 1:
        case 2:
          dpi = 120;
          break;
        case 3:
          dpi = 240;
          break;
        case 8:
          dpi = 60, bpc = 3;
          break;
        case 9:
          dpi = 120, bpc = 3;
          break;
        case 11:
          dpi = 180, bpc = 3;
          break;
        case 12:
          dpi = 360, bpc = 3;
          break;
        default:
          break;
      }
      if (dpi == 0 || !pins24_) {
        unknown();
        return skip_args(len - 1);
      }
      const size_t cols = (len - 1) / static_cast<size_t>(bpc);
      if (!bit_image(cols, bpc, dot_of_density(dpi), bpc == 3 ? kInch / 180 : kInch / 60))
        return false;
      return skip_args((len - 1) % static_cast<size_t>(bpc));
    }
    const uint8_t* p = nullptr;
    if (!in_.take(len, p)) return false;
    switch (c) {
      case '@':  // double height and spacing: byte 4 low nibble 1 or 2 sets the height
        if (len >= 4) double_height_ = (p[3] & 0x0F) == 2;
        return true;
      case '\\':
      case 'T':
      case 'K':
      case 'I':
      case 'F':
      case 'S':
      case 'd':
        return true;
      default:
        unknown();
        return true;
    }
  }

  ByteStream& in_;
  Stats stats_;
  PageBuilder out_;
  const bool ibm_;
  const bool pins24_;

  int64_t x_ = 0;  // head position from column 1's left edge
  int64_t y_ = 0;  // head position from the top of the form
  int64_t left_ = 0, right_ = kCarriage;
  int64_t line_spacing_ = kInch / 6;
  int64_t ibm_spacing_ = kInch / 6;
  int64_t form_length_ = kDefaultForm;
  int64_t skip_perforation_ = 0;
  int64_t unit_ = kInch / 360;
  int64_t extra_space_ = 0;
  Pitch pitch_ = Pitch::pica;
  bool condensed_ = false, bold_ = false, double_strike_ = false, italic_ = false,
       underline_ = false;
  bool double_width_ = false, double_width_line_ = false, double_height_ = false;
  int script_ = 0;                    // 1 superscript, 2 subscript
  bool italic_table_ = false;         // Epson ESC t 0; else the graphics table, code page 437
  bool upper_controls_ = false;       // bytes 128-159 are control codes
  std::vector<int64_t> tabs_;         // from the left margin
  std::vector<int64_t> vtabs_;        // from the top of the form
  int reassigned_[4] = {0, 1, 2, 3};  // graphics modes of ESC K, L, Y, Z
};

}  // namespace

Stats interpret_dot_matrix(ByteStream& in, PrinterKind kind, PageSink& sink) {
  DotMatrix printer(in, kind, sink);
  printer.run();
  return printer.stats();
}

}  // namespace render
