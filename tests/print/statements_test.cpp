// Attached statements: the page heading, the title lines, the rows that print, the
// total and the rule, paging after the 57th line, several statements on one page.
#include "print/statements.h"

#include "print/print_fixture.h"

namespace print_test {
namespace {

// A statement line: the description at position 5, the amount at 46, 80 wide.
std::string row(const std::string& description, const std::string& amount) {
  std::string s(80, ' ');
  s.replace(5, description.size(), description);
  s.replace(46, amount.size(), amount);
  return line(s);
}
const std::string kRule = line("") + line(std::string(80, '='));

class StatementsTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    set_pa40_text(0, "JOHN");
    set_pa40_text(1, "SMITH");
    set_pa40_text(2, "123-45-6789");
    schedule_a = add_copy(forms::kScheduleA);
  }

  // A Statement on line `line` of Schedule A with its headings and rows (field of
  // the description, its text, the amount in cents).
  int statement(int on_line, const char* heading, const char* heading2,
                std::initializer_list<std::tuple<int, const char*, int32_t>> rows, int32_t total) {
    const int copy = add_copy(forms::kStatement, schedule_a, on_line);
    // The field table belongs to the current copy, so the new Statement must be made current
    // before its fields are filled.
    make_current(copy);
    const auto& fields = forms::records_state().current_fields;
    const auto set_text = [&fields](int f, const char* text) {
      // The field is blanked to its width and then closed with a zero at index `width`. The
      // storage must hold width + 1 bytes, and the text may not be longer than the width.
      std::memset(fields[f].storage, ' ', fields[f].width);
      std::memcpy(fields[f].storage, text, std::strlen(text));
      fields[f].storage[fields[f].width] = 0;
    };
    set_text(0, heading);
    set_text(2, heading2);
    // The total is stored as the case gives it and is not added up from the rows, so each case has
    // to pass the sum it expects to see.
    forms::put_i32(fields[1].storage, total);
    for (const auto& [field, text, amount] : rows) {
      set_text(field, text);
      // A row is a pair of neighbouring fields: the description and, right after it, the amount in
      // cents.
      forms::put_i32(fields[field + 1].storage, amount);
    }
    make_current(0);
    return copy;
  }

  // Every copy selected, none printed; the output open on TEST.LDT.
  void start_pass() {
    std::memset(state().CopySelected, '+', sizeof state().CopySelected);
    std::memset(state().CopyPrinted, ' ', sizeof state().CopyPrinted);
    print::build_name_lines();
    ASSERT_EQ(print::open_print_output(config::print_settings(), screen_notice()), 1);
  }
  std::string finish() {
    print::close_print_output();
    return ldt();
  }

  static std::string header() {
    std::string names(80, ' ');
    names.replace(5, 10, "JOHN SMITH");
    names.replace(64, 11, "123-45-6789");
    return "\r\n" + std::string("(1991) Attaching Statements\r\n") + "\r\n" + line(names) + kRule;
  }
  // The two title lines start where the items do.
  static std::string titles(const char* heading, const char* heading2) {
    return "\r\n" + row(heading2, "") + row(heading, "");
  }

  int schedule_a = 0;
};

TEST_F(StatementsTest, OneStatementWithItsRows) {
  // Field 5 has neither text nor amount and prints no row, while field 7 prints for its amount
  // alone. The total is 123456 + 0 + 500 + 100000000 = 100123956 cents, shown as 1,001,239.56.
  statement(1, "Schedule A Line 1", "Interest from banks",
            {{3, "FIRST BANK", 123456}, {5, "", 0}, {7, "", 500}, {36, "PAGE TWO ROW", 100000000}},
            100123956);
  start_pass();
  print::print_statements();
  const std::string expected = header() + "\r\n" +
                               titles("Schedule A Line 1", "Interest from banks") +
                               row("FIRST BANK", "    1,234.56") + row("", "        5.00") +
                               row("PAGE TWO ROW", " 1,000,000.00") + line("") +
                               row("TOTAL", " 1,001,239.56") + kRule + "\f";
  EXPECT_EQ(finish(), expected);
  EXPECT_EQ(screen_test::row_text(11, 26, 54), "Printing Attaching Statements");
}

TEST_F(StatementsTest, StatementWithoutRowsPrintsItsFrame) {
  statement(1, "H1", "H2", {}, 0);
  start_pass();
  print::print_statements();
  // A total of zero prints as twelve blanks, not as 0.00.
  EXPECT_EQ(finish(), header() + "\r\n" + titles("H1", "H2") + line("") +
                          row("TOTAL", std::string(12, ' ')) + kRule + "\f");
}

TEST_F(StatementsTest, NoStatementsPrintNothing) {
  start_pass();
  print::print_statements();
  EXPECT_EQ(finish(), "");
  options().DataFileFlag = 'Y';
  start_pass();
  print::print_statements();
  // For a data file the form feed is written even when there is no statement to print.
  EXPECT_EQ(finish(), "\f");
}

TEST_F(StatementsTest, TwoStatementsShareAPage) {
  statement(1, "H1", "S1", {{3, "ONE", 100}}, 100);
  statement(3, "H2", "S2", {{3, "TWO", 200}}, 200);
  start_pass();
  print::print_statements();
  const std::string first = "\r\n" + titles("H1", "S1") + row("ONE", "        1.00") + line("") +
                            row("TOTAL", "        1.00") + kRule;
  const std::string second = "\r\n" + titles("H2", "S2") + row("TWO", "        2.00") + line("") +
                             row("TOTAL", "        2.00") + kRule;
  // The heading and the form feed come once for the page; titles, total and rule come once for
  // each statement.
  EXPECT_EQ(finish(), header() + first + second + "\f");
}

TEST_F(StatementsTest, OnlySelectedAndUnprintedStatementsPrint) {
  const int one = statement(1, "H1", "S1", {{3, "ONE", 100}}, 100);
  const int two = statement(3, "H2", "S2", {{3, "TWO", 200}}, 200);
  const int three = statement(5, "H3", "S3", {{3, "THREE", 300}}, 300);
  start_pass();
  // The first statement drops out because it is not selected, the second because it counts as
  // printed. The third prints and is then marked 'Y' itself.
  state().CopySelected[one] = ' ';
  state().CopyPrinted[two] = 'Y';
  print::print_statements();
  const std::string out = finish();
  EXPECT_EQ(out.find("ONE"), std::string::npos);
  EXPECT_EQ(out.find("TWO"), std::string::npos);
  EXPECT_NE(out.find("THREE"), std::string::npos);
  EXPECT_EQ(state().CopyPrinted[three], 'Y');
}

TEST_F(StatementsTest, AStatementGoesOnOnANewPageAfterThe57thLine) {
  // Rows d = 3, 5, ... skipping the heading copies of pages 2 and 3.
  const auto fill_rows = [](int copy, int rows) {
    make_current(copy);
    const auto& fields = forms::records_state().current_fields;
    int d = 3;
    for (int r = 0; r < rows; ++r) {
      const std::string text = "ROW" + std::to_string(copy) + "-" + std::to_string(r + 1);
      std::memcpy(fields[d].storage, text.data(), text.size());
      forms::put_i32(fields[d + 1].storage, 100);
      d += 2;
      if (d == 33 || d == 66) d += 3;
    }
    make_current(0);
  };
  const int first = statement(1, "H1", "S1", {}, 0);
  const int second = statement(3, "H2", "S2", {}, 0);
  fill_rows(first, 30);
  fill_rows(second, 45);
  start_pass();
  print::print_statements();
  const std::string out = finish();
  const auto count = [](const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  const size_t feed = out.find('\f');
  ASSERT_NE(feed, std::string::npos);
  const std::string first_page = out.substr(0, feed);
  const std::string second_page = out.substr(feed + 1);
  // Two line ends before the counter starts at 2, then lines up to the 57th.
  EXPECT_EQ(count(first_page, "\r\n"), 2u + 56);
  EXPECT_EQ(count(first_page, "ROW" + std::to_string(second) + "-"), 10u);
  EXPECT_NE(first_page.find(row("ROW" + std::to_string(second) + "-10", "        1.00")),
            std::string::npos);
  // The new page: heading, the statement's titles again, the rest of its rows.
  EXPECT_EQ(second_page.substr(0, header().size() + titles("H2", "S2").size()),
            header() + titles("H2", "S2"));
  EXPECT_EQ(second_page.substr(header().size() + titles("H2", "S2").size(), 82),
            row("ROW" + std::to_string(second) + "-11", "        1.00"));
  EXPECT_EQ(count(out, "(1991) Attaching Statements"), 2u);
  EXPECT_EQ(count(out, "ROW"), 75u);
  EXPECT_EQ(out.back(), '\f');
  EXPECT_EQ(count(out, "\f"), 2u);
}

// Statements print at six lines per inch whatever the pages before them were: after
// a Graphic page (direct mode) on an HP printer, whose graphic line end is a 1/12-inch
// move, and on a dot-matrix printer alike, every line ends in CR LF.
TEST_F(StatementsTest, LinesEndAtSixLinesAnInchAfterAGraphicPage) {
  statement(1, "H1", "S1", {{3, "ONE", 100}}, 100);
  for (const char type : {'1', '5', '6'}) {
    SCOPED_TRACE(type);
    options().PrinterType = type;
    start_pass();
    state().SectionMode = '4';  // as the last Graphic page left it
    print::print_statements();
    const std::string out = finish();
    EXPECT_EQ(out.find("\x1B&a"), std::string::npos);
    EXPECT_EQ(out, header() + "\r\n" + titles("H1", "S1") + row("ONE", "        1.00") + line("") +
                       row("TOTAL", "        1.00") + kRule + "\f");
  }
}

// A title is placed like an item's description: from position 5, the line 80 wide.
TEST_F(StatementsTest, TitleLinesStartWhereTheItemsDo) {
  statement(1, "Schedule A Line 1", "Interest from banks", {{3, "FIRST BANK", 123456}}, 123456);
  start_pass();
  print::print_statements();
  const std::string out = finish();
  const std::string title = "     Interest from banks" + std::string(80 - 24, ' ') + "\r\n";
  const std::string item = "     FIRST BANK";
  EXPECT_NE(out.find("\r\n" + title), std::string::npos) << out;
  EXPECT_NE(out.find("\r\n     Schedule A Line 1 "), std::string::npos) << out;
  EXPECT_NE(out.find("\r\n" + item), std::string::npos) << out;
}

}  // namespace
}  // namespace print_test
