/*
 * Checks how a screen page is drawn from a loaded definition: labels with their embedded codes,
 * then fields formatted by type from bound storage. The fixture writes a small definition, loads
 * it and marks two rows, after which a test binds local variables to field descriptors, draws a
 * page and reads characters and colours back from the screen. The formatting functions and the
 * word table are also called directly, without a screen, to pin down widths, zeros and overflow.
 */
#include "forms/definitions/page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures/defs/def_builder.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "program_data.h"
#include "screen/video.h"

namespace forms {
namespace {

using defs_test::attr_at;
using defs_test::Def;
using defs_test::row_text;

// Attributes that can all be told apart.
constexpr uint8_t kClear = 0x01, kPlain = 0x02, kBright = 0x03, kField = 0x04, kHiText = 0x05,
                  kHiBright = 0x06, kAccent = 0x07;

// Labels take row, column, kind and text; fields take row, column, type and width. Field
// descriptors are numbered through the whole definition, so the one on page 12 is descriptor 0 and
// those on page 13 start at 1. The numbers in the remarks beside page 13 restart at 0, hence the
// "+ 1" where the tests use them. Changing the order or adding a field before them shifts the
// indexes used below.
Def test_screens() {
  return Def()
      .page(0)
      .label(1, 30, 0x0A, "Hi")
      .label(2, 30, 0x0A, "Yo")
      .page(1)
      .label(2, 12, 0x0A, "@ 03,10,12,70 Title")
      .label(14, 10, 0x0A, "@ not a box")
      .page(2)
      .label(4, 10, 0x0A, "a<\x05-b")
      .label(5, 10, 0x0A, "\x87 \x83!\xA9")
      .label(6, 10, 0x0B, "1New return")
      .label(7, 10, 0x1A, "bright")
      .label(8, 10, 0x2A, "high")
      .label(9, 10, 0x3B, "2x")
      .page(12)
      .field(3, 10, 0, 8)
      .page(13)
      .field(3, 10, 0, 8)      // 0: A
      .field(4, 10, 3, 3)      // 1: I
      .field(5, 10, 3, 3)      // 2: I
      .field(6, 10, 7, 10)     // 3: Z
      .field(7, 10, 5, 10)     // 4: $
      .field(8, 10, 9, 8)      // 5: X
      .field(9, 10, 4, 6)      // 6: N
      .field(10, 10, 0x12, 1)  // 7: Y, alternate colour
      .field(11, 10, 0x06, 8)  // 8: %
      .field(12, 10, 0x08, 8)  // 9: @
      .page(17)
      .label(6, 10, 0x0B, "1New")
      .end();
}

class PageTest : public defs_test::DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    auto& a = screen::screen_state().attrs;
    a.ClearAttr = kClear;
    a.PlainTextAttr = kPlain;
    a.BrightTextAttr = kBright;
    a.FieldAttr = kField;
    a.HighlightTextAttr = kHiText;
    a.HighlightBrightAttr = kHiBright;
    a.HighlightAccentAttr = kAccent;
    // Both files hold the same bytes, so a difference in drawing between them can come only from
    // the file's name.
    put("PASCRN1.S91", test_screens().bytes);
    put("PASCRN3.S91", test_screens().bytes);
    ASSERT_EQ(load_definition(0), 1);
    // A colour outside the set above and rows full of 'x' make it visible which cells a drawing
    // touched and which it left alone.
    screen::screen_state().CurrentAttr = 0x70;
    screen::put_repeated(1, 1, 'x', 80);
    screen::put_repeated(2, 1, 'x', 80);
  }
  FieldDescriptor* fields() { return forms::definition_state().screen_fields; }
  // Only the pointer is stored in the descriptor, so the variable must outlive the drawing or
  // formatting that reads it.
  void bind(int i, void* storage) { fields()[i].storage = static_cast<uint8_t*>(storage); }
};

TEST_F(PageTest, TitleRowIsClearedBeforeItsLabel) {
  draw_labels(0, 0);
  EXPECT_EQ(row_text(1, 19, 19), "x");
  // Columns 20 to 60 are 41 cells: ten blanks, "Hi" in columns 30 and 31, then 29 blanks.
  EXPECT_EQ(row_text(1, 20, 60), std::string(10, ' ') + "Hi" + std::string(29, ' '));
  EXPECT_EQ(row_text(1, 61, 61), "x");
  EXPECT_EQ(attr_at(1, 20), kClear);
  EXPECT_EQ(attr_at(1, 30), kPlain);
  // Row 2 is not cleared.
  EXPECT_EQ(row_text(2, 28, 33), "xxYoxx");
}

TEST_F(PageTest, BoxDirectiveDrawsAFrameAndTakesNoRoom) {
  draw_labels(0, 1);
  // The directive reads as top row 3, left column 10, bottom row 12, right column 70. The codes
  // are the double-line corners and edges of the PC character set.
  EXPECT_EQ(screen::read_char(3, 10), 0xC9);
  EXPECT_EQ(screen::read_char(3, 70), 0xBB);
  EXPECT_EQ(screen::read_char(12, 10), 0xC8);
  EXPECT_EQ(screen::read_char(12, 70), 0xBC);
  EXPECT_EQ(screen::read_char(3, 40), 0xCD);
  EXPECT_EQ(screen::read_char(12, 69), 0xCD);
  EXPECT_EQ(screen::read_char(7, 10), 0xBA);
  EXPECT_EQ(screen::read_char(7, 70), 0xBA);
  EXPECT_EQ(screen::read_char(7, 40), ' ');
  EXPECT_EQ(attr_at(3, 10), kAccent);
  EXPECT_EQ(attr_at(7, 40), kHiText);
  EXPECT_EQ(attr_at(13, 40), 0x07);  // below the frame: untouched
  // The title starts at the label's own column, in the frame's accent.
  EXPECT_EQ(row_text(2, 12, 17), " Title");
  EXPECT_EQ(attr_at(2, 13), kAccent);
  // "@" in a later label of the page is an ordinary character.
  EXPECT_EQ(row_text(14, 10, 20), "@ not a box");
}

TEST_F(PageTest, RepeatsWordsAndColourClasses) {
  draw_labels(0, 2);
  // '<' is followed by a count byte and the character to repeat, so "<\x05-" becomes five dashes.
  EXPECT_EQ(row_text(4, 10, 16), "a-----b");
  // Bytes 0x87 and 0x83 expand to "Add" and "tax", while 0xA9 comes through as itself.
  EXPECT_EQ(row_text(5, 10, 18), "Add tax!\xA9");
  // A selectable item: its hot key bright, the rest in the highlight text colour.
  EXPECT_EQ(row_text(6, 10, 20), "1New return");
  EXPECT_EQ(attr_at(6, 10), kHiBright);
  EXPECT_EQ(attr_at(6, 11), kHiText);
  EXPECT_EQ(attr_at(6, 20), kHiText);
  EXPECT_EQ(attr_at(4, 10), kPlain);
  EXPECT_EQ(attr_at(7, 10), kBright);
  EXPECT_EQ(attr_at(8, 10), kHiText);
  EXPECT_EQ(attr_at(9, 10), kHiBright);
  EXPECT_EQ(attr_at(9, 11), kHiText);
}

TEST_F(PageTest, NoHotKeyColoursOnPage17) {
  // The label has the same kind, 0x0B, as the one on page 2 that gets a bright hot key; here the
  // page number alone makes it plain.
  draw_labels(0, 17);
  EXPECT_EQ(row_text(6, 10, 13), "1New");
  EXPECT_EQ(attr_at(6, 10), kPlain);
  EXPECT_EQ(attr_at(6, 11), kPlain);
}

// The labels' character at a cell, found without drawing, is the one the drawing
// leaves there: words, repeats, the box and the cleared title row included.
TEST_F(PageTest, LabelCharacterAtACellMatchesTheDrawing) {
  for (int page : {0, 1, 2, 17}) {
    // Cells that no label covers must be blank before the comparison, because the lookup gives a
    // blank there and the previous page would otherwise show through.
    screen::clear_window(1, 1, 25, 80);
    draw_labels(0, page);
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(label_char_at(0, page, row, col), screen::read_char(row, col))
            << "page " << page << " row " << row << " col " << col;
  }
  EXPECT_EQ(label_char_at(0, 2, 0, 10), ' ') << "off the screen";
}

TEST_F(PageTest, TextFieldBlanksShowAsUnderscoresExceptOnScreen12) {
  char name[9] = "JOHN    ";
  bind(0, name);
  draw_page(0, 12, 0);
  EXPECT_EQ(row_text(3, 10, 17), "JOHN    ");
  bind(1, name);
  draw_page(0, 13, 0);
  EXPECT_EQ(row_text(3, 10, 17), "JOHN____");

  // Screen 12 of another screen file is an ordinary screen.
  std::strcpy(forms::definition_state().ScreenFile, "PASCRN3.S91");
  form_entry(0).copy_count = 0;
  ASSERT_EQ(load_definition(0), 1);
  bind(0, name);
  draw_page(0, 12, 0);
  EXPECT_EQ(row_text(3, 10, 17), "JOHN____");
}

TEST_F(PageTest, FieldsAreFormattedByType) {
  struct Case {
    int field;
    int32_t value;
    const char* shown;
  } cases[] = {
      {2, 0, "___"},           {2, -7, " -7"},       {3, 0, "      0.00"},
      {3, -5, "      -.05"},   {4, 0, "          "}, {4, 123456, "   1234.56"},
      {5, 123456, "   1234."}, {5, 0, "        "},   {6, 42, "    42"},
      {6, 0, "      "},        {8, 150, "    1.50"}, {9, 0, "    0.00"},
  };
  uint8_t text[9] = "AB      ";
  bind(1, text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    uint8_t value[4];
    if ((fields()[c.field + 1].type & 0x0F) == kTypeI)
      put_i16(value, static_cast<int16_t>(c.value));
    else
      put_i32(value, c.value);
    bind(c.field + 1, value);
    draw_page(0, 13, 0);
    const int row = fields()[c.field + 1].row;
    EXPECT_EQ(row_text(row, 10, 9 + static_cast<int>(std::strlen(c.shown))), c.shown);
    EXPECT_EQ(attr_at(row, 10), kField);
    // The value lives only for this pass of the loop, so the pointer is cleared before the next
    // drawing could read it.
    fields()[c.field + 1].storage = nullptr;
  }
}

TEST_F(PageTest, OneCharacterFieldsAndTheAlternateColour) {
  // The storage is a single byte with no NUL after it, so the drawing must take exactly one
  // character.
  uint8_t answer = 'Y';
  bind(8, &answer);
  draw_page(0, 13, 0);
  EXPECT_EQ(screen::read_char(10, 10), 'Y');
  EXPECT_EQ(attr_at(10, 10), kHiBright);
  EXPECT_EQ(attr_at(10, 11), 0x07);  // one character only
}

TEST_F(PageTest, MarksOfSupportedAndOverriddenLines) {
  uint8_t* links = forms::records_state().current_link_bytes;
  // The marks below are written through this pointer, so it must point at the first row of link
  // bytes.
  ASSERT_EQ(links, forms::records_state().link_bytes[0]);
  // Link bytes are indexed by descriptor number: 2 is the field on row 4 and 3 the one on row 5. A
  // nonzero byte gives '*', and with the high bit set, as in 0x85, it gives 'O'. The mark stands
  // three columns left of the field.
  links[2] = 5;     // field 1 of page 13: a supporting copy
  links[3] = 0x85;  // field 2: overridden
  draw_page(0, 13, 0);
  EXPECT_EQ(attr_at(3, 7), 0x07);
  EXPECT_EQ(screen::read_char(4, 7), '*');
  EXPECT_EQ(screen::read_char(5, 7), 'O');
  EXPECT_EQ(attr_at(4, 7), kBright);
}

TEST_F(PageTest, FormatFieldMatchesThePage) {
  int32_t amount = 123456;
  uint8_t value[4];
  put_i32(value, amount);
  bind(5, value);
  char buffer[kFieldBufferSize];
  EXPECT_STREQ(format_field(5, buffer), "   1234.56");
  char name[9] = "JO      ";
  bind(0, name);
  EXPECT_STREQ(format_field(0, buffer), "JO      ");  // field 0 is on screen 12
  bind(1, name);
  EXPECT_STREQ(format_field(1, buffer), "JO______");
  // The definition has eleven fields, so 200 is out of range and yields an empty text.
  EXPECT_STREQ(format_field(200, buffer), "");
}

TEST(PageFormats, FormatAmount) {
  // The width is a minimum: short results are padded on the left, and longer ones such as -123 in
  // three columns are written whole. With two decimals an amount under one unit has no leading
  // zero, so 5 gives ".05", and zero is blank across the width. INT32_MIN is included because its
  // magnitude does not fit in an int32_t.
  struct Case {
    int32_t value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {123456, 8, 2, " 1234.56"},
      {-5, 8, 2, "    -.05"},
      {42, 4, 0, "  42"},
      {5, 4, 2, " .05"},
      {50, 4, 2, " .50"},
      {100, 5, 2, " 1.00"},
      {0, 6, 2, "      "},
      {-123, 3, 0, "-123"},
      {INT32_MIN, 4, 2, "-21474836.48"},
      {INT32_MAX, 0, 0, "2147483647"},
  };
  for (const Case& c : cases) {
    char buffer[kFieldBufferSize];
    EXPECT_STREQ(format_amount(c.value, buffer, c.width, c.decimals), c.text) << c.value;
  }
}

TEST(PageFormats, WholeDollarsAndIntegers) {
  char buffer[kFieldBufferSize];
  // The amount is in cents and is cut toward zero, not rounded: 99 gives "0." and -250 gives
  // "-2.". The point counts toward the width.
  EXPECT_STREQ(format_whole_dollars(12345, buffer, 5), " 123.");
  EXPECT_STREQ(format_whole_dollars(99, buffer, 3), " 0.");
  EXPECT_STREQ(format_whole_dollars(-250, buffer, 4), " -2.");
  EXPECT_STREQ(format_whole_dollars(0, buffer, 3), "   ");
  EXPECT_STREQ(format_integer(0, buffer, 3), "   ");
  EXPECT_STREQ(format_integer(-7, buffer, 3), " -7");
  EXPECT_STREQ(format_integer(-32768, buffer, 2), "-32768");
  // The widest field fills the buffer and no more.
  EXPECT_EQ(std::strlen(format_integer(1, buffer, 127)), 127u);
  // A width of 1000 is limited to what the buffer holds, with one byte kept for the NUL.
  EXPECT_EQ(std::strlen(format_amount(1, buffer, 1000, 2)),
            static_cast<size_t>(kFieldBufferSize - 1));
}

TEST(PageFormats, WordTable) {
  // Codes with no entry, such as 176 or an ordinary letter, give an empty string and not null,
  // whereas 169 and 170 stand for their own byte.
  EXPECT_STREQ(expand_word(127), "==>");
  EXPECT_STREQ(expand_word(0x87), "Add");
  EXPECT_STREQ(expand_word(0x83), "tax");
  EXPECT_STREQ(expand_word(155), "Orlith Software");
  EXPECT_STREQ(expand_word(168), "through");
  EXPECT_STREQ(expand_word(169), "\xA9");
  EXPECT_STREQ(expand_word(170), "\xAA");
  EXPECT_STREQ(expand_word(171), "ate");
  EXPECT_STREQ(expand_word(175), "with");
  EXPECT_STREQ(expand_word(176), "");
  EXPECT_STREQ(expand_word('A'), "");
}

}  // namespace
}  // namespace forms
