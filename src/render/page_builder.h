#pragma once
// Builds the sheets of a printout for the interpreters: characters become text runs
// (a character that continues the last run in the same look joins it), rules and
// images are kept in order, and a sheet goes to the sink when the printer ejects it.
// What lies off the sheet is not kept (an image is cut to the sheet), and a sheet
// holds at most kMaxPageBytes (footprint()), a printout kMaxImageBytes of images:
// marks past that are counted in Stats::dropped_marks.
#include <cstddef>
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
  // Pages beyond this many are counted in Stats::dropped_pages and not put out.
  static constexpr int kMaxPages = 5000;
  static constexpr size_t kMaxPageBytes = size_t{8} * 1024 * 1024;
  // The dots of all images of a printout together, in bytes: what one stream may make
  // a writer draw.
  static constexpr size_t kMaxImageBytes = size_t{128} * 1024 * 1024;

  PageBuilder(Stats& stats, PageSink& sink);

  // Puts character `ch` in its cell at x (left edge) on baseline y. A blank that is
  // not underlined only shows between characters of one run.
  void put_char(int64_t x, int64_t y, const Look& look, uint8_t ch);
  void add_rule(int64_t x, int64_t y, int64_t width, int64_t height, uint8_t shade);
  void add_image(BitImage image);
  // Whether an image of this many bytes of dots fits on the sheet and in the
  // printout; when not, it is counted as dropped.
  bool room_for_image(size_t bytes);

  // The sheet comes out and the next one begins (sized like this one); `count`
  // sheets when the paper moves on by several forms at once.
  void eject(int64_t count = 1);
  // Whether anything was put on the current sheet.
  bool marked() const { return !page_.empty(); }
  void set_page_size(int32_t width, int32_t height);
  int32_t page_width() const { return page_.width; }
  int32_t page_height() const { return page_.height; }
  // The end of the stream: the last sheet comes out when something is on it.
  void finish();

 private:
  void close_run();
  bool room(size_t bytes);
  void put_out();

  Stats& stats_;
  PageSink& sink_;
  Page page_;
  size_t page_bytes_ = 0;
  size_t image_bytes_ = 0;  // of all images so far
  int pages_out_ = 0;
  bool run_open_ = false;
};

// Keeps a position within what 32-bit page coordinates hold, whatever the stream.
int32_t clamp_position(int64_t v);

// A sink that keeps the pages in a Document, up to kMaxDocumentBytes.
class DocumentSink : public PageSink {
 public:
  explicit DocumentSink(Document& doc) : doc_(doc) {}
  void page(Page&& page) override;
  int dropped() const { return dropped_; }

 private:
  Document& doc_;
  size_t bytes_ = 0;
  int dropped_ = 0;
};

}  // namespace render
