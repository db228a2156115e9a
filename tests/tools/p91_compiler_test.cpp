// The print-file compiler: what it refuses at build time, the bytes a picture row
// compiles to in each section, the reader's view of damaged bytes, dumps that compile
// back to the same bytes, and form layouts expanded into their three outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "p91/checks.h"
#include "p91/dump.h"
#include "p91/layout.h"
#include "p91/source.h"

namespace {

// Forms for the checks: the PA-40 with its name fields and a few amounts, and
// Schedules A and B with a payer name and an amount each.
p91::FormSet fixture_forms() {
  p91::FormSet s;
  std::vector<p91::FormField> pa40 = {{'A', 25}, {'A', 20}, {'A', 11}, {'A', 20}, {'A', 25},
                                      {'A', 20}, {'A', 11}, {'A', 20}, {'A', 12}, {'A', 35},
                                      {'A', 25}, {'A', 2},  {'A', 10}, {'B', 1},  {'$', 11},
                                      {'X', 8},  {'Y', 1}};
  s.fields[1] = pa40;
  s.fields[2] = {{'A', 30}, {'$', 11}};
  s.fields[3] = {{'A', 30}, {'$', 11}};
  s.fields[4] = {{'$', 10}};
  s.fields[5] = {{'B', 1}};
  s.fields[6] = {{'Y', 1}};
  s.fields[8] = {{'B', 1}};
  s.field_names[1] = {{"FirstName", 0}, {"TotalTax", 14}};
  const char* names[] = {"PASCRN", "PA40", "PAA",  "PAB",  "PAD",   "PAG",
                         "PASP",   "PAUE", "PAU2", "PADC", "PASPW", "PASTM"};
  for (int k = 0; k < 12; ++k)
    s.catalogue.push_back({names[k], "Form " + std::to_string(k), "0", 1, 0});
  return s;
}

struct Compiled {
  bool ok = false;
  std::string bytes;
  std::string errors;
};

Compiled compile(const std::string& source) {
  Compiled c;
  s91::Diagnostics d;
  p91::PrintFile pf;
  c.ok = p91::parse_print_source("t.txt", source, pf, d) &&
         p91::check_print_file(pf, fixture_forms(), d);
  c.bytes = p91::write_print_file(pf);
  c.errors = d.text();
  return c;
}

std::string b(std::initializer_list<int> bytes) {
  std::string s;
  for (int v : bytes) s.push_back(static_cast<char>(v));
  return s;
}

struct Refusal {
  const char* what;
  std::string source;
  const char* message;  // part of the refusal
};

TEST(P91Compiler, RefusesWhatWouldPrintWrongOrReadOtherwise) {
  const std::string pa40 = "print PA40\nsection 1\npage 1\n";
  const std::vector<Refusal> cases = {
      {"amount narrower than its separators",
       pa40 + " 1|  [14" + std::string(8, ' ') + "]\nend page\n",
       "prints up to 13 characters; its placement has 12"},
      {"whole dollars need their separator", pa40 + " 1|  [15    ]\nend page\n", "prints up to 9"},
      {"text as wide as the screen field",
       pa40 + " 1|  [9" + std::string(31, ' ') + "]\nend page\n",
       "prints up to 35 characters; its placement has 34"},
      {"field past the form's last", pa40 + " 1|  [17 ]\nend page\n",
       "field 17 does not exist on form 1"},
      {"check mark of a missing field", pa40 + " 1|  [40=1]\nend page\n",
       "field 40 does not exist"},
      {"unknown symbol", pa40 + " 1|  [$NAMES     ]\nend page\n", "unknown symbol \"NAMES\""},
      {"name symbol cut before the line end",
       pa40 + " 1|  [$NAME                    ] x\nend page\n", "NAME prints up to 96"},
      {"text symbol as zero-width markup", pa40 + " 1|  {$SSN}\nend page\n",
       "place it with [$SSN]"},
      {"row wider than 80 columns", pa40 + " 1|" + std::string(81, 'x') + "\nend page\n",
       "81 columns wide"},
      {"page longer than 57 lines", pa40 + "58|  x\nend page\n", "58 lines"},
      {"graphic page longer than 114 steps",
       "print DOTPA40\nsection 4\npage 1\n115|  x\nend page\n", "115 steps"},
      {"rows out of order", pa40 + " 5|  x\n 4|  y\nend page\n", "rows count up"},
      {"word-code character", pa40 + " 1|  caf\u00e9\nend page\n", "word code"},
      {"opcode character", pa40 + " 1|  \u2584\nend page\n", "opcode"},
      {"section marker in a row", pa40 + " 1|  a//b\nend page\n", "section marker"},
      {"slash before a section marker", "print PA40\nsection 1\ntext \"a/\"\nsection 2\n",
       "read differently"},
      {"slash operand before a slash", pa40 + "goto 47\ntext \"/x\"\nend page\n",
       "would be read as a section marker while another section"},
      {"opcode byte in a text", pa40 + "text \"\\xE5\"\nend page\n", "opcode"},
      {"name holding the end mark", pa40 + "symbol \"A*B\"\nend page\n", "cannot hold \"*\""},
      {"field on a combined page before its form is named",
       "print PAABDG\nsection 1\npage 1\n 1|  [1            ]\nend page\n",
       "before a symbol names its form"},
      {"Data Only page starts on the printed form again",
       "print PAABDG\nsection 2\npage 1\n 1|  {$A}[1            ]\nend page\npage 2\n"
       " 1|  [1            ]\nend page\n",
       "before a symbol names its form"},
      {"Data Only placement in column 1",
       "print PA40\nsection 2\npage 1\n 1|[0                        ]\nend page\n",
       "column 3 or later"},
      {"graphic section in the plain file", "print PA40\nsection 4\n", "sections 1 and 2 only"},
      {"draft section in the DOT file", "print DOTPA40\nsection 1\n", "section 4 only"},
      {"name no form prints through", "print PAXY\nsection 1\n", "no form prints through"},
      {"laser image outside section 2", pa40 + "image PA401\nend page\n", "section 2"},
      {"bytes before the first section", "print PA40\ntext \"x\"\n", "begins with a section"},
      {"unknown markup", pa40 + " 1|  {boldface}x\nend page\n", "unknown markup"},
      {"code no opcode sends", pa40 + "code H\nend page\n", "no control code"},
      {"unknown control code", pa40 + "code wide\nend page\n", "no control code"},
      {"tag placed but not used", pa40 + " 1|  x\nplace a 13=1\nend page\n",
       "placed but not in a row"},
      {"undeclared tag", pa40 + " 1|  [a]\nend page\n", "neither a field number"},
      {"unknown field name", pa40 + " 1|  [t          ]\nplace t TotalTaxes\nend page\n",
       "no field is named \"TotalTaxes\" on form 1"},
      {"named field narrower than its amount", pa40 + " 1|  [t    ]\nplace t TotalTax\nend page\n",
       "field 14 of form 1"},
  };
  for (const Refusal& c : cases) {
    Compiled r = compile(c.source);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ":\n" << r.errors;
  }
}

TEST(P91Compiler, AcceptsPlacementsAsWideAsWhatPrints) {
  const std::string pa40 = "print PA40\nsection 1\npage 1\n";
  for (const std::string& row :
       {std::string(" 1|  [14           ]"), std::string(" 1|  [15      ]"),
        std::string(" 1|  [16 ]"), std::string(" 1|  [13]"),
        std::string(" 1|  [$SSN       ] [$CITY") + std::string(35, ' ') + "]",
        " 1|" + std::string(30, ' ') + "[$NAME" + std::string(43, ' ') + "]"}) {
    Compiled r = compile(pa40 + row + "\nend page\n");
    EXPECT_TRUE(r.ok) << row << "\n" << r.errors;
  }
}

TEST(P91Compiler, RowsCompileToTheirSectionsColumnMoves) {
  struct Case {
    const char* what;
    std::string source;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      // Draft: text from column 1, a long gap by goto, a placement, the page end prints
      // the last line.
      {"draft", "print PA40\npack off\nsection 1\npage 1\n 1|ab   cd [2          ]\nend page\n",
       b({'/', '/', '1', 228, '1', 'a', 'b', 223, 6, 'c', 'd', ' ', 225, 2, 240})},
      // Draft: short gaps are blanks; the row after a placement needs a goto; a
      // skipped row is a blank line.
      {"draft lines", "print PA40\npack off\nsection 1\npage 1\n 1|a b[13]x\n 3|  tax\nend page\n",
       b({'/', '/', '1', 228, '1', 'a', ' ', 'b', 225, 13, 223,
          8,   'x', 221, 221, ' ', ' ', 't', 'a', 'x', 240})},
      // Packing words of the word table and runs of equal characters.
      {"packed", "print PA40\nsection 1\npage 1\n 1|tax -----\nend page\n",
       b({'/', '/', '1', 228, '1', 131, ' ', 242, '-', 4, 240})},
      // Data Only: every row begins with a goto, so the column offsets apply.
      {"data", "print PA40\nsection 2\npage 1\nimage PA401\n 2|   [13]\nend page\n",
       b({'/', '/', '2', 228, '1', 244, 'P', 'A', '4', '0', '1', '*', 221, 223, 4, 225, 13, 240})},
      // Graphic: blanks are sent as they are, long runs as repeats; after a placement a
      // goto (carriage return and blanks).
      {"graphic",
       "print DOTPA40\npack off\nsection 4\npage 1\n 1|\u2502     [13]\u2502\nend page\n",
       b({'/', '/', '4', 228, '1', 0xB3, 242, ' ', 4, 225, 13, 223, 11, 0xB3, 240})},
      // Codes take no column; an underlined stretch repeats its blanks.
      {"codes",
       "print PA40\npack off\nsection 1\npage 1\n 1|{bold}A{/bold} {u}    {/u}\nend page\n",
       b({'/', '/', '1', 228, '1', 231, 'A', 232, ' ', 238, 242, ' ', 3, 239, 240})},
      // A field placed by its name in the form's source.
      {"named",
       "print PA40\npack off\nsection 1\npage 1\n 1|[t          ]\nplace t TotalTax\nend page\n",
       b({'/', '/', '1', 228, '1', 225, 14, 240})},
      // Combined page: the switch symbol names the form; a tag declared by place.
      {"switch", "print PAABDG\npack off\nsection 1\npage 1\n 1|{$A}[a]\nplace a 0=X\nend page\n",
       b({'/', '/', '1', 228, '1', 227, 'A', '*', 226, 0, 'X', 'X', 240})},
  };
  for (const Case& c : cases) {
    Compiled r = compile(c.source);
    EXPECT_TRUE(r.ok) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.bytes, c.bytes) << c.what;
  }
}

TEST(P91Reader, DamagedBytesReadWithoutOverrunAndDumpBackToThemselves) {
  const std::vector<std::string> inputs = {
      b({'/', '/', '1', 228, '1', 'a', '/', 'b', 221, 240}),
      b({'x', 'y', '/', '/', '2', 225}),            // bytes before a marker, cut operand
      b({'/', '/', '4', 226, 3, 'X'}),              // check mark cut off
      b({'/', '/', '1', 227, 'N', 'A', 'M', 'E'}),  // name without its end
      b({'/', '/'}),                                // marker without its mode
      b({'/', '/', '9', 130, 169, 170, 175, 176, 219, 222, 245, 255, '/'}),
      b({'/', '/', '1', 242, '"', 255, 223, 47, '/', 'x', 244, '\\', '*'}),
      b({'/', '/', '1', 228, 0, 227, '*', 226, 0, 0, 0}),
      b({'/', '/', 255}),                                     // a mode byte above 127
      b({'/', '/', 200, 'a', 221}),                           // ... and what follows it
      b({'/', '/', 0, 'a', 225, 1}),                          // mode byte 0, then a section's items
      b({'/', '/', '#'}),                                     // "#" begins a source comment
      b({'/', '/', '1', 242, '#', 32}),                       // ... as a repeated character
      b({'/', '/', '1', 228, '#', 226, 1, '#', '#'}),         // ... as a page or check character
      b({'/', '/', '1', 227, '#', 'x', '*', 244, '#', '*'}),  // ... leading a name
      b({'/', '/', '1', 228, '1', 227, 'A', '\n', 'B', '*'}),  // a line end in a symbol name
      b({'/', '/', '1', 228, '1', 242, '\n', 3, 242, 0, 1}),   // ... and a repeated line end
  };
  for (const std::string& in : inputs) {
    std::vector<p91::Item> items = p91::read_print_file(in);
    p91::PrintFile again;
    s91::Diagnostics d;
    std::string source = p91::dump_print_file("PA40", items);
    EXPECT_TRUE(p91::parse_print_source("dump", source, again, d)) << d.text() << source;
    EXPECT_EQ(p91::write_print_file(again), in) << source;
  }
  // A cut operand ends as raw bytes; the text before it is whole.
  std::vector<p91::Item> items = p91::read_print_file(b({'/', '/', '1', 'a', '/', 'b', 223}));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].bytes, "a/b");
  EXPECT_EQ(items[2].kind, p91::Kind::Raw);
}

TEST(P91Layout, OneLayoutGivesDraftDataGraphicAndImageOnOneGrid) {
  const std::string src =
      "layout PAA\n"
      "page\n"
      "  1|  {$A}\u250c\u2500\u2500\u2510 Name [0                            ]\n"
      "  2|  \u2502  \u2502 Paid [1            ]\n"
      "  3|  \u2514\u2500\u2500\u2518\n"
      "shade 2,4 2,5 20\n";
  std::vector<p91::Layout> layouts;
  s91::Diagnostics d;
  ASSERT_TRUE(p91::parse_layouts("l.txt", src, layouts, d)) << d.text();
  p91::LayoutOutput out;
  ASSERT_TRUE(p91::expand_layout(layouts[0], layouts, out, d)) << d.text();
  // Draft: line drawing as plain characters, everything else as it is.
  EXPECT_NE(out.print_source.find("  1|  {$A}+--+ Name [0"), std::string::npos) << out.print_source;
  EXPECT_NE(out.print_source.find("  2|  |  | Paid [1"), std::string::npos);
  // Data Only: the image first, then the placements alone at the same columns.
  size_t data = out.print_source.find("section 2");
  ASSERT_NE(data, std::string::npos);
  EXPECT_NE(out.print_source.find("image PAA1\n  1|  {$A}          [0", data), std::string::npos)
      << out.print_source;
  EXPECT_EQ(out.print_source.find("Name", data), std::string::npos);
  // Graphic: rows on odd steps, the vertical lines carried on the even ones, shading.
  EXPECT_NE(out.graphic_source.find("code boxes\ncode halfline\n"), std::string::npos);
  EXPECT_NE(out.graphic_source.find("  2|  \u2502  \u2502\n"), std::string::npos)
      << out.graphic_source;
  EXPECT_NE(out.graphic_source.find("  3|  \u2502\u2591\u2591\u2502 Paid"), std::string::npos);
  EXPECT_NE(out.graphic_source.find("\nreset\n"), std::string::npos);
  // Image: one page, cursor kept, a rule for the top line, the caption at its column.
  ASSERT_EQ(out.images.size(), 1u);
  const std::string& pcl = out.images[0].second;
  EXPECT_EQ(pcl.rfind("\x1b&f0S", 0), 0u);
  EXPECT_NE(pcl.find("\x1b&f1S"), std::string::npos);
  EXPECT_NE(pcl.find("\x1b*p" + std::to_string(p91::column_x(8)) + "x" +
                     std::to_string(p91::line_baseline(1)) + "YName"),
            std::string::npos);
  EXPECT_NE(pcl.find("a3b0P"), std::string::npos);   // a single rule
  EXPECT_NE(pcl.find("b20g2P"), std::string::npos);  // the shaded band
  // Both sources compile and pass the checks.
  for (const std::string& s : {out.print_source, out.graphic_source}) {
    p91::PrintFile pf;
    EXPECT_TRUE(p91::parse_print_source("gen", s, pf, d) &&
                p91::check_print_file(pf, fixture_forms(), d))
        << d.text() << s;
  }
}

// The rectangles of a laser image: ESC*p{x}x{y}Y then ESC*c{w}a{h}b.
struct Rect {
  int x, y, w, h;
};
std::vector<Rect> rects_of(const std::string& pcl) {
  std::vector<Rect> out;
  int x = 0, y = 0;
  for (size_t i = pcl.find('\x1b'); i != std::string::npos; i = pcl.find('\x1b', i + 1)) {
    if (pcl.compare(i + 1, 2, "*p") == 0) {
      x = std::stoi(pcl.substr(i + 3));
      y = std::stoi(pcl.substr(pcl.find('x', i + 3) + 1));
    } else if (pcl.compare(i + 1, 2, "*c") == 0) {
      const int w = std::stoi(pcl.substr(i + 3));
      const int h = std::stoi(pcl.substr(pcl.find('a', i + 3) + 1));
      out.push_back({x, y, w, h});
    }
  }
  return out;
}

// A value's line, an underlined stretch and a check box end right under their row's
// letters, clear of the next row's captions (their tallest letters rise 38 dots above
// their baseline); a note the program writes in ("See Statement") gets no line.
TEST(P91Layout, RulesUnderValuesStayClearOfTheNextRow) {
  const std::string src =
      "layout PAA\n"
      "page\n"
      "  1|  Paid [1            ]  {u}Signed{/u}  [16=1]\n"
      "  2|  Filers here\n"
      "  4|  {$D}See [$WS1       ]\n";
  std::vector<p91::Layout> layouts;
  s91::Diagnostics d;
  ASSERT_TRUE(p91::parse_layouts("l.txt", src, layouts, d)) << d.text();
  p91::LayoutOutput out;
  ASSERT_TRUE(p91::expand_layout(layouts[0], layouts, out, d)) << d.text();
  ASSERT_EQ(out.images.size(), 1u);
  const int base = p91::line_baseline(1), next_top = p91::line_baseline(2) - 38;
  int under_row_1 = 0;
  for (const Rect& r : rects_of(out.images[0].second)) {
    EXPECT_LT(r.y, p91::line_baseline(3)) << "a line under row 4's note at " << r.y;
    if (r.y > base - 45 && r.y < base + 45) {
      EXPECT_LE(r.y + r.h, base + 5)
          << "a rule of row 1 ends " << r.y + r.h - base << " dots under its baseline";
      EXPECT_LT(r.y + r.h, next_top - 6);
      if (r.h == 2 && r.y > base) ++under_row_1;
    }
  }
  EXPECT_EQ(under_row_1, 3);  // the value's line, the underline, the check box's bottom
}

TEST(P91Layout, RefusesRowsTheLaserGridCannotHold) {
  const std::vector<Refusal> cases = {
      {"column 1", "layout PAA\npage\n  1|x\n", "begin in column 3"},
      {"row past the page", "layout PAA\npage\n 58|  x\n", "past the 57 lines"},
      {"row twice", "layout PAA\npage\n  1|  x\n  1|  y\n", "given twice"},
      {"not ASCII", "layout PAA\npage\n  1|  \u00a7\n", "plain ASCII"},
      {"unknown part", "layout PAA\npage\nuse NOPE at 3\n", "no part \"NOPE\""},
      {"bad shade", "layout PAA\npage\nshade 1,1 2,80 10\n", "columns 3 to 80"},
  };
  for (const Refusal& c : cases) {
    std::vector<p91::Layout> layouts;
    s91::Diagnostics d;
    p91::LayoutOutput out;
    bool ok = p91::parse_layouts("l.txt", c.source, layouts, d) &&
              p91::expand_layout(layouts[0], layouts, out, d);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(d.text().find(c.message), std::string::npos) << c.what << ":\n" << d.text();
  }
}

TEST(P91Checks, EveryFormNeedsItsPrintFilesUnderDistinctDosNames) {
  p91::FormSet forms = fixture_forms();
  std::vector<std::string> all = {"PAABDG", "DOTPAABDG", "PAUE2SP", "DOTPAUE2SP"};
  for (size_t k = 1; k < forms.catalogue.size(); ++k) {
    all.push_back(forms.catalogue[k].name);
    all.push_back("DOT" + forms.catalogue[k].name);
  }
  s91::Diagnostics d;
  EXPECT_TRUE(p91::check_print_set(all, forms, d, "set")) << d.text();
  // A missing graphic file.
  std::vector<std::string> some(all.begin(), all.end() - 1);
  s91::Diagnostics d2;
  EXPECT_FALSE(p91::check_print_set(some, forms, d2, "set"));
  EXPECT_NE(d2.text().find("DOTPASTM is missing"), std::string::npos) << d2.text();
  // Schedule UE2 named PAUE2: its graphic file is the combined page's DOTPAUE2.
  forms.catalogue[8].name = "PAUE2";
  all.push_back("PAUE2");
  all.push_back("DOTPAUE2");
  s91::Diagnostics d3;
  EXPECT_FALSE(p91::check_print_set(all, forms, d3, "set"));
  EXPECT_NE(d3.text().find("same DOS file DOTPAUE2.P91"), std::string::npos) << d3.text();
}

}  // namespace
