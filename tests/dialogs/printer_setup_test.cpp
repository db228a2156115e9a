// The print menu, its options page and printer setup on a started program (the
// shipped PASCRN2.S91 and printer drivers on a scratch drive), driven by queued keys:
// choosing a printer type loads its driver, hand-set codes replace codes A to K,
// messages 18 and 32, the port, the set-up string and the printer-ready test.
#include "dialogs/printer_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/print_menu.h"
#include "dialogs/setup.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "frame/frame.h"
#include "platform/machine.h"
#include "print/driver.h"
#include "program_data.h"
#include "screen/keyboard.h"
#include "support/fake_console.h"
#include "support/test_support.h"

namespace dialogs {
namespace {

using namespace config;

namespace fs = std::filesystem;
using namespace screen_test;

constexpr uint16_t kBiosCtrlEnd = scan(117);

// Keeps the screen as it stood each time a key was read, and every message row 24
// showed while the program waited for a key.
class SnapshotConsole : public FakeConsole {
 public:
  std::vector<std::string> screens;  // 25 rows of 80 characters, one per key read
  std::vector<std::string> messages;
  uint16_t read_key() override {
    if (keys.empty() && ++dry_reads > 50) {
      ADD_FAILURE() << "the screens keep asking for keys";
      std::abort();
    }
    std::string text;
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c)
        text += static_cast<char>(screen::screen_state().cells[r * 160 + c * 2]);
      text += '\n';
    }
    screens.push_back(text);
    return FakeConsole::read_key();
  }
  // A message is cleared once its key is there: it is caught when the screen is shown.
  void present(const uint8_t* cells, int row, int col, bool visible) override {
    FakeConsole::present(cells, row, col, visible);
    std::string message;
    for (int c = 0; c < 80; ++c) message += static_cast<char>(cells[23 * 160 + c * 2]);
    message.erase(message.find_last_not_of(' ') + 1);
    if (!message.empty() && (messages.empty() || messages.back() != message))
      messages.push_back(message);
  }
  bool showed(const std::string& text) const {
    for (const std::string& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  int dry_reads = 0;
};

std::string code(int index) {
  return reinterpret_cast<const char*>(print::control_code(index));
}

class PrintScreens : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    test_support::make_drive_image(root_.path());
    auto machine = std::make_unique<platform::Machine>();
    auto console = std::make_unique<SnapshotConsole>();
    console_ = console.get();
    machine->console = std::move(console);
    machine->disk.mount('C', root_.path());
    machine->disk.set_current_drive(2);
    platform::install_machine(std::move(machine));
    frame::start_up("C:\\PA91\\PA91");
    ASSERT_EQ(opts().PrinterType, '1');
    ASSERT_EQ(code(0), "\x1bP") << "start-up loaded EPSON9.DRV";
    console_->messages.clear();
  }
  void TearDown() override { platform::install_machine(std::make_unique<platform::Machine>()); }

  void keys(std::initializer_list<uint16_t> list) {
    for (uint16_t k : list) console_->keys.push_back(k);
  }
  void type(const std::string& text) { console_->type(text); }
  Options& opts() { return config::options_state().options; }
  // The screen as it stood when the n-th key was read (from 0; -1 the last).
  std::string screen_at(int n) const {
    const auto& s = console_->screens;
    const int at = n < 0 ? static_cast<int>(s.size()) + n : n;
    if (at < 0 || at >= static_cast<int>(s.size())) return "";
    return s[static_cast<size_t>(at)];
  }
  static bool shows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
  }
  // Runs the print menu over the queued keys; every key must have been used.
  PrintMenuResult run_menu() {
    const PrintMenuResult result = print_menu();
    EXPECT_TRUE(console_->keys.empty()) << console_->keys.size() << " keys left";
    EXPECT_FALSE(console_->ran_dry);
    EXPECT_STREQ(forms::definition_state().ScreenFile, "PASCRN1.S91");
    return result;
  }

  test_support::TempDir root_;
  SnapshotConsole* console_ = nullptr;
};

TEST_F(PrintScreens, MenuShowsThePrinterAndTheModeAndGivesTheChoice) {
  struct Case {
    uint16_t key;
    PrintMenuResult result;
    char form_choice;
  };
  const auto left = PrintMenuResult::left, print = PrintMenuResult::print;
  for (const Case& c :
       {Case{kBiosEsc, left, '1'}, Case{ch('q'), left, '1'}, Case{kBiosF10, left, '1'},
        Case{ch('3'), print, '1'}, Case{ch('4'), print, '2'}}) {
    SCOPED_TRACE(c.key);
    opts().FormChoice = '1';
    console_->screens.clear();
    keys({c.key});
    EXPECT_EQ(run_menu(), c.result);
    EXPECT_EQ(opts().FormChoice, c.form_choice);
    EXPECT_TRUE(shows(screen_at(0), "Epson 9-pin")) << screen_at(0);
    EXPECT_TRUE(shows(screen_at(0), "Draft; Substitute")) << screen_at(0);
  }
}

TEST_F(PrintScreens, KeysThatAreNoItemAreIgnoredAndF1ShowsTheKeyHelp) {
  keys({ch('7'), kBiosF1, kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_TRUE(shows(screen_at(2), "Function Key Help")) << screen_at(2);
  EXPECT_TRUE(shows(screen_at(3), "PRINT MENU")) << "the menu after the help";
  EXPECT_EQ(opts().FormChoice, '1');

  // In printer setup too; setup shows again after it.
  console_->screens.clear();
  keys({ch('1'), kBiosF1, kBiosEsc, kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_TRUE(shows(screen_at(2), "Function Key Help")) << screen_at(2);
  EXPECT_TRUE(shows(screen_at(3), "Printer Setup")) << screen_at(3);
}

TEST_F(PrintScreens, ChoosingAPrinterTypeLoadsItsDriverAndShowsIt) {
  struct Case {
    char type;
    const char* name;
    const char* codes_text;
    std::string code_a;
  };
  const Case cases[] = {
      {'2', "Epson 24-pin", "Default Codes", "\x1bP\x1bx0"},
      {'3', "IBM 9-pin", "Default Codes", "\x12"},
      {'4', "IBM 24-pin", "Default Codes", "\x12"},
      {'5', "HP Laserjet", "N/A", "\x1b(10U\x1b(s0p10h12v0s0b3T"},
      {'6', "HP Deskjet", "N/A", "\x1b(10U\x1b(s0p10h12v0s0b3T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opts().PrinterType = '1';
    print::load_driver();
    console_->screens.clear();
    // Printer setup, printer type, the type; setup shows again; leave it and the menu.
    keys({ch('1'), ch('1'), static_cast<uint16_t>(c.type), kBiosEsc, kBiosEsc});
    EXPECT_EQ(run_menu(), PrintMenuResult::left);
    EXPECT_EQ(opts().PrinterType, c.type);
    EXPECT_EQ(code(0), c.code_a);
    const std::string setup_again = screen_at(3);
    EXPECT_TRUE(shows(setup_again, c.name)) << setup_again;
    EXPECT_TRUE(shows(setup_again, c.codes_text)) << setup_again;
    EXPECT_TRUE(shows(screen_at(4), c.name)) << "the menu shows the new printer";
  }
}

TEST_F(PrintScreens, EscOnThePrinterTypePageKeepsTheType) {
  keys({ch('1'), ch('1'), ch('x'), kBiosEsc, kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_EQ(opts().PrinterType, '1');
}

TEST_F(PrintScreens, HandSetCodesOnALaserPrinterGiveMessage18) {
  opts().PrinterType = '5';
  print::load_driver();
  keys({ch('1'), ch('2'), kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_TRUE(console_->showed("Can't change control codes on HP printer"));
  EXPECT_EQ(opts().CodeMode, 'D');
  EXPECT_TRUE(shows(screen_at(1), "N/A")) << screen_at(1);
}

TEST_F(PrintScreens, ConfirmedHandSetCodesReplaceCodesAToK) {
  // Code A becomes 27 69 (ESC E); the other numbers stay as the driver gave them.
  keys({ch('1'), ch('2'), kBiosCtrlEnd});
  type("27");
  keys({kBiosTab, kBiosCtrlEnd});
  type("69");
  keys({kBiosTab, kBiosCtrlEnd, kBiosEsc, ch('Y'), kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_EQ(opts().CodeMode, 'M');
  EXPECT_EQ(code(0),
            "\x1b"
            "E");
  EXPECT_EQ(code(1), "\x1bM") << "code B as the driver gave it, now hand-set";
  EXPECT_EQ(code(11), "\x0f") << "code L still the driver's";
  EXPECT_TRUE(shows(screen_at(-2), "Manually Set")) << screen_at(-2);
}

TEST_F(PrintScreens, UnconfirmedHandSetCodesAreDiscardedInDriverMode) {
  keys({ch('1'), ch('2'), kBiosCtrlEnd});
  type("99");
  keys({kBiosEsc, ch('N'), kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_EQ(opts().CodeMode, 'D');
  EXPECT_EQ(opts().ManualCodes[0][0], 27);
  EXPECT_EQ(code(0), "\x1bP");
  EXPECT_TRUE(shows(screen_at(-2), "Default Codes"));
}

TEST_F(PrintScreens, ACodeNumberAbove255IsRefused) {
  keys({ch('1'), ch('2'), kBiosCtrlEnd});
  type("300");
  keys({kBiosEsc, kBiosCtrlEnd});
  type("7");
  keys({kBiosEsc, ch('Y'), kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_TRUE(console_->showed("Invalid value"));
  EXPECT_EQ(opts().ManualCodes[0][0], 7);
  EXPECT_EQ(code(0), "\x07P");
}

TEST_F(PrintScreens, NewTypeWithHandSetCodes) {
  struct Case {
    uint16_t answer;
    char mode;
    std::string code_a;
  };
  // "No" keeps the hand-set A to K and takes L to O from EPSON24.DRV; "yes" gives the
  // new driver's codes.
  for (const Case& c : {Case{ch('N'), 'M',
                             "\x1b"
                             "E"},
                        Case{ch('Y'), 'D', "\x1bP\x1bx0"}}) {
    SCOPED_TRACE(c.mode);
    opts().PrinterType = '1';
    opts().CodeMode = 'M';
    std::memset(opts().ManualCodes, 0, sizeof opts().ManualCodes);
    opts().ManualCodes[0][0] = 27;
    opts().ManualCodes[0][1] = 'E';
    print::load_driver();
    keys({ch('1'), ch('1'), ch('2'), c.answer, kBiosEsc, kBiosEsc});
    EXPECT_EQ(run_menu(), PrintMenuResult::left);
    EXPECT_EQ(opts().PrinterType, '2');
    EXPECT_EQ(opts().CodeMode, c.mode);
    EXPECT_EQ(code(0), c.code_a);
    EXPECT_EQ(code(11), "\x0f");
  }
}

TEST_F(PrintScreens, MissingDriverGivesMessage32AndKeepsTheCodes) {
  fs::remove(root_.file("PA91/IBM9.DRV"));
  keys({ch('1'), ch('1'), ch('3'), kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_TRUE(console_->showed("Can't find print driver (.DRV)"));
  EXPECT_EQ(opts().PrinterType, '3');
  EXPECT_EQ(code(0), "\x1bP") << "the Epson codes stay";

  // C:\FED91 is the second place a driver is looked for.
  fs::create_directories(root_.file("FED91"));
  fs::copy_file(PA91_HOME "/IBM9.DRV", root_.file("FED91/IBM9.DRV"));
  keys({ch('1'), ch('1'), ch('3'), kBiosEsc, kBiosEsc});
  run_menu();
  EXPECT_EQ(code(0), "\x12");
}

TEST_F(PrintScreens, PortAndSetUpString) {
  keys({ch('1'), ch('3'), ch('3'), ch('4'), kBiosCtrlEnd});
  type("\\27E\\15 and a long tail");
  keys({kBiosEnter, kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_EQ(opts().PrinterPort, '3');
  EXPECT_EQ(std::string(opts().PrinterSetupString).substr(0, 22), "\\27E\\15 and a long tai");
  const std::string setup = screen_at(-2);
  EXPECT_TRUE(shows(setup, "LPT3")) << setup;
  EXPECT_TRUE(shows(setup, "\\27E\\15 and a long t ")) << "only the first 20 characters";
  EXPECT_FALSE(shows(setup, "tai"));
}

TEST_F(PrintScreens, SetupRemembersItsItemBetweenUses) {
  // The port item chosen, its page left with Esc; setup shows again and is left.
  keys({ch('1'), ch('3'), kBiosEsc, kBiosEsc, kBiosEsc});
  run_menu();
  // Enter on the next use chooses the port item again: "2" is then LPT2, not a type.
  keys({ch('1'), kBiosEnter, ch('2'), kBiosEsc, kBiosEsc});
  run_menu();
  EXPECT_EQ(opts().PrinterPort, '2');
  EXPECT_EQ(opts().PrinterType, '1');
}

TEST_F(PrintScreens, PrintOptionsPage) {
  // Print mode 3, substitute mode 2; Tab on to the column and line offsets.
  keys({ch('2')});
  type("32");
  keys({kBiosTab, kBiosTab, kBiosTab, kBiosTab, kBiosTab, kBiosCtrlEnd});
  type("-2");
  keys({kBiosTab, kBiosCtrlEnd});
  type("3");
  keys({kBiosF2, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_EQ(opts().PrintMode, '3');
  EXPECT_EQ(opts().SubstituteMode, '2');
  EXPECT_EQ(opts().ColumnOffset, -2);
  EXPECT_EQ(opts().LineOffset, 3);
  EXPECT_TRUE(shows(screen_at(-1), "Laser; Data Only")) << screen_at(-1);
}

TEST_F(PrintScreens, PrintOptionsRefuseModesAndCopiesOutsideTheirDigits) {
  keys({ch('2')});
  type("9");
  keys({kBiosEsc});
  type("4");
  keys({kBiosEsc, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  EXPECT_TRUE(console_->showed("Invalid value"));
  EXPECT_EQ(opts().PrintMode, '4');
}

// The port asked is the one the run's bytes go to; a .LDT file, a data file and a run
// flagged as not needing the printer never ask.
TEST_F(PrintScreens, PrinterReady) {
  struct Case {
    char to_file, data_file, run_flag, port;
    bool target;
    uint16_t key;
    int result;
    bool message;
  };
  const Case cases[] = {
      {'Y', 'N', 'N', '2', false, 0, 1, false},        // a .LDT file is always ready
      {'N', 'Y', 'N', '2', false, 0, 1, false},        // so is a data file
      {'N', 'N', 'Y', '2', false, 0, 1, false},        // and a run that needs no printer
      {'N', 'N', 'N', '2', true, 0, 1, false},         // the port can take bytes
      {'N', 'N', 'N', '2', false, kBiosEsc, 0, true},  // not ready, Esc
      {'N', 'N', 'N', '2', false, ch('x'), 1, true},   // not ready, any other key: go on
      {'N', 'N', 'N', '7', true, 0, 1, false},         // a setting past "4" is LPT4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.to_file) + c.data_file + c.run_flag + c.port);
    console_->messages.clear();
    opts().PrintToFile = c.to_file;
    opts().DataFileFlag = c.data_file;
    opts().RunFlag4 = c.run_flag;
    opts().PrinterPort = c.port;
    for (int port = 1; port <= 4; ++port) platform::machine().printer.set_target(port, "");
    const int port = c.port == '2' ? 2 : 4;
    platform::machine().printer.set_target(port, c.target ? root_.file("LPT.PRN") : "");
    if (c.key != 0) keys({c.key});
    EXPECT_EQ(printer_ready(), c.result);
    EXPECT_EQ(console_->showed("Printer not ready"), c.message);
    EXPECT_TRUE(console_->keys.empty());
  }
}

// A screen file edited by hand may make the code fields wide text fields: typing into
// them never writes past what the page binds, and no text is taken as a code.
TEST_F(PrintScreens, WideTextFieldsOnTheCodesPageStayInTheirRoom) {
  ASSERT_EQ(load_screen_file("PASCRN2.S91"), 1);
  const int first = forms::form_entry(0).page_first_field[5];
  ASSERT_GT(forms::loaded_field_count(0), first);
  ASSERT_GE(forms::loaded_field_count(0), first + 55);
  // The last code field, the one nearest the end of what the page binds.
  forms::FieldDescriptor& f = forms::definition_state().screen_fields[first + 54];
  std::vector<uint8_t*> storage;
  for (int k = 0; k < 55; ++k)
    storage.push_back(forms::definition_state().screen_fields[first + k].storage);
  f.type = static_cast<uint8_t>((f.type & 0xF0) | forms::kTypeA);
  f.width = 127;
  uint8_t before[11][5];
  std::memcpy(before, opts().ManualCodes, sizeof before);
  keys({ch('2'), kBiosEnd, kBiosCtrlEnd});
  type(std::string(120, '7'));
  keys({kBiosEsc, ch('Y')});
  EXPECT_EQ(printer_setup(), '1');
  EXPECT_TRUE(console_->keys.empty()) << console_->keys.size();
  EXPECT_EQ(std::memcmp(before, opts().ManualCodes, sizeof before), 0)
      << "neither the text nor anything past it is taken as a code";
  for (int k = 0; k < 55; ++k)
    EXPECT_EQ(forms::definition_state().screen_fields[first + k].storage, storage[k])
        << "field " << k << " has its own storage back";
  EXPECT_EQ(opts().CodeMode, 'M');
}

// Another screen of form 0 (the return list) binds the same fields with rooms of its
// own, as small as one byte. The codes page gives every field its own room: each of
// the 55 numbers shows, and what is typed into any of them is stored.
TEST_F(PrintScreens, CodesPageFieldsKeepNoRoomAnotherScreenLeft) {
  ASSERT_EQ(load_screen_file("PASCRN2.S91"), 1);
  const int first = forms::form_entry(0).page_first_field[5];
  ASSERT_GE(forms::loaded_field_count(0), first + 55);
  uint8_t left_over[55] = {};
  for (int k = 0; k < 55; ++k)
    forms::bind_storage(forms::definition_state().screen_fields[first + k], &left_over[k], 1);
  // Code A's second byte (80, "P") becomes 99; the last byte of K becomes 7.
  keys({ch('2'), kBiosTab, kBiosCtrlEnd});
  type("99");
  keys({kBiosEnd, kBiosCtrlEnd});
  type("7");
  keys({kBiosEsc, ch('Y')});
  EXPECT_EQ(printer_setup(), '1');
  EXPECT_TRUE(console_->keys.empty()) << console_->keys.size();
  EXPECT_EQ(opts().ManualCodes[0][0], 27);
  EXPECT_EQ(opts().ManualCodes[0][1], 99);
  EXPECT_EQ(opts().ManualCodes[1][1], 'M') << "code B as the driver gave it";
  EXPECT_EQ(opts().ManualCodes[10][4], 7);
  EXPECT_EQ(code(0),
            "\x1b"
            "c");
  // The page as first shown: code A's two numbers and code K's ESC H ESC W.
  const std::string page = screen_at(1);
  EXPECT_TRUE(shows(page, "27     80")) << page;
  EXPECT_TRUE(shows(page, "27     72     27     87     48")) << page;
  for (int k = 0; k < 55; ++k) {
    const forms::FieldDescriptor& f = forms::definition_state().screen_fields[first + k];
    EXPECT_EQ(f.storage, &left_over[k]) << "field " << k << " has its binding back";
    EXPECT_EQ(f.room, 1) << k;
  }
}

// Laser mode prints PCL form images, which a dot-matrix printer cannot print: the
// menu refuses to print with it there, says why and keeps the options; an HP printer
// prints, and so does a data file (which prints in Data Only).
TEST_F(PrintScreens, LaserNeedsAnHPPrinter) {
  struct Case {
    char type, mode, substitute, data_file;
    bool refused;
  };
  const Case cases[] = {
      {'1', '3', '1', 'N', true},  {'4', '1', '3', 'N', true},  {'3', '3', '3', 'N', true},
      {'5', '3', '3', 'N', false}, {'6', '3', '1', 'N', false}, {'1', '3', '2', 'Y', false},
      {'1', '4', '1', 'N', false},
  };
  for (const Case& c : cases) {
    for (const uint16_t item : {ch('3'), ch('4')}) {
      const std::string trace{c.type, c.mode, c.substitute, c.data_file, static_cast<char>(item)};
      SCOPED_TRACE(trace);
      opts().PrinterType = c.type;
      opts().PrintMode = c.mode;
      opts().SubstituteMode = c.substitute;
      opts().DataFileFlag = c.data_file;
      opts().FormChoice = '0';
      console_->messages.clear();
      keys({item});
      if (c.refused) keys({kBiosEsc});
      EXPECT_EQ(run_menu(), c.refused ? PrintMenuResult::left : PrintMenuResult::print);
      EXPECT_EQ(console_->showed("Laser mode needs an HP printer"), c.refused);
      EXPECT_EQ(opts().FormChoice, c.refused ? '0' : (item == ch('3') ? '1' : '2'));
      EXPECT_EQ(opts().PrintMode, c.mode);
      EXPECT_EQ(opts().SubstituteMode, c.substitute);
    }
  }
}

// The options page says what F2 does: it leaves the page as Esc does.
TEST_F(PrintScreens, OptionsPageSaysF2LeavesIt) {
  keys({ch('2'), kBiosF2, kBiosEsc});
  EXPECT_EQ(run_menu(), PrintMenuResult::left);
  const std::string page = screen_at(1);
  EXPECT_TRUE(shows(page, "F2 or Esc = done: the options are kept")) << page;
  EXPECT_FALSE(shows(page, "check the page")) << page;
  EXPECT_TRUE(shows(screen_at(2), "PRINT MENU")) << "F2 went back to the menu";
}

}  // namespace
}  // namespace dialogs
