// Rendering printouts: a 100-copy return's Draft printout (a hundred pages of
// 80-column text with line ends, form feeds and bold codes, as line-mode composition
// sends it to an Epson) read and written as a PDF, and its parts on their own; Laser
// pages (rules, shades and captions of a form image, then the values) on a LaserJet.
// The counters give the PDF's size per page.
#include <benchmark/benchmark.h>

#include <string>

#include "render/printer_language.h"
#include "render/printout_writer.h"

namespace {

// One Draft page: a heading, money lines with bold labels and dotted leaders, a box.
std::string draft_page(int copy) {
  // ESC @ resets the Epson, so bold or other modes cannot carry over from an earlier page.
  std::string s = "\x1b@";
  s += "PENNSYLVANIA INCOME TAX RETURN 1991            PA-40 copy " + std::to_string(copy) +
       "\r\n\r\n";
  // With the heading and its blank line before and the two box rows after, a page holds 60 lines.
  for (int line = 1; line <= 56; ++line) {
    std::string label = std::to_string(line) + ". ";
    // Every third label is bold, switched on by ESC E and off by ESC F. The literals are split
    // because E and F are hex digits and would be read as part of the \x1b escape.
    label += (line % 3 == 0) ? "\x1b"
                               "EDividend and interest income\x1b"
                               "F"
                             : "Compensation and other items";
    // The number of dots is fixed: six after a bold label, eight after a plain one.
    std::string text = label + std::string(40 - (line % 3 == 0 ? 34 : 32), '.');
    text += "  " + std::to_string(10000 + line * 137) + ".00";
    s += text + "\r\n";
  }
  // Line-drawing characters of the PC character set: two corners joined by 20 horizontals, then
  // the matching bottom row.
  s += "\xda" + std::string(20, '\xc4') + "\xbf\r\n\xc0" + std::string(20, '\xc4') + "\xd9\r\n";
  s += "\f";
  return s;
}

// Built on the first call, which the benchmarks make before their loops, so composing the text is
// not timed.
const std::string& hundred_copies() {
  static const std::string stream = [] {
    std::string s;
    for (int copy = 1; copy <= 100; ++copy) s += draft_page(copy);
    return s;
  }();
  return stream;
}

const std::string& laser_pages() {
  static const std::string stream = [] {
    std::string s;
    for (int page = 1; page <= 10; ++page) {
      // ESC E resets the printer at the start of each page; the literal is split because E is a
      // hex digit.
      s += "\x1b"
           "E\x1b&a300V";
      for (int box = 0; box < 40; ++box) {
        // Rows are 70 dots apart, from 150 down to 2880 for the last box.
        const int y = 150 + box * 70;
        // Moves to the row and draws a solid rule 2250 dots wide and 3 high. Lowercase letters
        // continue a PCL sequence and the capital ends it.
        s += "\x1b*p150x" + std::to_string(y) + "Y\x1b*c2250a3b0P";
        // Filling a rectangle leaves the cursor in place, so the 10% shade, 60 dots high, starts
        // at the same corner as the rule.
        if (box % 4 == 0) s += "\x1b*c2250a60b10g2P";
        // This position is in decipoints, 720 to the inch against 300 dots, hence 12/5. Row 150
        // becomes 360, and the added 60 puts the caption 25 dots below the rule.
        s += "\x1b&a200h" + std::to_string(y * 12 / 5 + 60) + "V\x1b(s8HLine " +
             std::to_string(box) + " caption";
        s += "\x1b&a5000H\x1b(s10H" + std::to_string(1000 + box * 77) + ".00";
      }
      s += "\f";
    }
    return s;
  }();
  return stream;
}

// Times interpretation and PDF writing together; the next benchmark takes the first part alone, so
// the difference shows the cost of writing.
void BM_DraftHundredCopiesToPdf(benchmark::State& state) {
  const std::string& stream = hundred_copies();
  size_t bytes = 0, pages = 0;
  for (auto _ : state) {
    const render::Document doc = render::interpret(stream, render::PrinterKind::epson9);
    std::string pdf, error;
    if (!render::write_pdf(doc, pdf, error)) state.SkipWithError(error.c_str());
    bytes = pdf.size();
    pages = doc.pages.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
  // An empty document would divide by zero, so it reports 0.
  state.counters["bytes_per_page"] =
      pages ? static_cast<double>(bytes) / static_cast<double>(pages) : 0;
}
BENCHMARK(BM_DraftHundredCopiesToPdf)->Unit(benchmark::kMillisecond);

void BM_DraftHundredCopiesInterpretOnly(benchmark::State& state) {
  const std::string& stream = hundred_copies();
  for (auto _ : state) {
    const render::Document doc = render::interpret(stream, render::PrinterKind::epson9);
    benchmark::DoNotOptimize(doc.pages.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DraftHundredCopiesInterpretOnly)->Unit(benchmark::kMillisecond);

// Against the hundred-page run, this shows how much of the time and size is fixed per document.
void BM_DraftOnePageToPdf(benchmark::State& state) {
  const std::string page = draft_page(1);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string pdf, error;
    render::write_pdf(render::interpret(page, render::PrinterKind::epson9), pdf, error);
    bytes = pdf.size();
  }
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DraftOnePageToPdf)->Unit(benchmark::kMillisecond);

void BM_LaserTenPagesToPdf(benchmark::State& state) {
  const std::string& stream = laser_pages();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string pdf, error;
    render::write_pdf(render::interpret(stream, render::PrinterKind::laserjet), pdf, error);
    bytes = pdf.size();
  }
  // The 10 must match the number of pages that laser_pages builds.
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / 10;
}
BENCHMARK(BM_LaserTenPagesToPdf)->Unit(benchmark::kMillisecond);

// The LaserJet's commands alone: a sequence for each rule, shade, move and font change.
void BM_LaserTenPagesInterpretOnly(benchmark::State& state) {
  const std::string& stream = laser_pages();
  for (auto _ : state) {
    const render::Document doc = render::interpret(stream, render::PrinterKind::laserjet);
    benchmark::DoNotOptimize(doc.pages.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_LaserTenPagesInterpretOnly)->Unit(benchmark::kMillisecond);

void BM_DraftPageToPng(benchmark::State& state) {
  // Interpreted once outside the loop, so the timing covers drawing and encoding the image.
  const render::Document doc = render::interpret(draft_page(1), render::PrinterKind::epson9);
  for (auto _ : state) {
    std::string png, error;
    render::write_png(doc.pages[0], 150, png, error);
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_DraftPageToPng)->Unit(benchmark::kMillisecond);

}  // namespace
