/*
 * Gathers characters, rules and bit images into one page at a time and hands finished pages to a
 * sink. Characters join an open text run while they line up with it; rules, images and page ends
 * close that run first. Each mark is charged against a page's byte budget before it is stored, and
 * marks that do not fit are counted in the shared stats. The sink at the end applies its own
 * budget to the whole document, using the same cost per mark.
 */
#include "render/page_builder.h"

#include <algorithm>
#include <utility>

namespace render {

namespace {
constexpr int64_t kLimit = int64_t{1} << 28;  // about 12,000 inches
// What a mark costs a page: its bytes and what drawing it holds in the writers (a
// PDF page records every drawing operation until the page is done).
constexpr size_t kRunBytes = 1024;
constexpr size_t kCharBytes = 32;
constexpr size_t kRuleBytes = 1024;
constexpr size_t kImageBytes = 2048;

// The first of `count` cells of `size` from `start` that reaches past `edge`
// (cells end to the right of it), as a cell number clamped to 0..count.
int64_t first_past(int64_t start, int64_t size, int64_t count, int64_t edge) {
  // Rounding up counts the cells that start before the edge: with start 0, size 3 and edge 10 the
  // result is 4, as cell 3 covers 9 to 12. A caller can use it as an exclusive end.
  if (start >= edge) return 0;
  return std::min(count, (edge - start) / size + ((edge - start) % size != 0 ? 1 : 0));
}
}  // namespace

// Narrows a 64-bit coordinate without wrapping. The limit is 2^28, so the sum of two clamped
// values still fits in 32 bits.
int32_t clamp_position(int64_t v) {
  if (v > kLimit) return static_cast<int32_t>(kLimit);
  if (v < -kLimit) return static_cast<int32_t>(-kLimit);
  return static_cast<int32_t>(v);
}

size_t footprint(const Page& page) {
  size_t n = page.rules.size() * kRuleBytes;
  for (const auto& run : page.text) n += kRunBytes + kCharBytes * run.text.size();
  for (const auto& img : page.images) n += kImageBytes + img.bits.size();
  return n;
}

PageBuilder::PageBuilder(Stats& stats, PageSink& sink) : stats_(stats), sink_(sink) {}

// Charges the page as well as checking it, so call it once per mark and store the mark only on
// true. A refused mark costs nothing, and a smaller one may still fit later.
bool PageBuilder::room(size_t bytes) {
  if (page_bytes_ + bytes > kMaxPageBytes) {
    ++stats_.dropped_marks;
    return false;
  }
  page_bytes_ += bytes;
  return true;
}

// Only checks; add_image does the charging. The image total is not reset between pages, unlike the
// page total.
bool PageBuilder::room_for_image(size_t bytes) {
  if (page_bytes_ + kImageBytes + bytes <= kMaxPageBytes && image_bytes_ + bytes <= kMaxImageBytes)
    return true;
  ++stats_.dropped_marks;
  return false;
}

void PageBuilder::put_char(int64_t x, int64_t y, const Look& look, uint8_t ch) {
  Page& p = page_;
  // A cell wholly off the sheet is not printed.
  if (x >= p.width || x + look.advance <= 0 || y - look.height >= p.height || y + look.height <= 0)
    return;
  // A plain space never starts a run, but it may extend one, where it keeps the following
  // characters in step. An underlined space prints its line, so it counts as a visible mark.
  const bool blank = ch == ' ' && !look.underline;
  if (run_open_) {
    TextRun& run = p.text.back();
    // Where the next character must fall to join: a run at 100 with advance 60 and 3 characters
    // continues only at 280.
    const int64_t next =
        int64_t{run.x} + int64_t{run.advance} * static_cast<int64_t>(run.text.size());
    if (run.y == y && next == x && run.advance == look.advance && run.height == look.height &&
        run.bold == look.bold && run.italic == look.italic && run.underline == look.underline) {
      if (!room(kCharBytes)) return;
      run.text.push_back(static_cast<char>(ch));
      return;
    }
    close_run();
  }
  if (blank || !room(kRunBytes + kCharBytes)) return;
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

// Trailing plain spaces are cut, since they print nothing. The flag is cleared before the run can
// be removed, because put_char takes the last run to be the open one.
void PageBuilder::close_run() {
  if (!run_open_) return;
  run_open_ = false;
  TextRun& run = page_.text.back();
  if (run.underline) return;
  while (!run.text.empty() && run.text.back() == ' ') run.text.pop_back();
  if (run.text.empty()) page_.text.pop_back();
}

void PageBuilder::add_rule(int64_t x, int64_t y, int64_t width, int64_t height, uint8_t shade) {
  if (width <= 0 || height <= 0) return;
  // A rule wholly off the sheet is not printed.
  if (x >= page_.width || y >= page_.height || x + width <= 0 || y + height <= 0) return;
  close_run();
  if (!room(kRuleBytes)) return;
  Rule r;
  r.x = clamp_position(x);
  r.y = clamp_position(y);
  r.width = clamp_position(width);
  r.height = clamp_position(height);
  r.shade = shade > 100 ? 100 : shade;
  page_.rules.push_back(r);
}

void PageBuilder::add_image(BitImage image) {
  if (image.columns <= 0 || image.rows <= 0 || image.dot_width <= 0 || image.dot_height <= 0)
    return;
  // The copying below indexes rows by stride, so the bits must fill exactly that many bytes.
  if (image.bits.size() != image.stride() * static_cast<size_t>(image.rows)) return;
  // The dots on the sheet: columns c0..c1, rows r0..r1.
  const int64_t x = image.x, y = image.y, dw = image.dot_width, dh = image.dot_height;
  const int64_t c0 = x >= 0 ? 0 : first_past(x, dw, image.columns, 0);
  const int64_t c1 = first_past(x, dw, image.columns, page_.width);
  const int64_t r0 = y >= 0 ? 0 : first_past(y, dh, image.rows, 0);
  const int64_t r1 = first_past(y, dh, image.rows, page_.height);
  if (c0 >= c1 || r0 >= r1) return;
  close_run();
  if (c0 > 0 || r0 > 0 || c1 < image.columns || r1 < image.rows) {
    BitImage cut;
    cut.x = clamp_position(x + c0 * dw);
    cut.y = clamp_position(y + r0 * dh);
    cut.dot_width = image.dot_width;
    cut.dot_height = image.dot_height;
    cut.columns = static_cast<int32_t>(c1 - c0);
    cut.rows = static_cast<int32_t>(r1 - r0);
    const size_t from = image.stride(), to = cut.stride();
    cut.bits.assign(to * static_cast<size_t>(cut.rows), 0);
    for (int64_t r = 0; r < cut.rows; ++r) {
      const uint8_t* src = image.bits.data() + static_cast<size_t>(r + r0) * from;
      uint8_t* dst = cut.bits.data() + static_cast<size_t>(r) * to;
      // When the cut starts on a byte boundary, whole bytes can be copied. Otherwise each dot is
      // shifted, leftmost dot in the high bit: with c0 = 3, source mask 0x10 becomes 0x80.
      if (c0 % 8 == 0) {
        std::copy(src + c0 / 8, src + c0 / 8 + to, dst);
      } else {
        for (int64_t c = 0; c < cut.columns; ++c) {
          const int64_t s = c + c0;
          if (src[s / 8] & (0x80 >> (s % 8))) dst[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        }
      }
      // Clears the padding after the last dot, where a byte copy may have brought in dots beyond
      // the cut. For 10 columns the mask's low byte is 0xC0, keeping two dots.
      if (cut.columns % 8 != 0) dst[to - 1] &= static_cast<uint8_t>(0xFF00 >> (cut.columns % 8));
    }
    image = std::move(cut);
  }
  if (!room_for_image(image.bits.size())) return;
  page_bytes_ += kImageBytes + image.bits.size();
  image_bytes_ += image.bits.size();
  page_.images.push_back(std::move(image));
}

void PageBuilder::set_page_size(int32_t width, int32_t height) {
  page_.width = width;
  page_.height = height;
}

void PageBuilder::put_out() {
  if (pages_out_ < kMaxPages) {
    ++pages_out_;
    sink_.page(std::move(page_));
  } else {
    ++stats_.dropped_pages;
  }
}

void PageBuilder::eject(int64_t count) {
  close_run();
  const int32_t w = page_.width, h = page_.height;
  for (; count > 0 && pages_out_ < kMaxPages; --count) {
    put_out();
    // The old page has been moved from, so a fresh one is built with the same sheet size.
    page_ = Page();
    page_.width = w;
    page_.height = h;
  }
  if (count > 0) {  // sheets beyond the limit are counted, not put out
    // Added in 64 bits and capped at 2^30 so that the total fits an int.
    stats_.dropped_pages = static_cast<int>(
        std::min<int64_t>(int64_t{stats_.dropped_pages} + count, int64_t{1} << 30));
    page_ = Page();
    page_.width = w;
    page_.height = h;
  }
  page_bytes_ = 0;
}

// Unlike eject, this puts out no page when nothing is on it, and the sheet size returns to the
// default.
void PageBuilder::finish() {
  close_run();
  if (!page_.empty()) put_out();
  page_ = Page();
  page_bytes_ = 0;
}

void DocumentSink::page(Page&& page) {
  const size_t bytes = footprint(page);
  // A page that does not fit is dropped whole, and a smaller later page can still be kept.
  if (bytes_ + bytes > kMaxDocumentBytes) {
    ++dropped_;
    return;
  }
  bytes_ += bytes;
  doc_.pages.push_back(std::move(page));
}

}  // namespace render
