/*
 * Turns the text of form layouts into print-file sources and PCL page images. parse_layouts reads
 * the lines one by one into Layout records, and expand_layout later takes one of these, with the
 * whole list to find its parts in. Each page first goes through resolve, which merges the parts
 * into one sorted list of rows. The merged pages are then checked, and output is built only when
 * the checks add no message. From the same rows come the Draft, Data Only and Graphic text, while
 * laser_image draws the page in dots.
 */
#include "p91/layout.h"

#include <algorithm>
#include <map>

#include "common/source_text.h"
#include "p91/format.h"
#include "s91/cp437.h"

namespace p91 {

namespace {

constexpr unsigned char kShadeByte = 0xB0;  // light shade, for shaded bands on dot matrix

// Numbers in layouts have at most five digits.
bool parse_int(std::string_view s, int& v) {
  return tools::parse_int(s, v, 5);
}

// Splits on blanks only, so a tab stays inside its word. Runs of blanks count as one.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    // Blanks at the end of the line leave j equal to i, which must not add an empty word.
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Reads "5,10" as a = 5 and b = 10. Without a comma it returns false and leaves both untouched.
bool pair_of(const std::string& s, int& a, int& b) {
  size_t comma = s.find(',');
  return comma != std::string::npos && parse_int(s.substr(0, comma), a) &&
         parse_int(s.substr(comma + 1), b);
}

}  // namespace

// Returns true only when this call added nothing to diags, which may already hold messages from
// before. After an error it goes on with the next line, so one call reports as many errors as it
// can, and out may then hold half-read layouts.
bool parse_layouts(const std::string& file, std::string_view text, std::vector<Layout>& out,
                   s91::Diagnostics& diags) {
  const size_t before = diags.size();
  // The layout or part that lines now belong to; null before the first one and after "end part".
  Layout* cur = nullptr;
  bool part_open = false;
  int line_no = 0;
  for (std::string_view line : tools::source_lines(text)) {
    ++line_no;
    auto err = [&](const std::string& m) { diags.error(file, line_no, m); };
    LayoutRow r;
    std::string_view rest;
    // Picture rows are tried before anything else, so the text of a row is never taken for a
    // keyword or a "#" comment.
    if (tools::picture_row(line, r.number, rest, 5)) {
      if (!cur || cur->pages.empty()) {
        err("a row outside a page");
        continue;
      }
      r.line = line_no;
      std::string why;
      if (!parse_row(rest, r.tokens, why)) {
        err(why);
        continue;
      }
      cur->pages.back().rows.push_back(r);
      continue;
    }
    size_t p = 0;
    while (p < line.size() && line[p] == ' ') ++p;
    // Past this test the line has a character that is not a blank, so w has at least one word and
    // w[0] below exists.
    if (p >= line.size() || line[p] == '#') continue;
    std::vector<std::string> w = words(line.substr(p));
    if (w[0] == "layout" || w[0] == "part") {
      if (w.size() != 2) {
        err(w[0] + " NAME");
        continue;
      }
      if (part_open) err("the part before has no \"end part\"");
      out.push_back({});
      // The push_back may move the layouts already in out, so the pointer is taken anew after each
      // one and never kept across it.
      cur = &out.back();
      cur->name = w[1];
      cur->is_part = w[0] == "part";
      cur->file = file;
      cur->line = line_no;
      part_open = cur->is_part;
      // A part gets its single page here. Its rows can then follow at once without a "page" line,
      // and resolve can rely on pages[0].
      if (cur->is_part) cur->pages.push_back({});
      continue;
    }
    if (w[0] == "end" && w.size() == 2 && w[1] == "part") {
      if (!part_open) err("\"end part\" without a part");
      part_open = false;
      // Lines after "end part" must not fall into the closed part; a new "layout" or "part" has to
      // come first.
      cur = nullptr;
      continue;
    }
    if (!cur) {
      err("the source begins with \"layout NAME\" or \"part NAME\"");
      continue;
    }
    if (w[0] == "page") {
      if (cur->is_part) {
        err("a part is one stretch of rows; it has no pages");
        continue;
      }
      cur->pages.push_back({});
      cur->pages.back().line = line_no;
      continue;
    }
    if (cur->pages.empty()) {
      err("\"" + w[0] + "\" belongs to a page");
      continue;
    }
    LayoutPage& pg = cur->pages.back();
    if (w[0] == "place" && w.size() == 3) {
      pg.places.push_back({w[1], w[2], line_no});
    } else if (w[0] == "use" && w.size() == 4 && w[2] == "at") {
      LayoutUse u{w[1], 1, line_no};
      if (!parse_int(w[3], u.at) || u.at < 1) err("use PART at ROW");
      pg.uses.push_back(u);
    } else if (w[0] == "shade" && (w.size() == 3 || w.size() == 4)) {
      LayoutShade s;
      s.line = line_no;
      // The numbers are parsed before they are compared, and the first failure ends the test.
      // Without a fourth word, percent keeps its default of 10. Both corners belong to the shade,
      // so a single cell such as "5,10 5,10" is valid.
      if (!pair_of(w[1], s.top, s.left) || !pair_of(w[2], s.bottom, s.right) ||
          (w.size() == 4 && !parse_int(w[3], s.percent)) || s.bottom < s.top || s.right < s.left ||
          s.left < kFirstDataColumn || s.right > kLineColumns || s.percent < 1 || s.percent > 100)
        err("shade TOP,LEFT BOTTOM,RIGHT [PERCENT]: rows top to bottom, columns 3 to 80");
      else
        pg.shades.push_back(s);
    } else {
      err("unknown layout line \"" + w[0] + "\" (page, rows, place, use, shade)");
    }
  }
  if (part_open) diags.error(file, line_no, "the last part has no \"end part\"");
  return diags.size() == before;
}

namespace {

// A layout page with its parts put in, rows in order.
bool resolve(const Layout& l, const LayoutPage& in, const std::vector<Layout>& all, LayoutPage& out,
             s91::Diagnostics& diags, int depth) {
  out.rows.insert(out.rows.end(), in.rows.begin(), in.rows.end());
  out.places.insert(out.places.end(), in.places.begin(), in.places.end());
  out.shades.insert(out.shades.end(), in.shades.begin(), in.shades.end());
  for (const LayoutUse& u : in.uses) {
    const Layout* part = nullptr;
    // The search does not stop at the first match, so of two parts with one name the later one
    // counts.
    for (const Layout& c : all)
      if (c.is_part && c.name == u.part) part = &c;
    // A page starts at depth 0 and each part adds one, so parts can nest five deep. The limit also
    // ends the recursion when a part uses itself, directly or through another.
    if (!part || depth > 4) {
      diags.error(l.file, u.line, part ? "parts nest too deep" : "no part \"" + u.part + "\"");
      return false;
    }
    LayoutPage sub;
    if (!resolve(*part, part->pages[0], all, sub, diags, depth + 1)) return false;
    for (LayoutRow r : sub.rows) {
      // Row 1 of the part lands on the row named in "use": with at = 10, row 3 becomes 12. Shades
      // move by the same amount.
      r.number += u.at - 1;
      out.rows.push_back(r);
    }
    // Places have no row and are taken over as they are, so the tags of a page and its parts share
    // one set of names.
    out.places.insert(out.places.end(), sub.places.begin(), sub.places.end());
    for (LayoutShade s : sub.shades) {
      s.top += u.at - 1;
      s.bottom += u.at - 1;
      out.shades.push_back(s);
    }
  }
  // Sorting brings rows with the same number next to each other, which the duplicate check in
  // expand_layout needs. Stable order keeps the page's own row ahead of a part's.
  std::stable_sort(out.rows.begin(), out.rows.end(),
                   [](const LayoutRow& a, const LayoutRow& b) { return a.number < b.number; });
  return true;
}

bool shaded(const LayoutPage& pg, int row, int column) {
  for (const LayoutShade& s : pg.shades)
    if (row >= s.top && row <= s.bottom && column >= s.left && column <= s.right) return true;
  return false;
}

std::string places_text(const LayoutPage& pg) {
  std::string out;
  for (const LayoutPlace& p : pg.places) out += "place " + p.tag + " " + p.what + "\n";
  return out;
}

// Pads the number to three places so that the bars line up: 7 gives "  7|" and 113 gives "113|".
std::string row_line(int number, const std::string& text) {
  std::string n = std::to_string(number);
  return std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n + "|" + text + "\n";
}

// PCL for one laser form image page.
class Pcl {
 public:
  void esc(const std::string& s) { out_ += "\x1b" + s; }
  void move(int x, int y) { esc("*p" + std::to_string(x) + "x" + std::to_string(y) + "Y"); }
  // Fills from the upper left corner, where move puts the cursor. A shade_percent above 0 gives a
  // grey fill of that percentage, 0 a solid black one. Empty or negative sizes draw nothing.
  void rect(int x, int y, int w, int h, int shade_percent) {
    if (w <= 0 || h <= 0) return;
    move(x, y);
    esc("*c" + std::to_string(w) + "a" + std::to_string(h) + "b" +
        (shade_percent > 0 ? std::to_string(shade_percent) + "g2P" : "0P"));
  }
  void text(int x, int y, const std::string& t) {
    move(x, y);
    out_ += t;
  }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Hairlines (under a value, under an underlined stretch, a check box's bottom) begin
// this many dots under the baseline: right under the letters, as a typed underline,
// and clear of the next line, whose tallest letters rise 38 dots above its baseline
// 50 dots further down.
constexpr int kUnderBaseline = 2;

constexpr const char* kCourier = "(s0p10h12v0s0b3T";  // Courier 12 point, 10 characters an inch

// Draws shades first, then rules, then captions, so that lines and letters lie on top of the grey.
// Relies on the checks of expand_layout for rows and characters.
std::string laser_image(const LayoutPage& pg) {
  Pcl pcl;
  pcl.esc("&f0S");  // keep the cursor where the page put it
  pcl.esc(kCourier);
  for (const LayoutShade& s : pg.shades) {
    // One row's band is 50 dots high, just the line distance, so bands of neighbouring rows meet
    // without a gap: row 1 covers 88 to 138 and row 2 starts at 138.
    int top = line_baseline(s.top) - 37, bottom = line_baseline(s.bottom) + 13;
    pcl.rect(column_x(s.left), top, column_x(s.right + 1) - column_x(s.left), bottom - top,
             s.percent);
  }
  // Rules: the arms of the line-drawing characters, joined into runs.
  struct Seg {
    // A stretch along a line, in dots; the line's other coordinate is the key of the map that
    // holds it.
    int from, to, thick;
  };
  std::map<int, std::vector<Seg>> across;  // by y
  std::map<int, std::vector<Seg>> down;    // by x
  // An arm of 2 is a double line, drawn as one line of double thickness instead of two thin ones.
  auto thick = [](int arm) { return arm == 2 ? 6 : 3; };
  for (const LayoutRow& r : pg.rows) {
    // Rules run through ym, the middle of the cell. Vertical arms reach 25 dots up and down from
    // it, so those of one row end exactly where the next row's begin.
    int yb = line_baseline(r.number), ym = yb - 12;
    for (const RowToken& t : r.tokens) {
      Arms a;
      if (t.kind == RowToken::Place) {
        std::string what = t.text;
        // The token's text may be a tag that a "place" line explains; without such a line the text
        // itself is what is placed. The last line for a tag counts.
        for (const LayoutPlace& p : pg.places)
          if (p.tag == t.text) what = p.what;
        if (what.find('=') != std::string::npos) {
          // a check mark: a small box around the column its "X" prints in
          int x0 = std::max(0, column_x(t.column) - 4), y0 = yb + kUnderBaseline - 40;
          pcl.rect(x0, y0, 36, 2, 0);
          pcl.rect(x0, y0 + 40, 36, 2, 0);
          pcl.rect(x0, y0, 2, 42, 0);
          pcl.rect(x0 + 34, y0, 2, 42, 0);
          continue;
        }
        // A note the program writes in when it applies ("See Statement") is no entry
        // of the filer's: it gets no line.
        if (what == "$WS1") continue;
        // the value's line: a hairline under its columns
        across[yb + kUnderBaseline + 1].push_back(
            {column_x(t.column), column_x(t.column + t.span) - 6, 2});
        continue;
      }
      if (t.kind != RowToken::Char || !box_arms(t.byte, a)) continue;
      int x0 = column_x(t.column), xm = x0 + kDotsPerColumn / 2, x1 = x0 + kDotsPerColumn;
      // Each arm covers half a cell. A plain horizontal character in column 10 gives 210 to 225
      // and 225 to 240, which draw joins with its neighbours.
      if (a.left) across[ym].push_back({x0, xm, thick(a.left)});
      if (a.right) across[ym].push_back({xm, x1, thick(a.right)});
      if (a.up) down[xm].push_back({ym - kDotsPerLine / 2, ym, thick(a.up)});
      if (a.down) down[xm].push_back({ym, ym + kDotsPerLine / 2, thick(a.down)});
    }
  }
  auto draw = [&](std::map<int, std::vector<Seg>>& runs, bool horizontal) {
    for (auto& [at, segs] : runs) {
      // Sorted by thickness and then by start, segments that can be joined follow each other, and
      // one pass finds the runs.
      std::sort(segs.begin(), segs.end(), [](const Seg& a, const Seg& b) {
        return a.thick != b.thick ? a.thick < b.thick : a.from < b.from;
      });
      for (size_t i = 0; i < segs.size();) {
        Seg s = segs[i++];
        // Segments that touch or overlap are joined, but only at equal thickness. The end is a
        // maximum because a later segment can lie wholly inside the run.
        while (i < segs.size() && segs[i].thick == s.thick && segs[i].from <= s.to)
          s.to = std::max(s.to, segs[i++].to);
        int t = s.thick, half = t / 2;
        if (horizontal)
          pcl.rect(s.from - (s.from > 0 ? half : 0), at - half, s.to - s.from + t, t, 0);
        else
          pcl.rect(at - half, s.from - half, t, s.to - s.from + t, 0);
      }
    }
  };
  draw(across, true);
  draw(down, false);
  // Captions: the text runs of every row, bold where the row says so.
  for (const LayoutRow& r : pg.rows) {
    bool bold = false;
    std::string run;
    int run_column = 0;
    // Prints the gathered text at the column of its first character and empties the run; does
    // nothing when only blanks are left.
    auto flush = [&]() {
      while (!run.empty() && run.back() == ' ') run.pop_back();
      if (!run.empty()) pcl.text(column_x(run_column), line_baseline(r.number), run);
      run.clear();
    };
    int underline_from = 0;
    for (const RowToken& t : r.tokens) {
      Arms a;
      if (t.kind == RowToken::Zero) {
        unsigned char op = code_by_name(t.text);
        // Columns count from 1, so 0 means that no underline is open. The line is drawn at the
        // closing code: on at column 10 and off at 15 gives 150 dots, five columns.
        if (op == kUnderlineOn) underline_from = t.column;
        if (op == kUnderlineOff && underline_from > 0) {
          int x = column_x(underline_from);
          pcl.rect(x, line_baseline(r.number) + kUnderBaseline, column_x(t.column) - x, 2, 0);
          underline_from = 0;
        }
        if (op == code_by_name("bold") || op == code_by_name("/bold")) {
          // The text gathered so far belongs to the old weight and must go out before the font
          // changes.
          flush();
          bold = op == code_by_name("bold");
          pcl.esc(bold ? "(s3B" : "(s0B");
        }
        continue;
      }
      // A single blank stays in the run, but a leading or second one ends it. Text after a gap, a
      // value or a rule is thus positioned by its own column, not by how far the printer has
      // advanced.
      if (t.kind == RowToken::Place || box_arms(t.byte, a) ||
          (t.byte == ' ' && (run.empty() || run.back() == ' '))) {
        flush();
        continue;
      }
      if (run.empty()) run_column = t.column;
      run += static_cast<char>(t.byte);
    }
    flush();
    // Bold does not carry over to the next row, whose own flag starts as false.
    if (bold) pcl.esc("(s0B");
  }
  pcl.esc(kCourier);
  // Takes back the cursor position saved by "&f0S" at the start.
  pcl.esc("&f1S");
  return pcl.bytes();
}

}  // namespace

// Returns false with out untouched when a part cannot be put in or a check fails. On success it
// replaces both sources but appends to out.images, so out should start empty.
bool expand_layout(const Layout& l, const std::vector<Layout>& all, LayoutOutput& out,
                   s91::Diagnostics& diags) {
  const size_t before = diags.size();
  std::vector<LayoutPage> pages;
  for (const LayoutPage& p : l.pages) {
    LayoutPage r;
    r.line = p.line;
    if (!resolve(l, p, all, r, diags, 0)) return false;
    pages.push_back(r);
  }
  if (pages.empty()) diags.error(l.file, l.line, "a layout has at least one page");
  // The page number is added to the layout's name for the image name; up to 9 it stays a single
  // digit.
  if (pages.size() > 9) diags.error(l.file, l.line, "a layout has at most 9 pages");
  // Layout rows: within the page, no two the same, only ASCII and line drawing,
  // columns 3 to 80 (Laser mode prints two columns further left than Data Only).
  for (const LayoutPage& p : pages) {
    int last = 0;
    for (const LayoutRow& r : p.rows) {
      if (r.number == last)
        diags.error(l.file, r.line, "row " + std::to_string(r.number) + " is given twice");
      if (r.number > kPageLines)
        diags.error(l.file, r.line,
                    "row " + std::to_string(r.number) + " is past the " +
                        std::to_string(kPageLines) + " lines of a page");
      last = r.number;
      for (const RowToken& t : r.tokens) {
        Arms a;
        // Codes without width and blanks may stand in columns 1 and 2, since they print nothing
        // there.
        if (t.kind == RowToken::Zero) continue;
        if (t.kind == RowToken::Char && t.byte == ' ') continue;
        if (t.column < kFirstDataColumn)
          diags.error(l.file, r.line,
                      "layout rows begin in column 3 (Laser mode prints two "
                      "columns further left)");
        if (t.kind == RowToken::Char && !(t.byte >= 32 && t.byte < 127) && !box_arms(t.byte, a))
          diags.error(l.file, r.line,
                      "a layout holds plain ASCII and line-drawing characters only (" +
                          s91::utf8_of(s91::cp437_glyph(t.byte)) + ")");
      }
    }
  }
  // The building below relies on the checks: with at most 57 rows, the doubled row numbers of the
  // Graphic section end at 114, which is kPageSteps.
  if (diags.size() != before) return false;

  std::string draft = "section 1\n", data = "section 2\n", graphic = "section 4\n";
  for (size_t k = 0; k < pages.size(); ++k) {
    const LayoutPage& pg = pages[k];
    const std::string number = std::to_string(k + 1);
    // The "image" line of the Data Only section and the entry in out.images must carry the same
    // name.
    const std::string image = l.name + number;
    draft += "\npage " + number + "\n";
    data += "\npage " + number + "\nimage " + image + "\n";
    graphic += "\npage " + number + "\ncode boxes\ncode halfline\n";
    for (const LayoutRow& r : pg.rows) {
      // Draft: line drawing as plain characters.
      std::vector<RowToken> d = r.tokens, v, g = r.tokens, link;
      for (RowToken& t : d)
        if (t.kind == RowToken::Char) t.byte = static_cast<unsigned char>(box_ascii(t.byte));
      draft += row_line(r.number, row_source(d));
      // Data Only: the placements and the form switches alone.
      for (const RowToken& t : r.tokens)
        if (t.kind == RowToken::Place ||
            (t.kind == RowToken::Zero && !t.text.empty() && t.text[0] == '$'))
          v.push_back(t);
      // A row with neither placements nor form switches is left out; the laser image already shows
      // its captions and rules.
      if (!v.empty()) data += row_line(r.number, row_source(v));
      // Graphic: the row, then a step of 1/12 inch that carries the vertical lines on.
      std::vector<RowToken> filled;
      int column = 1;
      for (const RowToken& t : g) {
        RowToken u = t;
        if (u.kind == RowToken::Char && u.byte == ' ' && shaded(pg, r.number, u.column))
          u.byte = kShadeByte;
        filled.push_back(u);
        // Keeps the first column not yet covered: a placement at column 20 with span 12 leaves 32.
        // Codes without width do not move it.
        if (t.kind != RowToken::Zero) column = t.column + std::max(t.span, 1);
      }
      // Fills the row up to column 80, so that a shade reaches its right edge even where the
      // picture row ends earlier.
      for (; column <= kLineColumns; ++column)
        filled.push_back(
            {RowToken::Char,
             column,
             static_cast<unsigned char>(shaded(pg, r.number, column) ? kShadeByte : ' '),
             {},
             0});
      // A single blank between words stays blank, so that shaded captions read.
      for (size_t i = 1; i + 1 < filled.size(); ++i) {
        RowToken& t = filled[i];
        if (t.kind != RowToken::Char || t.byte != kShadeByte) continue;
        auto letter = [](const RowToken& n) {
          Arms a;
          return n.kind == RowToken::Char && n.byte != ' ' && n.byte != kShadeByte &&
                 !box_arms(n.byte, a);
        };
        size_t before = i - 1, after = i + 1;
        while (before > 0 && filled[before].kind == RowToken::Zero) --before;
        while (after + 1 < filled.size() && filled[after].kind == RowToken::Zero) ++after;
        if (letter(filled[before]) && letter(filled[after])) t.byte = ' ';
      }
      // Each row takes two steps, the text on the odd one and the link on the even one: row 3
      // gives 5 and 6.
      graphic += row_line(2 * r.number - 1, row_source(filled));
      bool any = false;
      for (int c = 1; c <= kLineColumns; ++c) {
        unsigned char b = ' ';
        for (const RowToken& t : r.tokens) {
          Arms a;
          // Only characters with an arm downwards continue into the link, as a double or single
          // vertical line to match.
          if (t.kind == RowToken::Char && t.column == c && box_arms(t.byte, a) && a.down)
            b = a.down == 2 ? 0xBA : 0xB3;
        }
        // The shade goes on between two rows only when both are shaded in this column, so a band
        // does not hang below its last row.
        if (b == ' ' && shaded(pg, r.number, c) && shaded(pg, r.number + 1, c)) b = kShadeByte;
        any = any || b != ' ';
        link.push_back({RowToken::Char, c, b, {}, 0});
      }
      // A link without lines or shade would be blank and is not written.
      if (any) graphic += row_line(2 * r.number, row_source(link));
    }
    std::string places = places_text(pg);
    draft += places + "end page\n";
    data += places + "end page\n";
    // Closes the "code halfline" written at the head of this page.
    graphic += places + "code /halfline\nend page\n";
    out.images.push_back({image, laser_image(pg)});
  }
  graphic += "\nreset\n";
  const std::string head = "# Written by p91c from the layout " + l.name + " (" + l.file + ").\n";
  out.print_source = head + "print " + l.name + "\n\n" + draft + "\n" + data;
  out.graphic_source = head + "print DOT" + l.name + "\n\n" + graphic;
  return true;
}

}  // namespace p91
