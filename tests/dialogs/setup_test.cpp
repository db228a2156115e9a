// The setup menu and its pages run in-process on a started program (the shipped
// PASCRN3.S91 on a scratch drive), driven by queued keys; and moving the work file.
#include "dialogs/setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "config/options.h"
#include "dialogs/page_menus.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "input/line_editor.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/keyboard.h"
#include "screen/text.h"
#include "screen/video.h"
#include "support/fake_console.h"
#include "support/test_support.h"

namespace dialogs {
namespace {

using namespace config;

namespace fs = std::filesystem;
using namespace screen_test;
using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr uint16_t kBiosCtrlEnd = scan(117);

// Remembers every message that row 24 showed when the program looked for a key.
class RecordingConsole : public FakeConsole {
 public:
  std::vector<std::string> messages;
  void present(const uint8_t* cells, int row, int col, bool visible) override {
    FakeConsole::present(cells, row, col, visible);
    std::string line;
    for (int c = 0; c < platform::kScreenCols; ++c)
      line += static_cast<char>(cells[23 * 160 + c * 2]);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty() && (messages.empty() || messages.back() != line)) messages.push_back(line);
  }
  bool showed(const std::string& text) const {
    for (const std::string& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
};

std::string trimmed(const char* text) {
  std::string s(text);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A program started on a copy of the shipped drive image, C:\PA91 current, with a
// few more folders on drive C.
class SetupProgram : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    test_support::make_drive_image(root_.path());
    for (const char* dir : {"RETURNS", "WORK1", "WORK2", "FED91"})
      fs::create_directories(root_.file(dir));
    auto machine = std::make_unique<platform::Machine>();
    auto recording = std::make_unique<RecordingConsole>();
    console_ = recording.get();
    machine->console = std::move(recording);
    machine->disk.mount('C', root_.path());
    machine->disk.set_current_drive(2);
    platform::install_machine(std::move(machine));
    frame::start_up("C:\\PA91\\PA91");
    ASSERT_STREQ(forms::definition_state().ScreenFile, "PASCRN1.S91");
  }
  void TearDown() override {
    EXPECT_FALSE(console_->ran_dry) << "the setup screens asked for more keys than given";
    platform::install_machine(std::make_unique<platform::Machine>());
  }

  void keys(std::initializer_list<uint16_t> list) {
    for (uint16_t k : list) console_->keys.push_back(k);
  }
  void type(const std::string& text) { console_->type(text); }
  platform::Disk& disk() { return platform::machine().disk; }
  Options& opts() { return config::options_state().options; }

  // A work file of this run in the current TempDir holding `bytes`, held open.
  void make_work_file(const std::string& bytes) {
    screen::join_path(forms::work_file_state().WorkFilePath, opts().TempDir, "TEMP!", ".S91");
    const int handle = forms::create_work_file();
    ASSERT_GE(handle, 0);
    ASSERT_EQ(disk().write(handle, bytes.data(), static_cast<uint32_t>(bytes.size())),
              static_cast<int>(bytes.size()));
  }
  std::string held_work_file_bytes() {
    const int handle = forms::work_file_state().WorkFileHandle;
    if (handle < 0) return "<closed>";
    std::string out;
    disk().seek(handle, 0, 0);
    char buffer[4096];
    for (int n; (n = disk().read(handle, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    return out;
  }
  static std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }

  TempDir root_;
  RecordingConsole* console_ = nullptr;
};

TEST_F(SetupProgram, DirectoriesAreKeptInUpperCaseAndTheReturnListIsReadAgain) {
  dialogs::return_list_state().ReturnListStale = false;
  keys({ch('1')});
  type("c:\\returns");
  keys({kBiosTab});
  type("c:\\work1");
  keys({kBiosTab});
  type("c:\\work2");
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_EQ(trimmed(opts().ReturnDir), "C:\\RETURNS");
  EXPECT_EQ(trimmed(opts().FederalDataDir), "C:\\WORK1");
  EXPECT_EQ(trimmed(opts().TempDir), "C:\\WORK2");
  EXPECT_TRUE(dialogs::return_list_state().ReturnListStale);
  EXPECT_STREQ(forms::work_file_state().WorkFilePath, "C:\\WORK2\\TEMP!.S91");
}

TEST_F(SetupProgram, DirectoryThatDoesNotExistGivesMessage24AndIsNotTaken) {
  keys({ch('1')});
  type("c:\\nowhere");
  keys({kBiosEsc});  // refused: the cursor stays on the field
  keys({kBiosCtrlEnd});
  type("c:\\returns");
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_TRUE(console_->showed("Drive and/or path invalid."))
      << "messages seen: " << console_->messages.size();
  EXPECT_EQ(trimmed(opts().ReturnDir), "C:\\RETURNS");
}

TEST_F(SetupProgram, PreferencesAndListOrderFollowTheirFields) {
  // Fields 4 to 7 of the page: round, auto-advance, names in the list, list order.
  // With AutoAdvance on, a full one-character field moves on by itself.
  keys({ch('1'), kBiosTab, kBiosTab, kBiosTab});
  type("yny3");
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_EQ(opts().RoundWholeDollars, 'Y');
  EXPECT_EQ(opts().AutoAdvance, 'N');
  EXPECT_EQ(opts().ShowNamesInList, 'Y');
  EXPECT_EQ(opts().ReturnListOrder, '3');
}

TEST_F(SetupProgram, ListOrderOutsideOneToFourIsRefused) {
  // The list order comes before "Recalculate as you type" and "Use the mouse".
  keys({ch('1'), kBiosEnd, key(screen::kKeyShiftTab), key(screen::kKeyShiftTab)});
  type("7");
  keys({kBiosEsc});  // message 2, the field is edited again
  type("4");
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_TRUE(console_->showed("Invalid value"));
  EXPECT_EQ(opts().ReturnListOrder, '4');
}

// The work-file mode is derived again when the page is left, and the held work file
// follows it: kept open in mode 2, closed (but kept) in mode 1.
TEST_F(SetupProgram, WorkFileModeIsDerivedAgainAndTheWorkFileFollowsIt) {
  struct Case {
    const char* what;
    const char* return_dir;
    bool space_query_fails;
    int mode;
  };
  for (const Case& c : {Case{"returns on another drive", "d:\\", false, 2},
                        Case{"same drive, free space unknown", "c:\\returns", true, 1}}) {
    SCOPED_TRACE(c.what);
    fs::create_directories(root_.file("D"));
    disk().mount('D', root_.file("D"));
    const std::string bytes = pattern(300);
    make_work_file(bytes);
    if (c.space_query_fails) {
      disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
        return op == platform::DiskOp::query && path == "C:" ? 5 : 0;
      });
    }
    config::options_state().WorkFileMode = 3 - c.mode;
    keys({ch('1'), kBiosCtrlEnd});
    type(c.return_dir);
    keys({kBiosEsc, kBiosEsc});
    setup_menu();
    disk().set_fault_hook(nullptr);
    EXPECT_EQ(config::options_state().WorkFileMode, c.mode);
    if (c.mode == 2) {
      EXPECT_EQ(held_work_file_bytes(), bytes);
    } else {
      EXPECT_EQ(forms::work_file_state().WorkFileHandle, -1);
      EXPECT_EQ(read_file(root_.file("PA91/TEMP!.S91")), bytes);
    }
    forms::delete_work_file();
  }
}

// In mode 1 the copies go to the file only; back in mode 2 the program must not take
// the older bytes it remembered from before for the file's.
TEST_F(SetupProgram, BackInModeTwoTheFileNotOlderBytesCount) {
  make_work_file("AAAA");
  config::options_state().WorkFileMode = 2;
  forms::work_mirror_store(0, reinterpret_cast<const uint8_t*>("AAAA"), 4);
  disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
    return op == platform::DiskOp::query && path == "C:" ? 5 : 0;
  });
  keys({ch('1'), kBiosEsc, kBiosEsc});
  setup_menu();
  disk().set_fault_hook(nullptr);
  ASSERT_EQ(config::options_state().WorkFileMode, 1);
  const int handle = forms::begin_work_file_access();
  ASSERT_GE(handle, 0);
  disk().seek(handle, 0, 0);
  ASSERT_EQ(disk().write(handle, "BBBB", 4), 4);
  forms::work_mirror_store(0, reinterpret_cast<const uint8_t*>("BBBB"), 4);
  forms::end_work_file_access(handle);

  keys({ch('1'), kBiosCtrlEnd});
  type("d:\\");
  keys({kBiosEsc, kBiosEsc});
  fs::create_directories(root_.file("D"));
  disk().mount('D', root_.file("D"));
  setup_menu();
  ASSERT_EQ(config::options_state().WorkFileMode, 2);
  uint8_t seen[5] = {};
  if (forms::work_mirror_read(0, seen, 4)) {
    EXPECT_STREQ(reinterpret_cast<char*>(seen), "BBBB");
  }
  EXPECT_FALSE(forms::work_mirror_matches(0, reinterpret_cast<const uint8_t*>("AAAA"), 4));
  EXPECT_EQ(held_work_file_bytes(), "BBBB");
}

TEST_F(SetupProgram, ChangingTheTemporaryDirectoryMovesTheWorkFile) {
  const std::string bytes = pattern(10000);  // more than one pass of the copy
  make_work_file(bytes);
  keys({ch('1'), kBiosTab, kBiosTab, kBiosCtrlEnd});
  type("c:\\work2");
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_FALSE(file_exists(root_.file("PA91/TEMP!.S91")));
  EXPECT_EQ(read_file(root_.file("WORK2/TEMP!.S91")), bytes);
  EXPECT_STREQ(forms::work_file_state().WorkFilePath, "C:\\WORK2\\TEMP!.S91");
  EXPECT_EQ(held_work_file_bytes(), bytes);
  // The moved file is this run's work file: shutdown deletes it.
  forms::delete_work_file();
  EXPECT_FALSE(file_exists(root_.file("WORK2/TEMP!.S91")));
}

// A temporary folder another program uses is refused: the work file stays where it
// is, with every copy, and no file of the other program's is touched.
TEST_F(SetupProgram, ATemporaryFolderAnotherProgramUsesIsRefused) {
  const std::string bytes = pattern(500);
  make_work_file(bytes);
  ASSERT_TRUE(forms::lock_temp_folder("C:\\PA91"));
  platform::Disk other;
  other.mount('C', root_.path());
  const int held = other.lock_file("C:\\WORK2\\TEMP!.LCK");
  ASSERT_GE(held, 0);
  write_file(root_.file("WORK2/TEMP!.S91"), "the other program's copies");
  keys({ch('1'), kBiosTab, kBiosTab, kBiosCtrlEnd});
  type("c:\\work2");
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_EQ(read_file(root_.file("WORK2/TEMP!.S91")), "the other program's copies");
  EXPECT_EQ(read_file(root_.file("PA91/TEMP!.S91")), bytes);
  EXPECT_STREQ(forms::work_file_state().WorkFilePath, "C:\\PA91\\TEMP!.S91");
  EXPECT_EQ(trimmed(opts().TempDir), "C:\\PA91");
  EXPECT_EQ(held_work_file_bytes(), bytes);
  other.release(held);
  forms::unlock_temp_folder();
}

TEST_F(SetupProgram, ChangingOnlyTheCaseOfTheTemporaryDirectoryLeavesTheWorkFile) {
  const std::string bytes = pattern(500);
  make_work_file(bytes);
  keys({ch('1'), kBiosTab, kBiosTab, kBiosCtrlEnd});
  type("c:\\pa91");
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_EQ(read_file(root_.file("PA91/TEMP!.S91")), bytes);
  EXPECT_EQ(held_work_file_bytes(), bytes);
  EXPECT_EQ(trimmed(opts().TempDir), "C:\\PA91");
}

TEST_F(SetupProgram, ColourOneSetsThePanelBackgroundAndTheNextDrawingUsesIt) {
  struct Case {
    const char* typed;
    uint8_t panel;
  };
  for (const Case& c : {Case{"9", 0x10}, Case{"2", 0x20}, Case{"12", 0x40}, Case{"0", 0x00}}) {
    SCOPED_TRACE(c.typed);
    keys({ch('2')});
    type(c.typed);
    keys({kBiosEsc, kBiosEsc});
    setup_menu();
    const screen::ScreenAttributes& a = screen::screen_state().attrs;
    EXPECT_EQ(a.PanelBackground, c.panel);
    EXPECT_EQ(a.ClearAttr, c.panel + 7);
    // The menu was drawn again before it was left: its title row in the new colours.
    EXPECT_EQ(attr_at(1, 20), c.panel + 7);
    EXPECT_EQ(attr_at(1, 36), a.BrightTextAttr);
    EXPECT_EQ(a.BrightTextAttr, c.panel + 15);
  }
}

TEST_F(SetupProgram, ColourOutsideZeroToFifteenIsRefused) {
  keys({ch('2')});
  type("16");  // fills the field: moves on, but only after the check
  type("3");
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_TRUE(console_->showed("Invalid value"));
  EXPECT_EQ(opts().colours[0], 3);
}

// Field k of each page edits the option the page lists k-th.
TEST_F(SetupProgram, PageFieldsEditTheirOptionsInOrder) {
  // Colours: the seventh field is colour 10, then colours 7, 8 and 9.
  keys({ch('2')});
  for (const char* v : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}) type(v);
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  const uint8_t expected_colours[10] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 7};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(opts().colours[i], expected_colours[i]) << "colour " << i + 1;

  // Free texts J, L, U, M, N, T, O, P, K, R, Q.
  keys({ch('3')});
  type("Z");  // J: one character, full at once
  for (const char* v : {"ell", "you", "em", "en", "T", "oh", "pee", "kay", "are", "cue"}) {
    type(v);
    keys({kBiosTab});
  }
  keys({kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_EQ(opts().FreeFlag, 'Z');
  EXPECT_EQ(trimmed(opts().PrintedTextP9), "ell");
  EXPECT_EQ(trimmed(opts().FreeText1), "you");
  EXPECT_EQ(trimmed(opts().FreeText2), "em");
  EXPECT_EQ(trimmed(opts().FreeText3), "en");
  EXPECT_EQ(trimmed(opts().FreeText4), "T");
  EXPECT_EQ(trimmed(opts().FreeText5), "oh");
  EXPECT_EQ(trimmed(opts().FreeText6), "pee");
  EXPECT_EQ(trimmed(opts().FreeText7), "kay");
  EXPECT_EQ(trimmed(opts().PrintedTextP10), "are");
  EXPECT_EQ(trimmed(opts().FreeText8), "cue");
  // Each text keeps the blanks that fill its field.
  EXPECT_EQ(std::strlen(opts().PrintedTextP9), 30u);
  EXPECT_EQ(std::strlen(opts().FreeText8), 6u);
}

TEST_F(SetupProgram, ItemFourOnlyRedrawsAndTheBarIsRememberedWhileTheMenuIsOpen) {
  dialogs::return_list_state().ReturnListStale = false;
  unsigned char before[sizeof(Options)];
  std::memcpy(before, &opts(), sizeof before);
  // "4", then Enter on the remembered item (4 again), then leave.
  keys({ch('4'), kBiosEnter, kBiosEsc});
  setup_menu();
  EXPECT_FALSE(dialogs::return_list_state().ReturnListStale);
  EXPECT_EQ(std::memcmp(before, &opts(), sizeof before), 0);
  EXPECT_EQ(screen::screen_state().MenuPosition, 0) << "the highlighted item is forgotten";
  // On the next entry the bar starts on item 1: Enter opens the directories page.
  keys({kBiosEnter, kBiosEsc, kBiosEsc});
  setup_menu();
  EXPECT_TRUE(dialogs::return_list_state().ReturnListStale);
}

// A page's frame reaches past the part of the screen the menu keeps: none of it is
// left around the menu afterwards.
TEST_F(SetupProgram, NothingOfAPageIsLeftAroundTheMenu) {
  for (uint16_t item : {ch('1'), ch('2'), ch('3')}) {
    keys({item, kBiosEsc, kBiosEsc});
    setup_menu();
    EXPECT_EQ(row_text(3), std::string(80, ' '));
    for (int row = 4; row <= 22; ++row) {
      EXPECT_EQ(row_text(row, 1, 6), "      ") << "row " << row;
      EXPECT_EQ(row_text(row, 75, 80), "      ") << "row " << row;
    }
  }
}

TEST_F(SetupProgram, LeavingPutsBackTheProgramsMenus) {
  for (uint16_t leave : {kBiosEsc, ch('q'), ch('Q'), kBiosF10}) {
    keys({leave});
    setup_menu();
    EXPECT_STREQ(forms::definition_state().ScreenFile, "PASCRN1.S91");
    EXPECT_EQ(forms::form_entry(0).copy_count, 1);
    // Page 2 of PASCRN1 is the main menu again, its first item "1".
    const int first = dialogs::first_item(2);
    ASSERT_GE(first, 0);
    EXPECT_EQ(forms::definition_state().screen_labels[first].text[0], '1');
  }
}

TEST_F(SetupProgram, MissingSetupScreensGiveMessageZeroAndKeepTheMenus) {
  fs::remove(root_.file("PA91/PASCRN3.S91"));
  // The message waits for a key, since the caller redraws the whole screen; that it is
  // seen on row 24 meanwhile is checked end to end (ScreensE2E).
  keys({kBiosEsc});
  setup_menu();
  EXPECT_TRUE(console_->keys.empty()) << "the message did not wait for a key";
  EXPECT_STREQ(forms::definition_state().ScreenFile, "PASCRN1.S91");
  EXPECT_EQ(forms::form_entry(0).copy_count, 1);
}

// A screen file is outside data: a field wider than the option it edits must never
// write past that option.
TEST_F(SetupProgram, FieldWiderThanItsOptionNeverWritesPastIt) {
  ASSERT_EQ(load_screen_file("PASCRN3.S91"), 1);
  forms::FieldDescriptor& q =
      forms::definition_state().screen_fields[forms::form_entry(0).page_first_field[5] + 10];
  q.width = 60;
  const std::string r_before = opts().PrintedTextP10;
  const OptionSlot slots[] = {{nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {opts().FreeText8, sizeof opts().FreeText8}};
  uint8_t* const previous = q.storage;
  {
    PageBinding binding(5, slots, 11);
    forms::select_form(0);
    console_->type(std::string(60, 'w'));
    input::edit_field(forms::form_entry(0).page_first_field[5] + 10);
    binding.store();
  }
  EXPECT_EQ(std::string(opts().FreeText8), "wwwwww");
  EXPECT_EQ(std::string(opts().PrintedTextP10), r_before);
  EXPECT_EQ(q.storage, previous) << "the field's earlier storage is given back";
}

// move_work_file on its own: the bytes go over, in both work-file modes.
TEST_F(SetupProgram, MoveCarriesTheBytesInBothModes) {
  for (int mode : {2, 1}) {
    SCOPED_TRACE(mode);
    std::strcpy(opts().TempDir, "C:\\WORK1");
    const std::string bytes = pattern(5000 + mode);
    make_work_file(bytes);
    config::options_state().WorkFileMode = mode;
    if (mode == 1) {
      disk().close(forms::work_file_state().WorkFileHandle);
      forms::work_file_state().WorkFileHandle = -1;
    }
    std::strcpy(opts().TempDir, "C:\\WORK2");
    EXPECT_EQ(move_work_file(), 1);
    EXPECT_FALSE(file_exists(root_.file("WORK1/TEMP!.S91")));
    EXPECT_EQ(read_file(root_.file("WORK2/TEMP!.S91")), bytes);
    EXPECT_STREQ(forms::work_file_state().WorkFilePath, "C:\\WORK2\\TEMP!.S91");
    EXPECT_EQ(held_work_file_bytes(), bytes);
    forms::delete_work_file();
  }
}

TEST_F(SetupProgram, MoveWithoutAWorkFileOnlyChangesThePath) {
  std::strcpy(opts().TempDir, "C:\\WORK2");
  EXPECT_EQ(move_work_file(), 1);
  EXPECT_STREQ(forms::work_file_state().WorkFilePath, "C:\\WORK2\\TEMP!.S91");
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, -1);
  EXPECT_FALSE(file_exists(root_.file("WORK2/TEMP!.S91")));
}

// When the new file cannot be made or filled, the old one still holds every copy of
// the open return: it stays the work file.
TEST_F(SetupProgram, FailedMoveKeepsTheOldWorkFile) {
  struct Case {
    const char* what;
    const char* new_dir;
    bool disk_full;
  };
  for (const Case& c : {Case{"directory missing", "C:\\NOWHERE", false},
                        Case{"new disk full", "C:\\WORK2", true}}) {
    SCOPED_TRACE(c.what);
    console_->messages.clear();
    std::strcpy(opts().TempDir, "C:\\WORK1");
    const std::string bytes = pattern(9000);
    make_work_file(bytes);
    if (c.disk_full) {
      disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
        return op == platform::DiskOp::write && path.find("WORK2") != std::string::npos ? 28 : 0;
      });
    }
    std::strcpy(opts().TempDir, c.new_dir);
    EXPECT_EQ(move_work_file(), 0);
    disk().set_fault_hook(nullptr);
    EXPECT_EQ(screen_test::row_text(24, 3, 30), "Error with temp storage file");
    EXPECT_STREQ(forms::work_file_state().WorkFilePath, "C:\\WORK1\\TEMP!.S91");
    EXPECT_EQ(read_file(root_.file("WORK1/TEMP!.S91")), bytes);
    EXPECT_EQ(held_work_file_bytes(), bytes);
    EXPECT_FALSE(file_exists(root_.file("WORK2/TEMP!.S91")));
    forms::delete_work_file();
  }
}

// The same folder written another way is no move: making the "new" file there would
// empty the one that holds the copies.
TEST_F(SetupProgram, SameDirectoryWrittenDifferentlyIsNoMove) {
  std::strcpy(opts().TempDir, "C:\\WORK1");
  const std::string bytes = pattern(700);
  make_work_file(bytes);
  std::strcpy(opts().TempDir, "C:\\WORK2\\..\\WORK1");
  EXPECT_EQ(move_work_file(), 1);
  EXPECT_EQ(read_file(root_.file("WORK1/TEMP!.S91")), bytes);
  EXPECT_EQ(held_work_file_bytes(), bytes);
  forms::delete_work_file();
  EXPECT_FALSE(file_exists(root_.file("WORK1/TEMP!.S91")));
}

}  // namespace
}  // namespace dialogs
