/*
 * Checks how the program decides which folders it works in, and how it fills its own folder from
 * the shipped data files. The first test passes the executable path, XDG_DATA_HOME, HOME and a C:
 * override in as arguments, so the result rests on folders made under a temporary directory and
 * not on the environment of the test run. The other tests copy between two folders, with
 * modification times set by hand where the time decides whether a copy is replaced. A failure must
 * also leave an error text that names the option to use or the path concerned.
 */
#include "platform/program_home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::ProgramHome;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// What makes a program installed is the folder ../share/pa91/PA91 seen from the executable, not a
// folder called bin. Otherwise the folder above the executable's own serves as C:, so
// /bare/bin/pa91 gives /bare. Only folders are created here; the executables need not exist.
TEST(ProgramHome, DriveImageOrInstalledByWhereTheProgramSits) {
  TempDir tmp;
  const std::string t = tmp.path();
  fs::create_directories(t + "/image/PA91");
  fs::create_directories(t + "/usr/bin");
  fs::create_directories(t + "/usr/share/pa91/PA91");
  fs::create_directories(t + "/bare/bin");  // a bin folder with no shipped data beside it
  struct Case {
    const char* what;
    std::string exe;
    const char* xdg;
    const char* home;
    std::string override_c;
    bool ok, installed;
    std::string drive_c, program_dir;
  };
  // An installed program takes C: from the override first, then from an absolute XDG_DATA_HOME,
  // then from HOME with .local/share. An empty or relative XDG_DATA_HOME counts as unset, and a
  // closing slash is not doubled: /x/ gives /x/pa91. With an override no home is needed.
  const Case cases[] = {
      {"drive image", t + "/image/PA91/pa91", "/x", "/h", "", true, false, t + "/image",
       t + "/image/PA91"},
      {"drive image, C: mounted elsewhere", t + "/image/PA91/pa91", "/x", "/h", "/o", true, false,
       "/o", t + "/image/PA91"},
      {"bin without shipped data", t + "/bare/bin/pa91", "/x", "/h", "", true, false, t + "/bare",
       t + "/bare/bin"},
      {"installed, XDG_DATA_HOME", t + "/usr/bin/pa91", "/x/data", "/h", "", true, true,
       "/x/data/pa91", "/x/data/pa91/PA91"},
      {"installed, XDG_DATA_HOME with a slash", t + "/usr/bin/pa91", "/x/", "/h", "", true, true,
       "/x/pa91", "/x/pa91/PA91"},
      {"installed, XDG_DATA_HOME empty", t + "/usr/bin/pa91", "", "/h", "", true, true,
       "/h/.local/share/pa91", "/h/.local/share/pa91/PA91"},
      {"installed, XDG_DATA_HOME relative", t + "/usr/bin/pa91", "data", "/h", "", true, true,
       "/h/.local/share/pa91", "/h/.local/share/pa91/PA91"},
      {"installed, XDG_DATA_HOME unset", t + "/usr/bin/pa91", nullptr, "/h", "", true, true,
       "/h/.local/share/pa91", "/h/.local/share/pa91/PA91"},
      {"installed, C: mounted", t + "/usr/bin/pa91", "/x", "/h", "/o", true, true, "/o", "/o/PA91"},
      {"installed, C: mounted, no home", t + "/usr/bin/pa91", nullptr, nullptr, "/o", true, true,
       "/o", "/o/PA91"},
      {"installed, no home at all", t + "/usr/bin/pa91", nullptr, nullptr, "", false, true, "", ""},
      {"installed, empty HOME", t + "/usr/bin/pa91", nullptr, "", "", false, true, "", ""},
  };
  for (const Case& c : cases) {
    ProgramHome home;
    std::string error;
    const bool ok = platform::find_program_home(c.exe, c.xdg, c.home, c.override_c, home, error);
    ASSERT_EQ(ok, c.ok) << c.what << ": " << error;
    // Failing rows are checked only for an error that mentions the option; their other expected
    // columns are not compared.
    if (!ok) {
      EXPECT_NE(error.find("--drive=C:"), std::string::npos) << c.what << ": " << error;
      continue;
    }
    EXPECT_EQ(home.installed, c.installed) << c.what;
    EXPECT_EQ(home.drive_c, c.drive_c) << c.what;
    EXPECT_EQ(home.program_dir, c.program_dir) << c.what;
    // The path keeps its .. unresolved, as the comparison is by text. Outside an installation it
    // is empty.
    EXPECT_EQ(home.shipped_dir, c.installed ? t + "/usr/bin/../share/pa91/PA91" : "") << c.what;
  }
}

timespec mtime(const std::string& path) {
  struct stat st {};
  // EXPECT, because ASSERT does not compile in a function that returns a value.
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

// Call it after writing a file, as a write moves the time to the present. A failed ASSERT leaves
// only this helper, not the calling test.
void set_mtime(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(ProgramHome, DataFilesAreCopiedWhenMissingOrOlderAndNothingElseIsTouched) {
  TempDir tmp;
  const std::string shipped = tmp.file("share/pa91"), own = tmp.file("home/data/pa91/PA91");
  write_file(shipped + "/PASCRN1.S91", "screens one");
  write_file(shipped + "/DE91.S91", "tax forms");
  set_mtime(shipped + "/PASCRN1.S91", 1000000000);
  set_mtime(shipped + "/DE91.S91", 1000000000);

  // First start: the folders are made, every file copied with the shipped time.
  std::string error;
  ASSERT_TRUE(platform::refresh_data_files(shipped, own, error)) << error;
  for (const char* name : {"PASCRN1.S91", "DE91.S91"}) {
    EXPECT_EQ(read_file(own + "/" + name), read_file(shipped + "/" + name)) << name;
    EXPECT_EQ(mtime(own + "/" + name).tv_sec, 1000000000) << name;
  }

  // The user's own files; a data file changed by the user after the shipped one; a
  // shipped file that is newer than the copy.
  write_file(own + "/DE91.OPT", "the user's options");
  write_file(own + "/SMITH.P91", "a return");
  write_file(own + "/DE91.S91", "changed by the user");
  // 500 seconds newer than the shipped file, so the user's version stays. PASCRN1.S91 goes the
  // other way: shipped at 1000000900 against a copy at 1000000000.
  set_mtime(own + "/DE91.S91", 1000000500);
  write_file(shipped + "/PASCRN1.S91", "screens one, new version");
  set_mtime(shipped + "/PASCRN1.S91", 1000000900);
  ASSERT_TRUE(platform::refresh_data_files(shipped, own, error)) << error;
  EXPECT_EQ(read_file(own + "/PASCRN1.S91"), "screens one, new version");
  EXPECT_EQ(mtime(own + "/PASCRN1.S91").tv_sec, 1000000900);
  EXPECT_EQ(read_file(own + "/DE91.S91"), "changed by the user");
  EXPECT_EQ(read_file(own + "/DE91.OPT"), "the user's options");
  EXPECT_EQ(read_file(own + "/SMITH.P91"), "a return");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(own)) {
    (void)e;
    ++entries;
  }
  // The four are PASCRN1.S91, DE91.S91, DE91.OPT and SMITH.P91.
  EXPECT_EQ(entries, 4) << "a temporary copy was left behind";

  // The shipped folder itself as the program's folder (installed under ~/.local):
  // nothing to copy, nothing changed.
  ASSERT_TRUE(platform::refresh_data_files(shipped, shipped, error)) << error;
  EXPECT_EQ(read_file(shipped + "/PASCRN1.S91"), "screens one, new version");

  // A copy lost since: copied again.
  fs::remove(own + "/PASCRN1.S91");
  ASSERT_TRUE(platform::refresh_data_files(shipped, own, error)) << error;
  EXPECT_EQ(read_file(own + "/PASCRN1.S91"), "screens one, new version");
}

TEST(ProgramHome, FailuresAreReportedWithThePath) {
  TempDir tmp;
  write_file(tmp.file("share/pa91/PASCRN1.S91"), "screens");
  write_file(tmp.file("a-file"), "in the way");
  struct Case {
    std::string shipped, own, named;
  };
  // The first row has no shipped folder. In the second, a-file is a plain file, so no folder can
  // be made beneath it, and the error must name the target, not the source.
  const Case cases[] = {
      {tmp.file("nowhere"), tmp.file("own"), tmp.file("nowhere")},
      {tmp.file("share/pa91"), tmp.file("a-file/PA91"), tmp.file("a-file/PA91")},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(platform::refresh_data_files(c.shipped, c.own, error)) << c.own;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

}  // namespace
