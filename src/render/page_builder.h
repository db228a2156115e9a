#pragma once
// Builds a Document page by page for the interpreters: characters become text runs
// (a character that continues the last run in the same look joins it), rules and
// images are kept in order, and a page ends when the printer ejects it.
#include <cstdint>

#include "render/page_model.h"

namespace render {

// How a character is drawn.
struct Look {
  int32_t advance = 0;
  int32_t height = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const Look&) const = default;
};

class PageBuilder {
 public:
  // Pages beyond this many are counted in Stats::dropped_pages and not kept.
  static constexpr int kMaxPages = 5000;

  explicit PageBuilder(Document& doc);

  // Puts character `ch` in its cell at x (left edge) on baseline y. A blank that is
  // not underlined only shows between characters of one run.
  void put_char(int64_t x, int64_t y, const Look& look, uint8_t ch);
  void add_rule(int64_t x, int64_t y, int64_t width, int64_t height, uint8_t shade);
  void add_image(BitImage image);

  // The sheet comes out and the next one begins (sized like this one); `count`
  // sheets when the paper moves on by several forms at once.
  void eject(int64_t count = 1);
  // Whether anything was put on the current sheet.
  bool marked() const { return !page().empty(); }
  void set_page_size(int32_t width, int32_t height);
  // The end of the stream: the last sheet is kept when something is on it.
  void finish();

 private:
  Page& page() const { return *page_; }
  void close_run();

  Document& doc_;
  Page scratch_;  // the page drawn on once the model holds kMaxPages
  Page* page_ = nullptr;
  bool run_open_ = false;
};

// Keeps a position within what 32-bit page coordinates hold, whatever the stream.
int32_t clamp_position(int64_t v);

}  // namespace render
