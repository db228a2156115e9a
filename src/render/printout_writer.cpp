#include "render/printout_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/cp437.h"

namespace render {

const char* const kPdfDate = "1992-04-15T00:00:00Z";

namespace {

constexpr const char* kFamily = "Liberation Mono";
constexpr double kAdvanceEm = 0.6;  // the advance of every glyph of a Courier-metric font

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

class Faces {
 public:
  Faces() {
    for (int i = 0; i < 4; ++i)
      faces_[i] = cairo_toy_font_face_create(
          kFamily, (i & 2) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
          (i & 1) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
  ~Faces() {
    for (auto* f : faces_) cairo_font_face_destroy(f);
  }
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;
  cairo_font_face_t* get(bool bold, bool italic) const {
    return faces_[(bold ? 1 : 0) | (italic ? 2 : 0)];
  }

 private:
  cairo_font_face_t* faces_[4] = {};
};

void draw_rules(cairo_t* cr, const Page& page) {
  for (const Rule& r : page.rules) {
    const double grey = 1.0 - r.shade / 100.0;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
  }
}

uint8_t reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

void draw_images(cairo_t* cr, const Page& page) {
  for (const BitImage& img : page.images) {
    if (img.columns <= 0 || img.rows <= 0 || img.columns > 32767 || img.rows > 32767) continue;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, img.columns, img.rows);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(mask);
      continue;
    }
    cairo_surface_flush(mask);
    unsigned char* dst = cairo_image_surface_get_data(mask);
    const int dst_stride = cairo_image_surface_get_stride(mask);
    const size_t src_stride = img.stride();
    // The mask keeps the first dot of each byte in the low bit on a little-endian host.
    const bool low_first = std::endian::native == std::endian::little;
    for (int r = 0; r < img.rows; ++r) {
      unsigned char* row = dst + static_cast<size_t>(r) * static_cast<size_t>(dst_stride);
      std::fill(row, row + dst_stride, 0);
      for (size_t i = 0; i < src_stride; ++i) {
        const size_t at = static_cast<size_t>(r) * src_stride + i;
        if (at >= img.bits.size()) break;
        row[i] = low_first ? reversed(img.bits[at]) : img.bits[at];
      }
    }
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    cairo_translate(cr, img.x, img.y);
    cairo_scale(cr, img.dot_width, img.dot_height);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
  }
}

void draw_text(cairo_t* cr, const Page& page, const Faces& faces) {
  std::string utf8;
  std::vector<cairo_glyph_t> placed;
  for (const TextRun& run : page.text) {
    if (run.text.empty() || run.advance <= 0 || run.height <= 0) continue;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_face(cr, faces.get(run.bold, run.italic));
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, run.advance / kAdvanceEm, run.height);
    cairo_set_font_matrix(cr, &m);
    utf8.clear();
    for (char ch : run.text) platform::append_cp437_utf8(utf8, static_cast<uint8_t>(ch));
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int num_glyphs = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int num_clusters = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(
            font, run.x, run.y, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &num_glyphs,
            &clusters, &num_clusters, &flags) == CAIRO_STATUS_SUCCESS) {
      // Every character sits in its own cell, whatever the font's advances.
      if (num_clusters == static_cast<int>(run.text.size())) {
        int g = 0;
        for (int c = 0; c < num_clusters; ++c) {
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
    if (run.underline) {
      const double width = static_cast<double>(run.advance) * static_cast<double>(run.text.size());
      cairo_rectangle(cr, run.x, run.y + run.height * 0.12, width,
                      std::max(run.height * 0.05, 1.0));
      cairo_fill(cr);
    }
  }
}

void draw_page(cairo_t* cr, const Page& page, const Faces& faces) {
  draw_rules(cr, page);
  draw_images(cr, page);
  draw_text(cr, page, faces);
}

}  // namespace

struct PdfWriter::State {
  Write write;
  Faces faces;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool write_failed = false;
  bool finished = false;

  static cairo_status_t put(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<State*>(closure);
    if (self->write_failed ||
        !self->write({reinterpret_cast<const char*>(data), static_cast<size_t>(length)})) {
      self->write_failed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void draw(const Page& page) {
    const double to_points = 72.0 / kUnitsPerInch;
    if (!surface) {
      surface = cairo_pdf_surface_create_for_stream(put, this, page.width * to_points,
                                                    page.height * to_points);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, kPdfDate);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, kPdfDate);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "pa91");
      cr = cairo_create(surface);
    }
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;  // a failed PDF draws no more
    cairo_pdf_surface_set_size(surface, page.width * to_points, page.height * to_points);
    cairo_save(cr);
    cairo_scale(cr, to_points, to_points);
    draw_page(cr, page, faces);
    cairo_restore(cr);
    cairo_show_page(cr);
  }

  ~State() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
};

PdfWriter::PdfWriter(Write write) : state_(std::make_unique<State>()) {
  state_->write = std::move(write);
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::add(const Page& page) {
  if (!state_->finished) state_->draw(page);
}

bool PdfWriter::finish(std::string& error) {
  State& st = *state_;
  if (st.finished) {
    error = "the PDF is already finished";
    return false;
  }
  if (!st.surface) st.draw(Page());
  st.finished = true;
  cairo_status_t status = cairo_status(st.cr);
  cairo_destroy(st.cr);
  st.cr = nullptr;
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

bool write_pdf(const Document& doc, std::string& pdf, std::string& error) {
  pdf.clear();
  PdfWriter writer([&pdf](std::string_view bytes) {
    pdf.append(bytes);
    return true;
  });
  for (const Page& page : doc.pages) writer.add(page);
  if (!writer.finish(error)) {
    pdf.clear();
    return false;
  }
  return true;
}

bool write_png(const Page& page, int dots_per_inch, std::string& png, std::string& error) {
  png.clear();
  const int dpi = std::clamp(dots_per_inch, 36, 1200);
  const double scale = static_cast<double>(dpi) / kUnitsPerInch;
  const int w = std::max(1, static_cast<int>(page.width * scale + 0.5));
  const int h = std::max(1, static_cast<int>(page.height * scale + 0.5));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  {
    Faces faces;
    cairo_scale(cr, scale, scale);
    draw_page(cr, page, faces);
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_write_to_png_stream(surface, append_bytes, &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    png.clear();
    return false;
  }
  return true;
}

}  // namespace render
