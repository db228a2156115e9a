// The shipped tax forms, read back from the built DE91.S91 byte by byte: every form
// must bind to its record layout, keep to the rows and columns the editor uses, leave
// computed lines to the computations, open its schedules on the lines the copies
// chain to, and carry each validation rule where the check can work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "forms/definitions/page.h"
#include "forms/record_layouts.h"
#include "support/test_support.h"

namespace forms {
namespace {

struct ParsedLabel {
  int row = 0;
  int column = 0;
  std::string text;  // stored bytes
};

struct ParsedField {
  int row = 0;
  int column = 0;
  int type = 0;  // low four bits of the type byte
  int width = 0;
  bool is_protected = false;
  int support = 0;  // 0 = none
  bool has_label = false;
  std::string line_label;
  int page = 0;
};

struct ParsedPage {
  int number = 0;
  std::vector<ParsedLabel> labels;
  std::vector<int> fields;  // indexes into ParsedForm::fields
};

struct ParsedForm {
  bool ok = false;
  std::string error;
  std::vector<ParsedPage> pages;
  std::vector<ParsedField> fields;
  size_t label_text_bytes = 0;  // the string block: texts and their terminators
};

int32_t get_le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return static_cast<int32_t>(v);
}

// Reads one definition the way the program's reader does (page, label and field
// records up to "~" or the end of the file), refusing anything it would misread.
ParsedForm parse_definition(const std::string& bytes, size_t at) {
  ParsedForm form;
  auto fail = [&](const std::string& why) {
    form.error = why + " at byte " + std::to_string(at);
    return form;
  };
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  auto read_text = [&](std::string* out) {
    while (at < bytes.size() && byte(at) != 0xFF) out->push_back(bytes[at++]);
    if (at >= bytes.size()) return false;
    ++at;  // FFh
    return true;
  };
  int page = 0;
  form.pages.push_back(ParsedPage{});
  while (at < bytes.size() && byte(at) != 0x7E) {
    const uint8_t first = byte(at);
    if (first == 0x2D) {
      if (at + 1 >= bytes.size()) return fail("page record cut short");
      const int p = byte(at + 1);
      at += 2;
      if (p <= page && !(p == 0 && form.pages.size() == 1 && form.pages[0].labels.empty() &&
                         form.pages[0].fields.empty()))
        return fail("page " + std::to_string(p) + " out of order");
      if (p > 25) return fail("page number over 25");
      while (page < p) form.pages.push_back(ParsedPage{++page, {}, {}});
      continue;
    }
    if (at + 3 > bytes.size()) return fail("record cut short");
    const int row = first, column = byte(at + 1), type = byte(at + 2);
    at += 3;
    if ((type & 0x0F) == 10 || (type & 0x0F) == 11) {
      ParsedLabel label{row, column, {}};
      if (!read_text(&label.text)) return fail("label text without its end");
      form.label_text_bytes += label.text.size() + 1;
      form.pages.back().labels.push_back(label);
      continue;
    }
    if (at + 2 > bytes.size()) return fail("field record cut short");
    ParsedField f;
    f.row = row;
    f.column = column;
    f.type = type & 0x0F;
    f.width = byte(at) & 0x7F;
    f.is_protected = (byte(at) & 0x80) != 0;
    const uint8_t support = byte(at + 1);
    at += 2;
    if (support != 0xFF) {
      f.support = support;
      if (at >= bytes.size()) return fail("field record cut short");
      if (byte(at) == 0xFF) {
        ++at;
      } else {
        f.has_label = true;
        if (!read_text(&f.line_label)) return fail("line label without its end");
      }
    }
    f.page = page;
    form.pages.back().fields.push_back(static_cast<int>(form.fields.size()));
    form.fields.push_back(f);
  }
  form.ok = true;
  return form;
}

const std::string& de91_bytes() {
  static const std::string bytes = test_support::read_file(std::string(PA91_HOME) + "/DE91.S91");
  return bytes;
}

const ParsedForm& tax_form(int form) {
  static std::map<int, ParsedForm> forms;
  auto it = forms.find(form);
  if (it != forms.end()) return it->second;
  const std::string& bytes = de91_bytes();
  ParsedForm parsed;
  if (bytes.size() < 48) {
    parsed.error = "DE91.S91 is shorter than its directory";
  } else {
    const int32_t offset = get_le32(bytes, 4 * (form - 1));
    if (offset < 48 || static_cast<size_t>(offset) >= bytes.size())
      parsed.error = "directory offset " + std::to_string(offset) + " is outside the file";
    else
      parsed = parse_definition(bytes, static_cast<size_t>(offset));
  }
  return forms.emplace(form, parsed).first->second;
}

constexpr char kTypeLetters[] = "ABYIN$%Z@X";
bool is_number_type(int type) {
  return type >= 4 && type <= 9;
}

// The columns a label fills on the screen: word codes expand, "<" repeats.
int shown_length(const std::string& text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == '<' && i + 2 < text.size()) {
      n += static_cast<uint8_t>(text[i + 1]);
      i += 2;
    } else if (b >= 0x7F && b <= 0xAF) {
      n += (b == 0xA9 || b == 0xAA) ? 1 : static_cast<int>(std::strlen(expand_word(b)));
    } else {
      ++n;
    }
  }
  return n;
}

TEST(TaxForms, DirectoryPlacesEveryFormInTheFile) {
  const std::string& bytes = de91_bytes();
  ASSERT_GE(bytes.size(), 48u) << "no DE91.S91 in " << PA91_HOME;
  for (int form = 1; form <= 11; ++form) {
    const int32_t offset = get_le32(bytes, 4 * (form - 1));
    EXPECT_GE(offset, 48) << "form " << form;  // 0 would make the form unavailable
    EXPECT_LT(offset, static_cast<int32_t>(bytes.size())) << "form " << form;
  }
}

// Field n of a form is stored at the place its record layout gives field n, so the
// count must match and each field's type and width must fit its room.
TEST(TaxForms, EveryFieldFitsItsRecordLayout) {
  for (int form = 1; form <= 11; ++form) {
    SCOPED_TRACE("form " + std::to_string(form));
    const ParsedForm& def = tax_form(form);
    ASSERT_TRUE(def.ok) << def.error;
    const RecordLayout* layout = record_layout(form);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(static_cast<int>(def.fields.size()), layout->field_count);
    for (size_t i = 0; i < def.fields.size(); ++i) {
      const ParsedField& f = def.fields[i];
      ASSERT_LE(f.type, 9) << "field " << i;
      EXPECT_GE(f.width, 1) << "field " << i;
      const char* why = check_field_fits(static_cast<uint8_t>(f.type),
                                         static_cast<uint8_t>(f.width), layout->fields[i]);
      EXPECT_EQ(why, nullptr) << "field " << i << " (" << kTypeLetters[f.type] << f.width
                              << ") in a room of " << layout->fields[i].room << ": " << why;
    }
    EXPECT_LE(def.fields.size(), 200u);
  }
}

size_t line_label_bytes(const ParsedForm& def) {
  size_t n = 0;
  for (const ParsedField& f : def.fields)
    if (f.has_label && !f.line_label.empty()) n += f.line_label.size() + 1;
  return n;
}

// The program's tax-form tables hold 200 labels and 6,500 bytes of label text; the
// line labels of all tax forms share the 2,600-byte StringPool with the field strings
// of the screen file loaded first (the largest of the three, to be safe).
TEST(TaxForms, DefinitionsFitTheWorkingTables) {
  size_t pool = 0;
  for (int form = 1; form <= 11; ++form) {
    SCOPED_TRACE("form " + std::to_string(form));
    const ParsedForm& def = tax_form(form);
    ASSERT_TRUE(def.ok) << def.error;
    size_t labels = 0;
    for (const ParsedPage& p : def.pages) labels += p.labels.size();
    EXPECT_LE(labels, 200u);
    EXPECT_LE(def.label_text_bytes, 6500u);
    pool += line_label_bytes(def);
  }
  size_t screens = 0;
  for (const char* name : {"PASCRN1.S91", "PASCRN2.S91", "PASCRN3.S91"}) {
    const std::string path = std::string(PA91_HOME) + "/" + name;
    if (!test_support::file_exists(path)) continue;
    const ParsedForm s = parse_definition(test_support::read_file(path), 0);
    ASSERT_TRUE(s.ok) << name << ": " << s.error;
    screens = std::max(screens, line_label_bytes(s));
  }
  EXPECT_LE(pool + screens, 2600u)
      << pool << " bytes of tax-form line labels, " << screens << " of the largest screen file";
}

// The editor numbers pages from 1 and shows the page of the field it lands on; a page
// without an enterable field could never be shown.
TEST(TaxForms, PagesRunFromOneAndEachHasAFieldToEdit) {
  for (int form = 1; form <= 11; ++form) {
    SCOPED_TRACE("form " + std::to_string(form));
    const ParsedForm& def = tax_form(form);
    ASSERT_TRUE(def.ok) << def.error;
    ASSERT_GE(def.pages.size(), 2u);
    EXPECT_TRUE(def.pages[0].labels.empty());
    EXPECT_TRUE(def.pages[0].fields.empty());
    EXPECT_LE(def.pages.size() - 1, 12u) << "Alt-1 to Alt-= reach twelve pages";
    for (size_t p = 1; p < def.pages.size(); ++p) {
      bool enterable = false;
      for (int i : def.pages[p].fields) enterable |= !def.fields[i].is_protected;
      EXPECT_TRUE(enterable) << "page " << p;
    }
  }
}

// Row 1 is the title, row 24 the messages and row 25 the key bar. A field is edited
// with a blank on each side, and a supported line shows its mark three columns left.
TEST(TaxForms, PagesKeepToTheEditorsRowsAndColumns) {
  for (int form = 1; form <= 11; ++form) {
    SCOPED_TRACE("form " + std::to_string(form));
    const ParsedForm& def = tax_form(form);
    ASSERT_TRUE(def.ok) << def.error;
    for (const ParsedPage& page : def.pages) {
      SCOPED_TRACE("page " + std::to_string(page.number));
      // What each cell of the page shows: -1 nothing, -2 label text, -3 the one-letter
      // label "C" (the override mark F9 turns into "O"), else a field.
      std::vector<std::vector<int>> cell(26, std::vector<int>(82, -1));
      for (const ParsedLabel& l : page.labels) {
        const int end = l.column + shown_length(l.text) - 1;
        const bool override_mark = l.text == "C";
        EXPECT_TRUE(l.row >= 2 && l.row <= 23) << "label at row " << l.row;
        EXPECT_TRUE(l.column >= 1 && end <= 80) << "label at " << l.row << "," << l.column;
        if (l.row < 1 || l.row > 25) continue;
        for (int c = std::max(l.column, 1); c <= std::min(end, 81); ++c) {
          EXPECT_EQ(cell[l.row][c], -1) << "labels overlap at " << l.row << "," << c;
          cell[l.row][c] = override_mark ? -3 : -2;
        }
      }
      for (int i : page.fields) {
        const ParsedField& f = def.fields[i];
        SCOPED_TRACE("field " + std::to_string(i));
        ASSERT_TRUE(f.row >= 2 && f.row <= 23) << "row " << f.row;
        ASSERT_TRUE(f.column >= 2 && f.column + f.width <= 80)
            << "columns " << f.column << ".." << f.column + f.width - 1;
        for (int c = f.column; c < f.column + f.width; ++c) {
          EXPECT_EQ(cell[f.row][c], -1) << "column " << c << " is taken";
          cell[f.row][c] = i;
        }
      }
      for (int i : page.fields) {
        const ParsedField& f = def.fields[i];
        SCOPED_TRACE("field " + std::to_string(i));
        EXPECT_EQ(cell[f.row][f.column - 1], -1) << "no blank before the field";
        EXPECT_EQ(cell[f.row][f.column + f.width], -1) << "no blank after the field";
        if (f.support != 0) {
          // The "*" of an attached copy covers the override mark, and only that.
          ASSERT_GE(f.column, 4);
          EXPECT_EQ(cell[f.row][f.column - 3], -3) << "a supported line carries its override mark";
        } else if (f.column >= 4) {
          EXPECT_NE(cell[f.row][f.column - 3], -3)
              << "an override mark stands only on supported lines";
        }
      }
    }
  }
}

struct ComputedLines {
  int form;
  std::vector<int> fields;
};

std::vector<int> every_nth(int first, int step, int count) {
  std::vector<int> out;
  for (int k = 0; k < count; ++k) out.push_back(first + step * k);
  return out;
}

std::vector<int> range(int first, int last) {
  return every_nth(first, 1, last - first + 1);
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lines whose value the computations write on every recalculation; typing into them
// would be lost at the next redraw.
const std::vector<ComputedLines>& computed_lines() {
  static const std::vector<ComputedLines> table = {
      {1, {27, 28, 31, 32, 37, 45, 46, 54, 57, 58, 60, 61, 62, 63}},
      {2, {20, 23}},
      {3, {20, 23}},
      {4, {6, 14, 22, 25, 32, 33}},
      {5, {4, 5}},
      {6, join({25, 26}, range(28, 47))},
      {7, {10, 27, 30, 31, 32, 33, 38, 41, 50, 56, 62, 68, 69, 76, 77, 79}},
      {8, {10}},
      {9, every_nth(6, 8, 20)},
      {10, join(join(join({1}, every_nth(3, 3, 11)), join(range(34, 39), every_nth(42, 3, 6))),
                range(58, 66))},
      {11, {0, 1, 33, 34, 66, 67}},
  };
  return table;
}

TEST(TaxForms, ComputedLinesAreProtected) {
  for (const ComputedLines& c : computed_lines()) {
    const ParsedForm& def = tax_form(c.form);
    SCOPED_TRACE("form " + std::to_string(c.form));
    ASSERT_TRUE(def.ok) << def.error;
    for (int n : c.fields) {
      ASSERT_LT(n, static_cast<int>(def.fields.size()));
      EXPECT_TRUE(def.fields[n].is_protected) << "field " << n;
    }
  }
}

struct ChainLine {
  int form;    // the supporting form
  int parent;  // the form whose line it supports
  int field;   // that line
};

const ChainLine kChainLines[] = {
    {7, 1, 29}, {8, 1, 30}, {2, 1, 33}, {3, 1, 34},  {4, 1, 38},
    {5, 1, 55}, {6, 1, 56}, {9, 4, 24}, {10, 6, 24},
};

// F6 on a chain line opens its schedule; the copy records the line's label in a
// four-byte room, and the cursor must be able to reach the line.
TEST(TaxForms, ChainLinesOpenTheirSchedules) {
  std::set<std::pair<int, int>> chain;
  for (const ChainLine& c : kChainLines) {
    const ParsedForm& def = tax_form(c.parent);
    SCOPED_TRACE("form " + std::to_string(c.form));
    ASSERT_TRUE(def.ok) << def.error;
    ASSERT_LT(c.field, static_cast<int>(def.fields.size()));
    EXPECT_EQ(def.fields[c.field].support, c.form)
        << "field " << c.field << " of form " << c.parent;
    chain.insert({c.parent, c.field});
  }
  for (int form = 1; form <= 11; ++form) {
    SCOPED_TRACE("form " + std::to_string(form));
    const ParsedForm& def = tax_form(form);
    ASSERT_TRUE(def.ok) << def.error;
    for (size_t i = 0; i < def.fields.size(); ++i) {
      const ParsedField& f = def.fields[i];
      if (f.support == 0) continue;
      SCOPED_TRACE("field " + std::to_string(i));
      EXPECT_FALSE(f.is_protected);
      EXPECT_TRUE(f.has_label && !f.line_label.empty() && f.line_label.size() <= 3)
          << "line label \"" << f.line_label << "\"";
      EXPECT_TRUE(f.support == 11 || chain.count({form, static_cast<int>(i)}) == 1)
          << "support form " << f.support << " on a line no copy chains to";
      if (f.support == 11) {  // its total is stored into the line as a 32-bit value
        EXPECT_TRUE(is_number_type(f.type)) << "type " << kTypeLetters[f.type];
      }
    }
  }
}

// Texts the computations write in full: the part-year dates are blanked to eight
// blanks, the LOSS markers get four characters, "See Statement" lines 30 and 25.
TEST(TaxForms, ComputedTextsFillTheirFields) {
  struct Text {
    int form, field, width;
  };
  const Text texts[] = {{1, 21, 8}, {1, 22, 8},  {1, 35, 4},  {1, 37, 4}, {1, 40, 4},
                        {1, 42, 4}, {2, 18, 30}, {3, 18, 30}, {6, 27, 3}, {7, 24, 25}};
  for (const Text& t : texts) {
    const ParsedForm& def = tax_form(t.form);
    ASSERT_TRUE(def.ok) << def.error;
    const ParsedField& f = def.fields[t.field];
    EXPECT_EQ(kTypeLetters[f.type], 'A') << "form " << t.form << " field " << t.field;
    EXPECT_EQ(f.width, t.width) << "form " << t.form << " field " << t.field;
  }
}

// Lines that take an itemised statement: those the computations look at for one
// (Schedules A and B line 10, Schedule UE's other office expense) and the other-income
// and credit lines of the PA-40.
TEST(TaxForms, StatementsAttachWhereItemisingMakesSense) {
  const std::pair<int, int> lines[] = {{2, 19}, {3, 19}, {7, 25}, {1, 26}, {1, 36},
                                       {1, 41}, {1, 43}, {1, 44}, {1, 47}, {1, 59}};
  for (const auto& [form, field] : lines) {
    const ParsedForm& def = tax_form(form);
    ASSERT_TRUE(def.ok) << def.error;
    EXPECT_EQ(def.fields[field].support, 11) << "form " << form << " field " << field;
  }
}

// Every rule code on the forms, and where the check of each can work: it reads the
// field's stored bytes, so the type and width must be the ones the check expects.
TEST(TaxForms, RuleCodesStandWhereTheirChecksApply) {
  std::map<std::pair<int, int>, std::string> expected = {
      {{1, 2}, "P4"},  {{1, 6}, "P4"},  {{1, 15}, "X"},   {{1, 16}, "F1"},  {{1, 18}, "DT2"},
      {{1, 19}, "X"},  {{1, 20}, "X"},  {{1, 21}, "DT1"}, {{1, 22}, "DT1"}, {{1, 23}, "X"},
      {{1, 25}, "mm"}, {{5, 0}, "T"},   {{6, 6}, "mm"},   {{6, 9}, "P4"},   {{6, 13}, "P4"},
      {{6, 17}, "P4"}, {{6, 21}, "P4"}, {{7, 0}, "EE"},   {{8, 0}, "EE"},
  };
  for (int r = 0; r < 3; ++r) {
    expected[{4, 8 * r + 1}] = "METH";
    expected[{4, 8 * r + 2}] = "DT1";
    expected[{4, 8 * r + 3}] = "MDY";
  }
  for (int r = 0; r < 20; ++r) {
    expected[{9, 8 * r + 1}] = "METH";
    expected[{9, 8 * r + 2}] = "DT1";
    expected[{9, 8 * r + 3}] = "MDY";
  }
  // What each check reads: one character, a 16-bit number, an eight-character date
  // "MM-DD-YY" (a blank in it fails), or an eleven-character number or special word.
  struct Need {
    char type;
    int width;  // 0: any
  };
  const std::map<std::string, Need> needs = {
      {"EE", {'B', 1}},  {"X", {'B', 1}},   {"T", {'B', 1}},   {"METH", {'B', 1}},
      {"F1", {'B', 1}},  {"mm", {'I', 0}},  {"dd", {'I', 0}},  {"MDY", {'A', 8}},
      {"DT1", {'A', 8}}, {"DT2", {'A', 8}}, {"P4", {'A', 11}},
  };
  std::map<std::pair<int, int>, std::string> found;
  for (int form = 1; form <= 11; ++form) {
    SCOPED_TRACE("form " + std::to_string(form));
    const ParsedForm& def = tax_form(form);
    ASSERT_TRUE(def.ok) << def.error;
    for (size_t i = 0; i < def.fields.size(); ++i) {
      const ParsedField& f = def.fields[i];
      auto need = needs.find(f.line_label);
      if (!f.has_label || need == needs.end()) continue;
      SCOPED_TRACE("field " + std::to_string(i) + " " + f.line_label);
      found[{form, static_cast<int>(i)}] = f.line_label;
      EXPECT_EQ(kTypeLetters[f.type], need->second.type);
      if (need->second.width != 0) {
        EXPECT_EQ(f.width, need->second.width);
      }
    }
  }
  for (const auto& [at, code] : expected) {
    auto it = found.find(at);
    EXPECT_TRUE(it != found.end() && it->second == code)
        << "form " << at.first << " field " << at.second << " should carry " << code;
  }
  for (const auto& [at, code] : found)
    EXPECT_EQ(expected.count(at), 1u) << "form " << at.first << " field " << at.second
                                      << " carries " << code << " where no check belongs";
}

// The editor shows the Statement's running total at the place of field 1 whichever
// page is up, and the three pages show one heading, total and description.
TEST(TaxForms, StatementPagesShareHeadingTotalAndDescription) {
  const ParsedForm& def = tax_form(11);
  ASSERT_TRUE(def.ok) << def.error;
  ASSERT_EQ(def.pages.size(), 4u);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const ParsedPage& page = def.pages[p + 1];
    ASSERT_EQ(page.fields.size(), 33u);
    EXPECT_EQ(page.fields.front(), 33 * p);
    for (int k = 0; k < 3; ++k) {
      const ParsedField& first = def.fields[k];
      const ParsedField& here = def.fields[33 * p + k];
      EXPECT_EQ(here.row, first.row) << "field " << 33 * p + k;
      EXPECT_EQ(here.column, first.column) << "field " << 33 * p + k;
      EXPECT_EQ(here.width, first.width) << "field " << 33 * p + k;
    }
  }
}

// The parser above is what the checks stand on: it must refuse what the program's
// reader would misread.
TEST(TaxForms, ParserRefusesCutAndDisorderedRecords) {
  // A page record, a label, a protected field of form 2's line "2", a plain field.
  const std::vector<uint8_t> records[] = {
      {0x2D, 1},
      {5, 3, 0x0A, 'H', 'i', 0xFF},
      {6, 10, 0x05, 0x8A, 2, '2', 0xFF},
      {7, 10, 0x00, 0x05, 0xFF},
      {0x7E},
  };
  std::string good;
  std::set<size_t> ends;
  for (const auto& r : records) {
    good.append(r.begin(), r.end());
    ends.insert(good.size());
  }
  const ParsedForm ok = parse_definition(good, 0);
  ASSERT_TRUE(ok.ok) << ok.error;
  ASSERT_EQ(ok.fields.size(), 2u);
  EXPECT_TRUE(ok.fields[0].is_protected);
  EXPECT_EQ(ok.fields[0].width, 10);
  EXPECT_EQ(ok.fields[0].support, 2);
  EXPECT_EQ(ok.fields[0].line_label, "2");
  EXPECT_EQ(ok.fields[1].support, 0);
  EXPECT_FALSE(ok.fields[1].has_label);
  EXPECT_EQ(ok.fields[1].page, 1);
  EXPECT_EQ(ok.pages.size(), 2u);
  EXPECT_EQ(ok.label_text_bytes, 3u);
  // Cut between records the bytes read as a shorter definition; inside one, refused.
  for (size_t cut = 1; cut < good.size(); ++cut)
    EXPECT_EQ(parse_definition(good.substr(0, cut), 0).ok, ends.count(cut) == 1) << cut;
  EXPECT_FALSE(parse_definition(std::string("-\x02-\x01", 4), 0).ok);  // pages out of order
  EXPECT_FALSE(parse_definition(std::string("-\x1A", 2), 0).ok);       // page 26
}

}  // namespace
}  // namespace forms
