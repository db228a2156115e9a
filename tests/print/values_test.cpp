// Printed values: fields by type with separators and the cents dropped, symbols,
// the name lines, and the schedules a combined page switches to.
#include "print/print_fixture.h"

namespace print_test {
namespace {

// Takes the text by its stored length, not up to a terminator, so padding blanks and the exact
// length count in every comparison. The result is a copy and stays as it was when a later call
// refills the buffer.
std::string text_buffer() {
  const auto& s = print::print_state();
  return std::string(s.TextBuffer, static_cast<size_t>(s.text_length));
}

// One row of the table: a field's type, width and content, with the exact text it must print. A
// non-null text is the content. When text is null, value is stored as a binary number, and money
// is given in cents, so 123456 stands for 1,234.56.
struct FieldCase {
  const char* name;
  uint8_t type;
  // Width of the field before separators go in. Printed money can be longer: at width 10, 123456
  // prints as 11 characters and 123456789 as 12.
  int width;
  int32_t value;     // numbers
  const char* text;  // texts and characters (null for numbers)
  char round_whole_dollars;
  std::string expected;
};

// Rules the rows pin down: zero prints as blanks, except for kTypeZ, whose "0." keeps the decimal
// point in the column it has in 999.00. Whole amounts lose their cents without rounding, so 123456
// gives 1,234. and not 1,235. For a field 100 wide only 80 characters print: a text keeps its
// first 80, while an amount keeps its right end, here 72 blanks and 1,234.56.
const FieldCase kFieldCases[] = {
    {"TextWhole", forms::kTypeA, 8, 0, "JOHN    ", 'N', "JOHN    "},
    {"CharacterAlone", forms::kTypeB, 1, 0, "2", 'N', "2"},
    {"YesNoY", forms::kTypeY, 1, 0, "Y", 'N', "YES"},
    {"YesNoN", forms::kTypeY, 1, 0, "N", 'N', "NO"},
    {"YesNoUnanswered", forms::kTypeY, 1, 0, "_", 'N', "  "},
    {"IntegerZeroIsBlanks", forms::kTypeI, 3, 0, nullptr, 'N', "   "},
    {"IntegerNegative", forms::kTypeI, 3, -7, nullptr, 'N', " -7"},
    {"MoneyGetsSeparators", forms::kTypeMoney, 10, 123456, nullptr, 'N', "   1,234.56"},
    {"MoneyMillions", forms::kTypeMoney, 10, 123456789, nullptr, 'N', "1,234,567.89"},
    {"MoneyNegative", forms::kTypeMoney, 10, -123456, nullptr, 'N', "  -1,234.56"},
    {"MoneyCents", forms::kTypeMoney, 10, 5, nullptr, 'N', "        .05"},
    {"MoneyThreeDigits", forms::kTypeMoney, 10, 99900, nullptr, 'N', "     999.00"},
    {"MoneyZeroIsElevenBlanks", forms::kTypeMoney, 10, 0, nullptr, 'N', std::string(11, ' ')},
    {"MoneyWholeDollarsDropsCents", forms::kTypeMoney, 10, 123400, nullptr, 'Y', "   1,234."},
    {"MoneyWholeDollarsMillions", forms::kTypeMoney, 10, 123456700, nullptr, 'Y', "1,234,567."},
    {"ZeroMoneyShownAsZero", forms::kTypeZ, 10, 0, nullptr, 'N', std::string(7, ' ') + "0.  "},
    {"ZMoneyLikeMoney", forms::kTypeZ, 10, 123456, nullptr, 'N', "   1,234.56"},
    {"PercentNoSeparators", forms::kTypePercent, 8, 123456, nullptr, 'N', " 1234.56"},
    {"DecimalNoSeparators", forms::kTypeAt, 6, 0, nullptr, 'N', "      "},
    {"WholeAmountWithSeparator", forms::kTypeX, 8, 123456, nullptr, 'N', "   1,234."},
    {"WholeAmountBelowAThousand", forms::kTypeX, 8, 12345, nullptr, 'N', "     123."},
    {"WholeAmountNegative", forms::kTypeX, 8, -123456, nullptr, 'N', "  -1,234."},
    {"WholeAmountZero", forms::kTypeX, 8, 0, nullptr, 'N', std::string(9, ' ')},
    {"WholeNumber", forms::kTypeN, 4, 42, nullptr, 'N', "  42"},
    {"WholeNumberZero", forms::kTypeN, 4, 0, nullptr, 'N', "    "},
    {"LongTextKeepsItsStart", forms::kTypeA, 100, 0,
     "The start of a long description that goes on and on past the eighty characters of the buffer",
     'N', "The start of a long description that goes on and on past the eighty characters o"},
    // A text from a return file may hold printer commands: control bytes and DEL print
    // as blanks, code page 437 letters above 127 stay.
    {"TextControlBytesPrintAsBlanks", forms::kTypeA, 8, 0,
     "J\x1B"
     "E\x0C\x7F\x82\x1F"
     "A",
     'N', "J E  \x82 A"},
    {"CharacterControlByteIsABlank", forms::kTypeB, 1, 0, "\x1B", 'N', " "},
    {"LongAmountKeepsItsDigits", forms::kTypeMoney, 100, 123456, nullptr, 'N',
     std::string(72, ' ') + "1,234.56"},
};

class FieldValueTest : public PrintTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldValueTest, FormatsByType) {
  const FieldCase& c = GetParam();
  options().RoundWholeDollars = c.round_whole_dollars;
  // Zeroed and larger than the widest case, 100, so formatting a field by its full width stays
  // inside the array even where the text is shorter.
  uint8_t storage[128] = {};
  // The stored form must match the type: kTypeI is read as a 16-bit integer, the other numeric
  // types in the table as 32-bit ones.
  if (c.text != nullptr) {
    std::memcpy(storage, c.text, std::strlen(c.text));
  } else if (c.type == forms::kTypeI) {
    forms::put_i16(storage, static_cast<int16_t>(c.value));
  } else {
    forms::put_i32(storage, c.value);
  }
  shape_field(3, c.type, c.width, storage);
  print::format_field_value(3);
  EXPECT_EQ(text_buffer(), c.expected);
}

// The name becomes part of the test's name, so GoogleTest needs it to be unique in the table and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Print, FieldValueTest, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintTest, RunFlag4DropsCentsLikeWholeDollars) {
  options().RunFlag4 = 'Y';
  char text[32] = "   1234.56";
  // The return value is the new length: 10 characters, plus one comma, less the two cents digits,
  // gives 9. The decimal point stays.
  EXPECT_EQ(print::group_thousands(text, sizeof text), 9);
  EXPECT_STREQ(text, "   1,234.");
}

TEST_F(PrintTest, GroupingNeverWritesPastItsRoom) {
  // Seven digits and the terminator fill the array exactly, so the two commas have no room and
  // characters must drop off the left.
  char text[8] = "1234567";
  print::group_thousands(text, sizeof text);
  // The rightmost characters of 1,234,567 that fit.
  EXPECT_STREQ(text, "234,567");
}

TEST_F(PrintTest, FieldsTheFormDoesNotHavePrintNothing) {
  // Fields count from 0, so the field count itself is the first index past the end; -1 tests the
  // other side.
  for (int field : {-1, forms::loaded_field_count(forms::kPA40), 199, 255}) {
    print::format_field_value(field);
    EXPECT_EQ(text_buffer(), "") << field;
  }
}

struct Names {
  const char* first;
  const char* last;
  const char* spouse_first;
  const char* spouse_last;
  const char* joint;
  const char* taxpayer;
  const char* spouse;
  const char* name_symbol;
};

// A spouse without a last name takes the taxpayer's, and a shared last name prints once in the
// joint line. A blank first name means no spouse, even when a last name such as JONES is there;
// the spouse line is then a single blank, not an empty string.
TEST_F(PrintTest, NameLinesAndTheNameSymbol) {
  const Names cases[] = {
      {"JOHN", "SMITH", "", "", "JOHN SMITH", "JOHN SMITH", " ", "SMITH, JOHN"},
      {"JOHN", "SMITH", "MARY", "SMITH", "JOHN & MARY SMITH", "JOHN SMITH", "MARY SMITH",
       "SMITH, JOHN & MARY"},
      {"JOHN", "SMITH", "MARY", "JONES", "JOHN SMITH & MARY JONES", "JOHN SMITH", "MARY JONES",
       "SMITH, JOHN & MARY JONES"},
      {"JOHN", "SMITH", "MARY", "", "JOHN & MARY SMITH", "JOHN SMITH", "MARY SMITH",
       "SMITH, JOHN & MARY"},
      {"JOHN   ", "SMITH    ", "MARY  ", "JONES   ", "JOHN SMITH & MARY JONES", "JOHN SMITH",
       "MARY JONES", "SMITH, JOHN & MARY JONES"},
      {"JOHN", "SMITH", "   ", "JONES", "JOHN SMITH", "JOHN SMITH", " ", "SMITH, JOHN"},
  };
  for (const Names& c : cases) {
    // All four names are set on each pass, blank ones too, so that no spouse carries over from the
    // case before.
    set_pa40_text(0, c.first);
    set_pa40_text(1, c.last);
    set_pa40_text(4, c.spouse_first);
    set_pa40_text(5, c.spouse_last);
    print::build_name_lines();
    EXPECT_STREQ(state().JointNameLine, c.joint);
    EXPECT_STREQ(state().TaxpayerNameLine, c.taxpayer);
    EXPECT_STREQ(state().SpouseNameLine, c.spouse);
    print::resolve_symbol("NAME");
    EXPECT_EQ(text_buffer(), c.name_symbol);
  }
}

TEST_F(PrintTest, JointNameLineKeepsToItsLength) {
  set_pa40_text(0, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  set_pa40_text(1, "ABCDEFGHIJKLMNOPQRST");
  set_pa40_text(4, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  set_pa40_text(5, "ZYXWVUTSRQPONMLKJIHG");
  print::build_name_lines();
  // In full the line would take 25 + 1 + 20 + 3 + 25 + 1 + 20 = 95 characters; it is cut at 52.
  EXPECT_EQ(std::strlen(state().JointNameLine), 52u);
  EXPECT_EQ(std::string(state().JointNameLine, 25), "ABCDEFGHIJKLMNOPQRSTUVWXY");
}

TEST_F(PrintTest, TextSymbols) {
  set_pa40_text(0, "JOHN");
  set_pa40_text(1, "SMITH");
  set_pa40_text(4, "MARY");
  set_pa40_text(2, "123-45-6789");
  set_pa40_text(6, "987-65-4321");
  set_pa40_text(10, "HARRISBURG   ");
  set_pa40_text(11, "PA");
  set_pa40_text(12, "17101");
  std::strcpy(options().PrintedTextP9, "PREPARER NAME");
  std::strcpy(options().PrintedTextP10, "12-3456789");
  print::build_name_lines();
  // Symbol names are matched with their case: "name" is as unknown as "NOPE", and an unknown or
  // empty name gives eight blanks rather than nothing. WS1 is empty here because the return has no
  // Schedule D continuation. CITY drops the padding after the city before it adds the comma.
  const std::pair<const char*, std::string> cases[] = {
      {"CITY", "HARRISBURG, PA   17101"},
      {"SSN", "123-45-6789"},
      {"SSSN", "987-65-4321"},
      {"WS1", ""},
      {"P9", "PREPARER NAME"},
      {"P10", "12-3456789"},
      {"NOPE", "        "},
      {"", "        "},
      {"name", "        "},
  };
  for (const auto& [name, expected] : cases) {
    print::resolve_symbol(name);
    EXPECT_EQ(text_buffer(), expected) << name;
  }
}

// Names, numbers and the city from a return file print their control bytes as
// blanks, in the symbols and in the name lines alike.
TEST_F(PrintTest, ControlBytesInTheNamesPrintAsBlanks) {
  set_pa40_text(0, "JO\x1B@");
  set_pa40_text(1, "SM\x07TH");
  // The literal is split because E is a hex digit and would otherwise join the \x1B escape. The
  // text has 12 characters and the field holds 11, so the final 9 is lost in the expected values.
  set_pa40_text(2,
                "123\x1B"
                "E45-6789");
  set_pa40_text(10, "HARR\x0C\x82S");
  set_pa40_text(11, "PA");
  set_pa40_text(12,
                "1\x7F"
                "101");
  print::build_name_lines();
  EXPECT_STREQ(state().JointNameLine, "JO @ SM TH");
  EXPECT_STREQ(state().TaxpayerNameLine, "JO @ SM TH");
  const std::pair<const char*, std::string> cases[] = {
      {"NAME", "SM TH, JO @"},
      {"SSN", "123 E45-678"},
      {"CITY", "HARR \x82S, PA   1 101"},
  };
  for (const auto& [name, expected] : cases) {
    print::resolve_symbol(name);
    EXPECT_EQ(text_buffer(), expected) << name;
  }
  // Room for the 11 characters of the number and the terminator.
  char ssn[12];
  print::pa40_field_text(2, ssn, sizeof ssn);
  EXPECT_STREQ(ssn, "123 E45-678");
}

TEST_F(PrintTest, WhoseLineSymbolsFollowFieldZero) {
  set_pa40_text(0, "JOHN");
  set_pa40_text(1, "SMITH");
  set_pa40_text(4, "MARY");
  set_pa40_text(2, "123-45-6789");
  set_pa40_text(6, "987-65-4321");
  print::build_name_lines();
  uint8_t whose = 0;
  // The field keeps pointing at this variable, so the loop changes the answer just by assigning to
  // it, and the variable must outlive the calls below.
  shape_field(0, forms::kTypeB, 1, &whose);
  const struct {
    char whose;
    const char* c1;
    const char* c2;
  } cases[] = {
      {'1', "JOHN SMITH", "123-45-6789"},
      {'2', "MARY SMITH", "987-65-4321"},
      {'3', "        ", "        "},
      {' ', "        ", "        "},
  };
  // '1' selects the taxpayer's name and number, '2' the spouse's; any other answer tried here
  // gives eight blanks for both symbols.
  for (const auto& c : cases) {
    whose = static_cast<uint8_t>(c.whose);
    print::resolve_symbol("C1");
    EXPECT_EQ(text_buffer(), c.c1) << c.whose;
    print::resolve_symbol("C2");
    EXPECT_EQ(text_buffer(), c.c2) << c.whose;
  }
}

TEST_F(PrintTest, SeeStatementWhenTheReturnHasADContinuation) {
  add_copy(forms::kScheduleDContinuation);
  make_current(0);
  print::resolve_symbol("WS1");
  EXPECT_EQ(text_buffer(), "See Statement");
}

TEST_F(PrintTest, ScheduleSymbolsSwitchTheCurrentForm) {
  const int a = add_copy(forms::kScheduleA);
  fill_copy(a, 7);
  make_current(0);
  std::memset(state().CopyPrinted, ' ', sizeof state().CopyPrinted);
  // A schedule symbol prints no text itself. Its effect is on state: it makes the form and its
  // copy current, so that later field lookups read from them, and marks the copy printed.
  print::resolve_symbol("A");
  EXPECT_EQ(text_buffer(), "");
  EXPECT_EQ(forms::records_state().current_form, forms::kScheduleA);
  EXPECT_EQ(forms::form_entry(forms::kScheduleA).current_copy, a);
  EXPECT_EQ(state().CopyPrinted[a], 'Y');
  // A form the return lacks prints empty.
  print::resolve_symbol("B");
  EXPECT_EQ(forms::records_state().current_form, forms::kScheduleB);
  // Schedule A was filled and current just before, so blanks in every field show that none of its
  // values carry over to the absent form.
  for (int f = 0; f < forms::loaded_field_count(forms::kScheduleB); ++f) {
    print::format_field_value(f);
    EXPECT_EQ(text_buffer().find_first_not_of(' '), std::string::npos) << f;
  }
}

TEST_F(PrintTest, ScheduleGSymbolTakesTheNextCopyNotPrinted) {
  const int g1 = add_copy(forms::kScheduleG);
  const int g2 = add_copy(forms::kScheduleG);
  make_current(0);
  // The marks drive the choice of copy, so they must be blank before the first call: that call
  // takes g1 and marks it, which leads the second to g2.
  std::memset(state().CopyPrinted, ' ', sizeof state().CopyPrinted);
  const int expected[] = {g1, g2, g2};  // the last copy once all are printed
  for (int copy : expected) {
    print::resolve_symbol("G");
    EXPECT_EQ(forms::form_entry(forms::kScheduleG).current_copy, copy);
    EXPECT_EQ(state().CopyPrinted[copy], 'Y');
  }
}

}  // namespace
}  // namespace print_test
