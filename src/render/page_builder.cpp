/*
 * Turns placed characters, rules and images into the lists of a Document's pages. At most one text
 * run is open, always the last in the current page's text, and put_char() extends it or starts
 * another; a rule, an image or an eject closes it first. page_ points at the last kept page or,
 * once the page limit is reached, at scratch_. finish() comes last, to close the run and settle
 * whether the final sheet stays.
 */
#include "render/page_builder.h"

#include <algorithm>
#include <utility>

namespace render {

namespace {
constexpr int64_t kLimit = int64_t{1} << 28;  // about 12,000 inches
}

int32_t clamp_position(int64_t v) {
  if (v > kLimit) return static_cast<int32_t>(kLimit);
  if (v < -kLimit) return static_cast<int32_t>(-kLimit);
  return static_cast<int32_t>(v);
}

PageBuilder::PageBuilder(Document& doc) : doc_(doc) {
  doc_.pages.clear();
  doc_.pages.emplace_back();
  page_ = &doc_.pages.back();
}

void PageBuilder::put_char(int64_t x, int64_t y, const Look& look, uint8_t ch) {
  Page& p = page();
  // A cell wholly off the sheet is not printed.
  if (x >= p.width || x + look.advance <= 0 || y - look.height >= p.height || y + look.height <= 0)
    return;
  const bool blank = ch == ' ' && !look.underline;
  if (run_open_) {
    TextRun& run = p.text.back();
    // The place where the run's next cell would start: x 2160, advance 2160 and 3 characters give
    // 8640, and only a character at exactly that x joins.
    const int64_t next =
        int64_t{run.x} + int64_t{run.advance} * static_cast<int64_t>(run.text.size());
    if (run.y == y && next == x && run.advance == look.advance && run.height == look.height &&
        run.bold == look.bold && run.italic == look.italic && run.underline == look.underline) {
      run.text.push_back(static_cast<char>(ch));
      return;
    }
    close_run();
  }
  // A blank starts no run, but this test comes after the join, so blanks inside a run keep their
  // place.
  if (blank) return;
  TextRun run;
  run.x = clamp_position(x);
  run.y = clamp_position(y);
  run.advance = look.advance;
  run.height = look.height;
  run.bold = look.bold;
  run.italic = look.italic;
  run.underline = look.underline;
  run.text.push_back(static_cast<char>(ch));
  p.text.push_back(std::move(run));
  run_open_ = true;
}

void PageBuilder::close_run() {
  if (!run_open_) return;
  run_open_ = false;
  TextRun& run = page().text.back();
  if (run.underline) return;
  while (!run.text.empty() && run.text.back() == ' ') run.text.pop_back();
  if (run.text.empty()) page().text.pop_back();
}

void PageBuilder::add_rule(int64_t x, int64_t y, int64_t width, int64_t height, uint8_t shade) {
  if (width <= 0 || height <= 0) return;
  close_run();
  Rule r;
  r.x = clamp_position(x);
  r.y = clamp_position(y);
  r.width = clamp_position(width);
  r.height = clamp_position(height);
  r.shade = shade > 100 ? 100 : shade;
  page().rules.push_back(r);
}

void PageBuilder::add_image(BitImage image) {
  if (image.columns <= 0 || image.rows <= 0) return;
  close_run();
  page().images.push_back(std::move(image));
}

void PageBuilder::set_page_size(int32_t width, int32_t height) {
  page().width = width;
  page().height = height;
}

void PageBuilder::eject(int64_t count) {
  close_run();
  const int32_t w = page().width, h = page().height;
  for (; count > 0; --count) {
    // From scratch_ on, the rest of `count` is added in one step; the cap of 1 << 30 keeps the
    // cast to int in range.
    if (page_ == &scratch_) {  // sheets beyond the limit are counted, not kept
      doc_.stats.dropped_pages += static_cast<int>(std::min<int64_t>(count, 1 << 30));
      scratch_ = Page();
      break;
    }
    if (static_cast<int>(doc_.pages.size()) >= kMaxPages) {
      scratch_ = Page();
      page_ = &scratch_;
      continue;
    }
    doc_.pages.emplace_back();
    // Growing the vector may move the pages, so page_ is taken afresh.
    page_ = &doc_.pages.back();
  }
  page().width = w;
  page().height = h;
}

void PageBuilder::finish() {
  close_run();
  if (page_ == &scratch_) {
    if (!scratch_.empty()) ++doc_.stats.dropped_pages;
    return;
  }
  if (doc_.pages.back().empty()) doc_.pages.pop_back();
}

}  // namespace render
