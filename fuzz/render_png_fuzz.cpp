// The PNG writer on whatever the interpreters make of any bytes: the first byte picks
// the printer, the rest is its stream; the first sheets are drawn at a low resolution
// and must come out as PNG files. Run it with libFuzzer's memory and time limits (see
// the README).
#include <algorithm>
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  render::PrinterKind kind{};
  std::string_view stream;
  if (!fuzz_input::printer_stream(data, size, kind, stream)) return 0;
  const render::Document doc = render::interpret(stream, kind);
  const render::Page blank;
  const size_t pages = doc.pages.empty() ? 1 : std::min<size_t>(doc.pages.size(), 2);
  for (size_t i = 0; i < pages; ++i) {
    std::string png, error;
    if (!render::write_png(doc.pages.empty() ? blank : doc.pages[i], 36, png, error) ||
        png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
      std::fprintf(stderr, "render_png fuzz: no PNG: %s\n", error.c_str());
      std::abort();
    }
  }
  return 0;
}
