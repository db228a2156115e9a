#pragma once
// The text runs of an interpreted printout, flattened over its pages, for the
// interpreter tests to compare with what they expect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/page_model.h"

namespace render_test {

struct Run {
  int page;  // 1 for the first sheet
  int32_t x, y;
  std::string text;
  int32_t advance;
  bool bold = false, underline = false, italic = false;
};

inline std::vector<Run> runs_of(const render::Document& doc) {
  std::vector<Run> out;
  for (size_t p = 0; p < doc.pages.size(); ++p)
    for (const auto& r : doc.pages[p].text)
      out.push_back(
          {static_cast<int>(p + 1), r.x, r.y, r.text, r.advance, r.bold, r.underline, r.italic});
  return out;
}

inline std::string describe(const Run& r) {
  return "p" + std::to_string(r.page) + " x=" + std::to_string(r.x) + " y=" + std::to_string(r.y) +
         " a=" + std::to_string(r.advance) + (r.bold ? " bold" : "") +
         (r.underline ? " under" : "") + (r.italic ? " italic" : "") + " '" + r.text + "'";
}

// One run a line.
inline std::string describe(const std::vector<Run>& runs) {
  std::string s;
  for (const auto& r : runs) s += describe(r) + "\n";
  return s;
}

// Checks that DOC holds exactly the runs EXPECTED, in order; WHAT names the case.
// False when the number of runs is wrong (the runs are not compared then).
inline bool expect_runs(const char* what, const render::Document& doc,
                        const std::vector<Run>& expected) {
  const auto got = runs_of(doc);
  EXPECT_EQ(got.size(), expected.size()) << what << "\n" << describe(got);
  if (got.size() != expected.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    const Run& g = got[i];
    const Run& e = expected[i];
    EXPECT_TRUE(g.page == e.page && g.x == e.x && g.y == e.y && g.text == e.text &&
                g.advance == e.advance && g.bold == e.bold && g.underline == e.underline &&
                g.italic == e.italic)
        << what << ": run " << i << "\n got  " << describe(g) << "\n want " << describe(e);
  }
  return true;
}

}  // namespace render_test
