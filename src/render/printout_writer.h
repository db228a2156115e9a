#pragma once
// Draws the page model: a PDF of all pages (text stays text, in Liberation Mono with
// the printer's pitch, code page 437 characters as their Unicode glyphs) or a PNG of
// one page. The same document always gives the same bytes.
#include <string>

#include "render/page_model.h"

namespace render {

// A document without pages gives one blank page. False, with `error`, when the
// drawing library fails.
bool write_pdf(const Document& doc, std::string& pdf, std::string& error);

// One page at `dots_per_inch` (36 to 1200) on a white ground.
bool write_png(const Page& page, int dots_per_inch, std::string& png, std::string& error);

// The creation date every PDF carries, so that a printout does not change from run
// to run.
extern const char* const kPdfDate;

}  // namespace render
