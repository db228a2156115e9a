// Printouts as PDF and PNG end to end: the pa91-print tool on streams made of the
// codes our drivers and print files send, read back with poppler's tools, and the
// program started with a PDF printer target.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "support/program_image.h"
#include "support/test_support.h"

namespace {

using test_support::command_output;
using test_support::file_exists;
using test_support::print_tool;
using test_support::read_file;
using test_support::run_print_tool;
using test_support::TempDir;
using test_support::ToolRun;
using test_support::write_file;

// The text of one page by `pdftotext -layout`, each run of blanks made one blank
// (the layout's spacing is an estimate; places are checked by the words' boxes).
std::string page_text(const std::string& pdf, int page) {
  const std::string text = command_output("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                          std::to_string(page) + " '" + pdf + "' -");
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

int page_count(const std::string& pdf) {
  const std::string info = command_output("pdfinfo '" + pdf + "'");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The "Page size:" line of pdfinfo, e.g. "612 x 792 pts (letter)".
std::string page_size(const std::string& pdf) {
  const std::string info = command_output("pdfinfo '" + pdf + "'");
  const size_t at = info.find("Page size:");
  if (at == std::string::npos) return "";
  const size_t from = info.find_first_not_of(' ', at + 10);
  return info.substr(from, info.find('\n', from) - from);
}

// The left edge, in points, of the first word `word` in the PDF.
double left_of(const std::string& pdf, const std::string& word, int& page) {
  std::istringstream in(command_output("pdftotext -tsv '" + pdf + "' -"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string f[12];
    for (auto& c : f) std::getline(cells, c, '\t');
    if (f[0] == "5" && f[11] == word) {
      page = std::stoi(f[1]);
      return std::stod(f[6]);
    }
  }
  page = 0;
  return -1;
}

const std::string ESC = "\x1b";

// A Draft page as line-mode composition sends it: the setup string, lines ended by
// CR LF with the driver's codes inserted mid-line, a form feed at the page's end.
std::string draft_page(const std::string& bold_on, const std::string& bold_off,
                       const std::string& under_on, const std::string& under_off, int page) {
  std::string s;
  s += "PENNSYLVANIA  PA-40  1991                                   Page " + std::to_string(page) +
       "\r\n";
  s += "\r\n";
  s += "1. " + bold_on + "Compensation" + bold_off + std::string(41, ' ') + "12,345.67\r\n";
  s += "2. Interest income" + std::string(40, ' ') + under_on + "1,234" + under_off + "\r\n";
  for (int i = 0; i < 50; ++i) s += "\r\n";
  s += "\xda\xc4\xc4\xc4\xc4\xbf  Box line\r\n";
  s += "\f";
  return s;
}

TEST(PrintPdf, DraftOnEveryDotMatrixPrinterReadsBackAtItsPlaces) {
  struct Printer {
    const char* name;
    std::string reset, bold_on, bold_off, under_on, under_off;
  } printers[] = {
      {"epson9", ESC + "@", ESC + "E", ESC + "F", ESC + "-1", ESC + "-0"},
      {"epson24", ESC + "@" + ESC + "x1", ESC + "E", ESC + "F", ESC + "-1", ESC + "-0"},
      {"ibm9", ESC + "6", ESC + "G", ESC + "H", ESC + "-\x01", ESC + std::string("-\x00", 2)},
      {"3", ESC + "2", ESC + "E", ESC + "F", ESC + "-1", ESC + "-0"},
  };
  for (const auto& p : printers) {
    TempDir tmp;
    std::string stream = p.reset;
    for (int page = 1; page <= 3; ++page)
      stream += draft_page(p.bold_on, p.bold_off, p.under_on, p.under_off, page);
    write_file(tmp.file("LPT1.PRN"), stream);
    const std::string pdf = tmp.file("draft.pdf");
    const ToolRun r = run_print_tool(
        "--printer=" + std::string(p.name) + " '" + tmp.file("LPT1.PRN") + "' '" + pdf + "'", tmp);
    ASSERT_EQ(r.status, 0) << p.name << ": " << r.err;
    EXPECT_EQ(page_count(pdf), 3) << p.name;
    const std::string two = page_text(pdf, 2);
    EXPECT_NE(two.find("PENNSYLVANIA PA-40 1991"), std::string::npos) << p.name << two;
    EXPECT_NE(two.find("Page 2"), std::string::npos) << p.name;
    EXPECT_NE(two.find("Compensation"), std::string::npos) << p.name;
    EXPECT_NE(two.find("12,345.67"), std::string::npos) << p.name;
    EXPECT_NE(two.find("┌────┐ Box line"), std::string::npos) << p.name << two;
    int page = 0;
    // Column 57 of a line at 10 characters per inch, a quarter inch in: 18 + 56 * 7.2.
    EXPECT_NEAR(left_of(pdf, "12,345.67", page), 18 + 56 * 7.2, 0.05) << p.name;
    EXPECT_EQ(page, 1);
    EXPECT_NEAR(left_of(pdf, "1,234", page), 18 + 58 * 7.2, 0.05) << p.name;
    const std::string fonts = command_output("pdffonts '" + pdf + "'");
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("yes yes yes"), std::string::npos) << fonts;
  }
}

TEST(PrintPdf, LaserAndGraphicPagesOnTheHpPrinters) {
  // A Laser page: the reset and 300-decipoint start of the page, the form image (a
  // box, a shaded band and a caption placed by decipoints), then the Data Only lines.
  std::string image = ESC + "*p150x150Y" + ESC + "*c1800a6b0P" + ESC + "*c6a900b0P" + ESC +
                      "*p150x1050Y" + ESC + "*c1800a6b0P" + ESC + "*p1944x150Y" + ESC +
                      "*c6a906b0P" + ESC + "*p156x156Y" + ESC + "*c1788a60b20g2P" + ESC +
                      "&a240h180V" + ESC + "(s3BCAPTION TEXT" + ESC + "(s0B";
  std::string laser = ESC + "E" + ESC + "&a300V" + image;
  laser += "\r\n\r\n\r\n\r\n          Jane Q. Taxpayer                     12,345\r\n\f";
  // A Graphic page: every line ends in CR and a relative move down of 60 decipoints.
  std::string graphic = ESC + "E" + ESC + "&a300V";
  for (int i = 0; i < 3; ++i)
    graphic += "Graphic line " + std::to_string(i + 1) + "\r" + ESC + "&a+60V";
  graphic += "\f";
  for (const char* printer : {"laserjet", "deskjet", "5", "6"}) {
    TempDir tmp;
    write_file(tmp.file("job.prn"), laser + graphic);
    const std::string pdf = tmp.file("laser.pdf");
    const ToolRun r = run_print_tool(
        "-v --printer=" + std::string(printer) + " '" + tmp.file("job.prn") + "' '" + pdf + "'",
        tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("2 page(s)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0 unknown sequence(s)"), std::string::npos) << r.err;
    EXPECT_EQ(page_count(pdf), 2);
    const std::string one = page_text(pdf, 1);
    EXPECT_NE(one.find("CAPTION TEXT"), std::string::npos) << one;
    EXPECT_NE(one.find("Jane Q. Taxpayer"), std::string::npos) << one;
    int page = 0;
    // 240 decipoints right of the logical page's edge, a quarter inch in.
    EXPECT_NEAR(left_of(pdf, "CAPTION", page), 18 + 24, 0.05);
    EXPECT_NEAR(left_of(pdf, "Jane", page), 18 + 10 * 7.2, 0.05);
    // The Graphic lines are 60 decipoints, 6 points, apart.
    std::vector<double> tops;
    std::istringstream in(command_output("pdftotext -tsv -f 2 -l 2 '" + pdf + "' -"));
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream cells(line);
      std::string f[12];
      for (auto& c : f) std::getline(cells, c, '\t');
      if (f[0] == "5" && f[11] == "Graphic") tops.push_back(std::stod(f[7]));
    }
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_NEAR(tops[1] - tops[0], 6.0, 0.01);
    EXPECT_NEAR(tops[2] - tops[1], 6.0, 0.01);
  }
}

TEST(PrintPdf, EveryShippedLaserFormImageDrawsItsRulesAndCaptions) {
  // The laser form images as the Laser page start sends them: code A of the HP driver
  // and the move to 300 decipoints, then the image's bytes as they are.
  const std::string page_start = ESC + "(10U" + ESC + "(s0p10h12v0s0b3T" + ESC + "&a300V";
  int images = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PA91_HOME)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 4 || name.substr(name.size() - 3) != ".HP") continue;
    ++images;
    for (const char* printer : {"laserjet", "deskjet"}) {
      TempDir tmp;
      write_file(tmp.file("job.prn"), page_start + read_file(entry.path().string()) + "\f");
      const std::string pdf = tmp.file("form.pdf");
      const ToolRun r = run_print_tool(
          "-v --printer=" + std::string(printer) + " '" + tmp.file("job.prn") + "' '" + pdf + "'",
          tmp);
      ASSERT_EQ(r.status, 0) << name << ": " << r.err;
      EXPECT_NE(r.err.find("1 page(s)"), std::string::npos) << name << ": " << r.err;
      EXPECT_NE(r.err.find("0 unknown sequence(s), 0 ignored control byte(s)"), std::string::npos)
          << name << ": " << r.err;
      // The captions are text on the page.
      size_t letters = 0;
      for (char c : page_text(pdf, 1)) letters += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      EXPECT_GT(letters, 20u) << name;
    }
  }
  EXPECT_GE(images, 10);
  const std::string pa40 = read_file(std::string(PA91_HOME) + "/PA401.HP");
  TempDir tmp;
  write_file(tmp.file("pa40.prn"), page_start + pa40 + "\f");
  ASSERT_EQ(
      run_print_tool(
          "--printer=laserjet '" + tmp.file("pa40.prn") + "' '" + tmp.file("pa40.pdf") + "'", tmp)
          .status,
      0);
  const std::string text = page_text(tmp.file("pa40.pdf"), 1);
  EXPECT_NE(text.find("1991 PA INDIVIDUAL INCOME TAX RETURN"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL PA TAXABLE INCOME"), std::string::npos) << text;
}

TEST(PrintPdf, PngPagesOneFileEach) {
  TempDir tmp;
  write_file(tmp.file("job.prn"), "one\fthree\f\fx");
  const ToolRun r = run_print_tool(
      "--printer=ibm24 --png=50 '" + tmp.file("job.prn") + "' '" + tmp.file("p-%d.png") + "'", tmp);
  ASSERT_EQ(r.status, 0) << r.err;
  for (int i = 1; i <= 4; ++i) {
    const std::string png = read_file(tmp.file("p-" + std::to_string(i) + ".png"));
    ASSERT_GT(png.size(), 8u) << i;
    EXPECT_EQ(png.substr(0, 4), "\x89PNG") << i;
  }
  EXPECT_FALSE(file_exists(tmp.file("p-5.png")));
  // Without %d the page number goes before the extension.
  ASSERT_EQ(
      run_print_tool(
          "--printer=1 --png '" + tmp.file("job.prn") + "' '" + tmp.file("page.png") + "'", tmp)
          .status,
      0);
  EXPECT_TRUE(file_exists(tmp.file("page-1.png")));
  EXPECT_TRUE(file_exists(tmp.file("page-4.png")));
}

TEST(PrintPdf, ToolRefusesWhatItCannotDo) {
  TempDir tmp;
  write_file(tmp.file("job.prn"), "x");
  const struct {
    std::string args;
    const char* says;
  } cases[] = {
      {"--printer=epson '" + tmp.file("job.prn") + "' out.pdf", "unknown printer epson"},
      {"'" + tmp.file("job.prn") + "' out.pdf", "usage"},
      {"--printer=1 '" + tmp.file("none.prn") + "' '" + tmp.file("out.pdf") + "'", "cannot read"},
      {"--printer=1 '" + tmp.file("job.prn") + "' '" + tmp.file("no/dir/out.pdf") + "'",
       "cannot write"},
      {"--printer=1 --png=5 '" + tmp.file("job.prn") + "' out.png", "36 to 1200"},
  };
  for (const auto& c : cases) {
    const ToolRun r = run_print_tool(c.args, tmp);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(file_exists(tmp.file("out.pdf")));
  // Standard input to standard output.
  const std::string piped = command_output("printf 'piped' | " + print_tool() +
                                           " --printer=laserjet - - | pdftotext - -");
  EXPECT_NE(piped.find("piped"), std::string::npos) << piped;
}

TEST(PrintPdf, APortWithAPdfTargetRunsTheRendererWhenTheJobEnds) {
  TempDir tmp;
  platform::Printer printer;
  printer.set_pdf_renderer(print_tool());
  printer.set_pdf_printer_source([] { return std::string("5"); });
  const std::string job = ESC + "E" + ESC + "&a300VLaser value" + ESC + "&a+60V\r\fPage two";
  const std::string pdf = tmp.file("RETURN.PDF");
  printer.set_target(1, "pdf:" + pdf);
  ASSERT_EQ(printer.status(1), 0x90);
  for (char c : job) ASSERT_TRUE(printer.put_byte(1, static_cast<uint8_t>(c)));
  ASSERT_TRUE(printer.close_port(1));
  EXPECT_EQ(page_count(pdf), 2);
  EXPECT_NE(page_text(pdf, 1).find("Laser value"), std::string::npos);
  // A printout holds what the return holds: the user's alone, whatever the umask.
  EXPECT_EQ(std::filesystem::status(pdf).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The same job read as an Epson: the PCL codes are Epson's ESC E (emphasised) and
  // an unknown ESC &, so it is another printout.
  const std::string epson = tmp.file("EPSON.PDF");
  printer.set_target(2, "pdf=epson9:" + epson);
  for (char c : job) ASSERT_TRUE(printer.put_byte(2, static_cast<uint8_t>(c)));
  ASSERT_TRUE(printer.close_port(2));
  EXPECT_NE(read_file(pdf), read_file(epson));
  // To a command.
  const std::string piped = tmp.file("piped.pdf");
  printer.set_target(3, "pdf:|cat > '" + piped + "'");
  for (char c : job) ASSERT_TRUE(printer.put_byte(3, static_cast<uint8_t>(c)));
  ASSERT_TRUE(printer.close_port(3));
  EXPECT_EQ(read_file(piped), read_file(pdf));
  // The sheet: Letter unless A4 is asked for, then the pages are fitted to A4.
  EXPECT_EQ(page_size(pdf).substr(0, 9), "612 x 792") << page_size(pdf);
  printer.set_pdf_paper("a4");
  const std::string a4 = tmp.file("A4.PDF");
  printer.set_target(3, "pdf:" + a4);
  for (char c : job) ASSERT_TRUE(printer.put_byte(3, static_cast<uint8_t>(c)));
  ASSERT_TRUE(printer.close_port(3));
  EXPECT_EQ(page_size(a4).substr(0, 15), "595.276 x 841.8") << page_size(a4);
  EXPECT_NE(page_text(a4, 1).find("Laser value"), std::string::npos);
  printer.set_pdf_paper("letter");
  // A folder that is gone by the time the job ends: not printed, nothing written.
  const std::string gone = tmp.file("gone/x.pdf");
  printer.set_target(4, "pdf:" + gone);
  for (char c : job) ASSERT_TRUE(printer.put_byte(4, static_cast<uint8_t>(c)));
  EXPECT_FALSE(printer.close_port(4));
  EXPECT_FALSE(file_exists(gone));
}

TEST(PrintPdf, ProgramTakesPdfTargetsForItsPorts) {
  e2e::ProgramImage image;
  TempDir tmp;
  const std::string pdf = tmp.file("RETURN.PDF");
  // Nothing printed: no file.
  auto r =
      image.run("type Q\n", "--lpt=1:pdf:" + pdf + " --lpt=2:pdf=ibm24:" + tmp.file("IBM.PDF"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(file_exists(pdf));
  // A printer the renderer does not know is refused at start.
  r = image.run("type Q\n", "--lpt=1:pdf=nosuch:" + pdf);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("no printer nosuch"), std::string::npos) << r.err;
  r = image.run("type Q\n", "--lpt=3:pdf:");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("needs a file"), std::string::npos) << r.err;
  r = image.run("type Q\n", "--paper=a5 --lpt=1:pdf:" + pdf);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("--paper takes letter or a4"), std::string::npos) << r.err;
}

}  // namespace
