// The printer-language interpreters: the first byte picks the printer, the rest is
// the stream it is sent, read as pa91-print reads it: sheet by sheet. Whatever the
// bytes, the page model holds together (every
// run has its cells, every image its bits and its place on the sheet), no sheet holds
// more than a sheet may, and a small printout also goes through the PDF writer. Run
// it with libFuzzer's memory and time limits (see the README), so that a memory or
// time bomb is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "printer_stream.h"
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

// Checks each sheet as the interpreter puts it out, as pa91-print takes them (one at a
// time, none kept), and hands the first ones of a small stream to the PDF writer.
class CheckedSheets : public render::PageSink {
 public:
  explicit CheckedSheets(bool draw)
      : draw_(draw), writer_([this](std::string_view bytes) {
          pdf_.append(bytes);
          return true;
        }) {}
  void page(render::Page&& page) override {
    ++pages_;
    check(pages_ <= render::PageBuilder::kMaxPages, "more pages than a printout holds");
    check(page.width > 0 && page.height > 0, "a page without a size");
    check(render::footprint(page) <= render::PageBuilder::kMaxPageBytes, "a page holds too much");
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
      check(int64_t{img.x} + img.dot_width > 0 && int64_t{img.y} + img.dot_height > 0 &&
                int64_t{img.x} + int64_t{img.columns - 1} * img.dot_width < page.width &&
                int64_t{img.y} + int64_t{img.rows - 1} * img.dot_height < page.height,
            "an image off its sheet");
    }
    if (draw_ && pages_ <= 3) writer_.add(page);
  }
  void finish() {
    if (!draw_) return;
    std::string error;
    check(writer_.finish(error), "the PDF writer failed");
    check(pdf_.rfind("%PDF-", 0) == 0, "no PDF header");
  }

 private:
  bool draw_;
  int pages_ = 0;
  std::string pdf_;
  render::PdfWriter writer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  render::PrinterKind kind{};
  std::string_view stream;
  if (!fuzz_input::printer_stream(data, size, kind, stream)) return 0;
  render::ByteStream in(stream);
  CheckedSheets sheets(size < 4096);
  render::interpret(in, kind, sheets);
  sheets.finish();
  return 0;
}
