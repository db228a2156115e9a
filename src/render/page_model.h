#pragma once
// The page model of a printout: what a printer put on each sheet, as text runs,
// filled rectangles and bit images, in printer-independent units. The interpreters
// (printer_language.h) build it from a printer's byte stream; the writers
// (printout_writer.h) draw it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace render {

// Positions and sizes are in 1/21600 inch: every step the printers take is a whole
// number of these (1/60, 1/72, 1/120, 1/180, 1/216, 1/240, 1/360 inch on the dot-matrix
// printers; 1/300, 1/600 inch and the decipoint, 1/720 inch, on the HP printers).
constexpr int32_t kUnitsPerInch = 21600;
constexpr int32_t kLetterWidth = kUnitsPerInch * 17 / 2;  // 8.5 inches
constexpr int32_t kLetterHeight = kUnitsPerInch * 11;

// Characters of one look on one baseline, each `advance` after the one before.
struct TextRun {
  int32_t x = 0;        // left edge of the first character cell
  int32_t y = 0;        // baseline
  int32_t advance = 0;  // distance from one character to the next
  int32_t height = 0;   // the em: the font's size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string text;  // code page 437 bytes, one per character
};

// A filled rectangle; `shade` is the share of black in percent (0 is a white fill,
// which covers what is under it).
struct Rule {
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint8_t shade = 100;
};

// A bit image: `rows` rows of `columns` dots, each dot `dot_width` by `dot_height`,
// its top left corner at x, y. Rows are packed 8 dots to a byte, the leftmost dot in
// the high bit; a set bit is a black dot.
struct BitImage {
  int32_t x = 0, y = 0;
  int32_t dot_width = 0, dot_height = 0;
  int32_t columns = 0, rows = 0;
  std::vector<uint8_t> bits;  // rows * ((columns + 7) / 8) bytes
  size_t stride() const { return static_cast<size_t>((columns + 7) / 8); }
};

struct Page {
  int32_t width = kLetterWidth, height = kLetterHeight;
  std::vector<Rule> rules;  // drawn first, in order
  std::vector<BitImage> images;
  std::vector<TextRun> text;  // drawn last
  bool empty() const { return rules.empty() && images.empty() && text.empty(); }
};

// What the interpreter met that it did not draw.
struct Stats {
  int unknown_sequences = 0;  // escape sequences it does not know, skipped whole
  int ignored_controls = 0;   // control bytes without meaning for the printer
  bool truncated = false;     // the stream ended inside a sequence
  // What was left out because a printout may only hold so much: pages beyond the
  // limit, marks (characters, rules, images, text data) beyond what one page holds,
  // macros too long to keep and macro calls beyond what a printout may run, and the
  // bytes after the most a printout is read from.
  int dropped_pages = 0;
  int64_t dropped_marks = 0;
  int dropped_macros = 0;
  bool input_cut = false;
  bool lost_anything() const {
    return dropped_pages > 0 || dropped_marks > 0 || dropped_macros > 0 || input_cut;
  }
};

struct Document {
  std::vector<Page> pages;
  Stats stats;
};

// The most the pages of a Document made in memory hold (their footprint()); the pages
// past it are dropped.
constexpr size_t kMaxDocumentBytes = size_t{32} * 1024 * 1024;

// Takes the sheets of a printout one by one as the interpreter finishes them.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void page(Page&& page) = 0;
};

// What a page costs in memory, about: its marks and what drawing them holds.
size_t footprint(const Page& page);

// The printer whose language a stream is read in.
enum class PrinterKind { epson9, epson24, ibm9, ibm24, laserjet, deskjet };

// The printer of an options PrinterType: "1" Epson 9-pin, "2" Epson 24-pin, "3" IBM
// 9-pin, "4" IBM 24-pin, "5" HP LaserJet, any other an HP DeskJet.
PrinterKind printer_of_type(char printer_type);

// A printer named on a command line or a port target: epson9, epson24, ibm9, ibm24,
// laserjet, deskjet (any case), or the digits 1 to 6. False for anything else.
bool printer_from_name(const std::string& name, PrinterKind& kind);
const char* printer_name(PrinterKind kind);

}  // namespace render
