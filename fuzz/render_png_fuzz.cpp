// The PNG writer on whatever the interpreters make of any bytes: the first byte picks
// the printer, the rest is its stream; the first sheets are drawn at a low resolution
// and must come out as PNG files. Run it with libFuzzer's memory and time limits (see
// the README).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "printer_stream.h"
#include "render/page_model.h"
#include "render/printer_language.h"
#include "render/printout_writer.h"

namespace {

// Draws the first sheets as PNG as they come, as pa91-print does; the rest pass.
class PngSheets : public render::PageSink {
 public:
  void page(render::Page&& page) override {
    if (++pages_ <= 2) draw(page);
  }
  void finish() {
    if (pages_ == 0) draw(render::Page());
  }

 private:
  static void draw(const render::Page& page) {
    std::string png, error;
    if (!render::write_png(page, 36, png, error) || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
      std::fprintf(stderr, "render_png fuzz: no PNG: %s\n", error.c_str());
      std::abort();
    }
  }
  int pages_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  render::PrinterKind kind{};
  std::string_view stream;
  if (!fuzz_input::printer_stream(data, size, kind, stream)) return 0;
  render::ByteStream in(stream);
  PngSheets sheets;
  render::interpret(in, kind, sheets);
  sheets.finish();
  return 0;
}
