// HP PCL as the LaserJet and the DeskJet read it: text placed at a cursor on a logical
// page, positioning in columns, rows, decipoints and PCL units, filled rectangles and
// raster graphics. Every escape sequence follows one grammar (ESC, a parameterised
// character, a group character, then value-parameter pairs ending in an upper-case
// parameter), so one the printer does not know is still read whole, binary data
// included.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/byte_stream.h"
#include "render/page_builder.h"
#include "render/printer_language.h"

namespace render {

namespace {

constexpr int64_t kInch = kUnitsPerInch;
constexpr int64_t kDecipoint = kInch / 720;
constexpr int kMacroDepth = 2;
// What the macros of one printout may hold, each and all together, and how many of
// their bytes all calls together may run: a macro that calls macros must not make a
// small stream run for hours.
constexpr size_t kMaxMacroBytes = size_t{1} << 20;
constexpr size_t kMaxAllMacroBytes = size_t{4} << 20;
constexpr size_t kMacroEntryBytes = 64;  // what keeping one macro costs beside its bytes
constexpr uint64_t kMaxMacroRun = uint64_t{4} << 20;
// The data a sequence carries beyond this many bytes is skipped (a raster row never
// uses more than kMaxRasterBytes); of transparent print data, it is dropped.
constexpr size_t kMaxData = size_t{64} * 1024;
constexpr size_t kMaxRasterBytes = 1200;  // 9600 dots: 32 inches at 300 dots per inch

// One numeric parameter of a sequence. "+5" and "5" have the same v but differ in `sign`, which
// tells a move by 5 from a move to 5; without digits v is 0.
struct Value {
  bool present = false;
  bool sign = false;  // "+" or "-" given: a relative move
  double v = 0;
  int64_t whole() const { return static_cast<int64_t>(std::llround(v)); }
  int64_t times(double unit) const {
    return static_cast<int64_t>(std::llround(std::clamp(v * unit, -1e15, 1e15)));
  }
};

// The narrowest and widest character cells the printer is given: an HMI of 0 or a
// pitch of thousands would leave characters without a cell to be drawn in.
constexpr int64_t kMinHmi = kInch / 120, kMaxHmi = kInch * 2;

// Brings an advance into 180 to 43200 units, which fits the int32 of Look and keeps the tab width,
// eight times as much, above 0 as a divisor.
int64_t cell(int64_t hmi) {
  return std::clamp(hmi, kMinHmi, kMaxHmi);
}

struct Font {
  int64_t hmi = kInch / 10;
  int weight = 0;
  int style = 0;
};

class Pcl {
 public:
  Pcl(ByteStream& in, PageSink& sink) : top_(in), out_(stats_, sink) { reset(); }

  void run() {
    if (!interpret(top_, 0)) stats_.truncated = true;
    if (recording_) {
      top_.stop_copy();
      recording_ = false;
    }
    out_.finish();
    stats_.input_cut = top_.cut();
  }

  const Stats& stats() const { return stats_; }

 private:
  // ---- page geometry ----
  void set_page(int size_code, int orientation) {
    int64_t w = kLetterWidth, h = kLetterHeight, offset = kInch / 4, logical = kInch * 8;
    switch (size_code) {
      case 1:
        w = kInch * 29 / 4, h = kInch * 21 / 2, logical = kInch * 27 / 4;
        break;  // executive
      case 3:
        h = kInch * 14;
        break;  // legal
      case 26:
        w = kInch * 827 / 100, h = kInch * 1169 / 100, offset = kInch * 71 / 300,
        logical = kInch * 2338 / 300;
        break;  // A4
      default:
        break;
    }
    // Landscape: on letter paper w becomes 237600 units, the offset 4320 on either side, and the
    // logical width 237600 - 8640 = 228960.
    if (orientation == 1 || orientation == 3) {
      std::swap(w, h);
      offset = kInch / 5;
      logical = w - 2 * offset;
    }
    page_size_ = size_code;
    orientation_ = orientation;
    page_w_ = w;
    page_h_ = h;
    logical_left_ = offset;
    logical_w_ = logical;
    // This resizes the current sheet in place, so callers eject a marked sheet before they come
    // here.
    out_.set_page_size(static_cast<int32_t>(w), static_cast<int32_t>(h));
    default_margins();
  }

  void default_margins() {
    // Half an inch stays free at the top and the bottom, so letter paper holds 10 inches of text.
    // page_h_ and logical_w_ must already have their new values.
    top_margin_ = kInch / 2;
    text_length_ = page_h_ - kInch;
    left_ = 0;
    right_ = logical_w_;
  }

  void reset() {
    primary_ = Font{};
    secondary_ = Font{};
    shifted_ = false;
    vmi_ = kInch / 6;
    underline_ = false;
    wrap_ = false;
    perforation_skip_ = true;
    line_termination_ = 0;
    unit_ = 300;
    rect_w_ = rect_h_ = 0;
    pattern_ = 0;
    resolution_ = 75;
    compression_ = 0;
    end_raster();
    stack_.clear();
    // set_page() must come before home(), which starts at the left_ it sets. Recorded macros are
    // not touched and outlast a reset.
    set_page(2, 0);
    home();
  }

  void home() {
    x_ = left_;
    // The first baseline lies three quarters of a line below the top margin: 2700 units for a vmi_
    // of 3600.
    y_ = vmi_ * 3 / 4;
  }

  Font& font() { return shifted_ ? secondary_ : primary_; }

  Look look() {
    const Font& f = font();
    Look l;
    l.advance = static_cast<int32_t>(f.hmi);
    l.height = static_cast<int32_t>(f.hmi * 5 / 3);  // a fixed-pitch em is 5/3 of its pitch
    l.bold = f.weight > 0;
    l.italic = f.style != 0;
    l.underline = underline_;
    return l;
  }

  void move_x(int64_t to) { x_ = std::clamp<int64_t>(to, 0, logical_w_); }
  // y_ may go negative, up into the top margin: -top_margin_ is the sheet's upper edge and page_h_
  // - top_margin_ its lower one.
  void move_y(int64_t to) { y_ = std::clamp<int64_t>(to, -top_margin_, page_h_ - top_margin_); }

  void eject() {
    // Comes first, so that pending raster rows land on the sheet they were sent for.
    end_raster();
    out_.eject();
    home();
  }

  void carriage_return() { x_ = left_; }

  void line_feed() {
    y_ += vmi_;
    // A baseline exactly on the bottom still belongs to this sheet. With the defaults the first
    // line is at 2700 and the 60th at 215100, within 216000; the 61st, at 218700, starts a new
    // page.
    const int64_t bottom = perforation_skip_ ? text_length_ : page_h_ - top_margin_;
    if (y_ > bottom) eject();
  }

  void print(uint8_t ch) {
    Look l = look();
    if (x_ + l.advance > right_) {
      if (!wrap_) return;  // past the right margin, without wrap, characters are dropped
      carriage_return();
      line_feed();
    }
    out_.put_char(logical_left_ + x_, top_margin_ + y_, l, ch);
    x_ += l.advance;
  }

  // ---- raster graphics ----
  void start_raster(bool at_cursor) {
    end_raster();
    raster_on_ = true;
    raster_x_ = at_cursor ? x_ : 0;
    raster_y_ = y_;
    seed_.clear();
    // Rows and dots below or right of the sheet are not kept.
    const int64_t dot = kInch / resolution_;
    const int64_t top = top_margin_ + raster_y_, left = logical_left_ + raster_x_;
    raster_max_rows_ = top >= page_h_ ? 0 : static_cast<size_t>((page_h_ - top + dot - 1) / dot);
    raster_max_bytes_ =
        left >= page_w_
            ? 0
            : std::min<size_t>(kMaxRasterBytes,
                               static_cast<size_t>((page_w_ - left + 8 * dot - 1) / (8 * dot)));
  }

  // The rows given make one image from the first row with ink to the last; rows
  // without ink are not kept.
  void end_raster() {
    if (raster_on_ && !raster_rows_.empty()) {
      size_t widest = 0;
      for (const auto& r : raster_rows_) widest = std::max(widest, r.bytes.size());
      const size_t first = raster_rows_.front().at;
      const size_t height = raster_rows_.back().at - first + 1;
      const int64_t dot = kInch / resolution_;
      if (out_.room_for_image(widest * height)) {
        BitImage img;
        img.x = clamp_position(logical_left_ + raster_x_);
        img.y = clamp_position(top_margin_ + raster_y_ + static_cast<int64_t>(first) * dot);
        img.dot_width = img.dot_height = static_cast<int32_t>(dot);
        img.columns = static_cast<int32_t>(widest * 8);
        img.rows = static_cast<int32_t>(height);
        img.bits.assign(widest * height, 0);
        for (const auto& r : raster_rows_)
          std::copy(r.bytes.begin(), r.bytes.end(),
                    img.bits.begin() + static_cast<std::ptrdiff_t>((r.at - first) * widest));
        out_.add_image(std::move(img));
      }
    }
    raster_on_ = false;
    raster_rows_.clear();
    raster_row_count_ = 0;
  }

  void raster_row(const uint8_t* p, size_t n) {
    if (!raster_on_) start_raster(false);
    if (raster_row_count_ >= raster_max_rows_) {
      y_ += kInch / resolution_;
      return;
    }
    std::vector<uint8_t> row;
    switch (compression_) {
      case 0:
        row.assign(p, p + std::min(n, kMaxRasterBytes));
        break;
      case 1:  // pairs: a count less one, a byte
        for (size_t i = 0; i + 1 < n; i += 2)
          for (int k = 0; k <= p[i] && row.size() < kMaxRasterBytes; ++k) row.push_back(p[i + 1]);
        break;
      case 2:  // packbits
        for (size_t i = 0; i < n;) {
          const int c = static_cast<int8_t>(p[i++]);
          if (c >= 0) {
            for (int k = 0; k <= c && i < n; ++k, ++i)
              if (row.size() < kMaxRasterBytes) row.push_back(p[i]);
          } else if (c != -128 && i < n) {
            for (int k = 0; k <= -c && row.size() < kMaxRasterBytes; ++k) row.push_back(p[i]);
            ++i;
          }
        }
        break;
      case 3: {  // delta row: changes to the row before
        row = seed_;
        size_t at = 0;
        for (size_t i = 0; i < n;) {
          const uint8_t cmd = p[i++];
          const size_t count = (cmd >> 5) + 1u;
          size_t offset = cmd & 31u;
          if (offset == 31) {
            uint8_t more = 255;
            while (more == 255 && i < n) {
              more = p[i++];
              offset += more;
            }
          }
          at += offset;
          for (size_t k = 0; k < count && i < n; ++k, ++i, ++at) {
            if (at >= kMaxRasterBytes) continue;
            if (row.size() <= at) row.resize(at + 1, 0);
            row[at] = p[i];
          }
        }
        break;
      }
      default:
        unknown();
        break;
    }
    seed_ = row;
    if (row.size() > raster_max_bytes_) row.resize(raster_max_bytes_);
    while (!row.empty() && row.back() == 0) row.pop_back();  // no ink at its end
    if (!row.empty()) raster_rows_.push_back({raster_row_count_, std::move(row)});
    ++raster_row_count_;
    y_ += kInch / resolution_;
  }

  // ---- the byte loop ----
  bool interpret(ByteStream& in, int depth) {
    uint8_t b = 0;
    while (in.next(b)) {
      if (b == control::kEscape) {
        if (!escape(in, depth)) return false;
        continue;
      }
      if (recording_) continue;
      control_or_text(b);
    }
    return true;
  }

  void control_or_text(uint8_t b) {
    switch (b) {
      case control::kCarriageReturn:
        carriage_return();
        if (line_termination_ == 1 || line_termination_ == 3) line_feed();
        return;
      case control::kLineFeed:
        if (line_termination_ >= 2) carriage_return();
        line_feed();
        return;
      case control::kFormFeed:
        eject();
        return;
      case control::kBackspace:
        x_ = std::max<int64_t>(0, x_ - font().hmi);
        return;
      case control::kTab: {
        const int64_t step = font().hmi * 8;
        if (step > 0) move_x(left_ + ((x_ - left_) / step + 1) * step);
        return;
      }
      case control::kShiftOut:
        shifted_ = true;
        return;
      case control::kShiftIn:
        shifted_ = false;
        return;
      default:
        break;
    }
    if (b < 32) {
      ++stats_.ignored_controls;
      return;
    }
    print(b);
  }

  static bool parameterised(uint8_t c) { return c >= 0x21 && c <= 0x2F; }
  static bool group_char(uint8_t c) { return c >= 0x60 && c <= 0x7E; }
  static bool final_char(uint8_t c) { return c >= 0x40 && c <= 0x5E; }

  // Reads an optional sign and a decimal number. The byte that ends the number is only peeked at
  // and stays for the caller; false means that the stream ended before the value.
  bool read_value(ByteStream& in, Value& v) {
    uint8_t c = 0;
    if (!in.peek(c)) return false;
    if (c == '+' || c == '-') {
      v.sign = true;
      in.next(c);
    }
    const bool negative = c == '-';
    double whole = 0, scale = 0.1, frac = 0;
    bool dot = false;
    while (in.peek(c) && ((c >= '0' && c <= '9') || (c == '.' && !dot))) {
      in.next(c);
      v.present = true;
      if (c == '.') {
        dot = true;
      } else if (!dot) {
        whole = std::min(whole * 10 + (c - '0'), 1e9);
      } else {
        frac += (c - '0') * scale;
        scale /= 10;
      }
    }
    v.v = (whole + frac) * (negative ? -1 : 1);
    return true;
  }

  bool escape(ByteStream& in, int depth) {
    const uint64_t start = in.position() - 1;
    uint8_t c1 = 0;
    if (!in.next(c1)) return false;
    if (!parameterised(c1)) {
      if (recording_) return true;
      if (c1 >= 0x30 && c1 <= 0x7E) {
        two_character(c1);
      } else {
        unknown();
      }
      return true;
    }
    uint8_t group = 0, c = 0;
    if (!in.peek(c)) return false;
    if (group_char(c)) {
      group = c;
      in.next(c);
    }
    while (true) {
      Value v;
      if (!read_value(in, v)) return false;
      uint8_t p = 0;
      if (!in.next(p)) return false;
      const bool last = !group_char(p);
      if (!last) p = static_cast<uint8_t>(p - 0x20);
      if (!final_char(p)) {  // not a parameter: the sequence ends here
        unknown();
        return true;
      }
      const uint8_t* data = nullptr;
      size_t length = 0;
      std::string cut;  // of data longer than kMaxData, the first kMaxData bytes
      if (p == 'W' || (c1 == '&' && group == 'p' && p == 'X')) {
        const uint64_t whole = static_cast<uint64_t>(std::max<int64_t>(0, v.whole()));
        length = static_cast<size_t>(std::min<uint64_t>(whole, kMaxData));
        if (!in.take(length, data)) return false;
        if (whole > length) {
          cut.assign(reinterpret_cast<const char*>(data), length);
          data = reinterpret_cast<const uint8_t*>(cut.data());
          if (!in.skip(whole - length)) return false;
          if (!recording_ && p == 'X') ++stats_.dropped_marks;
        }
      }
      if (recording_) {
        if (c1 == '&' && group == 'f' && p == 'X' && v.whole() == 1) end_macro(start);
      } else {
        const Command command{in, v, data, length, depth, c1};
        (this->*commands().find(c1, group, p))(command);
      }
      if (last) return true;
    }
  }

  // ---- the commands ----
  // What a parameterised sequence hands the command its parameter names: the value,
  // the data it carries, the stream it came from and how deep in macros that is.
  struct Command {
    ByteStream& in;
    const Value& v;
    const uint8_t* data;
    size_t length;
    int depth;
    uint8_t c1;  // the parameterised character: '(' and ')' name the primary and secondary font
    int64_t n() const { return v.whole(); }
  };
  using Procedure = void (Pcl::*)(const Command&);

  // The commands by parameterised character, group character and parameter; every
  // sequence the table does not name is unknown. A group or a parameter of "any" in an
  // entry stands for all of them, and an entry that names its parameter wins.
  static constexpr uint8_t kAnyGroup = 1;  // never a group character
  struct Entry {
    const char* classes;  // parameterised characters
    uint8_t group;        // 0: none
    const char* letters;  // parameters; empty: any
    Procedure procedure;
  };

  class CommandTable {
   public:
    template <size_t N>
    explicit CommandTable(const Entry (&entries)[N]) {
      static_assert(N < 256);
      procedures_[0] = &Pcl::unknown_command;
      for (const bool named : {false, true}) {
        for (size_t e = 0; e < N; ++e) {
          const Entry& entry = entries[e];
          if ((entry.letters[0] != 0) != named) continue;
          procedures_[e + 1] = entry.procedure;
          for (const char* c1 = entry.classes; *c1 != 0; ++c1) {
            for (uint8_t g = 0; g < kGroups; ++g) {
              if (entry.group != kAnyGroup && group_index(entry.group) != g) continue;
              for (uint8_t l = 0; l < kLetters; ++l) {
                if (named && std::string_view(entry.letters).find(static_cast<char>(l + 0x40)) ==
                                 std::string_view::npos)
                  continue;
                slots_[slot(class_index(static_cast<uint8_t>(*c1)), g, l)] =
                    static_cast<uint8_t>(e + 1);
              }
            }
          }
        }
      }
    }

    // `p` is a parameter (a final character), `group` 0 or a group character.
    Procedure find(uint8_t c1, uint8_t group, uint8_t p) const {
      const size_t k = class_index(c1);
      if (k == kClasses) return &Pcl::unknown_command;
      return procedures_[slots_[slot(k, group_index(group), static_cast<uint8_t>(p - 0x40))]];
    }

   private:
    static constexpr size_t kClasses = 5, kGroups = 32, kLetters = 31;
    static size_t class_index(uint8_t c1) {
      switch (c1) {
        case '&':
          return 0;
        case '*':
          return 1;
        case '(':
          return 2;
        case ')':
          return 3;
        case '%':
          return 4;
        default:
          return kClasses;
      }
    }
    static uint8_t group_index(uint8_t group) {
      return group == 0 ? 0 : static_cast<uint8_t>(group - 0x5F);
    }
    static size_t slot(size_t k, uint8_t g, uint8_t l) { return (k * kGroups + g) * kLetters + l; }

    std::array<uint8_t, kClasses * kGroups * kLetters> slots_{};  // 0: unknown
    std::array<Procedure, 256> procedures_{};
  };

  static const CommandTable& commands() {
    static const Entry kEntries[] = {
        // page (ESC & l)
        {"&", 'l', "A", &Pcl::page_size},
        {"&", 'l', "O", &Pcl::orientation},
        {"&", 'l', "P", &Pcl::page_length},
        {"&", 'l', "E", &Pcl::top_margin},
        {"&", 'l', "F", &Pcl::text_length},
        {"&", 'l', "L", &Pcl::perforation_skip},
        {"&", 'l', "D", &Pcl::lines_per_inch},
        {"&", 'l', "C", &Pcl::vertical_motion_index},
        {"&", 'l', "H", &Pcl::paper_source},
        {"&", 'l', "XSUZMTG", &Pcl::ignore},  // copies, duplex, offsets, media, job, output bin
        // cursor and margins (ESC & a)
        {"&", 'a', "C", &Pcl::to_column},
        {"&", 'a', "H", &Pcl::to_decipoint_x},
        {"&", 'a', "R", &Pcl::to_row},
        {"&", 'a', "V", &Pcl::to_decipoint_y},
        {"&", 'a', "L", &Pcl::left_margin},
        {"&", 'a', "M", &Pcl::right_margin},
        {"&", 'a', "PG", &Pcl::ignore},  // print direction, duplex side
        {"&", 'k', "H", &Pcl::horizontal_motion_index},
        {"&", 'k', "S", &Pcl::pitch_mode},
        {"&", 'k', "G", &Pcl::line_termination},
        {"&", 'd', "D", &Pcl::underline_on},
        {"&", 'd', "@", &Pcl::underline_off},
        {"&", 's', "C", &Pcl::end_of_line_wrap},
        {"&", 'f', "S", &Pcl::push_pop_position},
        {"&", 'f', "Y", &Pcl::macro_id},
        {"&", 'f', "X", &Pcl::macro_control},
        {"&", 'u', "", &Pcl::ignore},
        {"&", 'u', "D", &Pcl::unit_of_measure},
        {"&", 'p', "X", &Pcl::transparent_print_data},
        {"&", 'r', "", &Pcl::ignore},  // flush pages
        {"&", 'b', "", &Pcl::ignore},  // binary data
        {"&", 'n', "", &Pcl::ignore},
        {"&", 't', "", &Pcl::ignore},  // text parsing method
        // cursor in PCL units (ESC * p)
        {"*", 'p', "X", &Pcl::to_unit_x},
        {"*", 'p', "Y", &Pcl::to_unit_y},
        {"*", 'p', "R", &Pcl::ignore},
        // rectangles (ESC * c)
        {"*", 'c', "A", &Pcl::rectangle_width_units},
        {"*", 'c', "B", &Pcl::rectangle_height_units},
        {"*", 'c', "H", &Pcl::rectangle_width_decipoints},
        {"*", 'c', "V", &Pcl::rectangle_height_decipoints},
        {"*", 'c', "G", &Pcl::area_fill_id},
        {"*", 'c', "P", &Pcl::fill_rectangle},
        {"*", 'c', "DEFKLXYQTRSW", &Pcl::ignore},  // fonts, HP-GL/2 frames, patterns
        // raster graphics (ESC * t, r, b)
        {"*", 't', "", &Pcl::ignore},
        {"*", 't', "R", &Pcl::raster_resolution},
        {"*", 'r', "A", &Pcl::start_raster_graphics},
        {"*", 'r', "BC", &Pcl::end_raster_graphics},
        {"*", 'r', "STFU", &Pcl::ignore},
        {"*", 'b', "W", &Pcl::transfer_raster_row},
        {"*", 'b', "M", &Pcl::compression_method},
        {"*", 'b', "Y", &Pcl::raster_y_offset},
        {"*", 'b', "V", &Pcl::ignore},
        // colour, logical operations, print quality, driver data
        {"*", 'v', "", &Pcl::ignore},
        {"*", 'l', "", &Pcl::ignore},
        {"*", 'o', "", &Pcl::ignore},
        {"*", 'g', "", &Pcl::ignore},
        {"*", 'm', "", &Pcl::ignore},
        {"*", 'i', "", &Pcl::ignore},
        {"*", 's', "", &Pcl::ignore},
        // fonts (ESC ( s, ESC ) s); a symbol set, a font by number, the default font
        {"()", 's', "H", &Pcl::font_pitch},
        {"()", 's', "B", &Pcl::stroke_weight},
        {"()", 's', "S", &Pcl::font_style},
        {"()", 's', "VTPW", &Pcl::ignore},
        {"()", 0, "", &Pcl::ignore},
        {"()", 'f', "", &Pcl::ignore},
        // HP-GL/2, the universal exit
        {"%", kAnyGroup, "", &Pcl::ignore},
        {"%", kAnyGroup, "B", &Pcl::enter_hpgl},
    };
    static const CommandTable table(kEntries);
    return table;
  }

  // The one place where a sequence the printer does not know is counted.
  void unknown() { ++stats_.unknown_sequences; }
  void unknown_command(const Command&) { unknown(); }
  void ignore(const Command&) {}

  // ESC E, ESC 9, ESC =, and the display functions (ESC Y, ESC Z, ESC z).
  void two_character(uint8_t c) {
    struct TwoCharacter {
      uint8_t c;
      void (Pcl::*procedure)();
    };
    static constexpr TwoCharacter kCommands[] = {
        {'E', &Pcl::printer_reset},     {'9', &Pcl::clear_margins},
        {'=', &Pcl::half_line_feed},    {'Y', &Pcl::display_functions},
        {'Z', &Pcl::display_functions}, {'z', &Pcl::display_functions},
    };
    for (const TwoCharacter& t : kCommands) {
      if (t.c == c) return (this->*t.procedure)();
    }
    unknown();
  }

  void printer_reset() {
    if (out_.marked()) out_.eject();
    reset();
  }
  void clear_margins() {
    left_ = 0;
    right_ = logical_w_;
  }
  void half_line_feed() { y_ += vmi_ / 2; }
  void display_functions() {}

  // HP-GL/2 up to the ESC % # A that returns to PCL.
  void enter_hpgl(const Command& c) {
    unknown();
    ByteStream& in = c.in;
    uint8_t b = 0;
    while (in.next(b)) {
      if (b != control::kEscape) continue;
      uint8_t k = 0;
      if (!in.peek(k) || k != '%') continue;
      in.next(k);
      while (in.peek(k) && (k == '-' || (k >= '0' && k <= '9'))) in.next(k);
      if (in.next(k) && k == 'A') return;
    }
  }

  // ---- page (ESC & l) ----
  void change_page(int size, int orient) {
    if (size != page_size_ || orient != orientation_) {
      if (out_.marked()) out_.eject();
      set_page(size == 1 || size == 3 || size == 26 ? size : 2,
               orient >= 0 && orient <= 3 ? orient : 0);
      home();
    }
  }
  void page_size(const Command& c) { change_page(static_cast<int>(c.n()), orientation_); }
  void orientation(const Command& c) { change_page(page_size_, static_cast<int>(c.n())); }

  void page_length(const Command& c) {
    if (c.n() > 0) {
      default_margins();
      text_length_ = std::max<int64_t>(vmi_, c.n() * vmi_ - kInch);
    }
  }
  void top_margin(const Command& c) {
    if (c.n() >= 0) {
      top_margin_ = std::min<int64_t>(c.n() * vmi_, page_h_);
      text_length_ = std::max<int64_t>(vmi_, page_h_ - top_margin_ - kInch / 2);
    }
  }
  void text_length(const Command& c) {
    if (c.n() > 0) text_length_ = c.n() * vmi_;
  }
  void perforation_skip(const Command& c) { perforation_skip_ = c.n() != 0; }
  void lines_per_inch(const Command& c) {
    if (c.n() == 0)
      vmi_ = 0;
    else if (c.n() > 0 && c.n() <= 48)
      vmi_ = kInch / c.n();
  }
  void vertical_motion_index(const Command& c) {
    if (c.v.v >= 0) vmi_ = std::min<int64_t>(c.v.times(kInch / 48.0), page_h_);
  }
  void paper_source(const Command& c) {
    if (c.n() == 0 && out_.marked()) eject();
  }

  // ---- cursor and margins ----
  // A position given absolute, or relative with a sign, in `unit`.
  int64_t position(const Value& v, int64_t from, double unit, int64_t offset = 0) const {
    return v.sign ? from + v.times(unit) : v.times(unit) + offset;
  }
  void to_column(const Command& c) { move_x(position(c.v, x_, double(font().hmi))); }
  void to_decipoint_x(const Command& c) { move_x(position(c.v, x_, double(kDecipoint))); }
  void to_row(const Command& c) { move_y(position(c.v, y_, double(vmi_), vmi_ * 3 / 4)); }
  void to_decipoint_y(const Command& c) { move_y(position(c.v, y_, double(kDecipoint))); }
  void to_unit_x(const Command& c) { move_x(position(c.v, x_, double(kInch) / unit_)); }
  void to_unit_y(const Command& c) { move_y(position(c.v, y_, double(kInch) / unit_)); }
  void left_margin(const Command& c) {
    if (c.n() >= 0 && c.n() * font().hmi < right_) left_ = c.n() * font().hmi;
  }
  void right_margin(const Command& c) {
    if (c.n() >= 0 && (c.n() + 1) * font().hmi > left_)
      right_ = std::min(logical_w_, (c.n() + 1) * font().hmi);
  }
  void push_pop_position(const Command& c) {
    const int64_t n = c.n();
    if (n == 0 && stack_.size() < 20) stack_.push_back({x_, y_});
    if (n == 1 && !stack_.empty()) {
      x_ = stack_.back().first;
      y_ = stack_.back().second;
      stack_.pop_back();
    }
  }
  void unit_of_measure(const Command& c) {
    if (c.n() > 0 && kInch % c.n() == 0) unit_ = c.n();
  }

  // ---- text ----
  void horizontal_motion_index(const Command& c) { font().hmi = cell(c.v.times(kInch / 120.0)); }
  void pitch_mode(const Command& c) {
    font().hmi = c.n() == 2 ? kInch * 6 / 100 : c.n() == 4 ? kInch / 12 : kInch / 10;
  }
  void line_termination(const Command& c) {
    line_termination_ = static_cast<int>(std::clamp<int64_t>(c.n(), 0, 3));
  }
  void underline_on(const Command&) { underline_ = true; }
  void underline_off(const Command&) { underline_ = false; }
  void end_of_line_wrap(const Command& c) { wrap_ = c.n() == 0; }
  void transparent_print_data(const Command& c) {
    for (size_t i = 0; i < c.length; ++i) print(c.data[i]);
  }

  // ---- fonts: ESC ( for the primary, ESC ) for the secondary ----
  Font& font_of(const Command& c) { return c.c1 == '(' ? primary_ : secondary_; }
  void font_pitch(const Command& c) {
    if (c.v.v > 0)
      font_of(c).hmi = cell(static_cast<int64_t>(std::llround(kInch / std::max(c.v.v, 0.01))));
  }
  void stroke_weight(const Command& c) {
    font_of(c).weight = static_cast<int>(std::clamp<int64_t>(c.n(), -7, 7));
  }
  void font_style(const Command& c) {
    font_of(c).style = static_cast<int>(std::clamp<int64_t>(c.n(), 0, 32767));
  }

  // ---- raster graphics ----
  void raster_resolution(const Command& c) {
    const int64_t n = c.n();
    if (n == 75 || n == 100 || n == 150 || n == 200 || n == 300 || n == 600) resolution_ = n;
  }
  void start_raster_graphics(const Command& c) { start_raster(c.n() == 1); }
  void end_raster_graphics(const Command&) { end_raster(); }
  void transfer_raster_row(const Command& c) { raster_row(c.data, c.length); }
  void compression_method(const Command& c) {
    compression_ = static_cast<int>(std::clamp<int64_t>(c.n(), 0, 99));
  }
  void raster_y_offset(const Command& c) {
    const int64_t rows = std::clamp<int64_t>(c.n(), 0, 32767);
    if (!raster_on_) start_raster(false);
    raster_row_count_ = std::min(raster_row_count_ + static_cast<size_t>(rows), raster_max_rows_);
    y_ += rows * (kInch / resolution_);
    seed_.clear();
  }

  // Shading levels as the printer rounds them.
  static uint8_t shade_of(int64_t level) {
    // Only 0 or less gives 0, since that shade is a white fill and not a faint grey; a level of 25
    // becomes 30.
    if (level <= 0) return 0;
    if (level <= 2) return 2;
    if (level <= 10) return 10;
    if (level <= 20) return 15;
    if (level <= 35) return 30;
    if (level <= 55) return 45;
    if (level <= 80) return 70;
    if (level <= 99) return 90;
    return 100;
  }

  // ---- rectangles ----
  void rectangle_width_units(const Command& c) {
    rect_w_ = std::max<int64_t>(0, c.v.times(double(kInch) / unit_));
  }
  void rectangle_height_units(const Command& c) {
    rect_h_ = std::max<int64_t>(0, c.v.times(double(kInch) / unit_));
  }
  void rectangle_width_decipoints(const Command& c) {
    rect_w_ = std::max<int64_t>(0, c.v.times(double(kDecipoint)));
  }
  void rectangle_height_decipoints(const Command& c) {
    rect_h_ = std::max<int64_t>(0, c.v.times(double(kDecipoint)));
  }
  void area_fill_id(const Command& c) { pattern_ = c.n(); }
  void fill_rectangle(const Command& c) {
    uint8_t shade = 100;
    switch (c.n()) {
      case 0:
        shade = 100;
        break;
      case 1:
        shade = 0;
        break;
      case 2:
        shade = shade_of(pattern_);
        break;
      case 3:
        shade = 30;
        break;  // a cross-hatch covers about a third of its area
      case 4:
        shade = 50;
        break;
      case 5:
        shade = 100;
        break;
      default:
        unknown();
        return;
    }
    out_.add_rule(logical_left_ + x_, top_margin_ + y_, rect_w_, rect_h_, shade);
  }

  // The end of a macro's definition at the sequence that begins at `end`: its bytes
  // are kept when they and all macros fit in what a printout may hold.
  void end_macro(uint64_t end) {
    top_.stop_copy();
    recording_ = false;
    const size_t length = static_cast<size_t>(end - macro_start_);
    forget_macro(macro_id_);
    if (top_.overflowed() || length > recorded_.size() || length > kMaxMacroBytes ||
        macro_bytes_ + length + kMacroEntryBytes > kMaxAllMacroBytes) {
      ++stats_.dropped_macros;
      recorded_.clear();
      return;
    }
    recorded_.resize(length);
    macro_bytes_ += length + kMacroEntryBytes;
    macros_[macro_id_] = std::move(recorded_);
    recorded_.clear();
  }

  void forget_macro(int64_t id) {
    const auto it = macros_.find(id);
    if (it == macros_.end()) return;
    macro_bytes_ -= it->second.size() + kMacroEntryBytes;
    macros_.erase(it);
  }

  void macro_id(const Command& c) { macro_id_ = c.n(); }

  void macro_control(const Command& c) {
    switch (c.n()) {
      case 0:
        // A macro's bytes are kept, not printed, up to the ESC & f 1 X that ends it.
        if (c.depth == 0) {
          recording_ = true;
          macro_start_ = c.in.position();
          recorded_.clear();
          c.in.start_copy(recorded_, kMaxMacroBytes + 64);  // and the sequence that ends it
        }
        return;
      case 2:
      case 3: {
        const auto it = macros_.find(macro_id_);
        if (it == macros_.end() || c.depth >= kMacroDepth) return;  // as deep as the printer goes
        // Every call costs, so that calls of empty macros are bounded too.
        const uint64_t cost = it->second.size() + kMacroEntryBytes;
        if (macro_run_ + cost > kMaxMacroRun) {
          ++stats_.dropped_macros;
          return;
        }
        macro_run_ += cost;
        const std::string body = it->second;
        ByteStream in(body);
        if (!interpret(in, c.depth + 1)) unknown();
        return;
      }
      case 6:
      case 7:
        macros_.clear();
        macro_bytes_ = 0;
        return;
      case 8:
        forget_macro(macro_id_);
        return;
      default:
        return;
    }
  }

  ByteStream& top_;
  Stats stats_;
  PageBuilder out_;

  int page_size_ = 2, orientation_ = 0;
  int64_t page_w_ = kLetterWidth, page_h_ = kLetterHeight;
  int64_t logical_left_ = kInch / 4, logical_w_ = kInch * 8;
  int64_t top_margin_ = kInch / 2, text_length_ = kInch * 10;
  int64_t left_ = 0, right_ = kInch * 8;
  int64_t x_ = 0, y_ = 0;  // from the logical page's left edge and the top margin
  int64_t vmi_ = kInch / 6;
  Font primary_, secondary_;
  bool shifted_ = false;
  bool underline_ = false;
  bool wrap_ = false;
  bool perforation_skip_ = true;
  int line_termination_ = 0;
  int64_t unit_ = 300;
  int64_t rect_w_ = 0, rect_h_ = 0, pattern_ = 0;
  int64_t resolution_ = 75;
  int compression_ = 0;
  bool raster_on_ = false;
  int64_t raster_x_ = 0, raster_y_ = 0;
  struct RasterRow {
    size_t at;  // the row's number in the raster
    std::vector<uint8_t> bytes;
  };
  std::vector<RasterRow> raster_rows_;  // the rows with ink
  size_t raster_row_count_ = 0;         // the rows given, blank ones too
  std::vector<uint8_t> seed_;
  std::vector<std::pair<int64_t, int64_t>> stack_;
  std::map<int64_t, std::string> macros_;
  int64_t macro_id_ = 0;
  bool recording_ = false;
  uint64_t macro_start_ = 0;
  std::string recorded_;    // the bytes of the macro being defined
  size_t macro_bytes_ = 0;  // what the kept macros hold
  uint64_t macro_run_ = 0;  // the bytes of macros run so far
  size_t raster_max_rows_ = 0, raster_max_bytes_ = 0;
};

}  // namespace

Stats interpret_pcl(ByteStream& in, PrinterKind, PageSink& sink) {
  Pcl printer(in, sink);
  printer.run();
  return printer.stats();
}

}  // namespace render
