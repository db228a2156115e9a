// The print files and laser form images the build lays out in the drive image: every
// form of the catalogue has them, they pass the compiler's checks, their dumps compile
// back to the same bytes, and, run the way page composition runs them with every value
// as wide as it can print, no value runs into the text after it or past the line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "p91/checks.h"
#include "p91/dump.h"
#include "p91/format.h"
#include "p91/layout.h"
#include "p91/row.h"
#include "p91/source.h"
#include "s91/catalogue.h"
#include "s91/cp437.h"
#include "s91/source.h"
#include "s91/words.h"
#include "support/test_support.h"

namespace {

using test_support::file_exists;
using test_support::read_file;

std::string home_file(const std::string& name) {
  return std::string(PA91_HOME) + "/" + name;
}

std::vector<s91::Definition> shipped_definitions() {
  s91::Diagnostics d;
  std::string src = std::string(PA91_SOURCE_DIR) + "/data/";
  const char* forms[] = {"01_pa40",         "02_schedule_a",   "03_schedule_b",
                         "04_schedule_d",   "05_schedule_g",   "06_schedule_sp",
                         "07_schedule_ue",  "08_schedule_ue2", "09_schedule_d_continuation",
                         "10_sp_worksheet", "11_statement"};
  std::vector<s91::Definition> defs;
  for (const char* f : forms) s91::parse_source(f, read_file(src + "forms/" + f + ".txt"), defs, d);
  EXPECT_TRUE(d.empty()) << d.text();
  return defs;
}

p91::FormSet shipped_forms() {
  s91::Diagnostics d;
  std::vector<s91::CatalogueEntry> catalogue;
  const std::string src = std::string(PA91_SOURCE_DIR) + "/data/";
  s91::parse_catalogue("paforms.txt", read_file(src + "paforms.txt"), catalogue, d);
  EXPECT_TRUE(d.empty()) << d.text();
  return p91::form_set(shipped_definitions(), catalogue);
}

// Every print file the program may open: each catalogue name and the combined pages,
// with and without DOT.
std::vector<std::string> shipped_names(const p91::FormSet& forms) {
  std::vector<std::string> names;
  std::vector<std::string> bases = {"PAABDG", "PAUE2SP"};
  // Entry 0 is skipped, as it has no print file of its own. With 12 entries this gives 11 names,
  // 13 with the combined pages, and 26 once each also has its DOT form.
  for (size_t k = 1; k < forms.catalogue.size(); ++k) bases.push_back(forms.catalogue[k].name);
  for (const std::string& b : bases) {
    names.push_back(b);
    names.push_back("DOT" + b);
  }
  return names;
}

TEST(P91Shipped, EveryFormHasItsPrintFilesAndTheyPassTheChecks) {
  p91::FormSet forms = shipped_forms();
  ASSERT_EQ(forms.catalogue.size(), 12u);
  std::set<std::string> dos;
  for (const std::string& name : shipped_names(forms)) {
    const std::string file = home_file(p91::dos_base(name) + ".P91");
    ASSERT_TRUE(file_exists(file)) << file;
    // insert tells whether the name was new. Two print names can shorten to one DOS name:
    // DOTPAUE2SP becomes DOTPAUE2, which would clash with the graphic file of a form called PAUE2.
    EXPECT_TRUE(dos.insert(p91::dos_base(name)).second) << name << " shares its DOS name";
    // The structure is filled by hand from the bytes, with no source text involved. The name must
    // be set too, because the checks judge by it which sections a file may hold.
    p91::PrintFile pf;
    pf.name = name;
    pf.file = file;
    pf.items = p91::read_print_file(read_file(file));
    s91::Diagnostics d;
    EXPECT_TRUE(p91::check_print_file(pf, forms, d)) << d.text();
    // The plain file has a Draft and a Data Only section, the DOT file a graphic one.
    std::set<int> sections;
    // A section item keeps its mode as a character, '1' and not 1, which is why the sets below
    // hold characters.
    for (const p91::Item& it : pf.items)
      if (it.kind == p91::Kind::Section) sections.insert(it.a);
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // DOT.
    bool graphic = name.rfind("DOT", 0) == 0;
    const std::set<int> want = graphic ? std::set<int>{'4'} : std::set<int>{'1', '2'};
    // Comparing whole sets catches a section too many as well as one that is missing.
    EXPECT_EQ(sections, want) << name;
  }
}

TEST(P91Shipped, DumpsCompileBackToTheSameBytes) {
  for (const std::string& name : shipped_names(shipped_forms())) {
    const std::string bytes = read_file(home_file(p91::dos_base(name) + ".P91"));
    // The shipped bytes are the reference: they are read into items, dumped as source, parsed and
    // written again. Anything the reader or the dump drops or alters shows as a difference in the
    // bytes.
    std::string source = p91::dump_print_file(name, p91::read_print_file(bytes));
    p91::PrintFile again;
    s91::Diagnostics d;
    ASSERT_TRUE(p91::parse_print_source(name, source, again, d)) << d.text();
    EXPECT_EQ(p91::write_print_file(again), bytes) << name;
  }
}

// Runs one section like page composition: columns from the gotos (Draft: n - 1), every
// field and symbol at the most it prints, and records who wrote each position.
// A value where it printed: its page, line, first column (0-based), width, form,
// field (-1 for a symbol) and type letter.
struct Placed {
  int page = 0, line = 0, column = 0, width = 0, form = 0, field = -1;
  char type = 0;
};
struct SectionRun {
  std::vector<std::string> problems;
  int pages = 0, values = 0;
  std::vector<std::string> images;
  // The composed lines of each page (by page number), values written as "#", and the
  // values' places.
  std::vector<std::vector<std::string>> lines;
  std::vector<Placed> placed;
};

SectionRun run_section(const std::vector<p91::Item>& items, int section, int home,
                       const p91::FormSet& forms) {
  SectionRun run;
  int current = home, in = 0, column = 0, line = 1;
  std::vector<int> owner(200, 0);  // 0 free, 1 text, 2 a value (its own number above)
  int value_id = 2;
  auto problem = [&](const std::string& m) {
    run.problems.push_back("page " + std::to_string(run.pages) + " line " + std::to_string(line) +
                           ": " + m);
  };
  auto text_line = [&]() -> std::string& {
    if (run.lines.size() <= static_cast<size_t>(run.pages))
      run.lines.resize(static_cast<size_t>(run.pages) + 1);
    std::vector<std::string>& page = run.lines[static_cast<size_t>(run.pages)];
    while (page.size() < static_cast<size_t>(line)) page.emplace_back(80, ' ');
    return page[static_cast<size_t>(line) - 1];
  };
  auto put = [&](int length, bool is_value, unsigned char byte = '#') {
    for (int k = 0; k < length; ++k) {
      int at = column + k;
      if (at >= 80) {
        if (!is_value) problem("text past column 80");
        break;
      }
      if (owner[static_cast<size_t>(at)] != 0)
        problem("column " + std::to_string(at + 1) + " written twice");
      owner[static_cast<size_t>(at)] = is_value ? value_id : 1;
      text_line()[static_cast<size_t>(at)] = static_cast<char>(is_value ? '#' : byte);
    }
    if (is_value) ++value_id;
    column += length;
  };
  auto place = [&](int field, char type, int width) {
    run.placed.push_back({run.pages, line, column, width, current, field, type});
    put(width, true);
  };
  for (const p91::Item& it : items) {
    if (it.kind == p91::Kind::Section) {
      in = it.a;
      current = home;
      continue;
    }
    if (in != section) continue;
    switch (it.kind) {
      case p91::Kind::PageStart:
        ++run.pages;
        line = 1;
        column = 0;
        owner.assign(200, 0);
        if (section == '2') current = home;
        break;
      case p91::Kind::Goto:
        column = it.a - 1;
        break;
      case p91::Kind::Text:
        for (unsigned char b : it.bytes) {
          if (!p91::is_word_code(b)) {
            put(1, false, b);
            continue;
          }
          for (char c : s91::word_of(b)) put(1, false, static_cast<unsigned char>(c));
        }
        break;
      case p91::Kind::Repeat:
        put(it.b + 1, false, static_cast<unsigned char>(it.a));
        break;
      case p91::Kind::Field: {
        const p91::FormField& f = forms.fields.at(current)[static_cast<size_t>(it.a)];
        place(it.a, f.type, p91::printed_width(f.type, f.width));
      }
        ++run.values;
        break;
      case p91::Kind::Check:
        put(1, true);
        ++run.values;
        break;
      case p91::Kind::Symbol:
        if (p91::switch_form(it.bytes)) {
          current = p91::switch_form(it.bytes);
        } else {
          // A name may reach past column 80 only at the end of its line.
          place(-1, 0, p91::symbol_width(it.bytes, forms.names));
          ++run.values;
        }
        break;
      case p91::Kind::Image:
        run.images.push_back(it.bytes);
        break;
      case p91::Kind::Opcode:
        if (it.op == p91::kLineEnd || it.op == p91::kPageEnd) {
          ++line;
          column = 0;
          owner.assign(200, 0);
        }
        break;
      default:
        break;
    }
  }
  return run;
}

TEST(P91Shipped, WidestValuesKeepToTheirPlacesInDraftAndDataOnly) {
  p91::FormSet forms = shipped_forms();
  for (const std::string& name : shipped_names(forms)) {
    // The DOT files are left out, as they have a graphic section in place of the two that are run
    // here.
    if (name.rfind("DOT", 0) == 0) continue;
    bool graphic = false;
    std::vector<int> printed = p91::printed_forms(name, forms, graphic);
    // A file that prints a single form starts on it. A combined page starts on 0 and depends on
    // its switch symbols.
    int home = printed.size() == 1 ? printed[0] : 0;
    std::vector<p91::Item> items =
        p91::read_print_file(read_file(home_file(p91::dos_base(name) + ".P91")));
    SectionRun draft = run_section(items, '1', home, forms);
    SectionRun data = run_section(items, '2', home, forms);
    for (const std::string& p : draft.problems) ADD_FAILURE() << name << " Draft " << p;
    for (const std::string& p : data.problems) ADD_FAILURE() << name << " Data Only " << p;
    // The same pages and values in both; a laser image for every Data Only page.
    EXPECT_GT(draft.values, 0) << name;
    // These compare totals only, which catches a value dropped from one section. Where the values
    // stand is compared in a later test.
    EXPECT_EQ(draft.pages, data.pages) << name;
    EXPECT_EQ(draft.values, data.values) << name;
    ASSERT_EQ(data.images.size(), static_cast<size_t>(data.pages)) << name;
    for (const std::string& image : data.images)
      EXPECT_TRUE(file_exists(home_file(image + ".HP"))) << image << ".HP for " << name;
  }
}

TEST(P91Shipped, EveryFieldOfEveryFormIsPrinted) {
  p91::FormSet forms = shipped_forms();
  // Draft of each form's own print file (the combined pages print the same parts).
  for (int form = 1; form <= 11; ++form) {
    // The form number is also the index into the catalogue, where entry 0 is no form with a print
    // file.
    const std::string name = forms.catalogue[static_cast<size_t>(form)].name;
    std::vector<p91::Item> items =
        p91::read_print_file(read_file(home_file(p91::dos_base(name) + ".P91")));
    std::set<int> seen;
    // The form's own file starts on that form. current follows the switch symbols so that field 5
    // of another form is not taken for field 5 of this one.
    int section = 0, current = form;
    for (const p91::Item& it : items) {
      if (it.kind == p91::Kind::Section) section = it.a;
      if (section != '1') continue;
      if (it.kind == p91::Kind::Symbol && p91::switch_form(it.bytes))
        current = p91::switch_form(it.bytes);
      // A check mark counts as printing its field, because it shows the field's value as a mark.
      if ((it.kind == p91::Kind::Field || it.kind == p91::Kind::Check) && current == form)
        seen.insert(it.a);
    }
    // Fields are numbered from 0, so the last one to look for is count - 1.
    size_t count = forms.fields.at(form).size();
    for (size_t f = 0; f < count; ++f) {
      // A Statement's pages 2 and 3 repeat its headings (fields 33 to 35, 66 to 68).
      bool heading_copy = form == 11 && ((f >= 33 && f <= 35) || (f >= 66 && f <= 68));
      if (!heading_copy) {
        EXPECT_TRUE(seen.count(static_cast<int>(f))) << name << " never prints field " << f;
      }
    }
  }
}

// The Draft pages of every print file but the Graphic ones, each value as wide as it
// can print.
std::vector<std::pair<std::string, SectionRun>> draft_runs(const p91::FormSet& forms) {
  std::vector<std::pair<std::string, SectionRun>> out;
  for (const std::string& name : shipped_names(forms)) {
    if (name.rfind("DOT", 0) == 0) continue;
    bool graphic = false;
    std::vector<int> printed = p91::printed_forms(name, forms, graphic);
    const int home = printed.size() == 1 ? printed[0] : 0;
    out.emplace_back(
        name, run_section(p91::read_print_file(read_file(home_file(p91::dos_base(name) + ".P91"))),
                          '1', home, forms));
  }
  return out;
}

bool is_rule(char c) {
  return c == '|' || c == '+';
}

std::string where(const std::string& name, const Placed& v) {
  return name + " page " + std::to_string(v.page) + " line " + std::to_string(v.line) + " column " +
         std::to_string(v.column + 1) + " form " + std::to_string(v.form) + " field " +
         std::to_string(v.field);
}

// The largest amount a field can hold keeps a blank between it and the box rules on
// either side, and a percentage is followed right away by its "%".
TEST(P91Shipped, AmountsAndPercentagesKeepClearOfTheRules) {
  const p91::FormSet forms = shipped_forms();
  int amounts = 0, percentages = 0;
  for (const auto& [name, run] : draft_runs(forms)) {
    for (const Placed& v : run.placed) {
      if (std::string("$Z%X").find(v.type) == std::string::npos || v.type == 0) continue;
      const std::string& text =
          run.lines.at(static_cast<size_t>(v.page)).at(static_cast<size_t>(v.line) - 1);
      const size_t after = static_cast<size_t>(v.column + v.width);
      EXPECT_TRUE(v.column == 0 || !is_rule(text[static_cast<size_t>(v.column) - 1]))
          << where(name, v) << " touches the rule on its left:\n"
          << text;
      EXPECT_TRUE(after >= text.size() || !is_rule(text[after]))
          << where(name, v) << " touches the rule on its right:\n"
          << text;
      ++amounts;
      if (v.type == '%') {
        EXPECT_EQ(text.substr(after, 2), "% ") << where(name, v) << ":\n" << text;
        ++percentages;
      }
    }
  }
  EXPECT_GT(amounts, 300);
  EXPECT_GE(percentages, 4);  // UE line 22, SP line 24 (alone and combined), the share
}

// The column heading above a value: the first text found going up its columns.
std::string heading_above(const SectionRun& run, const Placed& v) {
  const std::vector<std::string>& page = run.lines.at(static_cast<size_t>(v.page));
  for (int l = v.line - 2; l >= 0; --l) {
    const std::string cut =
        page.at(static_cast<size_t>(l))
            .substr(static_cast<size_t>(v.column), static_cast<size_t>(v.width));
    if (cut.find_first_not_of(" -+|=#") == std::string::npos) continue;
    const size_t a = cut.find_first_not_of(' '), b = cut.find_last_not_of(' ');
    return cut.substr(a, b - a + 1);
  }
  return "";
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A value under a column heading stands in its own column: a person's value (its
// field's name ends in You or Spouse) under that person's heading, any other value
// under none of theirs.
TEST(P91Shipped, ValuesStandUnderTheHeadingOfTheirColumn) {
  const p91::FormSet forms = shipped_forms();
  std::map<int, std::map<int, std::string>> names;  // form -> field -> its source name
  for (const s91::Definition& def : shipped_definitions()) {
    int field = 0;
    for (const s91::Page& p : def.pages)
      for (const s91::Field& f : p.fields) names[def.form][field++] = f.name;
  }
  const std::set<std::string> headings = {"You", "Spouse", "Total", "Amount", "Dollars"};
  int persons = 0, others = 0;
  for (const auto& [name, run] : draft_runs(forms)) {
    for (const Placed& v : run.placed) {
      if (v.field < 0) continue;
      const std::string heading = heading_above(run, v);
      if (!headings.count(heading)) continue;
      const std::string& field = names[v.form][v.field];
      const std::string person = ends_with(field, "You")      ? "You"
                                 : ends_with(field, "Spouse") ? "Spouse"
                                                              : "";
      if (!person.empty()) {
        EXPECT_EQ(heading, person) << where(name, v) << " " << field;
        ++persons;
      } else {
        EXPECT_TRUE(heading != "You" && heading != "Spouse")
            << where(name, v) << " " << field << " under \"" << heading << "\"";
        ++others;
      }
    }
  }
  EXPECT_GT(persons, 40);
  EXPECT_GT(others, 100);
}

// Box rows run from column 3 to column 80, their vertical lines join from row to row,
// the line numbers of neighbouring rows end in one column, and shaded bands keep off
// the rules.
TEST(P91Shipped, LayoutBoxesAlignAcrossThePage) {
  const std::string dir = std::string(PA91_SOURCE_DIR) + "/data/print/";
  int rows = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    std::vector<p91::Layout> layouts;
    s91::Diagnostics d;
    ASSERT_TRUE(
        p91::parse_layouts(entry.path().string(), read_file(entry.path().string()), layouts, d))
        << d.text();
    for (const p91::Layout& l : layouts) {
      for (const p91::LayoutPage& pg : l.pages) {
        const p91::LayoutRow* before = nullptr;
        int label_end_before = 0;
        for (const p91::LayoutRow& r : pg.rows) {
          const std::string at = l.file + ":" + std::to_string(r.line);
          std::map<int, p91::Arms> arms;
          int first = 0, last = 0, label_end = 0;
          bool in_label = false, label_done = false;
          for (const p91::RowToken& t : r.tokens) {
            p91::Arms a;
            if (t.kind == p91::RowToken::Zero) continue;
            const bool box = t.kind == p91::RowToken::Char && p91::box_arms(t.byte, a);
            if (box) {
              arms[t.column] = a;
              if (first == 0) first = t.column;
              last = t.column;
            }
            // A line number right after the box's left edge: blanks, digits, a letter.
            if (first == 3 && !label_done && t.column > 3 && t.kind == p91::RowToken::Char) {
              const bool digit = t.byte >= '0' && t.byte <= '9';
              if (digit || (in_label && t.byte >= 'a' && t.byte <= 'z')) {
                in_label = true;
                label_end = t.column;
              } else if (t.byte != ' ' || in_label) {
                label_done = true;
                if (t.byte != ' ') label_end = in_label ? label_end : 0;
              }
            }
          }
          if (first == 0) {
            before = nullptr;
            continue;
          }
          ++rows;
          EXPECT_EQ(first, 3) << at;
          EXPECT_EQ(last, 80) << at << ": the box ends in column " << last;
          if (before && before->number == r.number - 1) {
            std::map<int, p91::Arms> above;
            for (const p91::RowToken& t : before->tokens) {
              p91::Arms a;
              if (t.kind == p91::RowToken::Char && p91::box_arms(t.byte, a)) above[t.column] = a;
            }
            for (int c = 1; c <= 80; ++c) {
              const bool down = above.count(c) && above[c].down;
              const bool up = arms.count(c) && arms[c].up;
              EXPECT_EQ(down, up) << at << ": the line in column " << c << " breaks off";
            }
            if (label_end && label_end_before) {
              EXPECT_EQ(label_end, label_end_before)
                  << at << ": the line number ends in column " << label_end;
            }
          }
          before = &r;
          label_end_before = label_end;
        }
        // A shaded band lies inside its box, off the rules.
        for (const p91::LayoutShade& sh : pg.shades)
          for (const p91::LayoutRow& r : pg.rows)
            for (const p91::RowToken& t : r.tokens) {
              p91::Arms a;
              if (r.number >= sh.top && r.number <= sh.bottom && t.column >= sh.left &&
                  t.column <= sh.right && t.kind == p91::RowToken::Char) {
                EXPECT_FALSE(p91::box_arms(t.byte, a))
                    << l.file << ":" << sh.line << ": the band covers the rule in column "
                    << t.column;
              }
            }
      }
    }
  }
  EXPECT_GT(rows, 300);
}

// A laser form image: only the PCL commands of a form drawing, inside the page.
TEST(P91Shipped, LaserImagesArePclDrawingsInsideThePage) {
  p91::FormSet forms = shipped_forms();
  int images = 0;
  for (const std::string& name : shipped_names(forms)) {
    if (name.rfind("DOT", 0) == 0) continue;
    for (int page = 1; page <= 9; ++page) {
      const std::string file = home_file(p91::dos_base(name + std::to_string(page)) + ".HP");
      // Image pages are numbered from 1 without gaps, so the first missing file ends the form. The
      // count after the loops keeps this from passing when no images are found at all.
      if (!file_exists(file)) break;
      ++images;
      const std::string pcl = read_file(file);
      // A drawing begins by saving the cursor and ends by restoring it, so the page printed over
      // it starts where it would have started without it.
      EXPECT_EQ(pcl.rfind("\x1b&f0S", 0), 0u) << file;
      // The closing sequence is 5 bytes long. On a file shorter than that the subtraction wraps
      // round and substr throws, which fails the test.
      EXPECT_EQ(pcl.substr(pcl.size() - 5), "\x1b&f1S") << file;
      for (size_t i = 0; i < pcl.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(pcl[i]);
        if (c != 27) {
          // Outside the escape sequences only printable ASCII, 32 to 126, is accepted, so a line
          // feed or a form feed that would move the paper is caught.
          EXPECT_TRUE(c >= 32 && c < 127) << file << " byte " << int(c) << " at " << i;
          continue;
        }
        // A sequence runs up to its closing capital letter, and the five listed are the ones
        // looked for. In ESC *p300x125Y the search stops at Y and cmd becomes "*p300x125Y".
        size_t end = pcl.find_first_of("SPYTB", i);
        ASSERT_NE(end, std::string::npos) << file;
        std::string cmd = pcl.substr(i + 1, end - i);
        if (cmd.rfind("*p", 0) == 0) {  // *pXxYY: a position on the printable page
          // stoi stops at the first character that is not a digit: "300x125Y" gives 300, and the
          // text after the x gives 125.
          int x = std::stoi(cmd.substr(2)), y = std::stoi(cmd.substr(cmd.find('x') + 1));
          EXPECT_TRUE(x >= 0 && x < 2400 && y > 0 && y < 3000) << file << " " << cmd;
        }
        // Jumps to the closing letter; the loop's own step then moves past it, so the sequence is
        // not checked as text.
        i = end;
      }
    }
  }
  EXPECT_GE(images, 16);
}

}  // namespace

namespace {

// ----- the commands

using test_support::run_tool;
using test_support::ToolRun;

std::string data_args() {
  const std::string src = std::string(PA91_SOURCE_DIR) + "/data/";
  return "--catalogue " + src + "paforms.txt --forms " + src + "forms/*.txt --";
}

// The good source comes first on the command line, yet its file must not appear either: a refusal
// in one source has to stop the writing of all.
TEST(P91Commands, CompilerStopsOnARefusalAndWritesNothing) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("good.txt"),
                           "print PA40\nsection 1\npage 1\n 1|  [$SSN       ]\nend page\n");
  test_support::write_file(dir.file("bad.txt"),
                           "print DOTPA40\nsection 4\npage 1\n 1|  [26     ]\nend page\n");
  ToolRun r = run_tool("p91c",
                       "--out-dir " + dir.path() + " " + data_args() + " " + dir.file("good.txt") +
                           " " + dir.file("bad.txt"),
                       dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(dir.file("bad.txt") + ":4: error: field 26"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("PA40.P91")));
  EXPECT_FALSE(file_exists(dir.file("DOTPA40.P91")));
}

TEST(P91Commands, LayoutCompilesAndItsDumpCompilesBack) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("pag.txt"),
                           "layout PAG\npage\n  1|  Credit \u2502[5            ]\u2502\n");
  // One layout must yield five files: the plain and the graphic print file, the laser image of
  // page 1, and, through --sources, the two generated sources.
  ToolRun r = run_tool("p91c",
                       "--out-dir " + dir.path() + " --sources " + dir.path() + " " + data_args() +
                           " " + dir.file("pag.txt"),
                       dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"PAG.P91", "DOTPAG.P91", "PAG1.HP", "PAG.txt", "DOTPAG.txt"})
    EXPECT_TRUE(file_exists(dir.file(f))) << f;
  // Each run overwrites out.txt, err.txt and status.txt in the folder. That does no harm, because
  // run_tool has already copied the earlier results into r.
  ToolRun d = run_tool("p91dump", dir.file("PAG.P91"), dir);
  ASSERT_EQ(d.status, 0) << d.err;
  // The dump writes a packed word in braces, and the box line of the layout has become a plain "|"
  // in the Draft section.
  EXPECT_NE(d.out.find("text \"  C{redit} |\"\nfield 5"), std::string::npos) << d.out;
  // The first result is put aside before the second compile, which writes PAG.P91 in the same
  // folder. Without the copy the file would be compared with itself.
  test_support::write_file(dir.file("first.P91"), read_file(dir.file("PAG.P91")));
  test_support::write_file(dir.file("again.txt"), d.out);
  r = run_tool("p91c", "--out-dir " + dir.path() + " " + data_args() + " " + dir.file("again.txt"),
               dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("PAG.P91")), read_file(dir.file("first.P91")));
}

// The dump's "print NAME" comes from the file's name, which need not be one a print
// source may give.
TEST(P91Commands, DumpOfAFileWithAnyNameCompilesBack) {
  test_support::TempDir dir;
  for (const char* name : {"pa-40.p91", "my_print.P91", "-.p91"}) {
    test_support::write_file(dir.file(name), "//1ab");
    ToolRun d = run_tool("p91dump", dir.file(name), dir);
    ASSERT_EQ(d.status, 0) << d.err;
    p91::PrintFile again;
    s91::Diagnostics diags;
    EXPECT_TRUE(p91::parse_print_source("dump", d.out, again, diags)) << diags.text() << d.out;
    EXPECT_EQ(p91::write_print_file(again), "//1ab") << name;
  }
}

}  // namespace

namespace {

// The pages of one section, as page_lines draws them.
std::vector<std::vector<std::string>> section_pages(const std::vector<p91::Item>& items,
                                                    int section) {
  std::vector<std::vector<std::string>> pages;
  int in = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // The marker is taken before the page test, so a page belongs to the section opened last.
    // page_lines gets the whole list and the index of the page start, not a cut-out part.
    if (items[i].kind == p91::Kind::Section) in = items[i].a;
    if (in == section && items[i].kind == p91::Kind::PageStart)
      pages.push_back(p91::page_lines(items, i));
  }
  return pages;
}

// A graphic line as plain text: line drawing as "-", "=", "|", "+", shading as blanks.
std::string plain(const std::string& utf8) {
  // The text is decoded first because a line-drawing character takes three bytes in UTF-8 but one
  // column on the page. Working on bytes would shift all the columns after it.
  std::u32string u;
  s91::decode_utf8(utf8, u);
  std::string out;
  for (char32_t c : u) {
    // A negative result means that code page 437 lacks the character. It then becomes "?", which
    // will not match the Draft line unless a "?" stands there too.
    int b = s91::to_cp437(c);
    char a = b >= 0 ? p91::box_ascii(static_cast<unsigned char>(b)) : '?';
    // The shading byte 0xB0 is tested first and becomes a blank, since Draft has no shading. Plain
    // ASCII stays as it is, and the rest takes its box_ascii form.
    out += (b == 0xB0) ? ' ' : (b >= 0 && b < 128) ? static_cast<char>(b) : a;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(P91Shipped, DraftGraphicAndDataOnlyShowTheSameForm) {
  p91::FormSet forms = shipped_forms();
  std::vector<std::string> bases = {"PAABDG", "PAUE2SP"};
  for (size_t k = 1; k < forms.catalogue.size(); ++k) bases.push_back(forms.catalogue[k].name);
  for (const std::string& name : bases) {
    auto plain_items = p91::read_print_file(read_file(home_file(p91::dos_base(name) + ".P91")));
    auto dot_items =
        p91::read_print_file(read_file(home_file(p91::dos_base("DOT" + name) + ".P91")));
    auto draft = section_pages(plain_items, '1');
    auto data = section_pages(plain_items, '2');
    auto graphic = section_pages(dot_items, '4');
    // These must stop the test, not just fail it: the loop below uses the Draft page number as an
    // index into the other two lists.
    ASSERT_EQ(draft.size(), graphic.size()) << name;
    ASSERT_EQ(draft.size(), data.size()) << name;
    for (size_t p = 0; p < draft.size(); ++p) {
      for (size_t r = 0; r < draft[p].size(); ++r) {
        std::string g = 2 * r < graphic[p].size() ? plain(graphic[p][2 * r]) : "";
        std::string d = draft[p][r];
        while (!d.empty() && d.back() == ' ') d.pop_back();
        EXPECT_EQ(g, d) << name << " page " << p + 1 << " line " << r + 1;
        // Every value of the Draft line stands at the same column on the Data Only line.
        std::string v = r < data[p].size() ? data[p][r] : "";
        // Walks through the value markers of the Draft line. For "[5    ]" the search stops at the
        // first blank, so "[5" is what must stand at the same column of the Data Only line. If
        // that line ends before the column, substr throws and the test fails.
        for (size_t at = d.find('['); at != std::string::npos; at = d.find('[', at + 1)) {
          size_t end = d.find_first_of("]| ", at + 1);  // the marker's own characters
          if (end == std::string::npos) end = d.size();
          EXPECT_EQ(v.substr(at, end - at), d.substr(at, end - at))
              << name << " page " << p + 1 << " line " << r + 1;
        }
      }
    }
  }
}

}  // namespace

namespace {

// Positions and sizes are in printer dots, with y growing down the page.
struct Rect {
  int x, y, w, h;
};

// The rectangles a laser image draws (position, then the rectangle command).
std::vector<Rect> image_rects(const std::string& pcl) {
  // Goes from escape to escape and remembers the last position, because a rectangle command
  // carries just its size. After *p150x175Y, the command *c300a3b0P gives x 150, y 175, width 300
  // and height 3. Other sequences are passed over.
  std::vector<Rect> out;
  int x = 0, y = 0;
  for (size_t i = pcl.find('\x1b'); i != std::string::npos; i = pcl.find('\x1b', i + 1)) {
    if (pcl.compare(i + 1, 2, "*p") == 0) {
      // i + 3 skips the escape and the two letters, and atoi stops at the x. The second number is
      // found from the next x on.
      x = std::atoi(pcl.c_str() + i + 3);
      y = std::atoi(pcl.c_str() + pcl.find('x', i) + 1);
    } else if (pcl.compare(i + 1, 2, "*c") == 0) {
      int w = std::atoi(pcl.c_str() + i + 3);
      int h = std::atoi(pcl.c_str() + pcl.find('a', i) + 1);
      out.push_back({x, y, w, h});
    }
  }
  return out;
}

TEST(P91Shipped, EveryDataOnlyValueHasItsMarkOnTheLaserImage) {
  p91::FormSet forms = shipped_forms();
  int checked = 0;
  for (const std::string& name : shipped_names(forms)) {
    if (name.rfind("DOT", 0) == 0) continue;
    std::vector<p91::Item> items =
        p91::read_print_file(read_file(home_file(p91::dos_base(name) + ".P91")));
    int section = 0, page = 0, line = 1, column = 0;
    std::vector<Rect> rects;
    for (const p91::Item& it : items) {
      if (it.kind == p91::Kind::Section) section = it.a;
      if (section != '2') continue;
      if (it.kind == p91::Kind::PageStart) {
        ++page;
        line = 1;
        rects = image_rects(read_file(home_file(name + std::to_string(page) + ".HP")));
      } else if (it.kind == p91::Kind::Opcode && it.op == p91::kLineEnd) {
        ++line;
      } else if (it.kind == p91::Kind::Goto) {
        column = it.a;
      } else if (it.kind == p91::Kind::Field || it.kind == p91::Kind::Check ||
                 (it.kind == p91::Kind::Symbol && !p91::switch_form(it.bytes) &&
                  it.bytes != "WS1")) {
        // Laser mode prints this value from (column - 3) * 30 dots, on the baseline of
        // its line: a hairline below it or a box around it must be there (not under
        // the "See Statement" note, which is no entry).
        const int x = (column - 3) * 30 + 10, base = 125 + 50 * (line - 1);
        bool marked = false;
        for (const Rect& r : rects)
          marked = marked || (r.w > r.h && r.x <= x && x <= r.x + r.w && r.y >= base - 36 &&
                              r.y <= base + 12);
        EXPECT_TRUE(marked) << name << " page " << page << " line " << line << " column " << column;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 500);
}

}  // namespace
