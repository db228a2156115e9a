// The printer-language interpreters: the first byte picks the printer, the rest is
// the stream it is sent. Whatever the bytes, the page model holds together (every
// run has its cells, every image its bits), and a small printout also goes through
// the PDF writer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/page_builder.h"
#include "render/page_model.h"
#include "render/printer_language.h"
#include "render/printout_writer.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "render fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const render::PrinterKind kinds[] = {render::PrinterKind::epson9,   render::PrinterKind::epson24,
                                       render::PrinterKind::ibm9,     render::PrinterKind::ibm24,
                                       render::PrinterKind::laserjet, render::PrinterKind::deskjet};
  const render::PrinterKind kind = kinds[data[0] % 6];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const render::Document doc = render::interpret(stream, kind);
  check(static_cast<int>(doc.pages.size()) <= render::PageBuilder::kMaxPages,
        "more pages than the model keeps");
  for (const auto& page : doc.pages) {
    check(page.width > 0 && page.height > 0, "a page without a size");
    for (const auto& run : page.text) {
      check(!run.text.empty(), "an empty text run");
      check(run.advance > 0 && run.height > 0, "a run without cells");
    }
    for (const auto& rule : page.rules)
      check(rule.width > 0 && rule.height > 0 && rule.shade <= 100, "a bad rule");
    for (const auto& img : page.images) {
      check(img.columns > 0 && img.rows > 0, "an empty image");
      check(img.bits.size() == img.stride() * static_cast<size_t>(img.rows),
            "image bits of the wrong size");
      check(img.dot_width > 0 && img.dot_height > 0, "an image without dots");
    }
  }
  if (size < 4096 && doc.pages.size() <= 3) {
    std::string pdf, error;
    check(render::write_pdf(doc, pdf, error), "the PDF writer failed");
    check(pdf.rfind("%PDF-", 0) == 0, "no PDF header");
  }
  return 0;
}
