// The data files the build lays out in the drive image: the screens and hot keys the
// program relies on, tax forms that fit their record layouts, a catalogue the program
// reads as intended, and dumps that compile back to the same bytes. Also the compiler
// and dumper as commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "s91/binary.h"
#include "s91/catalogue.h"
#include "s91/checks.h"
#include "s91/compile.h"
#include "s91/cp437.h"
#include "s91/dump.h"
#include "support/test_support.h"

namespace {

using test_support::read_file;

std::string home_file(const std::string& name) {
  return std::string(PA91_HOME) + "/" + name;
}

// A file that cannot be read is reported without stopping the test, and an empty Definition comes
// back, so a later page() on it gives null. The false tells read_compiled that this is not DE91,
// and only the first definition is used. The file name is set here so that messages made from the
// definition can name it.
s91::Definition read_screens(const std::string& name) {
  std::string bytes = read_file(home_file(name + ".S91"));
  std::vector<s91::Definition> defs;
  std::string error;
  EXPECT_TRUE(s91::read_compiled(bytes, false, name, defs, error)) << name << ": " << error;
  if (defs.empty()) return s91::Definition{};
  defs[0].file = name;
  return defs[0];
}

// Looks a page up by its number, not by its place in the vector. The pointer leads into d, so d
// must outlive it: never pass a temporary. Null when no page has the number.
const s91::Page* page(const s91::Definition& d, int number) {
  for (const auto& p : d.pages)
    if (p.number == number) return &p;
  return nullptr;
}

// Collects the first byte of each selectable label in label order, so items starting with 1, 2, 4,
// 5, 6 and Q give "12456Q". A selectable label without text adds nothing, because it has no first
// byte to read.
std::string hot_keys(const s91::Page& p) {
  std::string keys;
  for (const auto& l : p.labels)
    if (l.selectable && !l.text.empty()) keys += l.text[0];
  return keys;
}

TEST(S91Shipped, ScreenFilesHoldTheScreensHotKeysAndFieldsTheProgramUses) {
  struct Need {
    const char* file;
    int screen;
    const char* hot_keys;  // exactly these items, in this order
    int fields;            // -1: not bound by position
  };
  // A 0 under fields demands a page without fields, while -1 leaves the count unchecked. An empty
  // hot key string demands that no label with text is selectable. Adding, dropping or reordering a
  // menu item means changing its row here as well.
  const Need needs[] = {
      {"PASCRN1", 0, "", -1},       {"PASCRN1", 1, "", -1},
      {"PASCRN1", 2, "12456Q", -1}, {"PASCRN1", 3, "123Q", -1},
      {"PASCRN1", 4, "", 3},        {"PASCRN1", 5, "123", -1},
      {"PASCRN1", 6, "YN", -1},     {"PASCRN1", 7, "", 4},
      {"PASCRN1", 8, "", 80},       {"PASCRN1", 10, "", 71},
      {"PASCRN1", 12, "", 14},      {"PASCRN1", 14, "123Q", -1},
      {"PASCRN1", 15, "", 1},       {"PASCRN1", 16, "123456789PCQ", -1},
      {"PASCRN2", 0, "", -1},       {"PASCRN2", 1, "", -1},
      {"PASCRN2", 2, "1234Q", 2},   {"PASCRN2", 3, "1234Q", 4},
      {"PASCRN2", 4, "123456", -1}, {"PASCRN2", 5, "", 55},
      {"PASCRN2", 6, "YN", -1},     {"PASCRN2", 7, "", 1},
      {"PASCRN2", 8, "", 10},       {"PASCRN2", 9, "1234", -1},
      {"PASCRN3", 0, "", -1},       {"PASCRN3", 1, "", -1},
      {"PASCRN3", 2, "1234Q", -1},  {"PASCRN3", 3, "", 9},
      {"PASCRN3", 4, "", 10},       {"PASCRN3", 5, "", 11},
      {"PASCRN3", 6, "YN", -1},     {"PASCRN3", 7, "", 1},
      {"PASCRN3", 9, "", 8},
  };
  // The definitions stay in this map for the whole test, because the pointers from page() lead
  // into them.
  std::map<std::string, s91::Definition> files;
  for (const char* name : {"PASCRN1", "PASCRN2", "PASCRN3"}) files[name] = read_screens(name);
  for (const Need& n : needs) {
    const s91::Page* p = page(files[n.file], n.screen);
    // This has to be an ASSERT, since the lines below it dereference p.
    ASSERT_NE(p, nullptr) << n.file << " screen " << n.screen;
    EXPECT_FALSE(p->labels.empty()) << n.file << " screen " << n.screen;
    EXPECT_EQ(hot_keys(*p), n.hot_keys) << n.file << " screen " << n.screen;
    if (n.fields >= 0) {
      EXPECT_EQ(static_cast<int>(p->fields.size()), n.fields) << n.file << " screen " << n.screen;
    }
  }
  for (auto& [name, def] : files) {
    // The question: the panel first, the question second; the help frame leaves rows 3
    // to 12 free from column 17 for the help texts.
    const s91::Page* q = page(def, 6);
    // Screens 0, 1 and 6 have a row in the table for all three files, so the ASSERT_NE above has
    // already ruled out a null page here and in the two render_page calls below. If such a row is
    // removed, these lookups need a check of their own.
    ASSERT_GE(q->labels.size(), 2u);
    EXPECT_EQ(q->labels[0].text.substr(0, 2), "@ ") << name;
    EXPECT_FALSE(q->labels[1].selectable) << name;
    std::vector<std::string> help = s91::render_page(*page(def, 0), 0);
    for (int row = 3; row <= 12; ++row) {
      // Columns are counted in decoded characters, because a frame glyph takes several bytes in
      // UTF-8 and byte offsets would drift. A row may end before column 72; the columns past its
      // end count as free.
      std::u32string cells;
      ASSERT_TRUE(s91::decode_utf8(help[static_cast<size_t>(row - 1)], cells));
      // Columns 17 to 72 are the help texts' (the longest is 54 characters).
      for (size_t col = 17; col <= 72 && col <= cells.size(); ++col)
        EXPECT_EQ(cells[col - 1], U' ') << name << " row " << row << " column " << col;
    }
    // The header leaves the title area (row 1, columns 20 to 60) and rows 2 to 25 to the
    // form editor and the menus.
    std::vector<std::string> header = s91::render_page(*page(def, 1), 0);
    // The size is in bytes, which is never less than the number of characters, so 19 bytes at most
    // also means nothing from column 20 on.
    EXPECT_LE(header[0].size(), 19u) << name;
    for (size_t row = 1; row < header.size(); ++row) EXPECT_EQ(header[row], "") << name << row;
  }
  // The forms menu: three fixed labels, then one for each tax form.
  EXPECT_GE(page(files["PASCRN1"], 17)->labels.size(), 14u);
}

TEST(S91Shipped, ScreenFilesPassTheCompilersChecks) {
  std::vector<s91::Definition> defs;
  for (const char* name : {"PASCRN1", "PASCRN2", "PASCRN3"}) defs.push_back(read_screens(name));
  std::vector<const s91::Definition*> all;
  // Pointers are taken only after defs is complete. Taken inside the loop above, they could dangle
  // when a later push_back moves the vector's elements.
  for (const auto& d : defs) all.push_back(&d);
  s91::Diagnostics diags;
  s91::check_all(all, diags);
  EXPECT_TRUE(diags.empty()) << diags.text();
}

TEST(S91Shipped, TaxFormsFitTheirRecordLayouts) {
  std::string bytes = read_file(home_file("DE91.S91"));
  // The directory is read by position further down, so the file must at least hold it. A DE91.S91
  // without any form is 48 bytes long, as the round trip of the commands below shows.
  ASSERT_GE(bytes.size(), 48u);
  std::vector<s91::Definition> forms;
  std::string error;
  ASSERT_TRUE(s91::read_de91(bytes, forms, error)) << error;
  for (const auto& d : forms) {
    // Every present form's definition ends with "~" before the next one starts.
    long offset = s91::directory_value(bytes, d.form - 1);
    // Form numbers start at 1 and directory entries at 0, so form 5 is found through entry 4.
    // Writing the definition again and comparing it at that offset proves both that the directory
    // points at its start and that reading lost nothing.
    std::string def = s91::write_definition(d);
    EXPECT_EQ(bytes.substr(static_cast<size_t>(offset), def.size()), def) << "form " << d.form;
    s91::Diagnostics diags;
    s91::check_definition(d, diags);
    s91::check_record_layout(d, diags);
    EXPECT_TRUE(diags.empty()) << "form " << d.form << "\n" << diags.text();
  }
  // The eleven forms use entries 0 to 10; the twelfth entry has to stay zero.
  EXPECT_EQ(s91::directory_value(bytes, 11), 0);
}

TEST(S91Shipped, EveryTaxFormFieldHasANameAndTheNamesLeaveTheBytesAlone) {
  const char* const files[] = {
      "01_pa40.txt",         "02_schedule_a.txt",   "03_schedule_b.txt",
      "04_schedule_d.txt",   "05_schedule_g.txt",   "06_schedule_sp.txt",
      "07_schedule_ue.txt",  "08_schedule_ue2.txt", "09_schedule_d_continuation.txt",
      "10_sp_worksheet.txt", "11_statement.txt"};
  std::vector<s91::SourceFile> sources;
  for (const char* f : files) {
    std::string path = std::string(PA91_SOURCE_DIR) + "/data/forms/" + f;
    sources.push_back({path, read_file(path)});
  }
  s91::Compiled compiled;
  s91::Diagnostics diags;
  ASSERT_TRUE(s91::compile_sources(sources, true, compiled, diags)) << diags.text();
  // The sources carry field names and the shipped file must still be equal byte for byte, so a
  // name that leaked into the compiled form would show here.
  EXPECT_EQ(compiled.files.at("DE91.S91"), read_file(home_file("DE91.S91")));
  ASSERT_EQ(compiled.definitions.size(), 11u);
  for (const s91::Definition& d : compiled.definitions) {
    EXPECT_FALSE(d.name.empty()) << d.file;
    // The index runs on across the pages of a form and serves only to point out the nameless field
    // in the message.
    int index = 0;
    for (const s91::Page& p : d.pages)
      for (const s91::Field& f : p.fields) {
        EXPECT_FALSE(f.name.empty()) << d.file << ": field " << index;
        ++index;
      }
  }
  // The build's headers are these.
  ASSERT_EQ(compiled.field_headers.size(), 11u);
  // Compares each header on disk with the one compiled just now. A field renamed in data/forms
  // without generating the headers again fails here.
  for (const auto& [name, text] : compiled.field_headers)
    EXPECT_EQ(read_file(std::string(PA91_TOOLS_DIR) + "/../generated/forms/fields/" + name), text)
        << name;
}

TEST(S91Shipped, CatalogueHasTwelveFormsWithTheirCopyLimits) {
  std::string bytes = read_file(home_file("PAFORMS.S91"));
  std::vector<s91::CatalogueEntry> entries;
  s91::Diagnostics diags;
  ASSERT_TRUE(s91::parse_catalogue("PAFORMS.S91", bytes, entries, diags)) << diags.text();
  ASSERT_EQ(entries.size(), 12u);
  // The program reads only lines ended by a line feed; every line has CR LF.
  size_t crlf = 0;
  // Each search starts two bytes after the last match, just past that CR LF. Twelve pairs for
  // twelve entries, with one pair at the very end, leave no entry without its line end.
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
    ++crlf;
  EXPECT_EQ(crlf, 12u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // The index is the form number, as with entries[1] for the PA-40 below, so the order of the
  // catalogue's lines matters.
  const int copies[12] = {1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 99};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(entries[k].max_copies, copies[k]) << "form " << k;
  EXPECT_EQ(entries[1].title, "PA-40 Individual Income Tax");
  EXPECT_EQ(entries[1].name, "PA40");
  // A Statement's heading is the supported form's title, " Line " and a line number of
  // up to three characters, in 40 characters: the forms whose lines take Statements
  // keep their titles to 31.
  for (int k : {1, 2, 3, 7})
    EXPECT_LE(entries[k].title.size(), 31u) << "form " << k << ": " << entries[k].title;
}

TEST(S91Shipped, DumpsCompileBackToTheSameBytes) {
  for (const char* name : {"PASCRN1", "PASCRN2", "PASCRN3", "DE91"}) {
    std::string bytes = read_file(home_file(std::string(name) + ".S91"));
    bool de91 = std::string(name) == "DE91";
    std::vector<s91::Definition> defs;
    std::string error;
    ASSERT_TRUE(s91::read_compiled(bytes, de91, name, defs, error)) << name << ": " << error;
    s91::Compiled again;
    s91::Diagnostics diags;
    // The source is called "dump", so the name of the compiled file cannot come from the path: it
    // has to come from the dumped text or from the DE91 flag. That flag must be the same for
    // reading and compiling.
    ASSERT_TRUE(s91::compile_sources({{"dump", s91::dump_source(defs)}}, de91, again, diags))
        << name << "\n"
        << diags.text();
    EXPECT_EQ(again.files.at(std::string(name) + ".S91"), bytes) << name;
  }
}

// ----- the commands

using test_support::run_tool;
using test_support::ToolRun;

TEST(S91Commands, CompilerStopsOnARefusalAndWritesNothing) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("bad.txt"),
                           "screens TEST\npage 1\nfield 0 A at 5,5 width 3 rule=XYZ\n");
  ToolRun r = run_tool("s91c", "--out-dir " + dir.path() + " --de91 " + dir.file("bad.txt"), dir);
  EXPECT_EQ(r.status, 1);
  // The faulty field is on the third line of the source, and the message carries the path as it
  // was given on the command line.
  EXPECT_NE(r.err.find(dir.file("bad.txt") + ":3: error: unknown rule code"), std::string::npos)
      << r.err;
  EXPECT_FALSE(test_support::file_exists(dir.file("TEST.S91")));
  // With --de91 a successful run writes this file even when the source has no tax form, so its
  // absence shows that the refusal stopped all output.
  EXPECT_FALSE(test_support::file_exists(dir.file("DE91.S91")));
}

TEST(S91Commands, CompilerWritesTheFieldNameHeadersIntoTheirFolder) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("g.txt"),
                           "form 5 name=ScheduleG\npage 1\n"
                           " 3|  [0] [1                   ] [2   ] [3   ] [4   ] [5   ]\n"
                           "field 0 B\nfield 1 A name=State\nfield 2 $\nfield 3 $\n"
                           "field 4 $ protected\nfield 5 $ protected name=Credit\n");
  // With --check the compiled form is not written, though the source holds one, but the headers
  // still go to the folder given by --fields-dir.
  ToolRun r = run_tool("s91c", "--check --fields-dir " + dir.path() + " " + dir.file("g.txt"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(test_support::file_exists(dir.file("DE91.S91")));
  std::string header = read_file(dir.file("schedule_g.h"));
  // A constant is "k", the form's name and the field's name, and its value is the field's number:
  // State on field 1 gives kScheduleGState = 1. The form's name also gives the file name,
  // schedule_g.h.
  EXPECT_NE(header.find("inline constexpr int kScheduleGState = 1;"), std::string::npos) << header;
  EXPECT_NE(header.find("inline constexpr int kScheduleGCredit = 5;"), std::string::npos) << header;
}

TEST(S91Commands, CompilerAndDumperRoundTrip) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("ok.txt"),
                           "screens TEST\npage 1\n 3|  Total tax  [0     ]\nfield 0 $ line=33\n");
  ToolRun r = run_tool("s91c", "--out-dir " + dir.path() + " --de91 " + dir.file("ok.txt"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("DE91.S91")), std::string(48, '\0'));
  ToolRun d = run_tool("s91dump", dir.file("TEST.S91"), dir);
  ASSERT_EQ(d.status, 0) << d.err;
  // The position comes from the picture row. After the bar stand 2 blanks, 9 characters of "Total
  // tax" and 2 more blanks, so the bracket is in column 14 and the field starts in column 15. The
  // 6 characters between the brackets are its width.
  EXPECT_NE(d.out.find("field 0 $ at 3,15 width 6 line=\"33\""), std::string::npos) << d.out;
  test_support::write_file(dir.file("again.txt"), d.out);
  // The next run writes TEST.S91 into the same folder, so the first result is set aside for the
  // comparison.
  test_support::write_file(dir.file("first.S91"), read_file(dir.file("TEST.S91")));
  r = run_tool("s91c", "--out-dir " + dir.path() + " " + dir.file("again.txt"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("TEST.S91")), read_file(dir.file("first.S91")));
  ToolRun records = run_tool("s91dump", "--records " + dir.file("TEST.S91"), dir);
  // The label "33" appears as its two character codes, each hexadecimal 33, followed by FF.
  EXPECT_NE(records.out.find("field row 3 col 15 type 05 width 06 support 00  line label 33 33 FF"),
            std::string::npos)
      << records.out;
}

}  // namespace
