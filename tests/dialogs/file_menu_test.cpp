// The return file menu: copying returns to another directory, deleting them and
// restoring them from their backups.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/return_list.h"
#include "forms/definitions/definitions.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/messages.h"
#include "support/screen_file_drive.h"
#include "support/screen_test.h"
#include "support/test_support.h"

namespace dialogs {
namespace {

using screen_test::ch;
using screen_test::kBiosEnter;
using screen_test::kBiosEsc;
using screen_test::row_text;
using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

std::string return_bytes(const std::string& taxpayer, const std::string& body) {
  std::string h;
  h += static_cast<char>(41);
  h += '\0';
  h += 'H';
  h += "01/02/9209:30";
  std::string name = taxpayer;
  name.resize(25, ' ');
  return h + name + body;
}

std::string message(int n) {
  return screen::message_text(n) + 1;
}

// Drive C: with the program's screen file, returns in C:\RET (ADAMS, SMITH, STONE,
// each with a backup) and an empty C:\OUT.
class FileMenuTest : public screen_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(test_support::mount_drive_with_screens(tmp_));
    std::filesystem::create_directories(tmp_.file("OUT"));
    std::strcpy(config::options_state().options.ReturnDir, "C:\\RET");
    for (const char* name : {"ADAMS", "SMITH", "STONE"}) {
      // Bigger than one read of the copy, so that a copy takes several.
      write_file(ret(std::string(name) + ".PA1"),
                 return_bytes(name, std::string(1500, name[1]) + "end"));
      write_file(ret(std::string(name) + ".BKI"), return_bytes(name, "the older return"));
    }
  }
  void TearDown() override {
    disk().set_fault_hook(nullptr);
    ScreenTest::TearDown();
  }

  platform::Disk& disk() { return platform::machine().disk; }
  std::string ret(const std::string& file) { return tmp_.file("RET/" + file); }
  std::string out(const std::string& file) { return tmp_.file("OUT/" + file); }
  void keys(std::initializer_list<uint16_t> k) { console->keys.insert(console->keys.end(), k); }
  void type(const std::string& text) { console->type(text); }
  // The keys of a typed text and Enter.
  static std::vector<uint16_t> typed(const std::string& text) {
    std::vector<uint16_t> k;
    for (char c : text) k.push_back(ch(c));
    k.push_back(kBiosEnter);
    return k;
  }
  std::string message_row() {
    std::string s = row_text(24, 3, 53);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Runs `look` while the program waits for the next key, then gives it `then`.
  void when_waiting(std::function<void()> look, std::vector<uint16_t> then = {}) {
    console->idle_actions.push_back([this, look, then] {
      look();
      console->keys.insert(console->keys.end(), then.begin(), then.end());
    });
  }

  test_support::TempDir tmp_;
};

TEST_F(FileMenuTest, DeleteAsksOnceAndKeepsTheBackups) {
  // All three marked, then No: nothing is deleted and the list was still confirmed.
  keys({ch(' '), ch(' '), ch(' '), kBiosEnter, ch('N')});
  dialogs::return_list_state().ReturnListStale = false;
  EXPECT_EQ(delete_returns(), 1);
  EXPECT_TRUE(dialogs::return_list_state().ReturnListStale);
  for (const char* f : {"ADAMS.PA1", "SMITH.PA1", "STONE.PA1"}) EXPECT_TRUE(file_exists(ret(f)));

  std::string question;
  keys({ch('+'), screen_test::kBiosDown, ch('+'), kBiosEnter});
  when_waiting([&] { question = row_text(11, 1, 80); }, {ch('Y')});
  EXPECT_EQ(delete_returns(), 1);
  EXPECT_NE(question.find("Are you sure you want to delete ADAMS.PA1 and 1 more?"),
            std::string::npos);
  EXPECT_FALSE(file_exists(ret("ADAMS.PA1")));
  EXPECT_TRUE(file_exists(ret("SMITH.PA1")));
  EXPECT_FALSE(file_exists(ret("STONE.PA1")));
  EXPECT_TRUE(file_exists(ret("ADAMS.BKI")));
  EXPECT_TRUE(file_exists(ret("STONE.BKI")));

  // The list is read again: only SMITH is left.
  keys({kBiosEnter, ch('Y')});
  EXPECT_EQ(delete_returns(), 1);
  EXPECT_FALSE(file_exists(ret("SMITH.PA1")));
  EXPECT_EQ(delete_returns(), 0) << "no return left: no list";
  EXPECT_EQ(message_row(), message(13));
}

TEST_F(FileMenuTest, LeavingTheListDoesNothing) {
  for (uint16_t key : {kBiosEsc, screen_test::kBiosF10}) {
    keys({ch('+'), key});
    EXPECT_EQ(delete_returns(), 27);
    keys({ch('+'), key});
    EXPECT_EQ(restore_backups(), 27);
    keys({ch('+'), key});
    EXPECT_EQ(copy_returns(), 27);
  }
  EXPECT_TRUE(file_exists(ret("ADAMS.PA1")));
  EXPECT_EQ(read_file(ret("ADAMS.BKI")), return_bytes("ADAMS", "the older return"));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.file("OUT")));
}

TEST_F(FileMenuTest, RestoreListsTheBackupsAndPutsThemBackWithoutAsking) {
  std::filesystem::remove(ret("SMITH.PA1"));
  std::filesystem::remove(ret("STONE.BKI"));
  write_file(ret("JONES.BKI"), return_bytes("JONES", "only a backup"));
  // A .PA1 list just before must not stand in for the backup list.
  ASSERT_EQ(read_return_list("C:\\RET", ".PA1"), 2);

  std::string first_row;
  when_waiting([&] { first_row = row_text(5, 8, 15); }, {ch(' '), ch(' '), ch(' '), kBiosEnter});
  EXPECT_EQ(restore_backups(), 1);
  EXPECT_EQ(first_row, "ADAMS   ");
  EXPECT_EQ(read_file(ret("ADAMS.PA1")), return_bytes("ADAMS", "the older return"));
  EXPECT_EQ(read_file(ret("JONES.PA1")), return_bytes("JONES", "only a backup"));
  EXPECT_EQ(read_file(ret("SMITH.PA1")), return_bytes("SMITH", "the older return"));
  EXPECT_FALSE(file_exists(ret("ADAMS.BKI")));
  EXPECT_FALSE(file_exists(ret("SMITH.BKI")));
  EXPECT_EQ(read_file(ret("STONE.PA1")), return_bytes("STONE", std::string(1500, 'T') + "end"));
}

TEST_F(FileMenuTest, CopiesTheMarkedReturnsToTheDestination) {
  std::string dialog;
  keys({ch('+'), screen_test::kBiosDown, ch('+'), kBiosEnter});
  when_waiting([&] { dialog = row_text(10, 1, 80); }, typed("C:\\OUT"));
  EXPECT_EQ(copy_returns(), 1);
  EXPECT_NE(dialog.find("Copy to"), std::string::npos);
  EXPECT_EQ(read_file(out("ADAMS.PA1")), read_file(ret("ADAMS.PA1")));
  EXPECT_EQ(read_file(out("STONE.PA1")), read_file(ret("STONE.PA1")));
  EXPECT_FALSE(file_exists(out("SMITH.PA1")));
  EXPECT_EQ(row_text(12, 19, 28), "Copying...");
  EXPECT_EQ(row_text(12, 29, 44), "C:\\RET\\STONE.PA1");
  EXPECT_EQ(row_text(13, 19, 28), "     to...");
  EXPECT_EQ(row_text(13, 29, 44), "C:\\OUT\\STONE.PA1");

  // An existing destination file is replaced.
  write_file(out("ADAMS.PA1"), std::string(5000, 'x'));
  keys({kBiosEnter});
  type("C:\\OUT");
  keys({kBiosEnter});
  EXPECT_EQ(copy_returns(), 1);
  EXPECT_EQ(read_file(out("ADAMS.PA1")), read_file(ret("ADAMS.PA1")));

  // A copy holds a return: the user alone may read it, a new file or a replaced one.
  namespace fs = std::filesystem;
  for (const char* name : {"ADAMS.PA1", "STONE.PA1"})
    EXPECT_EQ(fs::status(out(name)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << name;
}

TEST_F(FileMenuTest, CopyingToTheSameDirectoryAsksAndAsksAgainForTheDestination) {
  const std::string before = read_file(ret("ADAMS.PA1"));
  // The same directory however it is written: case, a trailing backslash, a detour.
  for (const char* same : {"c:\\ret", "C:\\RET\\", "C:\\OUT\\..\\RET"}) {
    std::string question, second_dialog;
    keys({kBiosEnter});  // the entry under the cursor, ADAMS
    type(same);
    keys({kBiosEnter});
    when_waiting([&] { question = row_text(11, 1, 80); }, {ch('Y')});
    when_waiting([&] { second_dialog = row_text(10, 1, 80); }, typed("C:\\OUT"));
    EXPECT_EQ(copy_returns(), 1) << same;
    EXPECT_NE(question.find("Cannot copy to same drive or directory. OK?"), std::string::npos)
        << same;
    EXPECT_NE(second_dialog.find("Copy to"), std::string::npos) << same;
    EXPECT_EQ(read_file(ret("ADAMS.PA1")), before) << same;
    EXPECT_EQ(read_file(out("ADAMS.PA1")), before) << same;
    std::filesystem::remove(out("ADAMS.PA1"));
  }
  // Either answer asks again; Esc in the dialog then ends the command.
  keys({kBiosEnter});
  type("C:\\RET");
  keys({kBiosEnter, ch('N'), kBiosEsc});
  EXPECT_EQ(copy_returns(), 1);
  EXPECT_EQ(read_file(ret("ADAMS.PA1")), before);
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.file("OUT")));
}

TEST_F(FileMenuTest, ACopyThatCannotBeWrittenIsRemovedAndTheNextGoesOn) {
  disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
    return op == platform::DiskOp::write && path.find("OUT\\ADAMS") != std::string::npos ? ENOSPC
                                                                                         : 0;
  });
  keys({ch('+'), ch('+'), kBiosEnter});
  type("C:\\OUT");
  keys({kBiosEnter});
  EXPECT_EQ(copy_returns(), 1);
  EXPECT_EQ(message_row(), message(5));
  EXPECT_FALSE(file_exists(out("ADAMS.PA1")));
  EXPECT_EQ(read_file(out("SMITH.PA1")), read_file(ret("SMITH.PA1")));
}

TEST_F(FileMenuTest, ACopyThatCannotBeReadIsRemovedToo) {
  int reads = 0;
  disk().set_fault_hook([&reads](platform::DiskOp op, const std::string& path) {
    const bool second_read = op == platform::DiskOp::read &&
                             path.find("RET\\ADAMS") != std::string::npos && ++reads == 2;
    return second_read ? EIO : 0;
  });
  keys({ch('+'), ch('+'), kBiosEnter});
  type("C:\\OUT");
  keys({kBiosEnter});
  EXPECT_EQ(copy_returns(), 1);
  EXPECT_EQ(message_row(), message(10));
  EXPECT_FALSE(file_exists(out("ADAMS.PA1")));
  EXPECT_EQ(read_file(out("SMITH.PA1")), read_file(ret("SMITH.PA1")));
}

TEST_F(FileMenuTest, SourceOrDestinationThatCannotBeOpenedEndsTheCommand) {
  disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
    return op == platform::DiskOp::open && path.find("RET\\ADAMS.PA1") != std::string::npos ? EIO
                                                                                            : 0;
  });
  keys({ch('+'), ch('+'), kBiosEnter});
  type("C:\\OUT");
  keys({kBiosEnter});
  EXPECT_EQ(copy_returns(), 1);
  EXPECT_EQ(message_row(), message(37));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.file("OUT")));

  // The destination cannot be made: the command ends before the next entry.
  disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
    return op == platform::DiskOp::create && path.find("OUT\\ADAMS") != std::string::npos ? EACCES
                                                                                          : 0;
  });
  keys({ch('+'), ch('+'), kBiosEnter});
  type("C:\\OUT");
  keys({kBiosEnter});
  EXPECT_EQ(copy_returns(), 1);
  EXPECT_EQ(message_row(), message(39));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.file("OUT")));
}

TEST_F(FileMenuTest, MenuRunsItsCommandsAndPutsTheScreenBack) {
  screen::screen_state().CurrentAttr = 0x1E;
  screen::put_text(20, 2, "what was under the menu");
  std::string title, bar_after, row20_after;
  when_waiting([&] { title = row_text(1, 20, 60); }, {ch('2')});
  // The delete list, left with Esc; the menu is drawn again over the old screen.
  when_waiting([] {}, {kBiosEsc});
  when_waiting(
      [&] {
        bar_after = row_text(25, 1, 80);
        row20_after = row_text(20, 2, 24);
      },
      {ch('x'), screen_test::kBiosF1});
  std::string message_after_f1;
  when_waiting([&] { message_after_f1 = message_row(); }, {ch('q')});
  file_menu();
  EXPECT_NE(title.find("RETURN FILE MANAGEMENT"), std::string::npos);
  EXPECT_EQ(bar_after, std::string("F1 Help F2      F3      F4      F5      F6      F7      F8 ") +
                           "     F9      F0Return");
  EXPECT_EQ(row20_after, "what was under the menu");
  // A key without an item is ignored by the menu; an offered key without an action is
  // an invalid value.
  EXPECT_EQ(message_after_f1, message(2));
  EXPECT_TRUE(file_exists(ret("ADAMS.PA1")));
}

}  // namespace
}  // namespace dialogs
