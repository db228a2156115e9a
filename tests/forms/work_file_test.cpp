/*
 * Checks how the return's work file is created, reopened, held and deleted, and how the two return
 * names are padded. The fixture mounts a real temporary folder as drive C, so a test can act
 * through the work-file calls and then inspect, plant or remove the same file on the host side.
 * Calls are linked by work_file_state(), whose handle is -1 when none is held, and by
 * copies_state(). With WorkFileMode 1 the file is opened for an access and closed after it; with
 * mode 2 one handle stays open between accesses.
 */
#include "forms/work_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "program_data.h"
#include "support/test_support.h"

namespace forms {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

class WorkFileTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    auto machine = std::make_unique<platform::Machine>();
    // The mount has to come before the move below, which leaves this pointer null.
    machine->disk.mount('C', tmp_.path());
    platform::install_machine(std::move(machine));
    fs::create_directories(tmp_.file("WORK"));
    std::strcpy(config::options_state().options.TempDir, "C:\\WORK");
    std::strcpy(forms::work_file_state().WorkFilePath, "C:\\WORK\\TEMP!.S91");
  }
  // TearDown runs before the fixture's members are destroyed, so the machine that maps C to tmp_
  // is replaced before the folder object goes.
  void TearDown() override { platform::install_machine(std::make_unique<platform::Machine>()); }

  platform::Disk& disk() { return platform::machine().disk; }
  std::string host() const { return tmp_.file("WORK/TEMP!.S91"); }
  int write_text(int handle, const char* text) {
    return disk().write(handle, text, static_cast<uint32_t>(std::strlen(text)));
  }
  // A handle that has just been written stands behind its data, so the read starts with a seek to
  // 0. A failed read gives the same empty string as an empty file, so callers assert the handle
  // first.
  std::string read_all(int handle) {
    char buffer[64] = {};
    disk().seek(handle, 0, 0);
    int n = disk().read(handle, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, n) : std::string();
  }

  TempDir tmp_;
};

// The names are blank-padded to their length: a shorter text leaves blanks, never
// what a name before had there, and a longer one is cut.
TEST(ReturnNames, SettersPadWithBlanksAndCut) {
  reset_program_data();
  struct Case {
    const char* given;
    const char* name;
    const char* taxpayer;
  };
  const Case cases[] = {
      {"", "        ", "                         "},
      {"AB", "AB      ", "AB                       "},
      {"SMITHSONIANS", "SMITHSON", "SMITHSONIANS             "},
      {"A VERY LONG TAXPAYER NAME TO CUT", "A VERY L", "A VERY LONG TAXPAYER NAME"},
  };
  for (const Case& c : cases) {
    // Filling both names to the last character first makes a leftover of the longer name show up
    // as a Z.
    set_return_name("ZZZZZZZZ");
    set_taxpayer_name("ZZZZZZZZZZZZZZZZZZZZZZZZZ");
    set_return_name(c.given);
    set_taxpayer_name(c.given);
    // Nine characters are taken, eight of the name and its terminator, so the closing null is
    // compared too.
    EXPECT_EQ(std::string(return_name(), 9), std::string(c.name) + '\0') << c.given;
    EXPECT_EQ(std::string(taxpayer_name(), 26), std::string(c.taxpayer) + '\0') << c.given;
  }
}

TEST_F(WorkFileTest, CreatedPrivateAndHeld) {
  const int handle = create_work_file();
  ASSERT_GE(handle, 0);
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, handle);
  // symlink_status() looks at the entry itself, so a link to a regular file would not pass the
  // next check.
  const fs::file_status st = fs::symlink_status(host());
  EXPECT_TRUE(fs::is_regular_file(st));
  EXPECT_EQ(st.permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::file_size(host()), 0u);
}

// Whatever someone left at the work file's name is never written to: a file is
// replaced, and a link's target stays as it was.
TEST_F(WorkFileTest, PlantedEntriesAreReplacedNotReused) {
  struct Case {
    const char* what;
    bool symlink;
  };
  for (Case c : {Case{"a file", false}, Case{"a link", true}}) {
    SCOPED_TRACE(c.what);
    const std::string victim = tmp_.file("victim.txt");
    write_file(victim, "precious");
    // The second round finds the file left by the first, and create_symlink() fails on a name that
    // exists.
    fs::remove(host());
    if (c.symlink) {
      fs::create_symlink(victim, host());
    } else {
      write_file(host(), "planted");
      // Opened up to everybody, so that the owner-only check at the end fails if the planted
      // file's permissions are carried over.
      fs::permissions(host(), fs::perms::all);
    }
    const int handle = create_work_file();
    ASSERT_GE(handle, 0);
    ASSERT_EQ(write_text(handle, "ours"), 4);
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host())));
    EXPECT_EQ(read_file(host()), "ours");
    EXPECT_EQ(fs::status(host()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(WorkFileTest, ANewReturnClosesTheEarlierHandle) {
  const int first = create_work_file();
  ASSERT_GE(first, 0);
  write_text(first, "old return");
  // Far more returns than there are handles: none is left open behind.
  int last = -1;
  for (int i = 0; i < 100; ++i) last = create_work_file();
  ASSERT_GE(last, 0);
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, last);
  EXPECT_EQ(read_all(last), "");
}

TEST_F(WorkFileTest, Mode1ReopensItsOwnFileOnly) {
  config::options_state().WorkFileMode = 1;
  write_file(host(), "planted before the run");
  int h = begin_work_file_access();
  ASSERT_GE(h, 0);
  EXPECT_EQ(read_all(h), "");  // the planted file was not reused
  write_text(h, "slot");
  end_work_file_access(h);
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, -1);
  // A negative result from a second close shows that the handle was really released, not just
  // forgotten in the state.
  EXPECT_LT(disk().close(h), 0);  // closed after the access

  h = begin_work_file_access();
  ASSERT_GE(h, 0);
  EXPECT_EQ(read_all(h), "slot");  // our own file, reopened
  end_work_file_access(h);
}

// The copies on the work file are never lost quietly: when the file has gone, or
// another file or a link stands at its name, between two accesses, the access fails
// (the copies' message 19) and nothing is made afresh in its place.
TEST_F(WorkFileTest, Mode1NeverRecreatesAFileThatWentAway) {
  config::options_state().WorkFileMode = 1;
  const std::string victim = tmp_.file("victim.txt");
  for (const char* what : {"removed", "replaced", "replaced by a link"}) {
    SCOPED_TRACE(what);
    // Each round needs a file of its own to lose. The delete drops the claim that made the round
    // before refuse access, so the begin below creates a file instead of trying to reopen one.
    delete_work_file();
    int h = begin_work_file_access();
    ASSERT_GE(h, 0);
    write_text(h, "slot");
    end_work_file_access(h);

    fs::remove(host());
    write_file(victim, "precious");
    if (std::string(what) == "replaced") write_file(host(), "another copy's slot");
    if (std::string(what) == "replaced by a link") fs::create_symlink(victim, host());
    h = begin_work_file_access();
    EXPECT_LT(h, 0);
    if (h >= 0) end_work_file_access(h);
    EXPECT_EQ(read_file(victim), "precious");
    if (std::string(what) == "removed") {
      EXPECT_FALSE(fs::exists(host()));
    } else if (std::string(what) == "replaced") {
      EXPECT_EQ(read_file(host()), "another copy's slot");
    }
    // The direct open comes after the failed access to show that one refusal does not clear the
    // record of the lost file and let the next call create a new one.
    h = open_work_file();
    EXPECT_LT(h, 0) << "refused again, not made afresh";
    if (h >= 0) disk().close(h);
  }
  // A new return starts a new work file.
  delete_work_file();
  fs::remove(host());
  const int h = begin_work_file_access();
  EXPECT_GE(h, 0);
  end_work_file_access(h);
}

TEST_F(WorkFileTest, Mode2AccessUsesTheHeldHandle) {
  config::options_state().WorkFileMode = 2;
  const int held = create_work_file();
  ASSERT_GE(held, 0);
  EXPECT_EQ(begin_work_file_access(), held);
  // In mode 2 the end of an access leaves the handle open, which the ten-byte write below relies
  // on.
  end_work_file_access(held);
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, held);
  EXPECT_EQ(write_text(held, "still open"), 10);

  // No handle held (the work file was never created): the first access creates it.
  delete_work_file();
  const int fresh = begin_work_file_access();
  ASSERT_GE(fresh, 0);
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, fresh);
  EXPECT_TRUE(fs::exists(host()));
}

TEST_F(WorkFileTest, DeletingRemovesOnlyOurOwnFile) {
  write_file(host(), "not ours");
  delete_work_file();
  EXPECT_EQ(read_file(host()), "not ours");

  ASSERT_GE(create_work_file(), 0);
  delete_work_file();
  EXPECT_FALSE(fs::exists(fs::symlink_status(host())));
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, -1);
  EXPECT_EQ(forms::copies_state().work_file_created[0], 0);
}

TEST_F(WorkFileTest, MovingTheTempFolderLeavesNoFileBehind) {
  ASSERT_GE(create_work_file(), 0);
  fs::create_directories(tmp_.file("OTHER"));
  // The configured path changes while the file still stands in WORK. The next create has to remove
  // that file, so the place where it was made must be remembered apart from WorkFilePath.
  std::strcpy(forms::work_file_state().WorkFilePath, "C:\\OTHER\\TEMP!.S91");
  ASSERT_GE(create_work_file(), 0);
  EXPECT_FALSE(fs::exists(host()));
  EXPECT_TRUE(fs::exists(tmp_.file("OTHER/TEMP!.S91")));
  delete_work_file();
  EXPECT_FALSE(fs::exists(tmp_.file("OTHER/TEMP!.S91")));
}

TEST_F(WorkFileTest, CannotBeCreatedOnAMissingFolder) {
  std::strcpy(forms::work_file_state().WorkFilePath, "C:\\NOWHERE\\TEMP!.S91");
  EXPECT_LT(create_work_file(), 0);
  EXPECT_EQ(forms::work_file_state().WorkFileHandle, -1);
  std::strcpy(forms::work_file_state().WorkFilePath, "Q:\\TEMP!.S91");  // no such drive
  EXPECT_LT(create_work_file(), 0);
  EXPECT_EQ(forms::copies_state().work_file_created[0], 0);
}

TEST_F(WorkFileTest, FreeSpaceOfTheTempDrive) {
  EXPECT_GT(work_drive_free_bytes(), 0);
  // This replacement answers 1234 for C and -1 for other letters, so the result also proves which
  // drive letter was passed in.
  forms::copies_state().work_drive_free_bytes = [](char drive) { return drive == 'C' ? 1234 : -1; };
  EXPECT_EQ(work_drive_free_bytes(), 1234);
}

}  // namespace
}  // namespace forms
