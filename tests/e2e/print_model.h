#pragma once
// What a printed return must hold, worked out without the print engine: a return with
// every form built once in the program (every field a value of its own) and saved as
// a .PA1 file, each field's printed text formatted here from its stored bytes, and
// the form layouts of data/print read here, so that every page of a printout can be
// told by its picture and every value checked at the row and column its layout puts
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compute/recalculate.h"
#include "compute/record_fields.h"
#include "returns/return_writer.h"
#include "support/return_files_fixture.h"
#include "support/test_support.h"

namespace print_model {

// ---------------------------------------------------------------------------------
// The return and the texts its fields print.

struct FieldValue {
  std::string text;  // as printed, blanks at either end removed
  char first = 0;    // first stored character (check marks, C1 and C2)
};

struct CopyValues {
  int copy = 0, form = 0, ordinal = 0;
  std::vector<FieldValue> fields;
};

struct FullReturn {
  std::string pa1;  // the saved return file
  std::vector<CopyValues> copies;
  int statements = 0;
};

inline std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Digits of a magnitude with a "," before every group of three from the right.
inline std::string grouped(uint32_t n) {
  std::string d = std::to_string(n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return out;
}

// An amount in hundredths with two decimals: no zero before the point of an amount
// under a dollar, separators when asked.
inline std::string amount_text(int32_t cents, bool separators) {
  if (cents == 0) return "";
  const uint32_t m = cents < 0 ? 0u - static_cast<uint32_t>(cents) : static_cast<uint32_t>(cents);
  std::string whole = m / 100 == 0 ? "" : separators ? grouped(m / 100) : std::to_string(m / 100);
  char frac[4];
  std::snprintf(frac, sizeof frac, "%02u", m % 100);
  return (cents < 0 ? "-" : "") + whole + "." + frac;
}

// The printed text of a field by its type, from its stored bytes.
inline FieldValue printed_value(const forms::FieldDescriptor& f) {
  FieldValue v;
  const uint8_t* p = f.storage;
  if (p == nullptr) return v;
  v.first = static_cast<char>(p[0]);
  const int32_t n32 = forms::get_i32(p);
  switch (f.type & 0x0F) {
    case forms::kTypeA: {
      std::string t;
      for (int i = 0; i < f.width && p[i] != 0; ++i) t += static_cast<char>(p[i]);
      v.text = trim(t);
      break;
    }
    case forms::kTypeB:
      v.text = trim(std::string(1, static_cast<char>(p[0])));
      break;
    case forms::kTypeY:
      v.text = p[0] == 'Y' ? "YES" : p[0] == 'N' ? "NO" : "";
      break;
    case forms::kTypeI: {
      const int16_t n = forms::get_i16(p);
      v.text = n == 0 ? "" : std::to_string(n);
      break;
    }
    case forms::kTypeMoney:
      v.text = amount_text(n32, true);
      break;
    case forms::kTypeZ:
      v.text = n32 == 0 ? "0." : amount_text(n32, true);
      break;
    case forms::kTypePercent:
    case forms::kTypeAt:
      v.text = amount_text(n32, false);
      break;
    case forms::kTypeX: {
      if (n32 == 0) break;
      const uint32_t m = n32 < 0 ? 0u - static_cast<uint32_t>(n32) : static_cast<uint32_t>(n32);
      v.text = (n32 < 0 ? "-" : "") + grouped(m / 100) + ".";
      break;
    }
    default:
      v.text = n32 == 0 ? "" : std::to_string(n32);
      break;
  }
  return v;
}

// Builds the return in a program of its own (every form; several Statements, two
// Schedules G, UE and UE2; a spouse with another last name), recalculates it, notes
// what every field prints and saves it.
class ReturnBuilder : public returns_test::ReturnFilesTest {
 public:
  void TestBody() override {}
  FullReturn build(int statements) {
    FullReturn out;
    SetUp();
    build_return(statements);
    make_current(0);
    const compute::RecordFields pa40(forms::kPA40, forms::records_state().pa40_record);
    const char* texts[][2] = {{"0", "JOHN"},        {"1", "SMITH"}, {"2", "123-45-6789"},
                              {"4", "MARY"},        {"5", "JONES"}, {"6", "987-65-4321"},
                              {"10", "HARRISBURG"}, {"11", "PA"},   {"12", "17101"}};
    for (const auto& t : texts) pa40.set_text(std::stoi(t[0]), t[1]);
    set_taxpayer("SMITH JOHN");
    // Whole numbers as a user could type them: no more digits than the field shows.
    for (int c = 0; c <= forms::copies_state().last_copy_index; ++c) {
      make_current(c);
      const auto& records = forms::records_state();
      const int form = forms::copies_state().CopyTable[c].form;
      for (int j = 0; j < forms::loaded_field_count(form); ++j) {
        const forms::FieldDescriptor& f = records.current_fields[j];
        if (f.storage == records.field_scratch || f.storage == nullptr || f.width < 1) continue;
        int limit = 1;
        for (int k = 1; k < f.width && k < 5; ++k) limit *= 10;
        const int v = (c * 7 + j) % limit + 1;
        if ((f.type & 0x0F) == forms::kTypeI && forms::get_i16(f.storage) != 0)
          forms::put_i16(f.storage, static_cast<int16_t>(v));
        if ((f.type & 0x0F) == forms::kTypeN && forms::get_i32(f.storage) != 0)
          forms::put_i32(f.storage, v);
      }
    }
    compute::recalculate_return();
    const int last = forms::copies_state().last_copy_index;
    for (int c = 0; c <= last; ++c) {
      make_current(c);
      CopyValues cv;
      cv.copy = c;
      cv.form = forms::copies_state().CopyTable[c].form;
      cv.ordinal = forms::copies_state().CopyTable[c].ordinal;
      const auto& records = forms::records_state();
      for (int j = 0; j < forms::loaded_field_count(cv.form); ++j) {
        const forms::FieldDescriptor& f = records.current_fields[j];
        cv.fields.push_back(f.storage == records.field_scratch ? FieldValue{} : printed_value(f));
      }
      out.copies.push_back(cv);
    }
    make_current(0);
    set_name("FULL");
    EXPECT_EQ(returns::write_return_file("C:\\RETURNS\\FULL.PA1").status,
              returns::SaveStatus::saved);
    out.pa1 = bytes_of("FULL.PA1");
    out.statements = statements;
    TearDown();
    return out;
  }
};

// The return every printing test prints, built once per test program.
inline const FullReturn& full_return() {
  static const FullReturn r = ReturnBuilder().build(3);
  return r;
}

// ---------------------------------------------------------------------------------
// Form layouts.

// Catalogue names of the layouts and the forms they print (0: a combined page,
// whose symbols name its forms).
inline int form_of_layout(const std::string& name) {
  static const std::map<std::string, int> forms = {
      {"PA40", 1},   {"PAA", 2},    {"PAB", 3},    {"PAD", 4},  {"PAG", 5},
      {"PASP", 6},   {"PAUE", 7},   {"PAU2", 8},   {"PADC", 9}, {"PASPW", 10},
      {"PASTM", 11}, {"PAABDG", 0}, {"PAUE2SP", 0}};
  const auto it = forms.find(name);
  return it == forms.end() ? -1 : it->second;
}
inline int form_of_symbol(const std::string& s) {
  static const std::map<std::string, int> forms = {{"A", 2}, {"B", 3},  {"D", 4},
                                                   {"G", 5}, {"SP", 6}, {"UE2", 8}};
  const auto it = forms.find(s);
  return it == forms.end() ? -1 : it->second;
}

struct Placement {
  enum Kind { field, check, symbol } kind = field;
  int row = 0, first = 0, last = 0;  // columns from 1, both included
  int form = 0;                      // the current form where it stands
  int field_index = 0;
  char check_char = 0;
  std::string symbol_name;
};

struct LayoutPage {
  std::string layout;
  int page = 0;
  // By row number: each column's character, or 0 where anything may print (a
  // placement, a line-drawing character).
  std::map<int, std::string> picture;
  std::vector<Placement> placements;
  int rows = 0;
  std::string id() const { return layout + "/" + std::to_string(page); }
};

struct RawRow {
  int number;
  std::string text;
};

// A picture row into its columns, placements and form switches.
inline void read_row(const std::string& text, int row,
                     const std::map<std::string, std::string>& places, int& form,
                     LayoutPage& page) {
  std::string cells;
  size_t i = 0;
  // The blanks of an underlined stretch (a signature or date line) print as "_".
  bool underlined = false;
  auto put = [&](char c) { cells += c == ' ' && underlined ? '_' : c; };
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' && i + 1 < text.size()) {
      put(text[i + 1]);
      i += 2;
    } else if (c == '{') {
      const size_t end = text.find('}', i);
      const std::string markup = text.substr(i + 1, end - i - 1);
      if (!markup.empty() && markup[0] == '$') form = form_of_symbol(markup.substr(1));
      if (markup == "u" || markup == "/u") underlined = markup == "u";
      i = end + 1;
    } else if (c == '[') {
      const size_t end = text.find(']', i);
      const std::string inside = text.substr(i + 1, end - i - 1);
      std::string tag = trim(inside);
      const size_t blank = tag.find(' ');
      if (blank != std::string::npos) tag = tag.substr(0, blank);
      if (places.count(tag)) tag = places.at(tag);
      Placement p;
      p.row = row;
      p.first = static_cast<int>(cells.size()) + 1;
      p.last = p.first + static_cast<int>(end - i);
      p.form = form;
      if (!tag.empty() && tag[0] == '$') {
        p.kind = Placement::symbol;
        p.symbol_name = tag.substr(1);
      } else if (tag.find('=') != std::string::npos) {
        p.kind = Placement::check;
        p.field_index = std::stoi(tag.substr(0, tag.find('=')));
        p.check_char = tag[tag.find('=') + 1];
      } else if (!tag.empty() && tag.find_first_not_of("0123456789") == std::string::npos) {
        p.field_index = std::stoi(tag);
      } else {
        ADD_FAILURE() << page.id() << " row " << row << ": a tag this model does not know: " << tag;
      }
      page.placements.push_back(p);
      for (size_t k = i; k <= end; ++k) put(0);
      i = end + 1;
    } else if (c < 0x80) {
      put(static_cast<char>(c));
      ++i;
    } else {
      // A line-drawing character: one column of UTF-8 bytes.
      put(0);
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
  }
  page.picture[row] = cells;
  if (row > page.rows) page.rows = row;
}

inline std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Every page of every layout in data/print, parts put in where they are used.
inline const std::vector<LayoutPage>& layout_pages() {
  static const std::vector<LayoutPage> pages = [] {
    const std::string dir = std::string(PA91_SOURCE_DIR) + "/data/print/";
    const char* files[] = {"schedules_abdg",
                           "schedules_spue2",
                           "pa40",
                           "paa",
                           "pab",
                           "pad",
                           "pag",
                           "pasp",
                           "paue",
                           "pau2",
                           "padc",
                           "paspw",
                           "pastm",
                           "paabdg",
                           "paue2sp"};
    struct Part {
      std::vector<RawRow> rows;
      std::map<std::string, std::string> places;
    };
    std::map<std::string, Part> parts;
    std::vector<LayoutPage> out;
    auto row_of = [](const std::string& l, RawRow& r) {
      const size_t bar = l.find('|');
      if (bar == std::string::npos || bar == 0) return false;
      const std::string n = trim(l.substr(0, bar));
      if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return false;
      r = {std::stoi(n), l.substr(bar + 1)};
      return true;
    };
    for (const char* f : files) {
      std::string layout;
      std::string part_name;
      struct Pending {
        std::vector<RawRow> rows;
        std::map<std::string, std::string> places;
      } page_rows;
      int page_number = 0;
      int form = 0;
      auto finish_page = [&] {
        if (page_number == 0) return;
        LayoutPage p;
        p.layout = layout;
        p.page = page_number;
        for (const RawRow& r : page_rows.rows)
          read_row(r.text, r.number, page_rows.places, form, p);
        out.push_back(p);
        page_rows = {};
      };
      for (const std::string& l : read_lines(dir + f + ".txt")) {
        RawRow r;
        const std::string t = trim(l);
        if (t.rfind("part ", 0) == 0) {
          part_name = trim(t.substr(5));
        } else if (t == "end part") {
          part_name.clear();
        } else if (row_of(l, r)) {
          if (!part_name.empty())
            parts[part_name].rows.push_back(r);
          else
            page_rows.rows.push_back(r);
        } else if (t.rfind("place ", 0) == 0) {
          std::istringstream in(t.substr(6));
          std::string tag, what;
          in >> tag >> what;
          (part_name.empty() ? page_rows.places : parts[part_name].places)[tag] = what;
        } else if (t.rfind("layout ", 0) == 0) {
          layout = trim(t.substr(7));
          form = form_of_layout(layout);
        } else if (t == "page") {
          finish_page();
          ++page_number;
        } else if (t.rfind("use ", 0) == 0) {
          std::istringstream in(t.substr(4));
          std::string name, at;
          int from = 0;
          in >> name >> at >> from;
          for (const RawRow& pr : parts[name].rows)
            page_rows.rows.push_back({pr.number + from - 1, pr.text});
          for (const auto& [tag, what] : parts[name].places) page_rows.places[tag] = what;
        }
      }
      finish_page();
    }
    return out;
  }();
  return pages;
}

// ---------------------------------------------------------------------------------
// Reading a printout.

// The codes of a compiled driver file (NAME.DRV), "A" to "O".
inline std::vector<std::string> driver_codes(const std::string& path) {
  std::vector<std::string> codes(15);
  for (std::string l : read_lines(path)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() >= 3 && l[0] >= 'A' && l[0] <= 'O' && l[1] == '=' && l[2] == '"')
      codes[l[0] - 'A'] = l.substr(3, l.find('"', 3) - 3);
  }
  return codes;
}

inline size_t count_of(const std::string& hay, const std::string& needle) {
  if (needle.empty()) return 0;
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

inline void remove_all(std::string& s, const std::string& what) {
  if (what.empty()) return;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
    s.erase(at, what.size());
}

// One printed page as lines of columns, as the paper shows it: the driver's codes and
// the laser images taken out (they take no column), a carriage return going back to
// the line's start (what prints after it overstrikes), a line feed or the laser's
// line step going to the next line.
struct PrintedPage {
  std::vector<std::string> lines;  // line 1 first
  std::string raw;
  bool led = true;  // began with the lead asked for
};

// What a printout holds besides characters: byte strings taken out before reading.
struct NotPrinted {
  std::vector<std::string> strings;  // codes and laser images
};

inline PrintedPage paper_of(std::string text, const NotPrinted& skip) {
  PrintedPage p;
  p.raw = text;
  std::vector<std::string> sorted = skip.strings;
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& c : sorted) remove_all(text, c);
  std::vector<std::string> lines(1);
  size_t col = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\x1b' && text.compare(k, 3, "\x1b&a") == 0) {
      // The laser printer's vertical moves: a step down is a line end.
      const size_t v = text.find('V', k);
      if (text.compare(k, 7, "\x1b&a+60V") == 0) {
        lines.emplace_back();
        col = 0;
      }
      k = v == std::string::npos ? text.size() : v;
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      lines.emplace_back();
    } else {
      std::string& l = lines.back();
      if (l.size() <= col) l.resize(col + 1, ' ');
      if (c != ' ' || l[col] == ' ') l[col] = c;
      ++col;
    }
  }
  p.lines = lines;
  return p;
}

// Splits a printout at its form feeds; `lead` is what every page begins with (the
// set-up bytes): `leads_ok` tells whether each did.
inline std::vector<PrintedPage> pages_of(const std::string& printout, const NotPrinted& given,
                                         const std::string& lead, bool& leads_ok) {
  std::vector<PrintedPage> pages;
  leads_ok = true;
  // A code may hold the byte of a form feed as a parameter (IBM: ESC A 12, 12/72 inch
  // line spacing): it is no page end, so it is read as one unit first.
  std::string out = printout;
  NotPrinted skip = given;
  for (std::string& code : skip.strings) {
    if (code.find('\f') == std::string::npos) continue;
    std::string unit = code;
    for (char& c : unit)
      if (c == '\f') c = '\x01';
    for (size_t at = out.find(code); at != std::string::npos; at = out.find(code, at + unit.size()))
      out.replace(at, code.size(), unit);
    code = unit;
  }
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\f', at);
    if (end == std::string::npos) end = out.size();
    std::string text = out.substr(at, end - at);
    at = end + 1;
    if (text.find_first_not_of("\r\n ") == std::string::npos) continue;
    // The lead, after what the file before sent last (its printer reset).
    bool led = lead.empty();
    if (!lead.empty()) {
      const size_t p = text.find(lead);
      std::string before = p == std::string::npos ? text : text.substr(0, p);
      for (const std::string& c : skip.strings) remove_all(before, c);
      led = p != std::string::npos && before.empty();
      if (led) text.erase(p, lead.size());
    }
    pages.push_back(paper_of(text, skip));
    pages.back().led = led;
    // The attached statements' pages are no composed pages: they get no set-up bytes.
    if (!led && text.find("(1991) Attaching Statements") == std::string::npos) leads_ok = false;
  }
  return pages;
}

// The expected text of a symbol.
inline std::string symbol_text(const std::string& name, const CopyValues* copy) {
  if (name == "NAME") return "SMITH, JOHN & MARY JONES";
  if (name == "SSN") return "123-45-6789";
  if (name == "SSSN") return "987-65-4321";
  if (name == "CITY") return "HARRISBURG, PA   17101";
  if (name == "WS1") return "See Statement";
  if (name == "C1" || name == "C2") {
    const char who = copy != nullptr && !copy->fields.empty() ? copy->fields[0].first : 0;
    if (who == '1') return name == "C1" ? "JOHN SMITH" : "123-45-6789";
    if (who == '2') return name == "C1" ? "MARY JONES" : "987-65-4321";
    return "";
  }
  return "";  // P9, P10: blank settings
}

// A page of the printout as the model reads it: which layout page it is and which
// copy each stretch of its values belongs to.
struct PageReading {
  const LayoutPage* layout = nullptr;
  std::vector<std::string> problems;
  std::set<std::pair<int, int>> shown;  // (copy, field) found at its place
  std::vector<int> copies;              // the copies its values came from
};

// The text printed in columns first..last of a line.
inline std::string at_columns(const std::vector<std::string>& lines, int line, int first,
                              int last) {
  if (line < 1 || line > static_cast<int>(lines.size())) return "";
  const std::string& l = lines[line - 1];
  if (first > static_cast<int>(l.size())) return "";
  return trim(l.substr(first - 1, last - first + 1));
}

struct ReadingRules {
  bool literal = true;       // the picture prints (Draft, Graphic); else the page is values only
  bool blanks_count = true;  // Graphic shades blanks: only the picture's characters count
  int line_step = 1;         // printed lines per layout row (Graphic: 2)
  int column_shift = 0;      // Laser prints the Data Only columns two to the left
  // The printer's underline code underlines blanks itself (a laser printer with the
  // code on): an underlined stretch prints blanks, not "_".
  bool printer_underlines = false;
};

// Reads a page against one layout page; false when the page is not that one.
inline bool read_against(const PrintedPage& printed, const LayoutPage& layout, const FullReturn& r,
                         const ReadingRules& rules, PageReading& reading) {
  auto line_of = [&](int row) { return (row - 1) * rules.line_step + 1; };
  // The picture: every literal character where the layout puts it.
  int literals = 0;
  for (const auto& [row, cells] : layout.picture) {
    const int line = line_of(row);
    const std::string printed_line =
        line <= static_cast<int>(printed.lines.size()) ? printed.lines[line - 1] : "";
    for (size_t k = 0; k < cells.size(); ++k) {
      if (cells[k] == 0 || !rules.literal || (cells[k] == ' ' && !rules.blanks_count)) continue;
      const char got = k < printed_line.size() ? printed_line[k] : ' ';
      const char want = cells[k] == '_' && rules.printer_underlines ? ' ' : cells[k];
      if (got != want) return false;
      if (cells[k] != ' ') ++literals;
    }
  }
  if (rules.literal && literals < 10) return false;

  // The values: stretches of one form between switches, each from one copy.
  reading = PageReading{};
  reading.layout = &layout;
  size_t i = 0;
  const auto& ps = layout.placements;
  std::vector<bool> covered_cells;
  while (i < ps.size()) {
    size_t j = i;
    while (j < ps.size() && ps[j].form == ps[i].form) ++j;
    const int form = ps[i].form;
    std::vector<const CopyValues*> candidates;
    for (const CopyValues& c : r.copies)
      if (c.form == form) candidates.push_back(&c);
    bool any_value = false;
    for (size_t k = i; k < j; ++k) {
      const Placement& p = ps[k];
      const std::string got = at_columns(printed.lines, line_of(p.row),
                                         p.first - rules.column_shift, p.last - rules.column_shift);
      if (p.kind == Placement::symbol) continue;
      if (!got.empty()) any_value = true;
      std::vector<const CopyValues*> still;
      for (const CopyValues* c : candidates) {
        if (p.field_index >= static_cast<int>(c->fields.size())) continue;
        const FieldValue& v = c->fields[p.field_index];
        const std::string want =
            p.kind == Placement::check ? (v.first == p.check_char ? "X" : "") : v.text;
        if (want == got) still.push_back(c);
      }
      candidates = still;
    }
    if (!rules.literal && !any_value) return false;
    if (candidates.empty()) {
      if (rules.literal)
        reading.problems.push_back(layout.id() + ": no copy of form " + std::to_string(form) +
                                   " prints the values of placements " + std::to_string(i) +
                                   " to " + std::to_string(j - 1));
      else
        return false;
    }
    const CopyValues* copy = candidates.size() == 1 ? candidates[0] : nullptr;
    if (any_value && candidates.size() > 1)
      reading.problems.push_back(layout.id() + ": the values of form " + std::to_string(form) +
                                 " fit more than one copy");
    for (size_t k = i; k < j; ++k) {
      const Placement& p = ps[k];
      const std::string got = at_columns(printed.lines, line_of(p.row),
                                         p.first - rules.column_shift, p.last - rules.column_shift);
      if (p.kind == Placement::symbol) {
        const std::string want = symbol_text(p.symbol_name, copy);
        if (got != want)
          reading.problems.push_back(layout.id() + " row " + std::to_string(p.row) + ": symbol " +
                                     p.symbol_name + " printed \"" + got + "\", not \"" + want +
                                     "\"");
      } else if (copy != nullptr && !got.empty()) {
        // A value at its place; a check mark shows its field too.
        reading.shown.insert({copy->copy, p.field_index});
      }
    }
    if (copy != nullptr) reading.copies.push_back(copy->copy);
    i = j;
  }
  if (!rules.literal) {
    // Values only: nothing prints outside the placements.
    for (size_t line = 1; line <= printed.lines.size(); ++line) {
      const std::string& l = printed.lines[line - 1];
      for (size_t k = 0; k < l.size(); ++k) {
        if (l[k] == ' ' || l[k] == '\xb0') continue;
        bool inside = false;
        for (const Placement& p : ps)
          if (line_of(p.row) == static_cast<int>(line) &&
              static_cast<int>(k) + 1 >= p.first - rules.column_shift &&
              static_cast<int>(k) + 1 <= p.last - rules.column_shift)
            inside = true;
        if (!inside) return false;
      }
    }
  }
  return true;
}

// Which layout page each printed page is; pages of the attached statements are read
// as such. Problems are collected.
struct Reading {
  std::vector<std::string> sequence;  // layout page ids, "STATEMENTS" for a statements page
  std::vector<PageReading> pages;
  std::vector<std::string> problems;
  std::set<std::pair<int, int>> shown;
  std::string statements_text;  // every line of the statements' pages
};

inline Reading read_printout(const std::vector<PrintedPage>& printed, const FullReturn& r,
                             const std::vector<ReadingRules>& rule_sets) {
  Reading out;
  int n = 0;
  for (const PrintedPage& p : printed) {
    ++n;
    bool is_statements = false;
    for (const std::string& l : p.lines)
      if (l.find("(1991) Attaching Statements") != std::string::npos) is_statements = true;
    if (is_statements) {
      out.sequence.push_back("STATEMENTS");
      for (const std::string& l : p.lines) out.statements_text += l + "\n";
      continue;
    }
    // The first way of reading that some layout page fits (a PA-40 in Graphic mode
    // beside schedules in Draft).
    std::vector<PageReading> fits;
    for (const ReadingRules& rules : rule_sets) {
      for (const LayoutPage& lp : layout_pages()) {
        PageReading reading;
        if (read_against(p, lp, r, rules, reading)) fits.push_back(reading);
      }
      if (!fits.empty()) break;
    }
    // A schedule printed on its own and on a combined page looks the same: the pages
    // that fit alike are one.
    while (fits.size() > 1 && fits[1].layout->picture == fits[0].layout->picture &&
           fits[1].shown == fits[0].shown)
      fits.erase(fits.begin() + 1);
    if (fits.size() != 1) {
      out.problems.push_back("printed page " + std::to_string(n) + " fits " +
                             std::to_string(fits.size()) + " layout pages:\n" +
                             p.raw.substr(0, 400));
      out.sequence.push_back("?");
      continue;
    }
    out.sequence.push_back(fits[0].layout->id());
    for (const std::string& problem : fits[0].problems)
      out.problems.push_back("printed page " + std::to_string(n) + ": " + problem);
    out.shown.insert(fits[0].shown.begin(), fits[0].shown.end());
    out.pages.push_back(fits[0]);
  }
  return out;
}

// The values of the return that are not where they belong: every non-empty field of
// every copy (Statements: their items, amounts and totals on the statements' pages).
inline std::vector<std::string> missing_values(const Reading& reading, const FullReturn& r) {
  std::vector<std::string> missing;
  for (const CopyValues& c : r.copies) {
    if (c.form == forms::kStatement) {
      // Items: description from column 6, amount from column 47, on one line.
      std::istringstream lines(reading.statements_text);
      std::vector<std::string> ls;
      for (std::string l; std::getline(lines, l);) ls.push_back(l);
      auto line_has = [&](const std::string& left, const std::string& right) {
        for (const std::string& l : ls) {
          const std::string a = l.size() >= 5 ? trim(l.substr(5, 40)) : "";
          const std::string b = l.size() >= 46 ? trim(l.substr(46)) : "";
          if (a == left && b == right) return true;
        }
        return false;
      };
      for (int d = 3; d + 1 < static_cast<int>(c.fields.size()); d += 2) {
        if (d == 33 || d == 66) d += 3;
        if (d + 1 >= static_cast<int>(c.fields.size())) break;
        const std::string& desc = c.fields[d].text;
        const std::string& amount = c.fields[d + 1].text;
        if ((!desc.empty() || !amount.empty()) && !line_has(desc, amount))
          missing.push_back("Statement copy " + std::to_string(c.copy) + " item " +
                            std::to_string(d) + ": \"" + desc + "\" " + amount);
      }
      if (!line_has("TOTAL", c.fields[1].text))
        missing.push_back("Statement copy " + std::to_string(c.copy) + " total " +
                          c.fields[1].text);
      for (int heading : {0, 2})
        if (!c.fields[heading].text.empty() &&
            reading.statements_text.find(c.fields[heading].text) == std::string::npos)
          missing.push_back("Statement copy " + std::to_string(c.copy) + " heading " +
                            c.fields[heading].text);
      continue;
    }
    for (size_t f = 0; f < c.fields.size(); ++f)
      if (!c.fields[f].text.empty() && !reading.shown.count({c.copy, static_cast<int>(f)}))
        missing.push_back("form " + std::to_string(c.form) + " copy " + std::to_string(c.copy) +
                          " field " + std::to_string(f) + " \"" + c.fields[f].text + "\"");
  }
  return missing;
}

}  // namespace print_model
