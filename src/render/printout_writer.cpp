/*
 * Draws pages with cairo, either into a PDF stream or into an image that is then packed as a grey
 * PNG. On both paths place() fits the page to the paper and draw_placed() draws it in page units,
 * under a scale to points or pixels that the caller has already set. The fonts and glyph tables
 * belong to one Faces object shared by the whole process and filled in as text is drawn. A
 * PdfWriter creates its surface at the first page, and its last bytes come out only in finish().
 */
#include "render/printout_writer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/cp437.h"

namespace render {

const char* const kPdfDate = "1992-04-15T00:00:00Z";

namespace {

constexpr const char* kFamily = "Liberation Mono";
// draw_text divides a run's advance by this to get the horizontal font scale: an advance of 72
// gives a scale of 120, and 120 * 0.6 is 72 again, so a glyph fills its cell.
constexpr double kAdvanceEm = 0.6;  // the advance of every glyph of a Courier-metric font

// Where the Liberation Mono files are looked for before fontconfig is asked: opening
// them directly spares reading fontconfig's configuration at every run.
constexpr const char* kFontFolders[] = {
    "/usr/share/fonts/truetype/liberation2/",
    "/usr/share/fonts/truetype/liberation/",
    "/usr/local/share/fonts/truetype/liberation2/",
    "/usr/local/share/fonts/truetype/liberation/",
};
// The order must match Faces::style(): 0 regular, 1 bold, 2 italic, 3 bold italic.
constexpr const char* kFontFiles[4] = {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf",
                                       "LiberationMono-Italic.ttf",
                                       "LiberationMono-BoldItalic.ttf"};

// Only the address matters: cairo tells user data keys apart by where they are, not by what they
// hold.
const cairo_user_data_key_t kFtFaceKey{};

// Called by cairo when it lets go of the font face, so that the FreeType face lasts as long as the
// cairo face built on it.
void done_face(void* face) {
  FT_Done_Face(static_cast<FT_Face>(face));
}

// The four faces of Liberation Mono, made once for the process, each with its table
// of glyphs by code page 437 byte (looked up on first use).
class Faces {
 public:
  static Faces& get() {
    // Built on the first call, which is when the font files are opened.
    static Faces faces;
    return faces;
  }
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;

  cairo_font_face_t* face(bool bold, bool italic) const { return faces_[style(bold, italic)]; }
  // Whether the faces were opened from their files (else fontconfig found them).
  bool from_files() const { return from_files_; }

  // The glyph of byte `ch` in the face of bold/italic; false when the font gives none
  // or more than one.
  bool glyph(cairo_scaled_font_t* font, bool bold, bool italic, uint8_t ch, unsigned long& index) {
    // The table is kept by style and byte but not by size, so an index found at one size serves
    // every later size.
    Table& t = tables_[style(bold, italic)];
    if (!t.known[ch]) {
      // Set before the lookup, so that a byte the font cannot give is remembered as such and not
      // looked up again for each character.
      t.known[ch] = true;
      cairo_glyph_t* glyphs = nullptr;
      int count = 0;
      const std::string& utf8 = utf8_[ch];
      if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           &glyphs, &count, nullptr, nullptr,
                                           nullptr) == CAIRO_STATUS_SUCCESS &&
          count == 1) {
        t.single[ch] = true;
        t.index[ch] = glyphs[0].index;
      }
      // Reached after a failed lookup too; cairo_glyph_free accepts null.
      cairo_glyph_free(glyphs);
    }
    index = t.index[ch];
    return t.single[ch];
  }
  const std::string& utf8(uint8_t ch) const { return utf8_[ch]; }

 private:
  struct Table {
    bool known[256] = {};
    bool single[256] = {};
    unsigned long index[256] = {};
  };

  // Bit 0 is bold and bit 1 italic. The result indexes faces_, tables_ and kFontFiles alike, and
  // the constructor tests the same bits.
  static int style(bool bold, bool italic) { return (bold ? 1 : 0) | (italic ? 2 : 0); }

  Faces() {
    for (int ch = 0; ch < 256; ++ch)
      platform::append_cp437_utf8(utf8_[ch], static_cast<uint8_t>(ch));
    FT_Library library = nullptr;
    const bool freetype = FT_Init_FreeType(&library) == 0;
    for (int i = 0; i < 4 && freetype; ++i) faces_[i] = open_file(library, kFontFiles[i]);
    // All four or none: when one file is missing, the faces already opened are dropped and the
    // whole set comes from one source. If FreeType did not start, the faces are all null and the
    // loop below fills them.
    from_files_ = faces_[0] && faces_[1] && faces_[2] && faces_[3];
    for (int i = 0; i < 4 && !from_files_; ++i) {  // the fontconfig lookup, for all four
      if (faces_[i]) cairo_font_face_destroy(faces_[i]);
      faces_[i] = cairo_toy_font_face_create(
          kFamily, (i & 2) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
          (i & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    // The library stays for the faces, which live as long as the process.
  }

  static cairo_font_face_t* open_file(FT_Library library, const char* file) {
    for (const char* folder : kFontFolders) {
      FT_Face ft = nullptr;
      if (FT_New_Face(library, (std::string(folder) + file).c_str(), 0, &ft) != 0) continue;
      cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
      // Once the user data is attached, destroying the cairo face also frees the FreeType face. If
      // attaching fails nothing owns `ft`, so both are released by hand, the cairo face first
      // because it refers to the other.
      if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
          cairo_font_face_set_user_data(face, &kFtFaceKey, ft, done_face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(ft);
        continue;
      }
      return face;
    }
    return nullptr;
  }

  cairo_font_face_t* faces_[4] = {};
  bool from_files_ = false;
  Table tables_[4];
  std::string utf8_[256];
};

void draw_rules(cairo_t* cr, const Page& page) {
  for (const Rule& r : page.rules) {
    // The shade is a percentage of black: 100 gives 0.0 (black), 25 gives 0.75 (light grey).
    const double grey = 1.0 - r.shade / 100.0;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
  }
}

// Mirrors the bits by swapping halves, then pairs, then neighbours: 0x01 becomes 0x10, then 0x40,
// then 0x80.
uint8_t reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

void draw_images(cairo_t* cr, const Page& page) {
  for (const BitImage& img : page.images) {
    // 32767 is the largest side cairo accepts for an image surface; such an image is left out and
    // the rest of the page is still drawn.
    if (img.columns <= 0 || img.rows <= 0 || img.columns > 32767 || img.rows > 32767) continue;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, img.columns, img.rows);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(mask);
      continue;
    }
    // cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards,
    // or it may go on using an older copy.
    cairo_surface_flush(mask);
    unsigned char* dst = cairo_image_surface_get_data(mask);
    const int dst_stride = cairo_image_surface_get_stride(mask);
    const size_t src_stride = img.stride();
    // The mask keeps the first dot of each byte in the low bit on a little-endian host.
    const bool low_first = std::endian::native == std::endian::little;
    // Rows are copied one by one because cairo pads its rows to a stride of its own: 10 columns
    // take 4 bytes there.
    for (int r = 0; r < img.rows; ++r) {
      unsigned char* row = dst + static_cast<size_t>(r) * static_cast<size_t>(dst_stride);
      std::fill(row, row + dst_stride, 0);
      for (size_t i = 0; i < src_stride; ++i) {
        const size_t at = static_cast<size_t>(r) * src_stride + i;
        // Data shorter than rows times stride leaves the remaining dots blank, as the row was
        // cleared first.
        if (at >= img.bits.size()) break;
        row[i] = low_first ? reversed(img.bits[at]) : img.bits[at];
      }
    }
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    cairo_translate(cr, img.x, img.y);
    // After this one mask pixel is one printer dot, so dots that are wider than high, or the
    // reverse, keep their shape.
    cairo_scale(cr, img.dot_width, img.dot_height);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    // Without this filter cairo would blend neighbouring dots when scaling and blur their edges.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Paints black only where a bit is set; clear dots let the rules beneath show through.
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
  }
}

// A run as the font's own text-to-glyphs call places it, each glyph then moved into
// its cell: for the runs a character of which the glyph table cannot give.
void show_run_looked_up(cairo_t* cr, const TextRun& run, const std::string& utf8) {
  // Relies on draw_text having set the font for this run on `cr`.
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  cairo_glyph_t* glyphs = nullptr;
  int num_glyphs = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int num_clusters = 0;
  cairo_text_cluster_flags_t flags{};
  if (cairo_scaled_font_text_to_glyphs(font, run.x, run.y, utf8.data(),
                                       static_cast<int>(utf8.size()), &glyphs, &num_glyphs,
                                       &clusters, &num_clusters, &flags) != CAIRO_STATUS_SUCCESS)
    return;
  // Every character sits in its own cell, whatever the font's advances.
  if (num_clusters == static_cast<int>(run.text.size())) {
    int g = 0;
    for (int c = 0; c < num_clusters; ++c) {
      // All glyphs of a cluster go to the same cell origin. With x 100 and advance 60, the
      // character at index 3 lands at 280.
      for (int k = 0; k < clusters[c].num_glyphs && g < num_glyphs; ++k, ++g) {
        glyphs[g].x = run.x + static_cast<double>(run.advance) * c;
        glyphs[g].y = run.y;
      }
    }
  }
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, num_glyphs,
                         clusters, num_clusters, flags);
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
}

void draw_text(cairo_t* cr, const Page& page, Faces& faces) {
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  cairo_set_source_rgb(cr, 0, 0, 0);
  // The font is set again only when a run's look differs from the one before.
  const TextRun* last = nullptr;
  cairo_scaled_font_t* font = nullptr;
  for (const TextRun& run : page.text) {
    if (run.text.empty() || run.advance <= 0 || run.height <= 0) continue;
    // Underline is not compared because it is drawn as a rectangle and needs no font change.
    if (!last || last->bold != run.bold || last->italic != run.italic ||
        last->advance != run.advance || last->height != run.height) {
      cairo_set_font_face(cr, faces.face(run.bold, run.italic));
      cairo_matrix_t m;
      // Width and height scale separately, so a condensed or widened pitch stretches the glyphs
      // sideways without changing their height.
      cairo_matrix_init_scale(&m, run.advance / kAdvanceEm, run.height);
      cairo_set_font_matrix(cr, &m);
      font = cairo_get_scaled_font(cr);
    }
    // Set only for runs that are drawn: a skipped run leaves the font as it was, so it must not
    // count as the one before.
    last = &run;
    utf8.clear();
    glyphs.clear();
    clusters.clear();
    bool table = true;  // every glyph from the table
    for (size_t i = 0; i < run.text.size(); ++i) {
      const uint8_t ch = static_cast<uint8_t>(run.text[i]);
      const std::string& bytes = faces.utf8(ch);
      utf8 += bytes;
      unsigned long index = 0;
      if (table && faces.glyph(font, run.bold, run.italic, ch, index)) {
        glyphs.push_back({index, run.x + static_cast<double>(run.advance) * static_cast<double>(i),
                          static_cast<double>(run.y)});
        // Ties the UTF-8 bytes of this character to its single glyph, which is how the PDF keeps
        // the text readable as text.
        clusters.push_back({static_cast<int>(bytes.size()), 1});
      } else {
        // From here on no more glyphs are collected, but the loop still runs to the end because
        // show_run_looked_up needs the complete UTF-8 string.
        table = false;
      }
    }
    if (table)
      cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(),
                             static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
    else
      show_run_looked_up(cr, run, utf8);
    if (run.underline) {
      const double width = static_cast<double>(run.advance) * static_cast<double>(run.text.size());
      // The bar starts 12% of the height below the baseline and spans the whole run, blanks
      // included. At height 100 it is 5 units thick; at height 10 the computed 0.5 is raised to 1.
      cairo_rectangle(cr, run.x, run.y + run.height * 0.12, width,
                      std::max(run.height * 0.05, 1.0));
      cairo_fill(cr);
    }
  }
}

void draw_page(cairo_t* cr, const Page& page, Faces& faces) {
  // The order decides what covers what: shaded rules go down first so that they cannot hide dots
  // or text.
  draw_rules(cr, page);
  draw_images(cr, page);
  draw_text(cr, page, faces);
}

// Where a page goes on its sheet: the sheet's size, the page's scale and its offset,
// in page units.
struct Placement {
  double width, height;
  double scale = 1, dx = 0, dy = 0;
  bool moved() const { return scale != 1 || dx != 0 || dy != 0; }
};

Placement place(const Page& page, Paper paper) {
  if (paper == Paper::letter) return {double(page.width), double(page.height)};
  const double w = 210.0 / 25.4 * kUnitsPerInch, h = 297.0 / 25.4 * kUnitsPerInch;  // A4
  // The 1.0 keeps small pages from being enlarged. A Letter page of 8.5 by 11 inches gets min(1,
  // 0.973, 1.063) = 0.973, which leaves no side margin and about half an inch above and below.
  const double s = std::min({1.0, w / page.width, h / page.height});
  return {w, h, s, (w - page.width * s) / 2, (h - page.height * s) / 2};
}

void draw_placed(cairo_t* cr, const Page& page, const Placement& at, Faces& faces) {
  if (at.moved()) {
    // The offset is in sheet units, so it has to be applied before the scale. The transform is not
    // undone here: PdfWriter::State::draw restores it, and write_png draws a single page.
    cairo_translate(cr, at.dx, at.dy);
    cairo_scale(cr, at.scale, at.scale);
  }
  draw_page(cr, page, faces);
}

}  // namespace

// Folds only ASCII letters, so the result does not depend on the locale; `paper` is unchanged on
// false.
bool paper_from_name(const std::string& name, Paper& paper) {
  std::string lower;
  for (char c : name) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (lower == "letter") {
    paper = Paper::letter;
    return true;
  }
  if (lower == "a4") {
    paper = Paper::a4;
    return true;
  }
  return false;
}

// cairo holds a pointer to this object as the closure of put(), so it must stay at one address
// while the surface exists.
struct PdfWriter::State {
  Write write;
  Paper paper = Paper::letter;
  Faces& faces = Faces::get();
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool write_failed = false;
  bool finished = false;

  static cairo_status_t put(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<State*>(closure);
    // After one failure `write` is never called again. The flag also lets finish() tell a failed
    // write from an error of cairo's own.
    if (self->write_failed ||
        !self->write({reinterpret_cast<const char*>(data), static_cast<size_t>(length)})) {
      self->write_failed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void draw(const Page& page) {
    const double to_points = 72.0 / kUnitsPerInch;
    const Placement at = place(page, paper);
    // The surface waits for the first page because cairo wants a size when it is created.
    if (!surface) {
      surface = cairo_pdf_surface_create_for_stream(put, this, at.width * to_points,
                                                    at.height * to_points);
      // cairo would otherwise record the current time as the creation date, and the bytes would
      // differ from run to run.
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, kPdfDate);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, kPdfDate);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "pa91");
      cr = cairo_create(surface);
    }
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;  // a failed PDF draws no more
    // Pages may differ in size, and cairo takes a new size only before anything is drawn on the
    // current page.
    cairo_pdf_surface_set_size(surface, at.width * to_points, at.height * to_points);
    cairo_save(cr);
    cairo_scale(cr, to_points, to_points);
    draw_placed(cr, page, at, faces);
    cairo_restore(cr);
    cairo_show_page(cr);
  }

  ~State() {
    // Does the work only for a writer dropped without finish(), which nulls both pointers.
    // Destroying the surface may still call put(), which works because `write` is destroyed after
    // this body.
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
};

PdfWriter::PdfWriter(Write write, Paper paper) : state_(std::make_unique<State>()) {
  state_->write = std::move(write);
  state_->paper = paper;
}

// Defined here because unique_ptr needs the complete State to delete it.
PdfWriter::~PdfWriter() = default;

void PdfWriter::add(const Page& page) {
  // Pages after finish() are ignored; drawing one would find no surface and start a second PDF on
  // the same output.
  if (!state_->finished) state_->draw(page);
}

bool PdfWriter::finish(std::string& error) {
  State& st = *state_;
  if (st.finished) {
    error = "the PDF is already finished";
    return false;
  }
  // Besides giving the blank page, this makes sure the surface and context used below exist.
  if (!st.surface) st.draw(Page());
  st.finished = true;
  // Read before the context is destroyed, since a drawing error is kept there.
  cairo_status_t status = cairo_status(st.cr);
  cairo_destroy(st.cr);
  st.cr = nullptr;
  // Writes out the rest of the file through put(), so write_failed can be judged only after this
  // call.
  cairo_surface_finish(st.surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(st.surface);
  cairo_surface_destroy(st.surface);
  st.surface = nullptr;
  if (st.write_failed) {
    error = "cannot write the PDF";
    return false;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

bool write_pdf(const Document& doc, std::string& pdf, std::string& error, Paper paper) {
  pdf.clear();
  PdfWriter writer(
      [&pdf](std::string_view bytes) {
        pdf.append(bytes);
        return true;
      },
      paper);
  for (const Page& page : doc.pages) writer.add(page);
  // The callback above always accepts the bytes, so a failure here comes from cairo; the partial
  // PDF is thrown away.
  if (!writer.finish(error)) {
    pdf.clear();
    return false;
  }
  return true;
}

namespace {

// Highest byte first, as PNG wants its numbers: 13 becomes 00 00 00 0D.
void put_u32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A PNG chunk: its length, its type and data, the CRC of both.
void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the CRC covers the type and data but not the
  // length.
  const size_t from = out.size();
  out.append(type, 4);
  out += data;
  const auto* p = reinterpret_cast<const Bytef*>(out.data() + from);
  put_u32(out, static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(out.size() - from))));
}

// The page as an 8-bit grey PNG: rows without a filter, deflated at level 3 (the page
// is black on white, so grey keeps every pixel, in a third of the bytes).
bool grey_png(cairo_surface_t* surface, std::string& png) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // cairo gives no data for a surface in an error state.
  if (!data || w <= 0 || h <= 0) return false;
  std::string header;
  put_u32(header, static_cast<uint32_t>(w));
  put_u32(header, static_cast<uint32_t>(h));
  // 8 bits, grey, deflate, no filter, no interlace
  header += std::string("\x08\x00\x00\x00\x00", 5);
  z_stream z{};
  if (deflateInit(&z, 3) != Z_OK) return false;
  std::string idat, row(static_cast<size_t>(w) + 1, '\0');  // each row: filter 0, the pixels
  char out[64 * 1024];
  bool ok = true;
  // Runs once more than there are rows: the pass with y == h adds no input and only tells deflate
  // to finish.
  for (int y = 0; y <= h && ok; ++y) {
    const bool last = y == h;
    if (!last) {
      // Each pixel is a 32-bit value with green in bits 8 to 15. The colours set while drawing
      // have equal channels, so one channel is enough.
      const auto* px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < w; ++x)
        row[static_cast<size_t>(x) + 1] = static_cast<char>((px[x] >> 8) & 0xFF);
      z.next_in = reinterpret_cast<Bytef*>(row.data());
      z.avail_in = static_cast<uInt>(row.size());
    }
    int status = Z_OK;
    // One call may fill `out` before it is done, so it repeats until the row is consumed or, on
    // the last pass, until the stream reports its end.
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) ok = false;
      idat.append(out, sizeof out - z.avail_out);
    } while (ok && (z.avail_in > 0 || (last && status != Z_STREAM_END)));
  }
  deflateEnd(&z);
  if (!ok) return false;
  png.assign("\x89PNG\r\n\x1a\n", 8);
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", idat);
  put_chunk(png, "IEND", std::string());
  return true;
}

}  // namespace

bool write_png(const Page& page, int dots_per_inch, std::string& png, std::string& error,
               Paper paper) {
  png.clear();
  // A value out of range is brought to the nearest bound, not refused: 10 draws at 36.
  const int dpi = std::clamp(dots_per_inch, 36, 1200);
  const double scale = static_cast<double>(dpi) / kUnitsPerInch;
  const Placement at = place(page, paper);
  // Rounds to the nearest pixel, and to at least one: A4 at 300 dots per inch is 2480.3 by 3507.9,
  // giving 2480 by 3508.
  const int w = std::max(1, static_cast<int>(at.width * scale + 0.5));
  const int h = std::max(1, static_cast<int>(at.height * scale + 0.5));
  // The result is not checked here: on failure cairo returns an object in an error state, later
  // calls on it do nothing, and the status read after drawing reports it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  // A new image surface is all zeros, which is black in this format.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  Faces& faces = Faces::get();
  if (faces.from_files()) {
    // The hinting fontconfig gives Liberation Mono here (slight), which the faces
    // opened from their files do not carry.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
  }
  cairo_scale(cr, scale, scale);
  draw_placed(cr, page, at, faces);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  // grey_png gives no reason for a failure, so it is reported as lack of memory.
  if (status == CAIRO_STATUS_SUCCESS && !grey_png(surface, png)) status = CAIRO_STATUS_NO_MEMORY;
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    png.clear();
    return false;
  }
  return true;
}

}  // namespace render
