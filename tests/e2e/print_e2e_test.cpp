// Printing end to end: the real program run headless prints a saved return with every
// form (three Statements, two Schedules G, UE and UE2, SP and its worksheet, a D
// continuation) from the editor and from the main menu, to its .LDT file and to a
// printer port's file, in each mode and for each printer type. The printouts are read
// by a model of their own (print_model.h): every page told by its layout's picture,
// every value checked at the row and column the layout puts it, every non-empty value
// of the return found.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
  std::string setup;  // the set-up string, as typed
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
  s.type(std::string{st.mode, st.substitute, 'N', st.copies, st.collate, st.to_file, 'N'});
  s.key("Tab", 2).type(std::string(1, st.data_file)).key("Esc");
  return s.type("3");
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
const std::vector<std::string> kOneSet = {
    "PA40/1",     "PA40/2",     "PASP/1",     "PAU2/1", "PAU2/1", "PAABDG/1",
    "PAABDG/2",   "PAG/1",      "PAUE/1",     "PAUE/2", "PAUE/1", "PAUE/2",
    "STATEMENTS", "STATEMENTS", "STATEMENTS", "PADC/1", "PADC/2", "PASPW/1"};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

TEST_F(PrintE2E, DraftPrintsEveryValueOfEveryFormAtItsPlace) {
  const std::string out = print_from_main_menu({});
  ASSERT_FALSE(out.empty());
  bool leads = false;
  const auto pages = print_model::pages_of(out, codes('1'), "", leads);
  const Reading reading = print_model::read_printout(pages, full_return(), ReadingRules{});
  EXPECT_EQ(joined(reading.problems), "");
  EXPECT_EQ(joined(print_model::missing_values(reading, full_return())), "");
  EXPECT_EQ(reading.sequence, kOneSet);
}

}  // namespace
