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

// The sheet the pages are drawn on. Letter, the printers' own paper: each page keeps
// the size its printer gave it (Letter unless the stream chose another). A4: every
// page on an A4 sheet, scaled down to fit it and centred, so that a Letter page sent
// to an A4 printer is not cut at its right edge.
enum class Paper { letter, a4 };

// The paper named on a command line ("letter" or "a4", any case); false for others.
bool paper_from_name(const std::string& name, Paper& paper);

// Draws pages into a PDF as they come, handing its bytes to `write` as they are made:
// a printout of any length is never held whole. `write` returns false when the bytes
// could not be put out; the PDF then fails.
class PdfWriter : public PageSink {
 public:
  using Write = std::function<bool(std::string_view bytes)>;
  explicit PdfWriter(Write write, Paper paper = Paper::letter);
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
bool write_pdf(const Document& doc, std::string& pdf, std::string& error,
               Paper paper = Paper::letter);

// One page at `dots_per_inch` (36 to 1200) on a white ground, as an 8-bit grey PNG.
bool write_png(const Page& page, int dots_per_inch, std::string& png, std::string& error,
               Paper paper = Paper::letter);

// The creation date every PDF carries, so that a printout does not change from run
// to run.
extern const char* const kPdfDate;

}  // namespace render
