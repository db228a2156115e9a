#pragma once
// Form layouts: one description of a printed form, page by page, as it looks on paper,
// from which the compiler writes the form's print file (Draft and Data Only
// sections), its graphic print file (DOT..., section 4) and its laser form images
// (one .HP file per page), so that all of them share one grid.
#include <string>
#include <string_view>
#include <vector>

#include "p91/row.h"
#include "s91/diagnostics.h"

namespace p91 {

struct LayoutRow {
  int number = 0;
  std::vector<RowToken> tokens;
  int line = 0;
};
struct LayoutPlace {
  std::string tag, what;
  int line = 0;
};
struct LayoutShade {
  int top = 0, left = 0, bottom = 0, right = 0, percent = 10;
  int line = 0;
};
struct LayoutUse {
  std::string part;
  int at = 1;
  int line = 0;
};
struct LayoutPage {
  std::vector<LayoutRow> rows;
  std::vector<LayoutPlace> places;
  std::vector<LayoutShade> shades;
  std::vector<LayoutUse> uses;
  int line = 0;
};
struct Layout {
  std::string name;  // "part" blocks have a name and one page
  bool is_part = false;
  std::vector<LayoutPage> pages;
  std::string file;
  int line = 0;
};

bool parse_layouts(const std::string& file, std::string_view text, std::vector<Layout>& out,
                   s91::Diagnostics& diags);

struct LayoutOutput {
  std::string print_source;                                 // NAME: sections 1 and 2
  std::string graphic_source;                               // DOTNAME: section 4
  std::vector<std::pair<std::string, std::string>> images;  // NAMEk and its PCL bytes
};

// Expands one layout (its parts taken from `all`) into its sources and images.
bool expand_layout(const Layout& layout, const std::vector<Layout>& all, LayoutOutput& out,
                   s91::Diagnostics& diags);

// Where a layout cell lies on the laser page, in dots of 1/300 inch from the left
// edge of the printable page and from the top margin: the left edge of column c and
// the baseline of line r as Laser mode prints them.
constexpr int kDotsPerColumn = 30;
constexpr int kDotsPerLine = 50;
constexpr int kFirstBaseline = 125;  // 300 decipoints, where every laser page starts
inline int column_x(int c) {
  return (c - 3) * kDotsPerColumn;
}
inline int line_baseline(int r) {
  return kFirstBaseline + (r - 1) * kDotsPerLine;
}

}  // namespace p91
