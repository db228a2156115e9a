// The interpreters on hostile bytes: whatever reaches a printer port, what a printout
// holds stays bounded (images cut to the sheet, a sheet and a document hold so much,
// macros run so much), whatever had to be left out is counted, and a stream read as
// it comes gives the sheets the same bytes in memory give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/byte_stream.h"
#include "render/page_builder.h"
#include "render/page_model.h"
#include "render/printer_language.h"

namespace {

using render::PrinterKind;

const std::string E = "\x1b";

std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A raster of one row, then 32,767 rows left empty: an image far taller than a sheet.
std::string tall_raster() {
  return E + "*r1A" + E + "*b1W\xff" + E + "*b32767Y" + E + "*rB";
}

// A macro `id` holding `body`.
std::string macro(int id, const std::string& body) {
  return E + "&f" + std::to_string(id) + "Y" + E + "&f0X" + body + E + "&f1X";
}
std::string call(int id) {
  return E + "&f" + std::to_string(id) + "y3X";
}

// Every image lies on its sheet (at most a dot beyond its edges) and every sheet
// holds at most what a sheet may.
void expect_bounded(const char* what, const render::Document& doc) {
  EXPECT_LE(static_cast<int>(doc.pages.size()), render::PageBuilder::kMaxPages) << what;
  size_t all = 0;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    const render::Page& page = doc.pages[p];
    const size_t bytes = render::footprint(page);
    EXPECT_LE(bytes, render::PageBuilder::kMaxPageBytes) << what << " page " << p + 1;
    all += bytes;
    for (const auto& img : page.images) {
      EXPECT_GT(int64_t{img.x} + img.dot_width, 0) << what;
      EXPECT_GT(int64_t{img.y} + img.dot_height, 0) << what;
      EXPECT_LT(int64_t{img.x} + int64_t{img.columns - 1} * img.dot_width, page.width) << what;
      EXPECT_LT(int64_t{img.y} + int64_t{img.rows - 1} * img.dot_height, page.height) << what;
    }
  }
  EXPECT_LE(all, render::kMaxDocumentBytes) << what;
}

TEST(HostileInput, WhatAPrintoutHoldsIsBoundedAndWhatIsLeftOutIsCounted) {
  const std::string line = std::string(100, 'X') + "\r\n";
  // A one-column image, then back by its width (2/120 inch): every image on one spot.
  const std::string one_column_image =
      E + "K\x01" + std::string(1, '\0') + "\xff" + E + "\\" + "\xfe\xff";
  struct Case {
    const char* what;
    PrinterKind kind;
    std::string stream;
    bool lost;
  } cases[] = {
      {"a raster taller than the sheet is cut to it", PrinterKind::laserjet, tall_raster(), false},
      {"thousands of tall rasters on one sheet: their blank rows are not kept",
       PrinterKind::laserjet, repeat(E + "*p0Y" + tall_raster(), 3000), false},
      {"rasters at 600 dots per inch, a sheet's worth each", PrinterKind::laserjet,
       repeat(E + "*t600R" + E + "*p0x0Y" + E + "*r1A" + E + "*b0m255W" + std::string(255, '\xff') +
                  repeat(E + "*b3m0W", 7000) + E + "*rB",
              10),
       true},
      {"sheets of rasters past what a printout may draw", PrinterKind::laserjet,
       repeat(E + "*t600R" + E + "*p0x0Y" + E + "*r1A" + E + "*b0m255W" + std::string(255, '\xff') +
                  E + "*b3m" + repeat("0w", 7000) + "0W" + E + "*rB\f",
              100),
       true},
      {"macros drawing tall rasters", PrinterKind::laserjet,
       macro(1, repeat(E + "*p0Y" + tall_raster(), 20)) + repeat(call(1), 20000), true},
      {"macros printing lines without line spacing", PrinterKind::laserjet,
       E + "&l0C" + macro(1, line) + repeat(call(1), 6000), true},
      {"thousands of one-column images on one spot", PrinterKind::epson9,
       repeat(one_column_image, 100000), true},
      {"rules by the hundred thousand on one sheet", PrinterKind::laserjet,
       repeat(E + "*c10a10b0P", 100000), true},
      {"sheets past the page limit", PrinterKind::epson9,
       "A" + std::string(render::PageBuilder::kMaxPages + 10, '\f'), true},
      {"transparent print data longer than a sequence carries", PrinterKind::laserjet,
       E + "&p100000X" + std::string(100000, 'A'), true},
      {"a macro longer than a macro may be", PrinterKind::laserjet,
       macro(1, std::string(2 << 20, 'A')) + call(1), true},
      {"macros calling macros calling macros", PrinterKind::laserjet,
       macro(1, repeat("ABCDEFGH\r\n", 50)) + macro(2, repeat(call(1), 2000)) +
           repeat(call(2), 2000),
       true},
  };
  for (const auto& c : cases) {
    const auto doc = render::interpret(c.stream, c.kind);
    expect_bounded(c.what, doc);
    EXPECT_EQ(doc.stats.lost_anything(), c.lost) << c.what;
  }
}

TEST(HostileInput, WhatIsLeftOutIsCountedByKind) {
  // The blank rows of a raster are not kept: its one row with ink is the image.
  auto raster = render::interpret(tall_raster(), PrinterKind::laserjet);
  ASSERT_EQ(raster.pages.size(), 1u);
  ASSERT_EQ(raster.pages[0].images.size(), 1u);
  EXPECT_EQ(raster.pages[0].images[0].rows, 1);
  EXPECT_EQ(raster.pages[0].images[0].bits, std::vector<uint8_t>{0xFF});

  auto doc = render::interpret("A" + std::string(render::PageBuilder::kMaxPages + 10, '\f'),
                               PrinterKind::epson9);
  EXPECT_EQ(doc.stats.dropped_pages, 10);
  EXPECT_EQ(doc.stats.dropped_marks, 0);
  doc = render::interpret(E + "&p70000X" + std::string(70000, 'A'), PrinterKind::laserjet);
  EXPECT_EQ(doc.stats.dropped_marks, 1);
  EXPECT_EQ(doc.stats.dropped_pages, 0);
  doc =
      render::interpret(macro(1, std::string(2 << 20, 'A')) + call(1) + "B", PrinterKind::laserjet);
  EXPECT_EQ(doc.stats.dropped_macros, 1);
  ASSERT_EQ(doc.pages.size(), 1u);
  ASSERT_EQ(doc.pages[0].text.size(), 1u);
  EXPECT_EQ(doc.pages[0].text[0].text, "B");  // the stream goes on after the macro
  // Calls past what a printout may run (4 MB) are left out, those before it run.
  doc = render::interpret(macro(1, std::string((1 << 20) - 100, 'A')) + repeat(call(1), 6),
                          PrinterKind::laserjet);
  EXPECT_EQ(doc.stats.dropped_macros, 2);
}

TEST(HostileInput, AnImageIsCutToTheSheetDotForDot) {
  struct Case {
    const char* what;
    int32_t x, y;  // in dots from the sheet's top left corner
    int32_t columns, rows;
    int32_t want_x, want_y, want_columns, want_rows;
  } cases[] = {
      {"wholly on the sheet", 10, 10, 20, 3, 10, 10, 20, 3},
      {"over the left edge by 3 dots", -3, 0, 20, 2, 0, 0, 17, 2},
      {"over the left edge by 8 dots", -8, 0, 20, 2, 0, 0, 12, 2},
      {"over the top edge", 0, -2, 9, 5, 0, 0, 9, 3},
      {"over the right and bottom edges", 95, 45, 20, 20, 95, 45, 5, 5},
  };
  constexpr int32_t kDot = 100;
  for (const auto& c : cases) {
    render::Document doc;
    render::DocumentSink sink(doc);
    render::PageBuilder out(doc.stats, sink);
    out.set_page_size(100 * kDot, 50 * kDot);
    render::BitImage img;
    img.x = c.x * kDot;
    img.y = c.y * kDot;
    img.dot_width = img.dot_height = kDot;
    img.columns = c.columns;
    img.rows = c.rows;
    img.bits.assign(img.stride() * static_cast<size_t>(img.rows), 0);
    // A diagonal of dots, one a row, from column r: each dot is traced to its place.
    for (int32_t r = 0; r < c.rows && r < c.columns; ++r)
      img.bits[static_cast<size_t>(r) * img.stride() + static_cast<size_t>(r / 8)] |=
          static_cast<uint8_t>(0x80 >> (r % 8));
    out.add_image(img);
    out.finish();
    ASSERT_EQ(doc.pages.size(), 1u) << c.what;
    ASSERT_EQ(doc.pages[0].images.size(), 1u) << c.what;
    const auto& cut = doc.pages[0].images[0];
    EXPECT_EQ(cut.x, c.want_x * kDot) << c.what;
    EXPECT_EQ(cut.y, c.want_y * kDot) << c.what;
    EXPECT_EQ(cut.columns, c.want_columns) << c.what;
    EXPECT_EQ(cut.rows, c.want_rows) << c.what;
    ASSERT_EQ(cut.bits.size(), cut.stride() * static_cast<size_t>(cut.rows)) << c.what;
    for (int32_t r = 0; r < cut.rows; ++r) {
      for (int32_t col = 0; col < cut.columns; ++col) {
        const bool set =
            cut.bits[static_cast<size_t>(r) * cut.stride() + static_cast<size_t>(col / 8)] &
            (0x80 >> (col % 8));
        const int32_t src_r = r + (c.want_y - c.y), src_c = col + (c.want_x - c.x);
        EXPECT_EQ(set, src_r == src_c) << c.what << " row " << r << " column " << col;
      }
    }
  }
  // An image wholly off the sheet is not kept, and is not a loss.
  render::Document doc;
  render::DocumentSink sink(doc);
  render::PageBuilder out(doc.stats, sink);
  render::BitImage off;
  off.x = -1000;
  off.dot_width = off.dot_height = 10;
  off.columns = 8;
  off.rows = 1;
  off.bits = {0xFF};
  out.add_image(off);
  out.finish();
  EXPECT_TRUE(doc.pages.empty());
  EXPECT_FALSE(doc.stats.lost_anything());
}

// Gives `bytes` in pieces of `piece` bytes, then ends; or, without end, zeros.
class Pieces : public render::ByteSource {
 public:
  Pieces(std::string bytes, size_t piece, bool endless = false)
      : bytes_(std::move(bytes)), piece_(piece), endless_(endless) {}
  size_t read(uint8_t* to, size_t n) override {
    if (endless_) {
      std::fill(to, to + n, 0);
      return n;
    }
    const size_t k = std::min({n, piece_, bytes_.size() - at_});
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + k), to);
    at_ += k;
    return k;
  }

 private:
  std::string bytes_;
  size_t piece_, at_ = 0;
  bool endless_;
};

std::string describe(const render::Document& doc) {
  std::string s;
  for (const auto& page : doc.pages) {
    s += "page " + std::to_string(page.width) + "x" + std::to_string(page.height) + "\n";
    for (const auto& r : page.text)
      s += " text " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + r.text + "\n";
    for (const auto& r : page.rules)
      s += " rule " + std::to_string(r.x) + "," + std::to_string(r.y) + "\n";
    for (const auto& i : page.images)
      s += " image " + std::to_string(i.x) + "," + std::to_string(i.y) + " " +
           std::to_string(i.columns) + "x" + std::to_string(i.rows) + " " +
           std::string(i.bits.begin(), i.bits.end()) + "\n";
  }
  return s;
}

TEST(HostileInput, AStreamReadAsItComesGivesTheSheetsOfTheSameBytesInMemory) {
  const std::string big_image =
      E + "*\x27\x10\x27" + std::string(10000 * 3, '\x5a');  // 10,000 columns of 24 dots
  struct Case {
    const char* what;
    PrinterKind kind;
    std::string stream;
  } cases[] = {
      {"text, images and form feeds", PrinterKind::epson24,
       repeat("Line of text\r\n" + big_image + "\r\n", 30) + "\fEnd"},
      {"a macro, rasters and data longer than a sequence carries", PrinterKind::laserjet,
       macro(3, "In the macro\r\n" + E + "*b3W\x01\x02\x03") + call(3) + call(3) + E + "&p70000X" +
           std::string(70000, 'Q') + tall_raster() + "\fEnd"},
  };
  for (const auto& c : cases) {
    const auto whole = render::interpret(c.stream, c.kind);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{65536}}) {
      render::Document doc;
      render::DocumentSink sink(doc);
      Pieces source(c.stream, piece);
      render::ByteStream in(source);
      doc.stats = render::interpret(in, c.kind, sink);
      EXPECT_EQ(describe(doc), describe(whole)) << c.what << " in pieces of " << piece;
      EXPECT_EQ(doc.stats.dropped_marks, whole.stats.dropped_marks) << c.what;
      EXPECT_EQ(doc.stats.truncated, whole.stats.truncated) << c.what;
    }
  }
}

TEST(HostileInput, BytesWithoutEndAreReadUpToTheLimitAndTheCutIsSaid) {
  render::Document doc;
  render::DocumentSink sink(doc);
  Pieces zeros("", 0, true);
  render::ByteStream in(zeros, 1 << 20);
  doc.stats = render::interpret(in, PrinterKind::epson9, sink);
  EXPECT_TRUE(doc.stats.input_cut);
  EXPECT_EQ(in.position(), uint64_t{1} << 20);
  // Bytes that end exactly at the limit are whole.
  Pieces exact(std::string(1000, 'A'), 100);
  render::ByteStream all(exact, 1000);
  render::Document doc2;
  render::DocumentSink sink2(doc2);
  doc2.stats = render::interpret(all, PrinterKind::epson9, sink2);
  EXPECT_FALSE(doc2.stats.input_cut);
}

}  // namespace
