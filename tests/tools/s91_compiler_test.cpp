// The page compiler: sources to the exact .S91 bytes, the refusals, and the way back
// from bytes to a source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "s91/binary.h"
#include "s91/checks.h"
#include "s91/compile.h"
#include "s91/dump.h"
#include "s91/field_names.h"
#include "s91/source.h"

namespace {

// Keeps the verdict, the output and the diagnostics of one compiler run together, so that a test
// can print `diags.text()` when a compile unexpectedly fails and can still look into `out` after a
// refusal.
struct Result {
  bool ok = false;
  s91::Compiled out;
  s91::Diagnostics diags;
};

Result compile(const std::vector<std::string>& texts, bool de91 = false) {
  Result r;
  std::vector<s91::SourceFile> sources;
  for (size_t i = 0; i < texts.size(); ++i)
    sources.push_back({"src" + std::to_string(i) + ".txt", texts[i]});
  r.ok = s91::compile_sources(sources, de91, r.out, r.diags);
  return r;
}

// Naming the vector type selects the overload above. It also lets a test pass a plain string,
// whose messages then carry the name src0.txt.
Result compile(const std::string& text) {
  return compile(std::vector<std::string>{text});
}

// Takes ints so that values above 7Fh can be listed without a narrowing error, and appends them
// one at a time so that a zero byte is kept like the others. A string literal would have trouble
// with both zero bytes and letters that follow a hex escape.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// The compiled screen file TEST.S91 of a one-file source.
std::string screen_bytes(const Result& r) {
  auto it = r.out.files.find("TEST.S91");
  // An absent file gives an empty string instead of the exception `at()` would throw, so the
  // caller's comparison fails and prints the difference.
  return it == r.out.files.end() ? std::string() : it->second;
}

// ----- exact bytes

TEST(S91Records, LabelAndFieldRecordsHaveTheirExactBytes) {
  struct Case {
    const char* name;
    const char* source_line;
    // The bytes of the one record only; the page header before it and the end mark after it are
    // added in the loop.
    std::string record;
  };
  // A label is row, column, type byte, text and FFh. The type byte has the class in its high digit
  // and 0Ah or 0Bh (selectable) in its low one, so an item of class 3 is 3Bh. A field is row,
  // column, type, width, then a support byte and a line label if given, then FFh. Width 80 is 50h,
  // and the protected bit makes it D0h. A line label without support needs a 0 in the support
  // place, or its first character would be taken for the support.
  const Case cases[] = {
      {"selectable item of class 3", "label 3,10 class 3 item \"Go\"",
       bytes({3, 10, 0x3B, 'G', 'o', 0xFF})},
      {"plain label of class 0", "label 25,80 \"x\"", bytes({25, 80, 0x0A, 'x', 0xFF})},
      {"field without support: 5 bytes", "field 0 $ at 4,20 width 12",
       bytes({4, 20, 0x05, 12, 0xFF})},
      {"alternate colour: type byte 15h", "field 0 $ alt at 4,20 width 12",
       bytes({4, 20, 0x15, 12, 0xFF})},
      {"protected: width bit 7", "field 0 N protected at 1,1 width 80",
       bytes({1, 1, 0x04, 0xD0, 0xFF})},
      {"support and no line label: 6 bytes", "field 0 $ at 4,20 width 12 support=11",
       bytes({4, 20, 0x05, 12, 11, 0xFF})},
      {"line label without support", "field 0 $ at 4,20 width 12 line=33",
       bytes({4, 20, 0x05, 12, 0, '3', '3', 0xFF})},
      {"rule code with support", "field 0 B at 4,20 width 1 rule=X support=11",
       bytes({4, 20, 0x01, 1, 11, 'X', 0xFF})},
      {"X type", "field 0 X at 2,3 width 9", bytes({2, 3, 0x09, 9, 0xFF})},
  };
  for (const Case& c : cases) {
    Result r = compile(std::string("screens TEST\npage 4\n") + c.source_line + "\n");
    ASSERT_TRUE(r.ok) << c.name << "\n" << r.diags.text();
    // The file is the page header 2Dh and the page number, the record, and "~" as the end mark.
    // Comparing the whole file also catches stray bytes around the record.
    EXPECT_EQ(screen_bytes(r), bytes({0x2D, 4}) + c.record + "~") << c.name;
  }
}

// Page 3 has no records but is declared, so its two header bytes are written. The numbers between
// the declared pages leave no trace in the file: after 2Dh 3 comes 2Dh 25 at once.
TEST(S91Records, PagesComeInOrderAndSkippedPagesStayEmpty) {
  Result r = compile("screens TEST\npage 0\nlabel 1,1 \"a\"\npage 3\npage 25\nlabel 2,2 \"b\"\n");
  ASSERT_TRUE(r.ok) << r.diags.text();
  EXPECT_EQ(screen_bytes(r), bytes({0x2D, 0, 1, 1, 0x0A, 'a', 0xFF, 0x2D, 3, 0x2D, 25, 2, 2, 0x0A,
                                    'b', 0xFF, 0x7E}));
}

TEST(S91Records, ReaderTellsTypesAndClassesApart) {
  // Type byte 15h: type 5 with the alternate colour; 25h: type 5 only; 1Ch: type 12,
  // read as 0. Label type 3Bh: selectable, class 3; 4Ah: class 4 counts as 0.
  std::string file = bytes({0x2D, 2,    5, 6, 0x15, 10,  0xFF, 5, 6, 0x25, 0x8A, 0xFF, 5,   6, 0x1C,
                            3,    0xFF, 7, 8, 0x3B, 'Y', 0xFF, 7, 9, 0x4A, 'n',  0xFF, 0x7E});
  // The reader is fed handmade bytes here because some of them, such as type 1Ch or class 4, are
  // values to be mapped to a default, and the test must not depend on what the compiler would
  // write.
  s91::Definition d;
  std::string error;
  ASSERT_TRUE(s91::read_definition(file, 0, d, error)) << error;
  ASSERT_EQ(d.pages.size(), 1u);
  const auto& f = d.pages[0].fields;
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].type, 5);
  // The alternate colour is the high digit 1 of the type byte and nothing else: 15h and 1Ch have
  // it, 25h does not, although its high digit is not zero.
  EXPECT_TRUE(f[0].alternate);
  EXPECT_EQ(f[1].type, 5);
  EXPECT_FALSE(f[1].alternate);
  // One byte holds two values: 8Ah is bit 7, protected, plus 0Ah, the width 10.
  EXPECT_TRUE(f[1].is_protected);
  EXPECT_EQ(f[1].width, 10);
  EXPECT_EQ(f[2].type, 0);
  EXPECT_TRUE(f[2].alternate);
  const auto& l = d.pages[0].labels;
  ASSERT_EQ(l.size(), 2u);
  EXPECT_TRUE(l[0].selectable);
  EXPECT_EQ(l[0].colour_class, 3);
  EXPECT_FALSE(l[1].selectable);
  // The class falls back to 0 without the label being refused, and the low digit of 4Ah still says
  // that it is not selectable.
  EXPECT_EQ(l[1].colour_class, 0);
}

// Cuts a file at each possible length. The source mixes a box, an item, and fields with and
// without support and line label, so that cuts fall into records of different shapes.
TEST(S91Records, ReaderRefusesEveryTruncationAndNeverReadsPastTheEnd) {
  Result r = compile(
      "screens TEST\npage 1\nbox 2,2,9,40 \" T \"\nlabel 3,3 item \"1 One\"\n"
      "field 0 A at 4,4 width 8 line=ABC support=2\nfield 1 $ at 5,4 width 8 support=11\n"
      "field 2 Z at 6,4 width 8\n");
  ASSERT_TRUE(r.ok) << r.diags.text();
  std::string whole = screen_bytes(r);
  whole.pop_back();  // without the "~" the file ends after the last record
  // Starts at 0 and includes the full size, so the empty input and the uncut file go through the
  // same check as the lengths between.
  for (size_t n = 0; n <= whole.size(); ++n) {
    s91::Definition d;
    std::string error;
    // The view gives the reader a length but no terminator, and the bytes of `whole` go on behind
    // it. A reader that took bytes beyond `n` would tend to give a definition longer than the
    // prefix, which the comparison below would show.
    bool ok = s91::read_definition(std::string_view(whole).substr(0, n), 0, d, error);
    // A prefix reads only where a record ends.
    if (ok) {
      std::string written = s91::write_definition(d);
      // `write_definition` ends with the "~" that was taken off `whole`, so the last byte is
      // dropped before comparing. Equal bytes prove that nothing of the prefix was lost or added.
      EXPECT_EQ(written.substr(0, written.size() - 1), whole.substr(0, n)) << n;
    } else {
      // The wording matters as well as the refusal: a cut inside a record must be reported as such
      // and not as some other error.
      EXPECT_NE(error.find("ends inside"), std::string::npos) << n << ": " << error;
    }
  }
}

// ----- pictures and packing

TEST(S91Pictures, PictureRowsGiveLabelsItemsAndFieldsAtTheirColumns) {
  // Field 4 is declared, but the picture uses [x|3], where x is the tag of field 3 and 3 its
  // number, so nothing stands for 4. The message points at the declaration, the eleventh line of
  // this source.
  Result r = compile(
      "screens TEST\n"
      "page 7\n"
      " 5|  Directory  [0                        ]   Name [name    ]\n"
      "  :  1\n"
      " 9|{A Alpha}  one two   three[1|2][x|3]\n"
      "  :3          2\n"
      "field 0 A\nfield 1 B\nfield 2 B\nfield 3 I tag=x\nfield 4 Y\nfield 5 A tag=name\n"
      "pack off\n");
  ASSERT_FALSE(r.ok);  // field 4 has no placeholder
  EXPECT_NE(r.diags.text().find("src0.txt:11: error: field 4: no placeholder [4]"),
            std::string::npos)
      << r.diags.text();

  // The same picture with [x|4], which gives field 4 its place; field 3 is then found by its tag x
  // alone.
  r = compile(
      "screens TEST\npack off\n"
      "page 7\n"
      " 5|  Directory  [0                        ]   Name [name    ]\n"
      "  :  1\n"
      " 9|{A Alpha}  one two   three[1|2][x|4]\n"
      "  :3          2\n"
      "field 0 A\nfield 1 B\nfield 2 B\nfield 3 I tag=x\nfield 4 Y\nfield 5 A tag=name\n");
  ASSERT_TRUE(r.ok) << r.diags.text();
  // A reference into `r`, so `r` must not be assigned again while `p` is in use.
  const s91::Page& p = r.out.definitions[0].pages[0];
  struct L {
    int row, column, cls;
    bool item;
    const char* text;
  };
  // Column 1 is the character after the "|". A single space stays inside a label ("one two") while
  // three spaces part "one two" from "three". Brackets and braces take a column but are not part
  // of the text, so the item opened by "{" in column 1 starts in column 2. A class digit in the
  // ":" line stands under the start of its label, for an item under the brace: the 2 in column 12
  // colours "one two".
  const L want_labels[] = {{5, 3, 1, false, "Directory"},
                           {5, 44, 0, false, "Name"},
                           {9, 2, 3, true, "A Alpha"},
                           {9, 12, 2, false, "one two"},
                           {9, 22, 0, false, "three"}};
  // Must stop the test on a difference, since the loop indexes both lists with the same `i`.
  ASSERT_EQ(p.labels.size(), std::size(want_labels));
  for (size_t i = 0; i < p.labels.size(); ++i) {
    EXPECT_EQ(p.labels[i].row, want_labels[i].row) << i;
    EXPECT_EQ(p.labels[i].column, want_labels[i].column) << i;
    EXPECT_EQ(p.labels[i].colour_class, want_labels[i].cls) << i;
    EXPECT_EQ(p.labels[i].selectable, want_labels[i].item) << i;
    EXPECT_EQ(p.labels[i].text, want_labels[i].text) << i;
  }
  struct F {
    int row, column, width, type;
  };
  // The order is that of the field numbers, not of the places on the screen: field 5 is in row 5
  // but comes last. A field starts after its bracket and is as wide as the space inside: [0 ...]
  // opens in column 14, so field 0 starts in column 15 with width 25. In [1|2] the bar parts two
  // fields of width 1, at columns 28 and 30.
  const F want_fields[] = {{5, 15, 25, 0}, {9, 28, 1, 1}, {9, 30, 1, 1},
                           {9, 33, 1, 3},  {9, 35, 1, 2}, {5, 50, 8, 0}};
  ASSERT_EQ(p.fields.size(), std::size(want_fields));
  for (size_t i = 0; i < p.fields.size(); ++i) {
    EXPECT_EQ(p.fields[i].row, want_fields[i].row) << i;
    EXPECT_EQ(p.fields[i].column, want_fields[i].column) << i;
    EXPECT_EQ(p.fields[i].width, want_fields[i].width) << i;
    EXPECT_EQ(p.fields[i].type, want_fields[i].type) << i;
  }
}

TEST(S91Pictures, PackingUsesWordsAndRepeatsButNeverInItems) {
  struct Case {
    const char* source_line;
    std::string text;
  };
  // Known words become one byte each, and a run becomes "<", the count and the character, so ten
  // "=" shrink to three bytes. Three "a" stay as they are, since the run form would take three
  // bytes too. A run or word written in braces, as {5*-} or {tax}, is coded as asked. The item in
  // the second case keeps its plain text although it holds both words and a run.
  const Case cases[] = {
      {" 7|  Total tax ==========", bytes({0x8E, ' ', 0x83, ' ', '<', 10, '='})},
      {" 7|  {1 the tax ======}", "1 the tax ======"},
      {"label 7,3 \"income from the\"", bytes({0x88, ' ', 0x81, ' ', 0x82})},
      {"label 7,3 \"Orlith Software\"", bytes({0x9B})},
      {"label 7,3 \"aaa\"", "aaa"},
      {"label 7,3 \"{5*-}x{tax}\"", bytes({'<', 5, '-', 'x', 0x83})},
      {"label 7,3 \"\\x41\\\"\"", "A\""},
  };
  for (const Case& c : cases) {
    Result r = compile(std::string("screens TEST\npage 2\n") + c.source_line + "\n");
    ASSERT_TRUE(r.ok) << c.source_line << "\n" << r.diags.text();
    // Guards the access to `labels[0]` and also shows that packing did not split the text into
    // several labels.
    ASSERT_EQ(r.out.definitions[0].pages[0].labels.size(), 1u) << c.source_line;
    EXPECT_EQ(r.out.definitions[0].pages[0].labels[0].text, c.text) << c.source_line;
  }
  // The text of the first case again, now stored character by character.
  Result off = compile("screens TEST\npack off\npage 2\n 7|  Total tax ==========\n");
  ASSERT_TRUE(off.ok);
  EXPECT_EQ(off.out.definitions[0].pages[0].labels[0].text, "Total tax ==========");
}

// A box is stored as an ordinary label whose text starts with "@ " and the four frame numbers in
// two digits each, with the title directly behind them. The `at` position belongs to that label
// and is independent of the frame: column 30 here, while the frame starts in column 10.
TEST(S91Pictures, BoxDirectiveIsTheFirstLabelWithItsTitle) {
  Result r = compile("screens TEST\npage 0\nbox 3,10,12,70 at 3,30 class 2 \" Help \"\n");
  ASSERT_TRUE(r.ok) << r.diags.text();
  const s91::Label& l = r.out.definitions[0].pages[0].labels[0];
  EXPECT_EQ(l.text, "@ 03,10,12,70 Help ");
  EXPECT_EQ(l.row, 3);
  EXPECT_EQ(l.column, 30);
  EXPECT_EQ(l.colour_class, 2);
  // Only the title counts: " Help " with its two spaces is 6 characters, and the frame numbers
  // before it add nothing.
  EXPECT_EQ(s91::shown_length(l.text, true), 6);
}

TEST(S91Pictures, SourcesAreConvertedToCodePage437) {
  Result r = compile("screens TEST\npage 0\n 2|╔══╗ ░ § ±\n");
  ASSERT_TRUE(r.ok) << r.diags.text();
  const auto& l = r.out.definitions[0].pages[0].labels;
  ASSERT_EQ(l.size(), 1u);
  // The source is UTF-8, where these signs take two or three bytes, and each becomes a single
  // byte. The section sign lands on 15h, below the printable ASCII range, and is stored like the
  // others. Single spaces keep the row one label.
  EXPECT_EQ(l[0].text, bytes({0xC9, 0xCD, 0xCD, 0xBB, ' ', 0xB0, ' ', 0x15, ' ', 0xF1}));
}

// ----- refusals

TEST(S91Refusals, EachBrokenSourceIsRefusedWithItsLine) {
  struct Case {
    const char* name;
    std::string source;
    // A part of the expected text, with the source name and line where the message has them.
    const char* message;
  };
  std::string many_labels, many_fields, big_block;
  // One more than the 255 a screen file can hold. The texts are tiny, so the size limit of the
  // string block is not reached as well.
  for (int i = 0; i < 256; ++i) many_labels += "label 2,2 \"a\"\n";
  // The numbers run from 0 upward because a field out of order is an error of its own.
  for (int i = 0; i < 256; ++i) many_fields += "field " + std::to_string(i) + " B at 2,2 width 1\n";
  // Each text counts 77 bytes, its 76 characters and one more, so 80 of them make 6160, over the
  // limit of 6000. Only 80 labels are needed, well under 255, and 76 characters from column 1 stay
  // inside the 80 columns. The source turns packing off, or the runs of "q" would shrink.
  for (int i = 0; i < 80; ++i) big_block += "label 2,1 \"" + std::string(76, 'q') + "\"\n";
  // The limits follow from the record format. Width 128 would need bit 7, which marks a protected
  // field, and an FFh in a text would end its record early. The accented letter is refused because
  // its byte 130 (82h) is also the code of a packed word. Escapes such as \\x00 reach the compiler
  // as typed characters, so the C++ string is not cut short.
  const Case cases[] = {
      {"page over 25", "screens TEST\npage 26\n", "src0.txt:2: error: page number 26"},
      {"pages out of order", "screens TEST\npage 3\npage 2\n",
       "src0.txt:3: error: page 2 comes after page 3"},
      {"page repeated", "screens TEST\npage 3\npage 3\n", "src0.txt:3: error: page 3 is repeated"},
      {"row 0", "screens TEST\npage 1\nlabel 0,5 \"a\"\n", "src0.txt:3: error: row 0 is outside"},
      {"row 26 in a picture", "screens TEST\npage 1\n26|  a\n",
       "src0.txt:3: error: picture row 26"},
      {"column 81", "screens TEST\npage 1\nlabel 5,81 \"a\"\n", "src0.txt:3: error: column 81"},
      {"column 0 field", "screens TEST\npage 1\nfield 0 A at 5,0 width 3\n",
       "src0.txt:3: error: column 0"},
      {"width 0", "screens TEST\npage 1\nfield 0 A at 5,5 width 0\n",
       "src0.txt:3: error: width 0 is outside"},
      {"width 128", "screens TEST\npage 1\nfield 0 A at 5,1 width 128\n",
       "src0.txt:3: error: width 128 is outside"},
      {"text past column 80", "screens TEST\npage 1\nlabel 5,79 \"abc\"\n",
       "src0.txt:3: error: the text runs past column 80"},
      {"byte 00h", "screens TEST\npage 1\nlabel 5,5 \"a\\x00\"\n",
       "src0.txt:3: error: a label cannot hold the byte 00h or FFh"},
      {"byte FFh", "screens TEST\npage 1\nlabel 5,5 \"a\\xFF\"\n",
       "src0.txt:3: error: a label cannot hold the byte 00h or FFh"},
      {"FFh in a line label", "screens TEST\npage 1\nfield 0 A at 5,5 width 3 line=a\\xFF\n",
       "src0.txt:3: error: a line label cannot hold"},
      {"256 labels in a screen file", "screens TEST\npage 1\n" + many_labels,
       "256 labels; the tables hold 255"},
      {"256 fields in a screen file", "screens TEST\npage 1\n" + many_fields,
       "256 fields; the tables hold 255"},
      {"string block of a screen file", "screens TEST\npack off\npage 1\n" + big_block,
       "6160 bytes of label texts; the string block holds 6000"},
      {"unknown rule", "screens TEST\npage 1\nfield 0 A at 5,5 width 3 rule=XYZ\n",
       "src0.txt:3: error: unknown rule code \"XYZ\""},
      {"rule code as a plain line label",
       "screens TEST\npage 1\nfield 0 B at 5,5 width 1 line=MDY\n",
       "src0.txt:3: error: line label \"MDY\" is the rule code MDY; write rule=MDY"},
      {"long line label on a supported line",
       "screens TEST\npage 1\nfield 0 $ at 5,5 width 9 line=1234 support=11\n",
       "src0.txt:3: error: line label \"1234\" is longer than 3 characters"},
      {"supporting form 12", "screens TEST\npage 1\nfield 0 $ at 5,5 width 9 support=12\n",
       "src0.txt:3: error: supporting form \"12\""},
      {"unknown type", "screens TEST\npage 1\nfield 0 Q at 5,5 width 9\n",
       "src0.txt:3: error: type \"Q\""},
      {"fields out of order", "screens TEST\npage 1\nfield 1 A at 5,5 width 9\n",
       "src0.txt:3: error: field 1 is out of order"},
      {"box after a label", "screens TEST\npage 1\nlabel 2,2 \"a\"\nbox 2,2,5,5\n",
       "src0.txt:4: error: the box must be the page's first label"},
      {"@ in a first label", "screens TEST\npage 1\nlabel 2,2 \"a@b\"\n",
       "src0.txt:3: error: an \"@\" in a page's first label must be a box directive"},
      {"box outside the screen", "screens TEST\npage 1\nbox 20,2,26,5\n",
       "src0.txt:3: error: the box directive's frame lies outside the screen"},
      {"< in a label", "screens TEST\npage 1\nlabel 2,2 \"a<b\"\n",
       "src0.txt:3: error: a label cannot show \"<\""},
      {"character outside code page 437", "screens TEST\npage 1\n 2|  price €\n",
       "src0.txt:3: error: character U+20AC"},
      {"character shown as a word", "screens TEST\npage 1\n 2|  café\n",
       "src0.txt:3: error: character é (byte 130) would be shown as the word \"the\""},
      {"word code in an item", "screens TEST\npage 1\nlabel 2,2 item \"1 {tax}\"\n",
       "src0.txt:3: error: a selectable item cannot hold a word code"},
      {"item without a hot key", "screens TEST\npage 1\nlabel 2,2 item \"{3*-}a\"\n",
       "src0.txt:3: error: a selectable item's first character is its hot key"},
      {"undeclared placeholder", "screens TEST\npage 1\n 2|  [ab  ]\n",
       "src0.txt:3: error: placeholder [ab] has no \"field\" line"},
      {"tab in a picture", "screens TEST\npage 1\n 2|\ta\n", "src0.txt:3: error: a tab"},
      {"class digit under nothing", "screens TEST\npage 1\n 2|  a\n  : 1\n",
       "src0.txt:4: error: colour class 1 does not stand under"},
      {"directive before the header", "page 1\n", "src0.txt:1: error: expected \"screens NAME\""},
      {"tax form 12", "form 12\n", "src0.txt:1: error: tax form number \"12\""},
      {"field width given beside a placeholder",
       "screens TEST\npage 1\n 2| [0 ]\nfield 0 A width 2\n",
       "src0.txt:4: error: the width of a field comes from its placeholder"},
  };
  for (const Case& c : cases) {
    Result r = compile(c.source);
    // EXPECT rather than ASSERT, so that one wrong case does not hide the results of those after
    // it.
    EXPECT_FALSE(r.ok) << c.name;
    // Searches for the message instead of comparing the whole text, since a broken source may give
    // other diagnostics as well.
    EXPECT_NE(r.diags.text().find(c.message), std::string::npos) << c.name << ": got\n"
                                                                 << r.diags.text();
    // A refused source must leave no files behind, not even partly built ones.
    EXPECT_TRUE(r.out.files.empty()) << c.name;
  }
}

// A Schedule G source (form 5: one character, a 21-byte text, four amounts) with the
// given field lines.
std::string schedule_g(const std::string& fields) {
  return "form 5\npage 1\n 3|  [0] [1                   ] [2   ] [3   ] [4   ] [5   ]\n" + fields;
}

// First shows that the layout is accepted, then breaks one property at a time, so that each
// refusal can be put down to that one change.
TEST(S91Refusals, TaxFormsMustFitTheirRecordLayouts) {
  const std::string good =
      "field 0 B\nfield 1 A\nfield 2 $\nfield 3 $\nfield 4 $ protected\nfield 5 $ protected\n";
  Result ok = compile(schedule_g(good));
  ASSERT_TRUE(ok.ok) << ok.diags.text();
  // One tax form is enough to produce DE91.S91, although `de91` was left false.
  ASSERT_TRUE(ok.out.files.count("DE91.S91"));

  struct Case {
    const char* name;
    std::string source;
    const char* message;
  };
  // A text needs one byte more than its width: 20 fits the room of 21 bytes, 21 does not. An
  // amount is refused in the one-byte room even at width 1, while type B fits there. A wrong
  // number of fields belongs to no single field line, so it is reported at the form line.
  const Case cases[] = {
      {"a number where one byte is",
       schedule_g("field 0 $\nfield 1 A\nfield 2 $\nfield 3 $\nfield 4 $\nfield 5 $\n"),
       "src0.txt:4: error: field 0 ($, width 1) does not fit its room of 1 bytes at offset 0"},
      {"a text one byte too wide",
       "form 5\npage 1\n 3|  [0] [1                    ] [2   ] [3   ] [4   ] [5   ]\n" + good,
       "src0.txt:5: error: field 1 (A, width 21) does not fit its room of 21 bytes"},
      {"a field too few",
       "form 5\npage 1\n 3|  [0] [1                   ] [2   ] [3   ] [4   ]\n"
       "field 0 B\nfield 1 A\nfield 2 $\nfield 3 $\nfield 4 $\n",
       "src0.txt:1: error: form 5 has 5 fields; its record layout has 6"},
  };
  for (const Case& c : cases) {
    Result r = compile(c.source);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.diags.text().find(c.message), std::string::npos) << c.name << ": got\n"
                                                                 << r.diags.text();
  }
}

// ----- field names

// A Schedule G source whose form line and field options are given.
std::string named_schedule_g(const std::string& form_line, const std::string& f0,
                             const std::string& f2 = "", const std::string& f3 = "") {
  return form_line + "\npage 1\n 3|  [0] [1                   ] [2   ] [3   ] [4   ] [5   ]\n" +
         "field 0 B " + f0 + "\nfield 1 A\nfield 2 $ " + f2 + "\nfield 3 $ " + f3 +
         "\nfield 4 $ protected\nfield 5 $ protected\n";
}

TEST(S91FieldNames, NamedFieldsGiveAHeaderOfConstantsAndTheSameBytes) {
  // Both sources differ in nothing but the names, so a difference in the output can only come from
  // them.
  Result plain = compile(named_schedule_g("form 5", ""));
  Result named = compile(
      named_schedule_g("form 5 name=ScheduleGx", "name=State", "name=Income1a", "name=TaxPaid"));
  ASSERT_TRUE(plain.ok) << plain.diags.text();
  ASSERT_TRUE(named.ok) << named.diags.text();
  // The names are not stored.
  EXPECT_EQ(named.out.files.at("DE91.S91"), plain.out.files.at("DE91.S91"));
  // Without a name on the form line there is no header at all, not an empty one.
  EXPECT_TRUE(plain.out.field_headers.empty());
  ASSERT_EQ(named.out.field_headers.size(), 1u);
  // Binds to the map's only entry. The size check before it must be an ASSERT, as `begin()` of an
  // empty map must not be dereferenced.
  const auto& [file, text] = *named.out.field_headers.begin();
  EXPECT_EQ(file, "schedule_gx.h");
  EXPECT_NE(text.find("namespace fields {"), std::string::npos) << text;
  // A constant is "k", the form name and the field name run together, and its value is the field
  // number: ScheduleGx and State give kScheduleGxState = 0.
  EXPECT_NE(text.find("inline constexpr int kScheduleGxState = 0;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("inline constexpr int kScheduleGxIncome1a = 2;\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("inline constexpr int kScheduleGxTaxPaid = 3;\n"), std::string::npos) << text;
  // Unnamed fields get no constant.
  EXPECT_EQ(text.find("= 1;"), std::string::npos) << text;
  // The names by number, an unnamed field's empty, end with null.
  EXPECT_NE(
      text.find(
          "inline constexpr const char* kScheduleGxFieldNames[] = {\n    \"State\",\n"
          "    \"\",\n    \"Income1a\",\n    \"TaxPaid\",\n    \"\",\n    \"\",\n    nullptr};\n"),
      std::string::npos)
      << text;

  // A form name alone gives an empty header.
  Result bare = compile(named_schedule_g("form 5 name=Pa40Copy", ""));
  ASSERT_TRUE(bare.ok) << bare.diags.text();
  EXPECT_EQ(bare.out.field_headers.count("pa40_copy.h"), 1u);
}

TEST(S91FieldNames, HeaderFileNamesSeparateTheWordsOfTheFormName) {
  // An underscore goes before a capital that follows a small letter, and before the last capital
  // of a run if a small letter comes after it: SPWorksheet becomes sp_worksheet, while PAG stays
  // whole. Digits stay with the word before them, as in ue2.
  const std::pair<const char*, const char*> cases[] = {
      {"Pa40", "pa40.h"},
      {"ScheduleA", "schedule_a.h"},
      {"ScheduleUe2", "schedule_ue2.h"},
      {"ScheduleDContinuation", "schedule_d_continuation.h"},
      {"SPWorksheet", "sp_worksheet.h"},
      {"PAG", "pag.h"},
  };
  for (const auto& [name, file] : cases) {
    s91::Definition d;
    // The definition is filled in by hand, so the naming is tested without compiling a form.
    d.form = 5;
    d.name = name;
    EXPECT_EQ(s91::field_header_file(d), file) << name;
  }
}

TEST(S91FieldNames, BadOrRepeatedNamesAreRefused) {
  struct Case {
    const char* name;
    // A list, because the clashes between two forms need two sources.
    std::vector<std::string> sources;
    const char* message;
  };
  // Names must be unique in what is generated from them, not just as written. Pag and PAG differ
  // but share the header pag.h, and Sched with GTotal joins to the same constant as SchedG with
  // Total. Such a clash is reported at the later place and names the earlier one.
  const Case cases[] = {
      {"lower-case field name",
       {named_schedule_g("form 5 name=G", "name=state")},
       "src0.txt:4: error: field name \"state\" is not a capital letter"},
      {"field name with an underscore",
       {named_schedule_g("form 5 name=G", "name=Tax_Paid")},
       "src0.txt:4: error: field name \"Tax_Paid\""},
      {"empty field name",
       {named_schedule_g("form 5 name=G", "name=")},
       "src0.txt:4: error: field name \"\""},
      {"form name starting with a digit",
       {named_schedule_g("form 5 name=5G", "")},
       "src0.txt:1: error: form name \"5G\" is not a capital letter"},
      {"something else after the form number",
       {named_schedule_g("form 5 G", "")},
       "src0.txt:1: error: write \"form N [name=NAME]\""},
      {"a name given twice",
       {named_schedule_g("form 5 name=G", "name=Tax", "", "name=Tax")},
       "src0.txt:7: error: field name Tax is given to field 0 too"},
      {"named fields without a form name",
       {named_schedule_g("form 5", "", "name=Income")},
       "src0.txt:6: error: field 2 has a name but form 5 has none; write \"form 5 name=NAME\""},
      {"a name in a screen file",
       {"screens TEST\npage 1\nfield 0 A at 5,5 width 3 name=Who\n"},
       "src0.txt:3: error: only the fields of a tax form take a name"},
      {"two forms with one header",
       {named_schedule_g("form 5 name=Pag", ""), "form 4 name=PAG\npage 1\nlabel 2,2 \"x\"\n"},
       "src1.txt:1: error: form name PAG gives the header pag.h of form 5 (Pag) too"},
      {"one constant from two forms",
       {named_schedule_g("form 5 name=Sched", "name=GTotal"),
        "form 4 name=SchedG\npage 1\nfield 0 A at 2,2 width 14 name=Total\n"},
       "src1.txt:3: error: the constant kSchedGTotal of form 4 field 0 is that of form 5 "
       "field 0 too"},
  };
  for (const Case& c : cases) {
    Result r = compile(c.sources);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.diags.text().find(c.message), std::string::npos) << c.name << ": got\n"
                                                                 << r.diags.text();
    // Headers are held back on a refusal, just as the compiled files are.
    EXPECT_TRUE(r.out.field_headers.empty()) << c.name;
  }
}

TEST(S91Refusals, TaxFormTablesAreSmallerThanTheScreenTables) {
  std::string labels;
  // 201 is one over the limit for a tax form but would pass in a screen file, which holds 255.
  for (int i = 0; i < 201; ++i) labels += "label 2,2 \"a\"\n";
  Result r = compile("form 5\npack off\npage 1\n" + labels);
  // The refusal alone would not prove the label limit, because this source also leaves out the
  // fields that form 5 needs; the message has to be looked for.
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.diags.text().find("201 labels; the tables hold 200"), std::string::npos)
      << r.diags.text();
  std::string block;
  // 86 texts of 77 bytes make 6622, over the 6500 of a tax form, with the label count still under
  // 200.
  for (int i = 0; i < 86; ++i) block += "label 2,1 \"" + std::string(76, 'q') + "\"\n";
  r = compile("form 5\npack off\npage 1\n" + block);
  EXPECT_NE(r.diags.text().find("6622 bytes of label texts; the string block holds 6500"),
            std::string::npos)
      << r.diags.text();
}

// A screen file whose one page holds `n` fields each with a line label of `length`.
std::string screens_with_line_labels(const std::string& name, int n, int length) {
  // Each line label counts one byte more than `length`, so `n` fields take n * (length + 1) bytes:
  // 22 fields with 99 characters take 2200. The fields may share one position, since overlapping
  // fields are not refused.
  std::string s = "screens " + name + "\npage 1\n";
  for (int i = 0; i < n; ++i)
    s += "field " + std::to_string(i) + " A at 2,2 width 3 line=" + std::string(length, 'L') + "\n";
  return s;
}

TEST(S91Refusals, StringPoolHoldsTheLargestScreenFileAndEveryTaxForm) {
  // Screen files replace each other in one place, so only the largest counts; the
  // tax forms each keep their own.
  std::string form = schedule_g("field 0 B line=" + std::string(199, 'g') +
                                "\nfield 1 A line=" + std::string(199, 'g') +
                                "\nfield 2 $\nfield 3 $\nfield 4 $\nfield 5 $\n");
  // Screens: 22 x 100 = 2200 and 10 x 100 = 1000; the form 400: 2600 in all, which fits.
  Result fits = compile(
      {screens_with_line_labels("AAA", 22, 99), screens_with_line_labels("BBB", 10, 99), form});
  // Exactly full is still accepted: 2200 for AAA and 400 for the form are 2600. The 1000 bytes of
  // BBB do not count, or this would already be too much.
  EXPECT_TRUE(fits.ok) << fits.diags.text();
  Result over = compile(
      {screens_with_line_labels("AAA", 23, 99), screens_with_line_labels("BBB", 10, 99), form});
  // One more field in AAA adds 100 bytes and makes 2700. The message lists both parts, so the test
  // also shows that the form's 400 are added to the largest screen file only.
  EXPECT_FALSE(over.ok);
  EXPECT_NE(over.diags.text().find("line labels take 2700 bytes of the StringPool (largest "
                                   "screen file 2300, tax forms 400); it holds 2600"),
            std::string::npos)
      << over.diags.text();
}

TEST(S91Refusals, LaterScreenFilesFitThePlaceOfTheFirst) {
  // PASCRN1 is loaded first; the others are loaded over its line labels.
  std::vector<std::string> over{screens_with_line_labels("PASCRN1", 2, 9),
                                screens_with_line_labels("PASCRN3", 3, 9)};
  Result r = compile(over);
  // Only the message is checked, because these short sources lack screens that PASCRN1 must have
  // and are refused for that reason in any case.
  EXPECT_NE(r.diags.text().find("src1.txt:1: error: PASCRN3 has 30 bytes of line labels; it is "
                                "loaded into the place PASCRN1 took (20)"),
            std::string::npos)
      << r.diags.text();
  // Equal sizes, 30 and 30, are the limiting case that must be accepted.
  std::vector<std::string> fits{screens_with_line_labels("PASCRN1", 3, 9),
                                screens_with_line_labels("PASCRN3", 3, 9)};
  EXPECT_EQ(compile(fits).diags.text().find("loaded into the place"), std::string::npos);
}

TEST(S91Refusals, DefinitionsMayNotBeGivenTwice) {
  // The second name is in small letters, so the comparison must ignore case. The vector type is
  // spelled out because two literals in bare braces could also be read as a pair of pointers that
  // builds one std::string, which makes the call ambiguous.
  Result r = compile(std::vector<std::string>{"screens TEST\npage 0\n", "screens test\npage 0\n"});
  EXPECT_NE(r.diags.text().find("src1.txt:1: error: screen file TEST is defined twice"),
            std::string::npos)
      << r.diags.text();
}

// ----- the screens the program needs

// A screen file that has everything PASCRN1 needs, with `change` applied.
std::string pascrn1(const std::string& screen2_items, bool with_screen3 = true,
                    const std::string& screen6 =
                        "box 9,12,16,68\nlabel 11,20 \"Q?\"\n"
                        "14|  {Y Yes}  {N No}\n") {
  // The parameters cover the parts that the tests break, namely the items of screen 2, the
  // presence of screen 3 and the content of screen 6; the rest stays valid. The pages must be
  // appended in rising order, since the compiler refuses a page that comes after a higher one.
  std::string s = "screens PASCRN1\npage 0\nlabel 2,2 \"F1\"\npage 1\nlabel 1,2 \"Quorva\"\n";
  s += "page 2\n" + screen2_items;
  if (with_screen3) s += "page 3\n 5|  {1 New}  {2 Load}  {3 Continue}\n";
  // The field counts on this and the following screens are part of what the baseline supplies.
  // Pages 9, 11 and 13 are left out, and the source is still accepted without them.
  s += "page 4\nfield 0 A at 2,2 width 25\nfield 1 A at 3,2 width 8\nfield 2 A at 4,2 width 25\n";
  s += "page 5\n 5|  {1 a}  {2 b}  {3 c}\n";
  s += "page 6\n" + screen6;
  s += "page 7\n";
  for (int i = 0; i < 4; ++i)
    s += "field " + std::to_string(i) + " A at 9," + std::to_string(2 + 4 * i) + " width 2\n";
  s += "page 8\n";
  // Width 1 and one common position keep the source simple; the number of fields is what this loop
  // supplies.
  for (int i = 0; i < 80; ++i) s += "field " + std::to_string(i) + " A at 2,2 width 1\n";
  s += "page 10\n";
  for (int i = 0; i < 71; ++i) s += "field " + std::to_string(i) + " A at 2,2 width 1\n";
  s += "page 12\n";
  for (int i = 0; i < 14; ++i) s += "field " + std::to_string(i) + " A at 2,2 width 1\n";
  s += "page 14\n 5|  {1 a}  {2 b}  {3 c}\n";
  s += "page 15\nfield 0 A at 2,2 width 25\n";
  // Items with nothing but a hot key are enough here, as the required items are looked up by that
  // key.
  s += "page 16\n 5| {1} {2} {3} {4} {5} {6} {7} {8} {9} {P} {C}\n";
  s += "page 17\n";
  // Puts the 14 labels in rows 3 to 16, inside the 25 rows of a screen.
  for (int i = 0; i < 14; ++i) s += "label " + std::to_string(3 + i) + ",5 \" \"\n";
  return s;
}

TEST(S91Screens, ProgramScreenFilesNeedTheirScreensAndHotKeys) {
  const std::string good_items = " 5|  {1 a}  {2 b}  {4 c}  {5 d}  {6 e}\n";
  Result ok = compile(pascrn1(good_items));
  // The unchanged source must pass first; otherwise the refusals below could have a cause other
  // than the change they make.
  ASSERT_TRUE(ok.ok) << ok.diags.text();
  struct Case {
    const char* name;
    std::string source;
    const char* message;
  };
  // Screen 2 is checked in both directions: the key 5 has to be there and the key 3 must not be.
  // Screen 6 needs its box as the first label as well as an item for N.
  const Case cases[] = {
      {"main menu without 5", pascrn1(" 5|  {1 a}  {2 b}  {4 c}  {6 e}\n"),
       "PASCRN1 screen 2 lacks the item with hot key \"5\""},
      {"main menu with 3", pascrn1(good_items + " 6|  {3 x}\n"),
       "PASCRN1 screen 2 must not have an item with hot key \"3\""},
      {"no return menu", pascrn1(good_items, false), "PASCRN1 screen 3 is missing"},
      {"question without its panel",
       pascrn1(good_items, true, "label 11,20 \"Q?\"\n14|  {Y Yes}  {N No}\n"),
       "PASCRN1 screen 6 must begin with the panel"},
      {"question without N",
       pascrn1(good_items, true, "box 9,12,16,68\nlabel 11,20 \"Q?\"\n14|  {Y Yes}\n"),
       "PASCRN1 screen 6 lacks the item with hot key \"N\""},
  };
  for (const Case& c : cases) {
    Result r = compile(c.source);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.diags.text().find(c.message), std::string::npos) << c.name << ": got\n"
                                                                 << r.diags.text();
  }
  // The requirements go by file name: PASCRN2 is asked for its own screen 6, although pages 0 and
  // 1 are well formed.
  Result r = compile("screens PASCRN2\npage 0\nlabel 2,2 \"a\"\npage 1\nlabel 2,2 \"b\"\n");
  EXPECT_NE(r.diags.text().find("PASCRN2 screen 6 is missing"), std::string::npos)
      << r.diags.text();
  // Another name is not one of the program's files and needs nothing.
  EXPECT_TRUE(compile("screens OTHER\npage 0\n").ok);
}

// ----- DE91.S91

TEST(S91De91, DirectoryPointsAtEachPresentForm) {
  // No sources at all still give a DE91.S91 when `de91` is set. It is the bare directory, 12
  // entries of 4 bytes, and an entry of 0 means that the form is absent.
  Result empty = compile(std::vector<std::string>{}, true);
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.out.files.at("DE91.S91"), std::string(48, '\0'));

  // The definitions are built by hand and handed straight to `assemble_de91`, because a form 5
  // without fields would not get through the compiler.
  s91::Definition f2, f5;
  f2.form = 2;
  f5.form = 5;
  s91::Page p;
  p.number = 1;
  p.labels.push_back({3, 4, 0, false, "A", 0});
  f2.pages.push_back(p);
  f5.pages.push_back(p);
  // Indexed by form number, so slot 0 has no form; a null pointer marks a form that is absent.
  std::vector<const s91::Definition*> forms(12, nullptr);
  forms[2] = &f2;
  forms[5] = &f5;
  std::string file = s91::assemble_de91(forms);
  const std::string def = bytes({0x2D, 1, 3, 4, 0x0A, 'A', 0xFF, 0x7E});
  ASSERT_EQ(file.size(), 48 + 2 * def.size());
  for (int k = 1; k <= 12; ++k) {
    // Offsets count from the start of the file, directory included. A definition here is 8 bytes,
    // so form 2 starts at 48 and form 5 at 56. `directory_value` counts entries from 0, hence `k -
    // 1` for form k.
    long want = k == 2 ? 48 : k == 5 ? 48 + static_cast<long>(def.size()) : 0;
    EXPECT_EQ(s91::directory_value(file, k - 1), want) << k;
  }
  EXPECT_EQ(file.substr(48, def.size()), def);
  EXPECT_EQ(file.substr(48 + def.size()), def);

  std::vector<s91::Definition> back;
  std::string error;
  ASSERT_TRUE(s91::read_de91(file, back, error)) << error;
  // Only the forms present come back, in rising order, and their numbers are recovered from their
  // directory entries, as the definitions do not store them.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].form, 2);
  EXPECT_EQ(back[1].form, 5);

  std::string bad = file;
  // The entry of form 2 is the second one and starts at byte 4. The file has only 64 bytes, so the
  // changed offset must be refused before anything is read there.
  bad[4] = 0x7F;  // form 2 far past the end
  EXPECT_FALSE(s91::read_de91(bad, back, error));
  // One byte short of a full directory.
  EXPECT_FALSE(s91::read_de91(file.substr(0, 47), back, error));
}

// ----- back to text

TEST(S91Dump, DumpCompilesBackToTheSameBytes) {
  // Starts from the complete PASCRN1, since a file of that name is refused without its screens.
  // Page 20 adds what is hard to write back: quotes, backslashes and braces in texts, control
  // bytes, a run of a closing brace, a word code in a box title, a line label with a space, and
  // fields with a rule code, support and flags.
  std::string source = pascrn1(" 5|  {1 a}  {2 b}  {4 c}  {5 d}  {6 e}\n") +
                       "page 20\nbox 3,3,20,70 at 3,5 \" Title {tax} \"\n"
                       " 5|  Total tax ==========   [0   ]  [a]\n"
                       "  :  2\n"
                       "label 6,4 class 3 item \"Z \\\"q\\\" \\\\ \\{\"\n"
                       "label 7,4 \"\\x01\\x7F{17*\\x7D}±\"\n"
                       "field 0 $ alt protected support=0 line=\"a b\"\n"
                       "field 1 B tag=a rule=EE support=1\n"
                       "field 2 I at 8,8 width 2 support=0\n"
                       "field 3 N at 8,12 width 2 support=11\n";
  Result r = compile(source);
  ASSERT_TRUE(r.ok) << r.diags.text();
  std::string compiled = r.out.files.at("PASCRN1.S91");

  std::vector<s91::Definition> defs;
  std::string error;
  // The name has to be passed in because the compiled bytes do not contain it, and the dumped
  // source needs it for its header line.
  ASSERT_TRUE(s91::read_compiled(compiled, false, "PASCRN1", defs, error)) << error;
  std::string dumped = s91::dump_source(defs);
  Result again = compile(dumped);
  ASSERT_TRUE(again.ok) << again.diags.text() << "\n" << dumped;
  // Bytes are compared, not sources: tags and the picture layout are not stored, so the dump
  // cannot repeat the original text.
  EXPECT_EQ(again.out.files.at("PASCRN1.S91"), compiled) << dumped;
  // The dump also draws the page in a line that starts with "#". Word codes and runs are shown
  // expanded there, and a field as its number filled up with underscores to its width: field 0, 4
  // wide, is "0___".
  EXPECT_NE(dumped.find("#  5|  Total tax ==========    0___    1"), std::string::npos) << dumped;
}

TEST(S91Dump, RecordListingShowsEveryRecordAndATruncation) {
  // The page header takes 2 bytes, the label 5 and the field 6, so the records start at 0, 2 and
  // 7, and the end mark is at 13, shown as 00000D.
  std::string file = bytes({0x2D, 1, 3, 4, 0x3B, 'A', 0xFF, 4, 20, 0x05, 12, 11, 0xFF, 0x7E});
  std::string listing = s91::dump_records(file, 0);
  EXPECT_NE(listing.find("000000  page 1"), std::string::npos) << listing;
  EXPECT_NE(listing.find("000002  label row 3 col 4 type 3B  41 FF"), std::string::npos) << listing;
  EXPECT_NE(listing.find("000007  field row 4 col 20 type 05 width 0C support 0B  line label FF"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("00000D  end"), std::string::npos) << listing;
  // Ten bytes keep only row, column and type of the field at offset 7. The listing must name the
  // start of the broken record, not the place where the bytes run out.
  std::string cut = s91::dump_records(file.substr(0, 10), 0);
  EXPECT_NE(cut.find("000007  the file ends inside this record"), std::string::npos) << cut;
}

}  // namespace

// ----- page names

TEST(S91PageNames, NamedScreensGiveOneHeaderAndTheSameBytes) {
  const std::string body = "label 2,2 \"x\"\n";
  Result plain =
      compile({"screens ONE\npage 0\n" + body + "page 3\n" + body, "screens TWO\npage 0\n" + body});
  // Words after the name, such as "the help", are accepted and change nothing. KeyHelp is given in
  // both files, each time for page 0.
  Result named = compile(
      {"screens ONE\npage 0 name=KeyHelp  the help\n" + body + "page 3 name=Summary\n" + body,
       "screens TWO\npage 0 name=KeyHelp\n" + body});
  ASSERT_TRUE(plain.ok) << plain.diags.text();
  ASSERT_TRUE(named.ok) << named.diags.text();
  // The names are not stored.
  EXPECT_EQ(named.out.files.at("ONE.S91"), plain.out.files.at("ONE.S91"));
  EXPECT_EQ(named.out.files.at("TWO.S91"), plain.out.files.at("TWO.S91"));
  // There is one page header for the whole run, unlike the field headers, which are made per form.
  const std::string& text = named.out.page_header;
  EXPECT_NE(text.find("namespace pages {"), std::string::npos) << text;
  // A screen both files hold is one constant.
  EXPECT_NE(text.find("inline constexpr int kKeyHelpPage = 0;  // ONE TWO\n"), std::string::npos)
      << text;
  // Searches again from just behind the first hit, so a second definition of the constant would be
  // found. If there were no first hit, this check would pass, but the one above it would fail.
  EXPECT_EQ(text.find("kKeyHelpPage", text.find("kKeyHelpPage") + 1), std::string::npos) << text;
  EXPECT_NE(text.find("inline constexpr int kSummaryPage = 3;  // ONE\n"), std::string::npos)
      << text;
  // Without names the header may still have text, but it must not define a constant.
  EXPECT_EQ(plain.out.page_header.find("constexpr"), std::string::npos) << plain.out.page_header;
}

TEST(S91PageNames, BadOrRepeatedNamesAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> sources;
    const char* message;
  };
  const std::string body = "label 2,2 \"x\"\n";
  // A name stands for one page number across the screen files of a run, because it becomes a
  // single constant. Within one file it therefore cannot serve two pages, and in a second file it
  // may return only with the same number. The error is put at the later use.
  const Case cases[] = {
      {"lower-case name",
       {"screens ONE\npage 2 name=menu\n" + body},
       "src0.txt:2: error: page name \"menu\" is not a capital letter"},
      {"one name for two pages of a file",
       {"screens ONE\npage 2 name=Menu\n" + body + "page 3 name=Menu\n" + body},
       "src0.txt:4: error: page name Menu is given to page 2 too"},
      {"one name for two numbers in two files",
       {"screens ONE\npage 2 name=Menu\n" + body, "screens TWO\npage 3 name=Menu\n" + body},
       "src1.txt:2: error: page name Menu is page 2 of ONE; one name, one page number"},
      {"a name on a tax form's page",
       {"form 5\npage 1 name=Main\n" + body},
       "src0.txt:2: error: only the pages of a screen file take a name"},
  };
  for (const Case& c : cases) {
    Result r = compile(c.sources);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.diags.text().find(c.message), std::string::npos) << c.name << ": got\n"
                                                                 << r.diags.text();
  }
}
