// The renderer's seed streams (fuzz/corpus/render: the first byte picks the printer,
// as the fuzz targets read them) give the very pages they gave when their hashes were
// taken: every run of text, rule and image, where it stands and how it looks, and what
// was counted as unknown, ignored or left out. A change to how an interpreter reads
// its commands that moves one mark on one sheet shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "render/page_model.h"
#include "render/printer_language.h"
#include "support/test_support.h"

namespace {

// FNV-1a over the page model's fields, each widened to 64 bits.
class Hash {
 public:
  void add(int64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
  }
  void add(const std::string& s) {
    add(static_cast<int64_t>(s.size()));
    for (char c : s) byte(static_cast<uint8_t>(c));
  }
  uint64_t value() const { return h_; }

 private:
  void byte(uint8_t b) {
    h_ ^= b;
    h_ *= 0x100000001b3ull;
  }
  uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t hash_of(const render::Document& doc) {
  Hash h;
  const render::Stats& s = doc.stats;
  for (int64_t v :
       {int64_t{s.unknown_sequences}, int64_t{s.ignored_controls}, int64_t{s.truncated},
        int64_t{s.dropped_pages}, s.dropped_marks, int64_t{s.dropped_macros}, int64_t{s.input_cut}})
    h.add(v);
  h.add(static_cast<int64_t>(doc.pages.size()));
  for (const render::Page& page : doc.pages) {
    h.add(page.width);
    h.add(page.height);
    h.add(static_cast<int64_t>(page.rules.size()));
    for (const render::Rule& r : page.rules)
      for (int64_t v : {r.x, r.y, r.width, r.height, int32_t{r.shade}}) h.add(v);
    h.add(static_cast<int64_t>(page.images.size()));
    for (const render::BitImage& img : page.images) {
      for (int64_t v : {img.x, img.y, img.dot_width, img.dot_height, img.columns, img.rows})
        h.add(v);
      h.add(std::string(img.bits.begin(), img.bits.end()));
    }
    h.add(static_cast<int64_t>(page.text.size()));
    for (const render::TextRun& t : page.text) {
      for (int64_t v : {t.x, t.y, t.advance, t.height}) h.add(v);
      for (bool b : {t.bold, t.italic, t.underline}) h.add(b);
      h.add(t.text);
    }
  }
  return h.value();
}

struct Seed {
  const char* name;
  uint64_t pages;  // the hash of its document
};

const Seed kSeeds[] = {
    {"deskjet_raster.prn", 0x6a52a769ca7787b6ull},
    {"epson24_many_forms_at_once.prn", 0x71ef8b0a221c1972ull},
    {"epson24_modes.prn", 0xbcff8e64e54e1759ull},
    {"epson9_draft.prn", 0x829aaa7425d7e083ull},
    {"epson9_one_column_images.prn", 0x255cf37ae0f6631bull},
    {"epson9_sheets_past_the_limit.prn", 0x678d377af1a67734ull},
    {"ibm24_graphics.prn", 0xfa053abc56656838ull},
    {"ibm9_draft.prn", 0xfe6b39e65b339082ull},
    {"laserjet_form.prn", 0x19940f2314b5985dull},
    {"pcl_long_transparent_data.prn", 0x55df76573529a1cbull},
    {"pcl_macro_ended_in_its_own_sequence.prn", 0x7a24affa39ebffc0ull},
    {"pcl_macro_lines_without_line_spacing_overfill_a_page.prn", 0xb63636f570ce21b4ull},
    {"pcl_macros_without_line_spacing.prn", 0x28cf7fece7380049ull},
    {"pcl_many_rules.prn", 0x4e807f94629926dbull},
    {"pcl_nested_macros.prn", 0x3d5ab870e45a18f9ull},
    {"pcl_nested_macros_overfill_a_page.prn", 0xe6577065b4e042a1ull},
    {"pcl_tall_raster.prn", 0x9c4ae514d0a60761ull},
    {"pcl_tall_rasters_in_macros.prn", 0x81a4e85a0086dbaeull},
    {"pcl_tall_rasters_on_one_sheet.prn", 0x448ba30c670d7b5eull},
    {"pcl_zero_hmi.prn", 0xb03bd03f54e66f3full},
    {"truncated.prn", 0xcce3119c696e618eull},
};

TEST(SeedPages, EachSeedGivesThePagesItGave) {
  const render::PrinterKind kinds[] = {render::PrinterKind::epson9,   render::PrinterKind::epson24,
                                       render::PrinterKind::ibm9,     render::PrinterKind::ibm24,
                                       render::PrinterKind::laserjet, render::PrinterKind::deskjet};
  for (const Seed& seed : kSeeds) {
    const std::string bytes =
        test_support::read_file(std::string(PA91_SOURCE_DIR) + "/fuzz/corpus/render/" + seed.name);
    ASSERT_FALSE(bytes.empty()) << seed.name;
    const render::PrinterKind kind = kinds[static_cast<uint8_t>(bytes[0]) % 6];
    const render::Document doc = render::interpret(std::string_view(bytes).substr(1), kind);
    EXPECT_EQ(hash_of(doc), seed.pages)
        << seed.name << " on " << render::printer_name(kind) << ": " << doc.pages.size()
        << " page(s), " << doc.stats.unknown_sequences << " unknown sequence(s)";
  }
}

// Every escape sequence the interpreters could name, each followed by text that
// shows what it changed: for PCL each parameterised character, group and parameter
// with the value 2 (a sheet for each group), for the dot-matrix printers each byte
// after ESC with the operands 2, 0, 0, ... (a count of 2 where one is read).
std::string every_pcl_sequence() {
  std::string s;
  for (const char c1 : std::string("&*()%!")) {
    for (int group = 0x5F; group <= 0x7E; ++group) {
      for (int letter = 0x40; letter <= 0x5E; ++letter) {
        s += "\x1b";
        s += c1;
        if (group != 0x5F) s += static_cast<char>(group);
        s += "2";
        s += static_cast<char>(letter);
        s += "Ab\r\n";
      }
      s += "\x1b"
           "E";
    }
  }
  return s;
}

std::string every_dot_matrix_sequence() {
  std::string s;
  for (int c = 0; c < 256; ++c) {
    s += "\x1b";
    s += static_cast<char>(c);
    s += std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8);
    s += "Sample 123\r\n";
    if (c % 16 == 15) s += "\x1b@\f";
  }
  return s;
}

TEST(SeedPages, EverySequenceGivesThePagesItGave) {
  const struct {
    render::PrinterKind kind;
    std::string (*stream)();
    uint64_t pages;
  } kCases[] = {
      {render::PrinterKind::laserjet, every_pcl_sequence, 0xa4b14bd5c796f87eull},
      {render::PrinterKind::epson9, every_dot_matrix_sequence, 0xac551be4a4317a2aull},
      {render::PrinterKind::epson24, every_dot_matrix_sequence, 0xe8e72b8af71c7c30ull},
      {render::PrinterKind::ibm9, every_dot_matrix_sequence, 0xbba53894af2c38c2ull},
      {render::PrinterKind::ibm24, every_dot_matrix_sequence, 0xbba53894af2c38c2ull},
  };
  for (const auto& c : kCases) {
    const std::string bytes = c.stream();
    const render::Document doc = render::interpret(bytes, c.kind);
    EXPECT_EQ(hash_of(doc), c.pages)
        << render::printer_name(c.kind) << ": " << doc.pages.size() << " page(s), "
        << doc.stats.unknown_sequences << " unknown sequence(s)";
  }
}

}  // namespace
