// The PDF and PNG writers, read back with poppler's tools: text at its place and
// searchable, code page 437 as Unicode, the font embedded once, rules and bit images
// where the model puts them, and the same bytes for the same printout.
#include "render/printout_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "render/printer_language.h"
#include "support/test_support.h"

namespace {

using render::PrinterKind;
using test_support::command_output;
using test_support::TempDir;

constexpr double kUnitsPerPoint = render::kUnitsPerInch / 72.0;

std::string pdf_of(const std::string& stream, PrinterKind kind) {
  std::string pdf, error;
  EXPECT_TRUE(render::write_pdf(render::interpret(stream, kind), pdf, error)) << error;
  return pdf;
}

struct Word {
  int page;
  double left, top, width, height;
  std::string text;
};

// pdftotext -tsv: one line a word with its box in points.
std::vector<Word> words_of(const std::string& pdf_path) {
  std::vector<Word> words;
  std::istringstream in(command_output("pdftotext -tsv '" + pdf_path + "' -"));
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) f.push_back(cell);
    if (f.size() < 12 || f[0] != "5") continue;
    words.push_back({std::stoi(f[1]), std::stod(f[6]), std::stod(f[7]), std::stod(f[8]),
                     std::stod(f[9]), f[11]});
  }
  return words;
}

const Word* find(const std::vector<Word>& words, const std::string& text) {
  for (const auto& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// A page rendered to grey levels by pdftoppm (0 black, 255 white).
struct Grey {
  int width = 0, height = 0;
  std::string pixels;
  int at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return static_cast<unsigned char>(
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]);
  }
};

Grey grey_page(const std::string& pdf_path, int dpi, const std::string& dir) {
  command_output("pdftoppm -r " + std::to_string(dpi) + " -gray -f 1 -l 1 '" + pdf_path + "' '" +
                 dir + "/grey'");
  std::string pgm = test_support::read_file(dir + "/grey-1.pgm");
  Grey g;
  std::istringstream in(pgm);
  std::string magic;
  int maxval = 0;
  in >> magic >> g.width >> g.height >> maxval;
  in.get();
  if (magic != "P5") return Grey{};
  g.pixels = pgm.substr(static_cast<size_t>(in.tellg()));
  return g;
}

TEST(PrintoutWriter, DraftTextIsSearchableAtItsPlace) {
  TempDir tmp;
  // Column 11 of line 1, column 1 of line 3 (bold), a second page.
  const std::string stream =
      "          Total\r\n\r\n\x1b"
      "EBold\x1b"
      "F and plain\r\n\fPage two\r\n";
  const std::string path = tmp.file("draft.pdf");
  test_support::write_file(path, pdf_of(stream, PrinterKind::epson9));
  const auto words = words_of(path);
  const Word* total = find(words, "Total");
  const Word* bold = find(words, "Bold");
  const Word* two = find(words, "two");
  ASSERT_TRUE(total && bold && two) << command_output("pdftotext -tsv '" + path + "' -");
  EXPECT_EQ(total->page, 1);
  EXPECT_NEAR(total->left,
              (render::kUnitsPerInch / 4 + 10 * render::kUnitsPerInch / 10) / kUnitsPerPoint, 0.05);
  EXPECT_NEAR(total->width, 5 * 7.2, 0.05);  // five characters at 10 per inch
  EXPECT_NEAR(bold->left, 18.0, 0.05);
  EXPECT_NEAR(bold->top - total->top, 24.0, 0.05);  // two lines of a sixth of an inch
  EXPECT_EQ(two->page, 2);
  EXPECT_NE(find(words, "plain"), nullptr);

  const std::string info = command_output("pdfinfo '" + path + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
  EXPECT_NE(info.find("1992"), std::string::npos) << info;  // the fixed creation date

  const std::string fonts = command_output("pdffonts '" + path + "'");
  EXPECT_NE(fonts.find("LiberationMono "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationMono-Bold"), std::string::npos) << fonts;
  std::istringstream lines(fonts);
  std::string line;
  int regular = 0;
  while (std::getline(lines, line)) {
    if (line.find("LiberationMono-") != std::string::npos) continue;
    if (line.find("LiberationMono") == std::string::npos) continue;
    ++regular;
    EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << line;  // embedded, subset, Unicode
  }
  EXPECT_GE(regular, 1);
}

TEST(PrintoutWriter, CodePage437ComesOutAsUnicode) {
  TempDir tmp;
  const std::string path = tmp.file("boxes.pdf");
  // ESC 6: the IBM printer's character set 2, with the accented letters at 128-159.
  test_support::write_file(path,
                           pdf_of("\x1b"
                                  "6\xc9\xcd\xcd\xbb \xb3 \xc8\xcd\xcd\xbc \xab \x9c \x81\r\n",
                                  PrinterKind::ibm24));
  const std::string text = command_output("pdftotext -layout '" + path + "' -");
  EXPECT_NE(text.find("╔══╗ │ ╚══╝ ½ £ ü"), std::string::npos) << text;
}

TEST(PrintoutWriter, LaserTextInDecipointsAndPitch) {
  TempDir tmp;
  const std::string path = tmp.file("laser.pdf");
  // 1 inch across and 300 decipoints below the top margin, at 12 characters per inch.
  test_support::write_file(path, pdf_of("\x1b"
                                        "E\x1b&a300V\x1b&a720H\x1b(s12HValue",
                                        PrinterKind::laserjet));
  const auto words = words_of(path);
  const Word* value = find(words, "Value");
  ASSERT_NE(value, nullptr);
  EXPECT_NEAR(value->left, 18.0 + 72.0, 0.05);
  EXPECT_NEAR(value->width, 5 * 6.0, 0.05);
}

TEST(PrintoutWriter, RulesShadesAndBitImagesWhereTheModelPutsThem) {
  TempDir tmp;
  const std::string path = tmp.file("rules.pdf");
  // An inch square in black at 1.25 in across and 1.5 in down (top margin + 1 inch),
  // a half-inch 45% shade right of it.
  test_support::write_file(
      path,
      pdf_of("\x1b*p300x300Y\x1b*c300a300b0P\x1b*p600X\x1b*c150a150b50g2P", PrinterKind::laserjet));
  const Grey g = grey_page(path, 72, tmp.path());
  ASSERT_EQ(g.width, 612);
  EXPECT_LT(g.at(126, 144), 40);
  EXPECT_GT(g.at(60, 60), 250);
  EXPECT_GT(g.at(170, 170), 250);
  const int shade = g.at(180, 126);
  EXPECT_GT(shade, 110);
  EXPECT_LT(shade, 170);

  // An Epson bit image whose first column alone is black: the dots keep their order.
  const std::string image_path = tmp.file("image.pdf");
  std::string image = "\x1bK";
  image += static_cast<char>(16);
  image += '\0';
  image += '\xff';
  image += std::string(15, '\0');
  test_support::write_file(image_path, pdf_of(image, PrinterKind::epson9));
  const Grey d = grey_page(image_path, 240, tmp.path());
  ASSERT_EQ(d.width, 2040);
  // Column 0 covers x 60..63 at 240 dots per inch, the 8 dots y 80..106.
  EXPECT_LT(d.at(61, 90), 60);
  EXPECT_GT(d.at(70, 90), 200);
  EXPECT_GT(d.at(90, 90), 200);
}

TEST(PrintoutWriter, TheSamePrintoutGivesTheSameBytes) {
  using namespace std::string_literals;
  const std::string stream =
      "\x1b@Line one\r\n\x1b-1Under\x1b-0\r\n\f\x1bK\x02\x00\xff\x81 Page 2\r\n"s;
  const std::string a = pdf_of(stream, PrinterKind::epson24);
  const std::string b = pdf_of(stream, PrinterKind::epson24);
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != pdf_of(stream + "x", PrinterKind::epson24));

  const auto doc = render::interpret(stream, PrinterKind::epson24);
  std::string p1, p2, error;
  ASSERT_TRUE(render::write_png(doc.pages[0], 100, p1, error)) << error;
  ASSERT_TRUE(render::write_png(doc.pages[0], 100, p2, error)) << error;
  EXPECT_TRUE(p1 == p2);
  ASSERT_GT(p1.size(), 24u);
  EXPECT_EQ(p1.substr(0, 8), "\x89PNG\r\n\x1a\n");
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(p1[at]) << 24) |
           (static_cast<unsigned char>(p1[at + 1]) << 16) |
           (static_cast<unsigned char>(p1[at + 2]) << 8) | static_cast<unsigned char>(p1[at + 3]);
  };
  EXPECT_EQ(be32(16), 850u);   // 8.5 inches at 100 dots per inch
  EXPECT_EQ(be32(20), 1100u);  // 11 inches
  EXPECT_EQ(p1[24], 8);        // 8 bits a pixel
  EXPECT_EQ(p1[25], 0);        // grey
}

TEST(PrintoutWriter, ADocumentWithoutPagesIsOneBlankPage) {
  TempDir tmp;
  const std::string path = tmp.file("empty.pdf");
  test_support::write_file(path, pdf_of("", PrinterKind::laserjet));
  EXPECT_NE(command_output("pdfinfo '" + path + "'").find("Pages:           1"), std::string::npos);
}

TEST(PrintoutWriter, DraftPagesAreSmallAndShareOneFont) {
  std::string page;
  for (int line = 0; line < 60; ++line) {
    page +=
        "\x1b"
        "E" +
        std::string("Line ") + std::to_string(line) +
        "\x1b"
        "F";
    for (int col = 0; col < 7; ++col) page += "  1,234.56";
    page += "\r\n";
  }
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += page + "\f";
  const std::string one_pdf = pdf_of(page, PrinterKind::epson9);
  const std::string ten_pdf = pdf_of(ten, PrinterKind::epson9);
  EXPECT_LT(one_pdf.size(), 20u * 1024);
  EXPECT_LT(ten_pdf.size(), 10u * 20 * 1024);
  // Nine more pages of text cost far less than nine more copies of the font.
  EXPECT_LT(ten_pdf.size(), one_pdf.size() * 4);
}

TEST(PrintoutWriter, OnA4PaperALetterPageIsScaledToFitAndCentred) {
  TempDir tmp;
  // A word at column 1 and one ending at column 80, the Letter page's right edge.
  const std::string stream = "First" + std::string(70, ' ') + "Edge!\r\n";
  const auto doc = render::interpret(stream, PrinterKind::epson9);
  struct Case {
    const char* what;
    render::Paper paper;
    const char* size;  // as pdfinfo says it
    double scale, dx, dy;
  } cases[] = {
      // Letter first: the A4 case is compared with it
      {"Letter keeps the page", render::Paper::letter, "612 x 792 pts (letter)", 1, 0, 0},
      // A4 is 595.276 points wide: the page shrinks by 595.276/612 and is centred
      // down the sheet's 841.89 points.
      {"A4 scales it to the sheet's width", render::Paper::a4, "595.276 x 841.89 pts (A4)",
       595.276 / 612, 0, (841.89 - 792 * 595.276 / 612) / 2},
  };
  double letter_top = 0;
  for (const auto& c : cases) {
    std::string pdf, error;
    ASSERT_TRUE(render::write_pdf(doc, pdf, error, c.paper)) << error;
    const std::string path = tmp.file("paper.pdf");
    test_support::write_file(path, pdf);
    EXPECT_NE(command_output("pdfinfo '" + path + "'").find(c.size), std::string::npos) << c.what;
    const auto words = words_of(path);
    const Word* first = find(words, "First");
    const Word* edge = find(words, "Edge!");
    ASSERT_NE(first, nullptr) << c.what;
    ASSERT_NE(edge, nullptr) << c.what;
    EXPECT_NEAR(first->left, c.dx + 18 * c.scale, 0.05) << c.what;
    // Column 80 ends at 18 + 80 * 7.2 = 594 points: inside the sheet either way.
    EXPECT_NEAR(edge->left + edge->width, c.dx + 594 * c.scale, 0.1) << c.what;
    if (c.paper == render::Paper::letter)
      letter_top = first->top;
    else  // the line moves down with the page, by the scale
      EXPECT_NEAR(first->top, c.dy + letter_top * c.scale, 0.1) << c.what;
    std::string png;
    ASSERT_TRUE(render::write_png(doc.pages[0], 100, png, error, c.paper)) << error;
    auto be32 = [&](size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), c.paper == render::Paper::a4 ? 827u : 850u) << c.what;
    EXPECT_EQ(be32(20), c.paper == render::Paper::a4 ? 1169u : 1100u) << c.what;
  }
}

}  // namespace
