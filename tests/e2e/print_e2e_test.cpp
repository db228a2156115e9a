// Printing end to end: the real program run headless prints a saved return with every
// form (three Statements, two Schedules G, UE and UE2, SP and its worksheet, a D
// continuation) from the editor and from the main menu, to its .LDT file and to a
// printer port's file, in each mode and for each printer type. The printouts are read
// by a model of their own (print_model.h): every page told by its layout's picture,
// every value checked at the row and column the layout puts it, every non-empty value
// of the return found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/print_model.h"
#include "support/key_script.h"
#include "support/program_image.h"

namespace {

using e2e::ProgramImage;
using e2e::Script;
using print_model::count_of;
using print_model::full_return;
using print_model::FullReturn;
using print_model::PrintedPage;
using print_model::Reading;
using print_model::ReadingRules;
using test_support::file_exists;
using test_support::read_file;

// The print menu's settings for a run.
struct Settings {
  char type = '1';  // printer type 1..6
  char mode = '1';  // print mode 1 Draft .. 4 Graphic
  char substitute = '1';
  char copies = '1';
  char collate = 'Y';
  char to_file = 'Y';
  char data_file = 'N';
  char underline = 'N';
  std::string setup;  // the set-up string, as typed
  char item = '3';    // "3" every form, "4" the forms chosen on the list
  char pause = 'N';   // "Y": a key before every page
};

const char* kDriverFiles[] = {"",          "EPSON9.DRV", "EPSON24.DRV", "IBM9.DRV",
                              "IBM24.DRV", "HP.DRV",     "HP.DRV"};

// On the print menu: printer setup (the type, the set-up string), the print options
// page, then "3" (every form of the return).
Script& choose_settings(Script& s, const Settings& st) {
  s.type("1").type("1").type(std::string(1, st.type));
  if (!st.setup.empty()) s.type("4").type(st.setup).key("Enter");
  s.key("Esc");
  s.type("2");
  // A full field moves on by itself; the two offsets stay as they are.
  s.type(std::string{st.mode, st.substitute, st.underline, st.copies, st.collate, st.to_file,
                     st.pause});
  s.key("Tab", 2).type(std::string(1, st.data_file)).key("Esc");
  return s.type(std::string(1, st.item));
}

// The set-up bytes the set-up string gives: "\" and decimal digits make a byte, a
// blank ends it, and a carriage return ends the whole.
[[maybe_unused]] std::string setup_bytes(const std::string& text) {
  std::string out;
  bool number = false;
  for (char c : text) {
    if (c == '\\') {
      out += '\0';
      number = true;
    } else if (c == ' ') {
      number = false;
    } else if (!number) {
      out += c;
    } else {
      out.back() = static_cast<char>(out.back() * 10 + (c - '0'));
    }
  }
  return out.empty() ? out : out + "\r";
}

class PrintE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::write_file(image_.home() + "/FULL.PA1", full_return().pa1);
    if (getenv("PRINT_DEBUG")) test_support::write_file("/tmp/FULL.PA1", full_return().pa1);
  }

  test_support::RunResult run(const Script& s, const std::string& args = "") {
    auto r = image_.run(s.text, args);
    EXPECT_EQ(r.exit_code, 0) << r.err << "\n"
                              << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    return r;
  }

  // Main menu "2": the first return of the list (FULL), the settings, print; then quit.
  std::string print_from_main_menu(const Settings& st, const std::string& args = "") {
    Script s;
    s.type("2").screen().key("Enter");
    choose_settings(s, st).screen().type("Q");
    auto r = run(s, args);
    if (getenv("PRINT_DEBUG")) std::fprintf(stderr, "%s", r.out.c_str());
    return ldt();
  }

  std::string ldt(const std::string& name = "FULL") const {
    const std::string path = image_.home() + "/" + name + ".LDT";
    return file_exists(path) ? read_file(path) : "";
  }
  std::vector<std::string> codes(char type) const {
    return print_model::driver_codes(image_.home() + "/" + kDriverFiles[type - '0']);
  }

  ProgramImage image_;
};

// The pages of one printed set, in printing order: the PA-40, Schedule SP with the
// first UE2 (the combined page, which looks as each prints alone), the second UE2,
// Schedules A and B, D and the first G, the second G, both UE, the attached
// statements, the D continuation and the SP worksheet.
const std::vector<std::vector<std::string>> kRuns = {{"PA40/1", "PA40/2"},
                                                     {"PASP/1", "PAU2/1"},
                                                     {"PAU2/1"},
                                                     {"PAABDG/1", "PAABDG/2"},
                                                     {"PAG/1"},
                                                     {"PAUE/1", "PAUE/2"},
                                                     {"PAUE/1", "PAUE/2"},
                                                     {"STATEMENTS", "STATEMENTS", "STATEMENTS"},
                                                     {"PADC/1", "PADC/2"},
                                                     {"PASPW/1"}};
// (each inner list is one print file's run, or the statements' pass)
std::vector<std::string> flat(const std::vector<std::vector<std::string>>& runs, int each = 1) {
  std::vector<std::string> out;
  for (const auto& run : runs)
    for (int i = 0; i < each; ++i) out.insert(out.end(), run.begin(), run.end());
  return out;
}
const std::vector<std::string> kOneSet = flat(kRuns);

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

// How each mode's pages are read: Draft prints the whole picture; Data Only the values
// alone at the same places; Laser those two columns to the left after the form image;
// Graphic (the PA-40; the schedules print in Draft) every row on two 1/12-inch steps
// with shaded blanks.
std::vector<ReadingRules> rules_of(char mode) {
  switch (mode) {
    case '2':
      return {{.literal = false}};
    case '3':
      return {{.literal = false, .column_shift = 2}};
    case '4':
      return {{.blanks_count = false, .line_step = 2}, ReadingRules{}};
    default:
      return {{}};
  }
}

// Every page of a printout read against the return; the problems found, as text.
struct Check {
  Reading reading;
  bool leads_ok = false;
  size_t pages = 0;
};

}  // namespace

class PrintModes : public PrintE2E, public ::testing::WithParamInterface<std::tuple<char, char>> {
 protected:
  print_model::NotPrinted not_printed(char type) const {
    print_model::NotPrinted skip;
    for (const std::string& c : codes(type))
      if (!c.empty()) skip.strings.push_back(c);
    for (const auto& e : std::filesystem::directory_iterator(image_.home()))
      if (e.path().extension() == ".HP") skip.strings.push_back(read_file(e.path().string()));
    return skip;
  }
  Check check(const std::string& out, char type, char mode, const std::string& lead) const {
    Check c;
    const auto pages = print_model::pages_of(out, not_printed(type), lead, c.leads_ok);
    c.pages = pages.size();
    std::vector<ReadingRules> rules = rules_of(mode);
    // A Graphic PA-40 always sends the underline codes; a laser printer underlines
    // the blanks itself.
    if (mode == '4' && type >= '5') rules[0].printer_underlines = true;
    c.reading = print_model::read_printout(pages, full_return(), rules);
    return c;
  }
};

namespace {

const char kSetupText[] = "\\27 &k2G";  // ESC & k 2 G, then the carriage return

TEST_P(PrintModes, EveryPageEveryValueAtItsPlace) {
  const auto [type, mode] = GetParam();
  Settings st;
  st.type = type;
  st.mode = mode;
  st.substitute = mode == '4' ? '1' : mode;
  st.setup = kSetupText;
  const std::string out = print_from_main_menu(st);
  ASSERT_FALSE(out.empty());
  const Check c = check(out, type, mode, setup_bytes(kSetupText));
  EXPECT_TRUE(c.leads_ok) << "the set-up bytes begin every page";
  EXPECT_EQ(joined(c.reading.problems), "");
  EXPECT_EQ(joined(print_model::missing_values(c.reading, full_return())), "");
  EXPECT_EQ(c.reading.sequence, kOneSet);
  // Every page ends with its form feed (IBM's 6-lines-an-inch code holds the byte as
  // its parameter).
  const std::vector<std::string> driver = codes(type);
  EXPECT_EQ(
      count_of(out, "\f") - count_of(out, driver['F' - 'A']) * count_of(driver['F' - 'A'], "\f"),
      c.pages);

  if (mode == '1' || mode == '4') {
    // Bold captions: the driver's own codes, on and off in pairs.
    // (the printer reset that ends a graphic file sends bold off once more).
    EXPECT_GT(count_of(out, driver['I' - 'A']), 0u);
    EXPECT_EQ(count_of(out, driver['I' - 'A']) + (mode == '4' ? 1 : 0),
              count_of(out, driver['J' - 'A']));
  }
  if (mode == '4') {
    // The graphic PA-40 pages: the line-drawing table and the 1/12-inch steps, back to
    // the normal line feed at their end.
    EXPECT_GE(count_of(out, driver['G' - 'A']), 2u);
    EXPECT_GE(count_of(out, driver['E' - 'A']), 2u);
    EXPECT_GE(count_of(out, driver['F' - 'A']), 2u);
  }
  if (mode == '3') {
    // Each form page comes on its laser image: one image for every page but the
    // statements'.
    // (a schedule's page alone and on a combined page is the same image).
    std::set<std::string> distinct;
    for (const auto& e : std::filesystem::directory_iterator(image_.home()))
      if (e.path().extension() == ".HP") distinct.insert(read_file(e.path().string()));
    size_t images = 0;
    for (const std::string& image : distinct) images += count_of(out, image);
    EXPECT_EQ(images, c.pages - 3);
  }
}

std::string type_and_mode_name(const ::testing::TestParamInfo<std::tuple<char, char>>& info) {
  static const char* const kModes[] = {"Draft", "DataOnly", "Laser", "Graphic"};
  return std::string("Type") + std::get<0>(info.param) + kModes[std::get<1>(info.param) - '1'];
}

// Laser mode prints on the HP printers only (the print menu refuses it on the others).
std::vector<std::tuple<char, char>> printable_cases() {
  std::vector<std::tuple<char, char>> cases;
  for (char type : {'1', '2', '3', '4', '5', '6'})
    for (char mode : {'1', '2', '3', '4'})
      if (mode != '3' || type >= '5') cases.emplace_back(type, mode);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(TypesAndModes, PrintModes, ::testing::ValuesIn(printable_cases()),
                         type_and_mode_name);

TEST_F(PrintE2E, DraftPrintsEveryValueOfEveryFormAtItsPlace) {
  const std::string out = print_from_main_menu({});
  ASSERT_FALSE(out.empty());
  bool leads = false;
  print_model::NotPrinted skip;
  skip.strings = codes('1');
  const auto pages = print_model::pages_of(out, skip, "", leads);
  const Reading reading = print_model::read_printout(pages, full_return(), {ReadingRules{}});
  EXPECT_EQ(joined(reading.problems), "");
  EXPECT_EQ(joined(print_model::missing_values(reading, full_return())), "");
  EXPECT_EQ(reading.sequence, kOneSet);
  // The printout holds the return: its owner alone may read it.
  const auto perms = std::filesystem::status(image_.home() + "/FULL.LDT").permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace

namespace {

// What a Draft printout of one or more sets reads as.
Reading read_draft(const std::string& out, const std::vector<std::string>& driver) {
  print_model::NotPrinted skip;
  skip.strings = driver;
  bool leads = false;
  return print_model::read_printout(print_model::pages_of(out, skip, "", leads), full_return(),
                                    {ReadingRules{}});
}

std::vector<std::string> times(const std::vector<std::string>& v, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), v.begin(), v.end());
  return out;
}

// A printer port whose target is a file gets exactly the bytes; no .LDT is written.
TEST_F(PrintE2E, PrinterPortFileGetsThePrintout) {
  const std::string port = image_.root() + "/lpt1.out";
  Settings st;
  st.to_file = 'N';
  print_from_main_menu(st, "--lpt=1:" + port);
  EXPECT_EQ(ldt(), "");
  ASSERT_TRUE(file_exists(port));
  const Reading reading = read_draft(read_file(port), codes('1'));
  EXPECT_EQ(joined(reading.problems), "");
  EXPECT_EQ(reading.sequence, kOneSet);
  EXPECT_EQ(joined(print_model::missing_values(reading, full_return())), "");
}

// Two copies: uncollated the whole set twice; collated each form's pages (and the
// statements' pass) twice in a row.
TEST_F(PrintE2E, CopiesWithAndWithoutCollation) {
  Settings st;
  st.copies = '2';
  st.collate = 'N';
  EXPECT_EQ(read_draft(print_from_main_menu(st), codes('1')).sequence, times(kOneSet, 2));

  st.collate = 'Y';
  const Reading collated = read_draft(print_from_main_menu(st), codes('1'));
  // Each print file's run, and the statements' pass, twice in a row.
  const std::vector<std::string> expected = flat(kRuns, 2);
  EXPECT_EQ(collated.sequence, expected);
  EXPECT_EQ(joined(print_model::missing_values(collated, full_return())), "");
}

// A data file is one Data Only copy in the .LDT file, whatever the copies and the
// output say; the printer port gets nothing and is not asked.
TEST_F(PrintE2E, DataFileIsOneDataOnlyCopyInTheLdtFile) {
  const std::string port = image_.root() + "/lpt1.out";
  Settings st;
  st.to_file = 'N';
  st.copies = '3';
  st.data_file = 'Y';
  // The port's target cannot take bytes: a printer-ready test would stop at message 14.
  const std::string out = print_from_main_menu(st, "--lpt=1:" + image_.root() + "/no/such/dir/x");
  ASSERT_FALSE(out.empty());
  EXPECT_FALSE(file_exists(port));
  // No form feeds between the pages: each page begins with the line that names its
  // laser form image ("\\\\PA401"); the statements' pass begins with one.
  // (the statements' pass starts with a form feed and its pages after the first with
  // theirs: three pages, three form feeds).
  EXPECT_EQ(count_of(out, "\f"), 3u);
  std::vector<PrintedPage> pages;
  std::vector<std::string> images;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find("\r\n\\\\", at);
    end = end == std::string::npos ? out.size() : end + 2;
    std::string page = out.substr(at, end - at);
    at = end;
    if (page.rfind("\\\\", 0) == 0) {
      images.push_back(page.substr(2, page.find("\r\n") - 2));
      page = page.substr(page.find("\r\n") + 2);
    }
    // The statements' pages follow their form feeds.
    for (size_t ff; (ff = page.find('\f')) != std::string::npos; page = page.substr(ff + 1))
      if (ff > 0) pages.push_back(print_model::paper_of(page.substr(0, ff), {}));
    pages.push_back(print_model::paper_of(page, {}));
  }
  const Reading reading = print_model::read_printout(pages, full_return(), {{.literal = false}});
  EXPECT_EQ(joined(reading.problems), "");
  std::vector<std::string> form_pages = kOneSet;
  form_pages.erase(std::remove(form_pages.begin(), form_pages.end(), "STATEMENTS"),
                   form_pages.end());
  std::vector<std::string> read_pages = reading.sequence;
  read_pages.erase(std::remove(read_pages.begin(), read_pages.end(), "STATEMENTS"),
                   read_pages.end());
  EXPECT_EQ(read_pages, form_pages);
  EXPECT_EQ(joined(print_model::missing_values(reading, full_return())), "");
  const std::vector<std::string> expected_images = {
      "PA401", "PA402", "PAUE2SP1", "PAUE2SP2", "PAU21", "PAABDG1", "PAABDG2", "PAG1",
      "PAUE1", "PAUE2", "PAUE1",    "PAUE2",    "PADC1", "PADC2",   "PASPW1"};
  EXPECT_EQ(images, expected_images);
  EXPECT_EQ(count_of(out, codes('1')['I' - 'A']), 0u) << "no Draft captions";
}

// The editor's F7 and its menu's "4" print the open return; a return never saved
// prints to TAX.LDT. The editor is back on its form afterwards.
TEST_F(PrintE2E, EditorPrintsTheOpenReturn) {
  Script s;
  s.load_first_return().key("F7");
  choose_settings(s, {}).screen();
  // (a "Y" for the question a changed return would ask; else an invalid key)
  s.key("Esc").type("Y").type("Q");
  const auto r = run(s);
  const Reading reading = read_draft(ldt(), codes('1'));
  EXPECT_EQ(joined(reading.problems), "");
  EXPECT_EQ(reading.sequence, kOneSet);
  EXPECT_EQ(joined(print_model::missing_values(reading, full_return())), "");
  const std::string after = e2e::screens_of(r.out).at(0);
  EXPECT_NE(test_support::screen_line(after, 1).find("PA-40"), std::string::npos) << after;
  EXPECT_NE(test_support::screen_line(after, 25).find("F7Print"), std::string::npos) << after;

  // A new return, never saved: menu item 4 of F5, then the question on leaving.
  Script n;
  n.new_return().type("JOHN").key("Tab").type("DOE").wages("1234567").key("F5").type("4");
  choose_settings(n, {});
  n.quit_unsaved().type("Q");
  run(n);
  const std::string tax = ldt("TAX");
  ASSERT_FALSE(tax.empty());
  // The figure typed just before counts in the totals printed with it.
  EXPECT_NE(tax.find(" 1,234,567.00 |"), std::string::npos);
  EXPECT_EQ(count_of(tax, "1,234,567.00"), 4u) << "1a, 1c, 1g and 9";
  EXPECT_NE(tax.find("JOHN"), std::string::npos);
}

// Main menu "2" with two returns marked, one of them damaged: the good one prints, the
// damaged one is tried once and named when the job ends.
TEST_F(PrintE2E, JobSkipsAReturnThatCannotBeLoaded) {
  test_support::write_file(image_.home() + "/BAD.PA1", std::string("\x05\x00Hxx", 5) + "garbage");
  Script s;
  s.type("2").key("Space").key("Space").key("Enter");
  choose_settings(s, {}).screen().type("Q");
  const auto r = run(s);
  const Reading reading = read_draft(ldt(), codes('1'));
  EXPECT_EQ(reading.sequence, kOneSet);
  EXPECT_EQ(ldt("BAD"), "");
  const std::string menu = e2e::screens_of(r.out).at(0);
  EXPECT_EQ(e2e::cols(menu, 24, 3, 29), "Error loading tax return: BAD") << menu;
  EXPECT_NE(test_support::screen_line(menu, 1).find("MAIN MENU"), std::string::npos) << menu;
}

// Esc while printing stops the run at once and, in a job of several returns, the job.
// Nothing of the stopped run is delivered: the earlier printout stays whole, and row
// 24 says so.
TEST_F(PrintE2E, EscStopsTheRunAndTheJob) {
  test_support::write_file(image_.home() + "/SECOND.PA1", full_return().pa1);
  test_support::write_file(image_.home() + "/FULL.LDT", "the printout before");
  Script s;
  s.type("2").key("Space").key("Space").key("Enter");
  choose_settings(s, {});
  s.text += "busy Esc\n";
  s.screen().type("Q");
  const auto r = run(s);
  EXPECT_EQ(ldt(), "the printout before") << "the run stopped at once";
  EXPECT_FALSE(file_exists(image_.home() + "/SECOND.LDT")) << "the job stopped with it";
  const std::string menu = e2e::screens_of(r.out).at(0);
  EXPECT_NE(test_support::screen_line(menu, 1).find("MAIN MENU"), std::string::npos) << menu;
  EXPECT_EQ(e2e::cols(menu, 24, 3, 38), "Stopped: C:\\PA91\\FULL.LDT not replaced") << menu;
  EXPECT_EQ(e2e::cols(menu, 24, 41, 13), std::string(13, ' ')) << menu;
}

// Esc in the middle of a page: pausing before each page, the first page is let through
// and Esc comes while the second prints. The run is not delivered: no .LDT file is
// made from the page and a half.
TEST_F(PrintE2E, EscInThePageStopsThere) {
  Settings st;
  st.pause = 'Y';
  Script s;
  s.type("2").key("Enter");
  choose_settings(s, st).screen();
  s.key("Enter").key("Enter");
  s.text += "busy Esc\n";
  s.screen().type("Q");
  const auto r = run(s);
  const auto screens = e2e::screens_of(r.out);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(screens[0].find("Ready to print PAGE 1"), std::string::npos) << screens[0];
  EXPECT_FALSE(file_exists(image_.home() + "/FULL.LDT"));
  EXPECT_EQ(e2e::cols(screens[1], 24, 3, 37), "Stopped: C:\\PA91\\FULL.LDT not written");
}

// After a print row 24 says what was printed, how many pages and where, and the
// message stays until the next key: a .LDT file, a port's capture file, the editor's
// print, a job of two returns.
TEST_F(PrintE2E, RowTwentyFourSaysWhatWasPrinted) {
  const size_t pages = kOneSet.size();
  const auto row_after = [&](const Script& s, const std::string& args = "") {
    const auto r = run(s, args);
    return e2e::cols(e2e::screens_of(r.out).at(0), 24, 3, 51);
  };
  const auto padded = [](std::string text) {
    text.resize(51, ' ');
    return text;
  };
  Script main_menu;
  main_menu.type("2").key("Enter");
  choose_settings(main_menu, {}).screen().type("Q");
  EXPECT_EQ(row_after(main_menu),
            padded("Printed FULL: " + std::to_string(pages) + " pages to C:\\PA91\\FULL.LDT"));
  EXPECT_EQ(read_draft(ldt(), codes('1')).sequence, kOneSet);

  Settings port;
  port.to_file = 'N';
  Script to_port;
  to_port.type("2").key("Enter");
  choose_settings(to_port, port).screen().type("Q");
  EXPECT_EQ(row_after(to_port, "--lpt=1:" + image_.root() + "/lpt1.out"),
            padded("Printed FULL: " + std::to_string(pages) + " pages to C:\\LPT1.OUT"));

  Script editor;
  editor.load_first_return().key("F7");
  choose_settings(editor, {}).screen().key("Esc").type("Y").type("Q");
  EXPECT_EQ(row_after(editor),
            padded("Printed FULL: " + std::to_string(pages) + " pages to C:\\PA91\\FULL.LDT"));

  test_support::write_file(image_.home() + "/SECOND.PA1", full_return().pa1);
  Script two;
  two.type("2").key("Space").key("Space").key("Enter");
  choose_settings(two, {}).screen().type("Q");
  EXPECT_EQ(row_after(two), padded("Printed 2 returns: " + std::to_string(2 * pages) +
                                   " pages to C:\\PA91\\*.LDT"));
  EXPECT_EQ(read_draft(ldt("SECOND"), codes('1')).sequence, kOneSet);

  // The next key takes it away.
  Script gone;
  gone.type("2").key("Enter");
  choose_settings(gone, {}).key("Down").screen().type("Q");
  EXPECT_EQ(row_after(gone), padded(""));
}

// A printer port that cannot take bytes: message 14; Esc there prints nothing.
TEST_F(PrintE2E, PrinterNotReadyEscCancels) {
  Settings st;
  st.to_file = 'N';
  Script s;
  s.type("2").key("Enter");
  choose_settings(s, st).screen().key("Esc").screen().type("Q");
  const auto r = run(s, "--lpt=1:" + image_.root() + "/no/such/dir/x");
  const auto screens = e2e::screens_of(r.out);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(e2e::cols(screens[0], 24, 3, 45), "Printer not ready. Correct and press any key.");
  EXPECT_NE(test_support::screen_line(screens[1], 1).find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(ldt(), "");
}

}  // namespace

namespace {

// The text of a PDF as pdftotext reads it; its page count as pdfinfo gives it.
// Each run of blanks made one blank: pdftotext's layout spacing is an estimate that
// may widen a blank between two words.
std::string one_blank(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out.push_back(c);
  return out;
}
std::string pdf_text(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pdf.txt";
  if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0)
    return "";
  return one_blank(read_file(out));
}
int pdf_pages(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pdfinfo.txt";
  if (std::system(("pdfinfo '" + pdf + "' >'" + out + "' 2>/dev/null").c_str()) != 0) return -1;
  const std::string info = read_file(out);
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The fonts pdffonts lists, one line each, with whether each is embedded.
std::vector<std::string> pdf_fonts_not_embedded(const std::string& pdf, const std::string& dir,
                                                int& fonts) {
  const std::string out = dir + "/pdffonts.txt";
  fonts = 0;
  std::vector<std::string> bad;
  if (std::system(("pdffonts '" + pdf + "' >'" + out + "' 2>/dev/null").c_str()) != 0)
    return {"pdffonts failed"};
  std::istringstream lines(read_file(out));
  int n = 0;
  for (std::string l; std::getline(lines, l); ++n) {
    if (n < 2 || l.empty()) continue;  // the heading and its rule
    ++fonts;
    std::istringstream words(l);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // name, type (one or two words), encoding, emb, sub, uni, object, ID
    if (w.size() < 7 || w[w.size() - 5] != "yes") bad.push_back(l);
  }
  return bad;
}

class PrintToPdf : public PrintE2E, public ::testing::WithParamInterface<std::tuple<char, char>> {};

// A port with a pdf: target: the printout of every printer type in every mode becomes a
// PDF of one sheet a page, whose text holds every value of the return (every value of
// three characters or more: a single letter is found anywhere).
TEST_P(PrintToPdf, EveryPageAndValueInThePdf) {
  const auto [type, mode] = GetParam();
  const std::string pdf = image_.root() + "/RETURN.PDF";
  Settings st;
  st.type = type;
  st.mode = mode;
  st.substitute = mode == '4' ? '1' : mode;
  st.to_file = 'N';
  print_from_main_menu(st, "--lpt=1:pdf:" + pdf);
  ASSERT_TRUE(file_exists(pdf));
  EXPECT_EQ(pdf_pages(pdf, image_.root()), static_cast<int>(kOneSet.size()));
  const std::string text = pdf_text(pdf, image_.root());
  std::vector<std::string> missing;
  for (const print_model::CopyValues& c : full_return().copies)
    for (const print_model::FieldValue& v : c.fields)
      if (v.text.size() >= 3 && text.find(one_blank(v.text)) == std::string::npos)
        missing.push_back(v.text);
  EXPECT_EQ(joined(missing), "");
  // Its fonts travel with it.
  int fonts = 0;
  EXPECT_EQ(joined(pdf_fonts_not_embedded(pdf, image_.root(), fonts)), "");
  EXPECT_GE(fonts, 1);
}

// Laser mode sends the HP's own form images: a PDF of it is made for the HP printers
// (on a dot-matrix printer those bytes are no printout).
INSTANTIATE_TEST_SUITE_P(TypesAndModes, PrintToPdf, ::testing::ValuesIn(printable_cases()),
                         type_and_mode_name);

}  // namespace

namespace {

// Started with the argument 2 the main menu goes straight into printing saved
// returns; an empty return folder says so and the menu stays.
TEST_F(PrintE2E, StartKeyTwoPrintsAndAnEmptyFolderSaysSo) {
  Script s;
  s.key("Enter");
  choose_settings(s, {}).type("Q");
  run(s, "2");
  EXPECT_EQ(read_draft(ldt(), codes('1')).sequence, kOneSet);

  std::filesystem::remove(image_.home() + "/FULL.PA1");
  Script empty;
  empty.type("2").screen().type("Q");
  const auto r = run(empty);
  const std::string menu = e2e::screens_of(r.out).at(0);
  EXPECT_EQ(e2e::cols(menu, 24, 3, 26), "No tax returns on diskette") << menu;
  EXPECT_NE(test_support::screen_line(menu, 1).find("MAIN MENU"), std::string::npos) << menu;
}

}  // namespace

namespace {

// Underline "Y": the marked stretches (the signature lines) come with the driver's
// underline codes, on and off in pairs; "N" sends none but the printer reset's off.
TEST_F(PrintE2E, UnderlineSendsTheDriversCodes) {
  for (char type : {'1', '3', '5'}) {
    SCOPED_TRACE(type);
    const std::vector<std::string> driver = codes(type);
    const std::string& on = driver['C' - 'A'];
    const std::string& off = driver['D' - 'A'];
    Settings st;
    st.type = type;
    EXPECT_EQ(count_of(print_from_main_menu(st), on), 0u);
    st.underline = 'Y';
    const std::string out = print_from_main_menu(st);
    EXPECT_GE(count_of(out, on), 5u);
    EXPECT_EQ(count_of(out, on), count_of(out, off));
  }
}

}  // namespace

namespace {

// Print menu "4": the list of the return's forms under its printing heading; only the
// marked forms print (here the PA-40 and the second Schedule UE).
TEST_F(PrintE2E, ChosenFormsOnly) {
  Settings st;
  st.item = '4';
  Script s;
  s.load_first_return().key("F7");
  choose_settings(s, st).screen();
  // The list in form order: PA-40, A, B, D, G, G, SP, UE, UE, UE2, UE2, ... Space marks
  // and moves on.
  s.key("Space");
  for (int i = 0; i < 7; ++i) s.key("Down");
  s.key("Space").key("Enter");
  s.key("Esc").type("Y").type("Q");
  const auto r = run(s);
  const std::string list = e2e::screens_of(r.out).at(0);
  EXPECT_NE(test_support::screen_line(list, 1).find("PRINT FORMS"), std::string::npos) << list;
  EXPECT_NE(list.find("PA-40"), std::string::npos) << list;
  const Reading reading = read_draft(ldt(), codes('1'));
  EXPECT_EQ(joined(reading.problems), "");
  EXPECT_EQ(reading.sequence, (std::vector<std::string>{"PA40/1", "PA40/2", "PAUE/1", "PAUE/2"}));
  // The UE pages are those of the second copy.
  const int second_ue = [] {
    int n = 0;
    for (const auto& c : full_return().copies)
      if (c.form == forms::kScheduleUE && ++n == 2) return c.copy;
    return -1;
  }();
  ASSERT_EQ(reading.pages.size(), 4u);
  EXPECT_EQ(reading.pages[2].copies, std::vector<int>{second_ue});
}

}  // namespace

namespace {

// Printer setup from the print menu: hand-set codes are refused for a laser printer
// (message 18); a printer type whose driver is missing says so (message 32) and the
// codes loaded before stay, so the printout still gets codes a printer knows.
TEST_F(PrintE2E, PrinterSetupMessagesAndAMissingDriver) {
  std::filesystem::remove(image_.home() + "/EPSON24.DRV");
  Script s;
  s.type("2").key("Enter");
  s.type("1").type("1").type("5").type("2").screen();  // HP LaserJet, then item 2
  s.type("1").type("2").screen();                      // Epson 24-pin: no driver
  s.key("Esc").type("2").type("11N1YYN").key("Tab", 2).type("N").key("Esc").type("3").type("Q");
  const auto r = run(s);
  const auto screens = e2e::screens_of(r.out);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(e2e::cols(screens[0], 24, 3, 40), "Can't change control codes on HP printer");
  EXPECT_NE(screens[1].find("Epson 24-pin"), std::string::npos) << screens[1];
  EXPECT_EQ(e2e::cols(screens[1], 24, 3, 30), "Can't find print driver (.DRV)") << screens[1];
  // The HP's codes stay: the bold captions come with them.
  const std::string out = ldt();
  const std::vector<std::string> hp = codes('5');
  EXPECT_GT(count_of(out, hp['I' - 'A']), 0u);
  EXPECT_EQ(count_of(out, codes('1')['I' - 'A']), 0u);
}

}  // namespace

namespace {

// Hand-set codes after the list of saved returns was shown (main menu "2", and the
// list loaded from before F7): the codes page shows its 55 numbers and keeps what is
// typed; DE91.OPT then holds code A as 27 99.
TEST_F(PrintE2E, HandSetCodesAfterTheReturnListAreKept) {
  for (const bool from_editor : {false, true}) {
    SCOPED_TRACE(from_editor ? "from the editor" : "from the main menu");
    std::filesystem::remove(image_.home() + "/DE91.OPT");  // the driver's codes again
    Script s;
    if (from_editor)
      s.load_first_return().key("F7");
    else
      s.type("2").key("Enter");
    s.type("1").type("2").screen();
    s.key("Tab").type("99").key("Esc").type("Y").key("Esc").key("Esc");
    if (from_editor) s.key("Esc").type("Y");
    s.type("Q");
    const auto r = run(s);
    const std::string page = e2e::screens_of(r.out).at(0);
    EXPECT_EQ(e2e::cols(page, 7, 17, 40), "A         27     80    ___    ___    ___") << page;
    EXPECT_EQ(e2e::cols(page, 17, 17, 40), "K         27     72     27     87     48") << page;
    const std::string opt = read_file(image_.home() + "/DE91.OPT");
    const size_t v = opt.find("\r\nV");
    ASSERT_NE(v, std::string::npos);
    EXPECT_EQ(opt.substr(v + 2, 8), "VM2799  ");
  }
}

}  // namespace

namespace {

// A return file from someone else may hold printer commands in its texts: the first
// name "J" ESC DEL "N" prints as "J", two blanks and "N" in every place it
// shows (the name symbols, the statements' heading), and no byte of it reaches the
// printer.
TEST_F(PrintE2E, ControlBytesInAReturnFilesNamePrintAsBlanks) {
  std::string pa1 = full_return().pa1;
  const std::string field0 = std::string("\0\0\0\0JOHN\0", 9);
  const size_t at = pa1.find(field0);
  ASSERT_NE(at, std::string::npos);
  pa1.replace(at + 4, 4, "J\x1B\x7FN");
  test_support::write_file(image_.home() + "/FULL.PA1", pa1);
  for (const char type : {'1', '5'}) {
    SCOPED_TRACE(type);
    Settings st;
    st.type = type;
    const std::string out = print_from_main_menu(st);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.find("J\x1B"), std::string::npos);
    EXPECT_EQ(out.find('\x7F'), std::string::npos);
    EXPECT_GE(count_of(out, "SMITH, J  N & MARY JONES"), 5u);
    EXPECT_NE(out.find("J  N SMITH & MARY JONES"), std::string::npos);
  }
}

}  // namespace

namespace {

// Laser mode on a dot-matrix printer: the print menu refuses to print, says why on the
// message line and stays; the options keep Laser. Printing in Draft then goes on.
TEST_F(PrintE2E, LaserOnADotMatrixPrinterIsRefused) {
  Settings st;
  st.mode = '3';
  st.substitute = '3';
  Script s;
  s.type("2").key("Enter");
  choose_settings(s, st).screen();
  s.key("Esc").type("Q");
  const auto r = run(s);
  const std::string menu = e2e::screens_of(r.out).at(0);
  EXPECT_EQ(e2e::cols(menu, 24, 3, 46), "Laser mode needs an HP printer (printer setup)") << menu;
  EXPECT_NE(menu.find("PRINT MENU"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Laser; Laser"), std::string::npos) << menu;
  EXPECT_EQ(ldt(), "");
  Script draft;
  draft.type("2").key("Enter");
  st.mode = '1';
  st.substitute = '1';
  choose_settings(draft, st).type("Q");
  run(draft);
  EXPECT_EQ(read_draft(ldt(), codes('1')).sequence, kOneSet);
}

}  // namespace
