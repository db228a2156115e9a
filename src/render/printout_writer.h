#pragma once
// Draws the page model: a PDF of all pages (text stays text, in Liberation Mono with
// the printer's pitch, code page 437 characters as their Unicode glyphs) or a PNG of
// one page. The same document always gives the same bytes.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "render/page_model.h"

namespace render {

// Draws pages into a PDF as they come, handing its bytes to `write` as they are made:
// a printout of any length is never held whole. `write` returns false when the bytes
// could not be put out; the PDF then fails.
class PdfWriter : public PageSink {
 public:
  using Write = std::function<bool(std::string_view bytes)>;
  explicit PdfWriter(Write write);
  ~PdfWriter() override;
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  void page(Page&& page) override { add(page); }
  void add(const Page& page);
  // The end of the PDF (one blank page when no page came). False, with `error`, when
  // the drawing library or `write` failed.
  bool finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A document without pages gives one blank page. False, with `error`, when the
// drawing library fails.
bool write_pdf(const Document& doc, std::string& pdf, std::string& error);

// One page at `dots_per_inch` (36 to 1200) on a white ground, as an 8-bit grey PNG.
bool write_png(const Page& page, int dots_per_inch, std::string& png, std::string& error);

// The creation date every PDF carries, so that a printout does not change from run
// to run.
extern const char* const kPdfDate;

}  // namespace render
