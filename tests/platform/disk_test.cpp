/*
 * Checks Disk, which answers DOS-style file calls from host folders mounted as drive letters.
 * Calls give zero or a positive value on success and a negated DOS error on failure, and faults of
 * the drive itself also go to a critical-error handler, so many tests look at both. The main
 * fixture mounts two temporary folders, makes C:\PA91 current and collects the critical codes; a
 * second one adds a folder of awkward file names for searches. Host errors are brought about
 * through a fault hook, and a second Disk on the same folder plays another program. Tests often
 * read the host files directly, to see what really happened on disk.
 */
#include "platform/disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::Disk;
using platform::DiskOp;
using platform::FindData;
using platform::OpenMode;
using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Drive C: and D: on a temporary folder, C:\PA91 current, the critical-error codes
// collected.
class DiskTest : public ::testing::Test {
 protected:
  // de91.opt is lower case on the host on purpose, and FED91.OPT upper case, so that the tests can
  // tell a match found without regard to case from a newly made name. Drive D: is mounted by a
  // small letter for the same kind of check.
  void SetUp() override {
    c = tmp.file("c");
    d = tmp.file("d");
    fs::create_directories(c + "/PA91/Sub");
    fs::create_directories(c + "/FED91");
    fs::create_directories(d + "/SUB");
    write_file(c + "/PA91/de91.opt", "options");
    write_file(c + "/FED91/FED91.OPT", "federal");
    disk.mount('C', c);
    disk.mount('d', d);
    disk.set_current_drive(2);
    ASSERT_EQ(disk.change_directory("C:\\PA91"), 0);
    disk.set_critical_error_handler([this](int code) { critical.push_back(code); });
  }

  // Failure gives a text that no mounted path can equal, so lookups that should fail fit into the
  // same table as the others.
  std::string host(const char* dos) {
    std::string out;
    return disk.host_path(dos, out) ? out : "<none>";
  }

  // The loop ends at the first non-zero result, so a pattern with no match and a folder that is
  // not there both give an empty list. NoMatchAndMissingFolder tells the two apart by their codes.
  std::vector<std::string> listing(const char* pattern, uint8_t attrs) {
    std::vector<std::string> names;
    FindData f;
    for (int r = disk.find_first(pattern, attrs, f); r == 0; r = disk.find_next(f))
      names.push_back(f.name);
    return names;
  }

  TempDir tmp;
  std::string c, d;
  Disk disk;
  std::vector<int> critical;
};

TEST_F(DiskTest, ResolvesDosPathsOnTheMountedFolders) {
  ASSERT_EQ(disk.change_directory("D:\\SUB"), 0);  // D:'s own current directory
  // The folders in a path must exist, but the last name need not. "DE91.OPTIONS" is cut to
  // DE91.OPT and then finds the lower-case file, while "DOTPAABDG.P91" loses its ninth letter,
  // finds nothing and is given back as a new upper-case name.
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"C:\\PA91\\DE91.OPT", c + "/PA91/de91.opt"},  // matched without regard to case
      {"c:\\pa91\\De91.Opt", c + "/PA91/de91.opt"},
      {"DE91.OPT", c + "/PA91/de91.opt"},  // current directory of the current drive
      {"C:DE91.OPT", c + "/PA91/de91.opt"},
      {"..\\FED91\\FED91.OPT", c + "/FED91/FED91.OPT"},
      {"..\\..\\..\\FED91\\FED91.OPT", c + "/FED91/FED91.OPT"},  // ".." stops at the root
      {"\\FED91\\fed91.opt", c + "/FED91/FED91.OPT"},            // root of the current drive
      {"C:/FED91/FED91.OPT", c + "/FED91/FED91.OPT"},
      {"C:\\PA91\\SUB\\..\\.\\DE91.OPT", c + "/PA91/de91.opt"},
      {"C:\\PA91\\DE91.OPTIONS", c + "/PA91/de91.opt"},  // cut to 8.3 as DOS does
      {"C:\\PA91\\DOTPAABDG.P91", c + "/PA91/DOTPAABD.P91"},
      {"C:\\PA91\\new.txt", c + "/PA91/NEW.TXT"},  // a new name is upper case
      {"D:X.TXT", d + "/SUB/X.TXT"},               // D:'s current directory
      {"D:\\X.TXT", d + "/X.TXT"},
      {"C:\\", c},
      {"C:\\..", c},
      {"E:\\X", "<none>"},  // unmapped
      {"C:\\NOPE\\X", "<none>"},
  };
  for (const auto& t : cases) EXPECT_EQ(host(t.dos), t.host) << t.dos;
}

TEST_F(DiskTest, BadPathsFailCleanly) {
  // This path is 133 characters long. It is refused as a whole and not cut to 8.3 as a single long
  // name would be.
  const std::string long_path = "C:\\" + std::string(130, 'A');
  // Here each name is a valid one and the sum is too long: 7 characters and then 20 times 7 make
  // 147.
  const std::string deep = "C:\\PA91" + [] {
    std::string s;
    for (int i = 0; i < 20; ++i) s += "\\SUBDIR";
    return s;
  }();
  // The code depends on where the fault lies. A bad character in the last name gives file not
  // found, as in "A<B" used as a folder gives path not found. A folder in place of a file gives
  // access denied.
  struct Case {
    const char* dos;
    int expected;
  } cases[] = {
      {"E:\\X", -platform::kErrInvalidDrive},
      {"1:\\X", -platform::kErrInvalidDrive},
      {"C:\\NOPE\\X.TXT", -platform::kErrPathNotFound},
      {"C:\\PA91\\NONE.TXT", -platform::kErrFileNotFound},
      {"C:\\PA91\\DE91.OPT\\X", -platform::kErrPathNotFound},  // a file is no folder
      {"C:\\PA91\\A*B", -platform::kErrFileNotFound},
      {"C:\\PA91\\A?B", -platform::kErrFileNotFound},
      {"C:\\PA91\\A B", -platform::kErrFileNotFound},
      {"C:\\PA91\\A.B.C", -platform::kErrFileNotFound},
      {"C:\\PA91\\A|B", -platform::kErrFileNotFound},
      {"C:\\PA91\\\x01X", -platform::kErrFileNotFound},
      {"C:\\A<B\\X", -platform::kErrPathNotFound},
      {"C:\\\\X", -platform::kErrPathNotFound},
      {"C:\\PA91\\", -platform::kErrFileNotFound},  // no name at the end
      {"C:\\PA91\\.EXT", -platform::kErrFileNotFound},
      {"C:\\PA91", -platform::kErrAccessDenied},  // a folder is no file
      {"C:\\", -platform::kErrAccessDenied},
      {"", -platform::kErrFileNotFound},
      {long_path.c_str(), -platform::kErrPathNotFound},
      {deep.c_str(), -platform::kErrPathNotFound},
      {nullptr, -platform::kErrPathNotFound},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(disk.open(t.dos, OpenMode::read), t.expected) << (t.dos ? t.dos : "null");
  }
  // Mistakes in a path are ordinary errors and must not reach the critical-error handler.
  EXPECT_TRUE(critical.empty());
}

TEST_F(DiskTest, MissingDriveFolderIsNotReady) {
  // Mounting accepts a folder that is not there. Readiness is looked at when the drive is used,
  // which is why creating the folder later is enough.
  disk.mount('F', tmp.file("gone"));
  disk.mount('G', tmp.file("c/PA91/de91.opt"));  // a file is no drive either
  for (const char* path : {"F:\\X.TXT", "G:\\X.TXT"}) {
    critical.clear();
    EXPECT_EQ(disk.open(path, OpenMode::read), -platform::kErrCritical) << path;
    EXPECT_EQ(disk.create(path), -platform::kErrCritical) << path;
    // One code from the open and one from the create: a failing call reports once.
    EXPECT_EQ(critical,
              (std::vector<int>{platform::kCritDriveNotReady, platform::kCritDriveNotReady}))
        << path;
  }
  critical.clear();
  // Here 0 is the current drive and A: is 1, so 6 is F: and 8 is H:, which has no folder.
  EXPECT_EQ(disk.free_bytes(6), -1);
  EXPECT_EQ(critical, std::vector<int>{platform::kCritDriveNotReady});
  // An invalid drive is no critical error.
  critical.clear();
  EXPECT_EQ(disk.open("H:\\X", OpenMode::read), -platform::kErrInvalidDrive);
  EXPECT_EQ(disk.free_bytes(8), -1);
  EXPECT_EQ(disk.free_bytes(99), -1);
  EXPECT_TRUE(critical.empty());
  // The folder appearing makes the drive ready.
  fs::create_directories(tmp.file("gone"));
  // Drive F: was not mounted again; the same mount works as soon as its folder exists.
  const int h = disk.create("F:\\X.TXT");
  EXPECT_GT(h, 0);
  disk.close(h);
}

TEST_F(DiskTest, CreatesUpperCaseNamesAndReusesAnExistingName) {
  int h = disk.create("c:\\pa91\\newfile.txt");
  ASSERT_GE(h, 5);  // 0..4 are the standard devices: a handle is always positive
  EXPECT_EQ(disk.write(h, "abc", 3), 3);
  EXPECT_EQ(disk.close(h), 0);
  EXPECT_EQ(read_file(c + "/PA91/NEWFILE.TXT"), "abc");

  // Creating over the lower-case host file empties that file: no second file.
  h = disk.create("C:\\PA91\\DE91.OPT");
  ASSERT_GT(h, 0);
  EXPECT_EQ(disk.write(h, "new", 3), 3);
  disk.close(h);
  EXPECT_EQ(read_file(c + "/PA91/de91.opt"), "new");
  // On a host that tells case apart, an upper-case file would be a second one beside de91.opt, and
  // the two would hide each other from DOS names.
  EXPECT_FALSE(file_exists(c + "/PA91/DE91.OPT"));

  EXPECT_EQ(disk.make_directory("C:\\PA91\\newdir"), 0);
  EXPECT_TRUE(fs::is_directory(c + "/PA91/NEWDIR"));
  EXPECT_EQ(disk.make_directory("C:\\PA91\\NEWDIR"), -platform::kErrAccessDenied);
}

TEST_F(DiskTest, HandlesReadWriteSeekAndRunOut) {
  const int h = disk.create("DATA.BIN");
  ASSERT_GT(h, 0);
  EXPECT_EQ(disk.write(h, "0123456789", 10), 10);
  // The last argument of seek is the DOS origin: 0 for the start, 1 for the current place, 2 for
  // the end. In this file of ten bytes, -1 from the end gives 9, so the read of 8 bytes below gets
  // one and the next gets 0, which means end of file.
  EXPECT_EQ(disk.seek(h, 2, 0), 2);
  char buf[8] = {};
  EXPECT_EQ(disk.read(h, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "234");
  EXPECT_EQ(disk.seek(h, -1, 2), 9);
  EXPECT_EQ(disk.seek(h, 0, 1), 9);
  EXPECT_EQ(disk.read(h, buf, 8), 1);
  EXPECT_EQ(disk.read(h, buf, 8), 0);
  EXPECT_EQ(disk.seek(h, 0, 3), -platform::kErrInvalidFunction);
  EXPECT_EQ(disk.flush(h), 0);
  EXPECT_EQ(disk.close(h), 0);
  EXPECT_EQ(disk.close(h), -platform::kErrInvalidHandle);
  EXPECT_EQ(disk.read(h, buf, 1), -platform::kErrInvalidHandle);
  // Handle 0 belongs to the standard devices, so it is refused here just like a negative or an
  // unknown number.
  EXPECT_EQ(disk.write(0, buf, 1), -platform::kErrInvalidHandle);
  EXPECT_EQ(disk.read(-1, buf, 1), -platform::kErrInvalidHandle);
  EXPECT_EQ(disk.read(1000, buf, 1), -platform::kErrInvalidHandle);

  // Twenty files at once, then DOS's "too many open files".
  std::set<int> open;
  for (int i = 0; i < 20; ++i) {
    const int k = disk.open("DATA.BIN", OpenMode::read);
    ASSERT_GT(k, 0);
    open.insert(k);
  }
  // A set keeps one of each number, so 20 entries mean that no handle was given out twice.
  EXPECT_EQ(open.size(), 20u);
  EXPECT_EQ(disk.open("DATA.BIN", OpenMode::read), -platform::kErrTooManyOpen);
  EXPECT_EQ(disk.create("OTHER.BIN"), -platform::kErrTooManyOpen);
  // The lack of a handle has to be noticed before the host file is made; otherwise the refused
  // create would leave an empty file behind.
  EXPECT_FALSE(file_exists(c + "/PA91/OTHER.BIN"));
  disk.close_all();
  const int again = disk.open("DATA.BIN", OpenMode::read_write);
  EXPECT_GT(again, 0);
}

TEST_F(DiskTest, ReadOnlyFilesAreHonoured) {
  write_file(c + "/PA91/LOCKED.PA1", "kept");
  ::chmod((c + "/PA91/LOCKED.PA1").c_str(), 0444);
  EXPECT_EQ(disk.attributes("LOCKED.PA1"), platform::kAttrArchive | platform::kAttrReadOnly);
  EXPECT_EQ(disk.open("LOCKED.PA1", OpenMode::write), -platform::kErrAccessDenied);
  EXPECT_EQ(disk.create("LOCKED.PA1"), -platform::kErrAccessDenied);
  // The host would allow this, since deleting needs write permission on the folder and not on the
  // file. Disk has to refuse it itself, as DOS does for read-only files.
  EXPECT_EQ(disk.remove("LOCKED.PA1"), -platform::kErrAccessDenied);
  const int h = disk.open("LOCKED.PA1", OpenMode::read);
  EXPECT_GT(h, 0);
  disk.close(h);
  EXPECT_EQ(read_file(c + "/PA91/LOCKED.PA1"), "kept");
  EXPECT_EQ(disk.attributes("C:\\PA91\\DE91.OPT"), platform::kAttrArchive);
  EXPECT_EQ(disk.attributes("C:\\PA91"), platform::kAttrDirectory);
  EXPECT_EQ(disk.attributes("C:\\PA91\\"), platform::kAttrDirectory);
  EXPECT_EQ(disk.attributes("C:\\"), platform::kAttrDirectory);
  EXPECT_EQ(disk.attributes("C:\\PA91\\NONE"), -platform::kErrFileNotFound);
}

TEST_F(DiskTest, CurrentDirectoriesPerDrive) {
  std::string dir;
  EXPECT_EQ(disk.current_directory(0, dir), 0);
  EXPECT_EQ(dir, "PA91");
  EXPECT_EQ(disk.change_directory("sub"), 0);
  // Drive 3 is C: in this call, because 0 is taken by the current drive. set_current_drive counts
  // from 0 for A:, so there C: is 2 and D: is 3.
  EXPECT_EQ(disk.current_directory(3, dir), 0);
  // The host folder is called Sub, but the DOS name comes back in upper case, without drive or
  // leading backslash.
  EXPECT_EQ(dir, "PA91\\SUB");
  EXPECT_EQ(disk.change_directory(".."), 0);
  EXPECT_EQ(disk.current_directory(0, dir), 0);
  EXPECT_EQ(dir, "PA91");
  // Changing D:'s directory leaves the current drive alone.
  EXPECT_EQ(disk.change_directory("D:\\SUB\\"), 0);
  EXPECT_EQ(disk.current_drive(), 2);
  EXPECT_EQ(disk.current_directory(4, dir), 0);
  EXPECT_EQ(dir, "SUB");
  EXPECT_EQ(disk.change_directory("C:\\PA91\\DE91.OPT"), -platform::kErrPathNotFound);
  EXPECT_EQ(disk.change_directory("C:\\NOPE"), -platform::kErrPathNotFound);
  EXPECT_EQ(disk.change_directory("Q:\\"), -platform::kErrInvalidDrive);
  // The refused changes above must leave the directory as it was.
  EXPECT_EQ(disk.current_directory(0, dir), 0);
  EXPECT_EQ(dir, "PA91");
  // 17 here and 16 in the next call both mean Q:, each in its own way of counting, and no folder
  // is mounted there.
  EXPECT_EQ(disk.current_directory(17, dir), -platform::kErrInvalidDrive);
  EXPECT_EQ(disk.set_current_drive(16), -platform::kErrInvalidDrive);
  EXPECT_EQ(disk.set_current_drive(3), 0);
  EXPECT_EQ(disk.current_drive(), 3);
  EXPECT_EQ(host("X.TXT"), d + "/SUB/X.TXT");
  EXPECT_EQ(disk.change_directory("\\"), 0);
  EXPECT_EQ(disk.current_directory(0, dir), 0);
  EXPECT_EQ(dir, "");
}

TEST_F(DiskTest, DosPathOfAHostPath) {
  write_file(c + "/PA91/pa91", "");
  fs::create_directories(c + "/Long Folder Name");
  std::string out;
  ASSERT_TRUE(disk.dos_path(c + "/PA91/pa91", out));
  EXPECT_EQ(out, "C:\\PA91\\PA91");
  // The host path is tidied before it is matched: ".." is resolved and the slash at the end
  // dropped.
  ASSERT_TRUE(disk.dos_path(c + "/PA91/../FED91/", out));
  EXPECT_EQ(out, "C:\\FED91");
  ASSERT_TRUE(disk.dos_path(c, out));
  EXPECT_EQ(out, "C:\\");
  // The temporary folder lies above both mounts, so no drive reaches it. The long folder name is
  // on C: but has no 8.3 form, and that fails as well.
  EXPECT_FALSE(disk.dos_path(tmp.path(), out));
  EXPECT_FALSE(disk.dos_path(c + "/Long Folder Name", out));
  // With nested mounts the deepest one names the path.
  disk.mount('E', c + "/PA91");
  ASSERT_TRUE(disk.dos_path(c + "/PA91/pa91", out));
  EXPECT_EQ(out, "E:\\PA91");
}

// A folder of entries with the names a host folder may hold.
class DiskSearchTest : public DiskTest {
 protected:
  // The base set-up has to run first, because r is built from c. RET is not made beforehand, so
  // write_file has to create it with the first file.
  void SetUp() override {
    DiskTest::SetUp();
    r = c + "/RET";
    // Several of these have no 8.3 form: a blank in the name, eleven letters before the dot, four
    // after it, nothing before the dot, or a dot at the end. They must not turn up in any listing.
    for (const char* name :
         {"ADAMS.PA1", "smith.pa1", "Stone.Pa1", "Long Name.PA1", "toolongname.pa1", "X.PA1X",
          ".hidden", "NOEXT", "NOEXT.TXT", "dotted.", "readme.txt", "ADAMS.BKI"})
      write_file(r + "/" + name, "x");
    fs::create_directories(r + "/SUBDIR");
    fs::create_directories(r + "/.git");
  }
  std::string r;
};

TEST_F(DiskSearchTest, PatternsAndAttributesAsDosHasThem) {
  using V = std::vector<std::string>;
  const uint8_t dir = platform::kAttrDirectory;
  // Names are expected sorted and in upper case. The directory attribute adds folders to the files
  // and does not limit the search to folders.
  struct Case {
    const char* pattern;
    uint8_t attrs;
    V names;
  } cases[] = {
      {"C:\\RET\\*.PA1", 0, V{"ADAMS.PA1", "SMITH.PA1", "STONE.PA1"}},
      {"C:\\RET\\*.pa1", 0, V{"ADAMS.PA1", "SMITH.PA1", "STONE.PA1"}},
      {"C:\\RET\\S*.PA1", 0, V{"SMITH.PA1", "STONE.PA1"}},
      {"C:\\RET\\?DAMS.*", 0, V{"ADAMS.BKI", "ADAMS.PA1"}},
      {"C:\\RET\\ADAMS.PA1", 0, V{"ADAMS.PA1"}},
      {"C:\\RET\\NOEXT.*", 0, V{"NOEXT", "NOEXT.TXT"}},
      {"C:\\RET\\*", 0, V{"NOEXT"}},  // "*" alone matches names without extension
      {"C:\\RET\\*.*", 0,
       V{"ADAMS.BKI", "ADAMS.PA1", "NOEXT", "NOEXT.TXT", "README.TXT", "SMITH.PA1", "STONE.PA1"}},
      {"C:\\RET\\*.*", dir,
       V{".", "..", "ADAMS.BKI", "ADAMS.PA1", "NOEXT", "NOEXT.TXT", "README.TXT", "SMITH.PA1",
         "STONE.PA1", "SUBDIR"}},
      {"C:\\RET\\SUBDIR\\*.*", dir, V{".", ".."}},
      {"C:\\RET\\SUBDIR\\*.*", 0, V{}},
      {"C:\\*.*", dir, V{"FED91", "PA91", "RET"}},  // no "." or ".." in a root
      {"C:\\RET\\*.DOC", 0, V{}},
      {"C:\\RET\\A|B.*", 0, V{}},
  };
  for (const auto& t : cases) EXPECT_EQ(listing(t.pattern, t.attrs), t.names) << t.pattern;

  // Relative patterns search the current directory.
  ASSERT_EQ(disk.change_directory("C:\\RET"), 0);
  EXPECT_EQ(listing("*.BKI", 0), V{"ADAMS.BKI"});
  EXPECT_EQ(listing("C:A*.BKI", 0), V{"ADAMS.BKI"});
}

TEST_F(DiskSearchTest, NoMatchAndMissingFolder) {
  FindData f;
  EXPECT_EQ(disk.find_first("C:\\RET\\*.DOC", 0, f), -platform::kErrNoMoreFiles);
  EXPECT_EQ(disk.find_next(f), -platform::kErrNoMoreFiles);
  EXPECT_EQ(disk.find_first("C:\\NOPE\\*.*", 0, f), -platform::kErrPathNotFound);
  EXPECT_EQ(disk.find_first("C:\\RET\\ADAMS.PA1\\*.*", 0, f), -platform::kErrPathNotFound);
  EXPECT_EQ(disk.find_first("Z:\\*.*", 0, f), -platform::kErrInvalidDrive);
  // A search that was never started counts as finished, so find_next gives an ordinary error for
  // it.
  FindData fresh;
  EXPECT_EQ(disk.find_next(fresh), -platform::kErrNoMoreFiles);
}

TEST_F(DiskSearchTest, EntriesCarryAttributesSizeAndPackedStamp) {
  write_file(r + "/SIZED.PA1", std::string(1234, 'z'));
  // tm_year counts from 1900 and tm_mon from 0, so this is 7 March 1992, 9:05:31. The value -1
  // lets mktime work out summer time, because the DOS stamp is expected in local time.
  struct tm local {};
  local.tm_year = 92;
  local.tm_mon = 2;
  local.tm_mday = 7;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 31;
  local.tm_isdst = -1;
  const time_t when = mktime(&local);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (r + "/SIZED.PA1").c_str(), times, 0), 0);
  ::chmod((r + "/SIZED.PA1").c_str(), 0444);

  FindData f;
  ASSERT_EQ(disk.find_first("C:\\RET\\SIZED.PA1", 0, f), 0);
  EXPECT_STREQ(f.name, "SIZED.PA1");
  EXPECT_EQ(f.size, 1234u);
  EXPECT_EQ(f.attributes, platform::kAttrArchive | platform::kAttrReadOnly);
  // The date packs years since 1980, month and day: 12, 3 and 7 give 6247. The time keeps seconds
  // in steps of two, so 31 becomes 15 and would read back as 30.
  EXPECT_EQ(f.date, (12 << 9) | (3 << 5) | 7);
  EXPECT_EQ(f.time, (9 << 11) | (5 << 5) | 15);

  // Before 1980 there is no DOS date.
  const struct timespec old[2] = {{86400 * 365, 0}, {86400 * 365, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (r + "/ADAMS.PA1").c_str(), old, 0), 0);
  ASSERT_EQ(disk.find_first("C:\\RET\\ADAMS.PA1", 0, f), 0);
  EXPECT_EQ(f.date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(f.time, 0);

  ASSERT_EQ(disk.find_first("C:\\RET\\SUBDIR", platform::kAttrDirectory, f), 0);
  EXPECT_EQ(f.attributes, platform::kAttrDirectory);  // exactly 16, as a tree walk expects
  EXPECT_EQ(f.size, 0u);
}

TEST_F(DiskSearchTest, SizeSaturatesAtFourGigabytes) {
  const std::string big = r + "/BIG.PA1";
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The cast comes before the shift because 5 << 30 does not fit in an int.
  const int cut = ::ftruncate(fd, static_cast<off_t>(5) << 30);  // sparse
  ::close(fd);
  if (cut != 0) GTEST_SKIP() << "no large sparse files here";
  FindData f;
  ASSERT_EQ(disk.find_first("C:\\RET\\BIG.PA1", 0, f), 0);
  // Cutting 5 GiB to 32 bits would show 1 GiB, a believable but wrong size. The largest value is
  // given instead.
  EXPECT_EQ(f.size, 0xFFFFFFFFu);
}

// Two host files that differ only in case are one DOS name. The listing shows it once, and opening
// it picks the upper-case file, so the two must agree on which file is meant.
TEST_F(DiskSearchTest, CaseTwinsAreListedOnceAsResolutionPicksThem) {
  write_file(r + "/adams.pa1", "lower");
  EXPECT_EQ(listing("C:\\RET\\ADAMS.PA1", 0), std::vector<std::string>{"ADAMS.PA1"});
  EXPECT_EQ(host("C:\\RET\\adams.pa1"), r + "/ADAMS.PA1");
}

TEST_F(DiskSearchTest, SymbolicLinksNeverMakeASearchLoop) {
  // SELF and BACK both lead back to RET. A program that walks the drive cannot tell a link from a
  // folder, so listing either would send it round without end.
  fs::create_directory_symlink("..", r + "/SUBDIR/BACK");
  fs::create_directory_symlink(".", r + "/SELF");
  fs::create_symlink("ADAMS.PA1", r + "/LINKED.PA1");
  fs::create_symlink("nowhere", r + "/DANGLE.PA1");
  write_file(r + "/SUBDIR/DEEP/FED91X.OPT", "found");

  const auto names = listing("C:\\RET\\*.*", platform::kAttrDirectory);
  EXPECT_EQ(std::count(names.begin(), names.end(), "SELF"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "DANGLE.PA1"), 0);
  // The dangling link above is left out as it leads to no file, while this one counts as the file
  // it points to.
  EXPECT_EQ(std::count(names.begin(), names.end(), "LINKED.PA1"), 1);  // a file link is a file

  // A walk of the whole drive, the way the options search walks it, ends and finds.
  std::function<bool(const std::string&, int)> walk = [&](const std::string& dir, int depth) {
    if (depth > 40) return false;  // would mean a loop
    FindData f;
    if (disk.find_first((dir + "\\FED91X.OPT").c_str(), 0, f) == 0) return true;
    // The subfolders are collected before going down into them, so this folder's search is over by
    // then. "." and ".." have to be skipped, or the walk would go back up by itself.
    std::vector<std::string> subdirs;
    for (int rc = disk.find_first((dir + "\\*.*").c_str(), platform::kAttrDirectory, f); rc == 0;
         rc = disk.find_next(f))
      if (f.attributes == platform::kAttrDirectory && std::strcmp(f.name, ".") != 0 &&
          std::strcmp(f.name, "..") != 0)
        subdirs.push_back(f.name);
    for (const auto& s : subdirs)
      if (walk(dir + "\\" + s, depth + 1)) return true;
    return false;
  };
  EXPECT_TRUE(walk("C:", 0));  // "C:" + "\\X" names the root's entries
  // Resolution by name still goes through a link to a folder.
  EXPECT_EQ(host("C:\\RET\\SELF\\ADAMS.PA1"), r + "/SELF/ADAMS.PA1");
}

TEST(DiskArithmetic, FreeSpaceSaturatesInsteadOfWrapping) {
  // The result is held at 2147483647, the largest value of a signed 32-bit number. In the row with
  // two largest 64-bit numbers even a 64-bit product wraps round, to 1, so the limit cannot be
  // tested on the plain product. A block size of 0 has to give 0 and must not be divided by.
  struct Case {
    uint64_t blocks, size;
    int32_t bytes;
  } cases[] = {
      {0, 4096, 0},
      {1000, 4096, 4096000},
      {524287, 4096, 2147479552},
      {524288, 4096, 2147483647},   // exactly 2^31: would read negative in 32 bits
      {1048576, 4096, 2147483647},  // 4 GiB: would read as 0 (a full disk)
      {2147483647, 1, 2147483647},
      {1, 2147483648ull, 2147483647},
      {~0ull, ~0ull, 2147483647},
      {5, 0, 0},
  };
  for (const auto& t : cases)
    EXPECT_EQ(platform::saturated_bytes(t.blocks, t.size), t.bytes) << t.blocks << "x" << t.size;
}

TEST(DiskArithmetic, PackedDatesAndTimes) {
  // Dates outside 1980 to 2107 move to the nearest end together with their time: 31 December 1979,
  // 23:59:59 becomes 1 January 1980 at 0:00. A leap second of 60 would pack as 30, so it is held
  // at 29.
  struct Case {
    int y, mo, d, h, mi, s;
    uint16_t date, time;
  } cases[] = {
      {1992, 3, 7, 9, 5, 31, (12 << 9) | (3 << 5) | 7, (9 << 11) | (5 << 5) | 15},
      {1980, 1, 1, 0, 0, 0, (1 << 5) | 1, 0},
      {1979, 12, 31, 23, 59, 59, (1 << 5) | 1, 0},  // clamps to the first DOS day
      {1970, 1, 1, 0, 0, 0, (1 << 5) | 1, 0},
      {2107, 12, 31, 23, 59, 58, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {2150, 6, 1, 1, 2, 3, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {2024, 2, 29, 12, 30, 60, (44 << 9) | (2 << 5) | 29, (12 << 11) | (30 << 5) | 29},
  };
  for (const auto& t : cases) {
    uint16_t date = 0, time = 0;
    platform::pack_date_time(t.y, t.mo, t.d, t.h, t.mi, t.s, date, time);
    EXPECT_EQ(date, t.date) << t.y << "-" << t.mo << "-" << t.d;
    EXPECT_EQ(time, t.time) << t.h << ":" << t.mi << ":" << t.s;
  }
}

TEST_F(DiskTest, FreeAndTotalSpaceOfAMountedDrive) {
  // Drive 3 and the current drive are both C:, so the two figures describe the same file system
  // and can be compared.
  const int32_t total = disk.total_bytes(3);
  const int32_t free = disk.free_bytes(0);  // the current drive
  EXPECT_GT(total, 0);
  EXPECT_GT(free, 0);
  EXPECT_LE(free, total);
  EXPECT_TRUE(critical.empty());
}

TEST_F(DiskTest, CreatePrivateNeverReusesAPlantedEntry) {
  const std::string victim = tmp.file("victim");
  write_file(victim, "precious");
  const std::string work = c + "/PA91/TEMP!.S91";

  // Different things that may already stand at the name of a private work file. After each of them
  // the call has to give a new file of its own, whatever was there before.
  struct Plant {
    const char* what;
    std::function<void()> plant;
  } plants[] = {
      {"symlink", [&] { fs::create_symlink(victim, work); }},
      {"lower-case symlink", [&] { fs::create_symlink(victim, c + "/PA91/temp!.s91"); }},
      {"hard link", [&] { fs::create_hard_link(victim, work); }},
      {"file",
       [&] {
         write_file(work, "planted");
         ::chmod(work.c_str(), 0666);
       }},
      {"read-only file",
       [&] {
         write_file(work, "planted");
         ::chmod(work.c_str(), 0444);
       }},
      {"fifo", [&] { ::mkfifo(work.c_str(), 0666); }},
      {"nothing", [] {}},
  };
  for (const auto& p : plants) {
    p.plant();
    const int h = disk.create_private("C:\\PA91\\TEMP!.S91");
    ASSERT_GT(h, 0) << p.what;
    EXPECT_EQ(disk.write(h, "work", 4), 4) << p.what;
    EXPECT_EQ(disk.close(h), 0) << p.what;
    struct stat st {};
    // lstat looks at the entry itself. stat would follow a link left at the name and describe its
    // target.
    ASSERT_EQ(::lstat(work.c_str(), &st), 0) << p.what;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << p.what;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << p.what;
    // More than one name would mean that the hard link was written through, and then the file
    // outside the drive would have changed too.
    EXPECT_EQ(st.st_nlink, 1u) << p.what;
    EXPECT_EQ(read_file(work), "work") << p.what;
    EXPECT_FALSE(file_exists(c + "/PA91/temp!.s91")) << p.what;
    EXPECT_EQ(read_file(victim), "precious") << p.what;
    // The next round puts its own entry at this name, and creating a link fails where one already
    // exists.
    fs::remove(work);
  }
}

TEST_F(DiskTest, CreateAndWritingOpensNeverFollowALinkAtTheName) {
  const std::string victim = tmp.file("victim");
  write_file(victim, "precious");
  fs::create_symlink(victim, c + "/PA91/DE91.BAK");
  // Following the link would empty or overwrite a file outside the drive. The two opens for
  // writing are refused in the same way, and the victim is read afterwards to prove it.
  EXPECT_EQ(disk.create("C:\\PA91\\DE91.BAK"), -platform::kErrAccessDenied);
  EXPECT_EQ(disk.open("C:\\PA91\\DE91.BAK", OpenMode::write), -platform::kErrAccessDenied);
  EXPECT_EQ(disk.open("C:\\PA91\\DE91.BAK", OpenMode::read_write), -platform::kErrAccessDenied);
  EXPECT_EQ(read_file(victim), "precious");
  const int h = disk.open("C:\\PA91\\DE91.BAK", OpenMode::read);  // reading may follow
  EXPECT_GT(h, 0);
  disk.close(h);
  // A pipe is never a file to open.
  ::mkfifo((c + "/PA91/PIPE").c_str(), 0666);
  // Opening a pipe for reading normally waits until someone writes to it, so this has to be
  // refused before the program can hang.
  EXPECT_EQ(disk.open("C:\\PA91\\PIPE", OpenMode::read), -platform::kErrAccessDenied);
}

TEST_F(DiskTest, RenameReplacesTheTargetInOneStep) {
  write_file(c + "/PA91/SMITH.$$$", "new return");
  write_file(c + "/PA91/smith.pa1", "old return");
  // The target name resolves to the existing smith.pa1, so the new content takes over that
  // lower-case name and no SMITH.PA1 appears beside it.
  EXPECT_EQ(disk.rename("SMITH.$$$", "SMITH.PA1"), 0);
  EXPECT_EQ(read_file(c + "/PA91/smith.pa1"), "new return");
  EXPECT_FALSE(file_exists(c + "/PA91/SMITH.$$$"));
  EXPECT_FALSE(file_exists(c + "/PA91/SMITH.PA1"));  // the existing name was kept

  EXPECT_EQ(disk.rename("C:\\PA91\\SMITH.PA1", "C:\\FED91\\JONES.PA1"), 0);
  EXPECT_EQ(read_file(c + "/FED91/JONES.PA1"), "new return");
  EXPECT_EQ(disk.rename("NONE.PA1", "X.PA1"), -platform::kErrFileNotFound);
  write_file(c + "/PA91/A.PA1", "a");
  // Both drives are folders of one temporary folder, so the host could do this rename. It is
  // refused because the drive letters differ, as in DOS.
  EXPECT_EQ(disk.rename("A.PA1", "D:\\A.PA1"), -platform::kErrNotSameDevice);
  EXPECT_EQ(disk.rename("A.PA1", "C:\\NOPE\\A.PA1"), -platform::kErrPathNotFound);
  EXPECT_EQ(disk.rename("A.PA1", "C:\\PA91\\SUB"), -platform::kErrAccessDenied);
  EXPECT_EQ(read_file(c + "/PA91/A.PA1"), "a");
}

TEST_F(DiskTest, LinkMakesABackupWithoutTouchingTheOriginal) {
  write_file(c + "/PA91/SMITH.PA1", "the return");
  EXPECT_EQ(disk.link("SMITH.PA1", "smith.bki"), 0);
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat((c + "/PA91/SMITH.PA1").c_str(), &a), 0);
  ASSERT_EQ(::stat((c + "/PA91/SMITH.BKI").c_str(), &b), 0);
  // The same inode number means one file with two names: the backup was made without copying.
  EXPECT_EQ(a.st_ino, b.st_ino);
  // Unlike rename, link does not replace an existing target.
  EXPECT_EQ(disk.link("SMITH.PA1", "SMITH.BKI"), -platform::kErrAccessDenied);  // exists
  EXPECT_EQ(disk.link("NONE.PA1", "NONE.BKI"), -platform::kErrFileNotFound);
  EXPECT_EQ(disk.link("SMITH.PA1", "D:\\SMITH.BKI"), -platform::kErrNotSameDevice);
  EXPECT_EQ(read_file(c + "/PA91/SMITH.PA1"), "the return");
}

TEST_F(DiskTest, LinkFallsBackToAFlushedCopyWhereLinksFail) {
  write_file(c + "/PA91/SMITH.PA1", std::string(40000, 'r'));
  ::chmod((c + "/PA91/SMITH.PA1").c_str(), 0640);
  // Host errors that mean a hard link cannot be made here. For each of them the call still
  // succeeds, by copying.
  for (int no_link : {EPERM, EXDEV, EMLINK, EOPNOTSUPP}) {
    std::vector<DiskOp> asked;
    // The hook is asked before each host operation. A non-zero answer makes that operation fail
    // with this errno, and 0 lets it go on.
    disk.set_fault_hook([&](DiskOp op, const std::string&) {
      asked.push_back(op);
      return op == DiskOp::link ? no_link : 0;
    });
    EXPECT_EQ(disk.link("SMITH.PA1", "SMITH.BKI"), 0) << no_link;
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat((c + "/PA91/SMITH.PA1").c_str(), &a), 0);
    ASSERT_EQ(::stat((c + "/PA91/SMITH.BKI").c_str(), &b), 0);
    // Different inodes prove a real copy. It also has to take over the permissions, 0640, and to
    // have asked for a flush before the call reports success.
    EXPECT_NE(a.st_ino, b.st_ino) << no_link;
    EXPECT_EQ(b.st_mode & 0777, 0640u);
    EXPECT_EQ(read_file(c + "/PA91/SMITH.BKI"), std::string(40000, 'r'));
    EXPECT_NE(std::find(asked.begin(), asked.end(), DiskOp::flush), asked.end());
    fs::remove(c + "/PA91/SMITH.BKI");
  }
  // A copy that fails leaves no partial backup behind.
  for (int fault : {ENOSPC, EIO}) {
    critical.clear();
    disk.set_fault_hook([&](DiskOp op, const std::string&) {
      // EXDEV on the link forces the copy, and then the copy's write fails.
      return op == DiskOp::link ? EXDEV : op == DiskOp::write ? fault : 0;
    });
    EXPECT_LT(disk.link("SMITH.PA1", "SMITH.BKI"), 0) << fault;
    EXPECT_FALSE(file_exists(c + "/PA91/SMITH.BKI")) << fault;
    // A full disk is an ordinary error and leaves the list empty, while EIO is a critical one and
    // must be reported.
    EXPECT_EQ(critical.empty(), fault == ENOSPC) << fault;
  }
  // The hook refers to loop variables that are gone by now, so it is taken away before the disk is
  // used again.
  disk.set_fault_hook(nullptr);
  EXPECT_EQ(read_file(c + "/PA91/SMITH.PA1"), std::string(40000, 'r'));
}

// Every kind of operation failed through the hook with ENOSPC and with EIO: the result
// and critical error each gives, and that nothing on disk changed.
TEST_F(DiskTest, FaultHookFailsEachOperationAsTheHostWould) {
  using platform::kCritGeneralFailure;
  using platform::kCritReadFault;
  using platform::kCritWriteFault;
  const int kDenied = -platform::kErrAccessDenied, kCrit = -platform::kErrCritical;
  // What a full disk gives depends on the operation. A write reports 0 bytes written and nothing
  // critical, but at flush or close the program already believes its data is stored, so there
  // ENOSPC is a critical write fault. Opening, creating or renaming gives plain access denied.
  struct Case {
    DiskOp op;
    int error;
    int result;
    int critical;  // -1: none
  } cases[] = {
      {DiskOp::open, ENOSPC, kDenied, -1},
      {DiskOp::open, EIO, kCrit, kCritGeneralFailure},
      {DiskOp::open, ENOENT, -platform::kErrFileNotFound, -1},
      {DiskOp::create, ENOSPC, kDenied, -1},
      {DiskOp::create, EIO, kCrit, kCritGeneralFailure},
      {DiskOp::create, EROFS, kCrit, platform::kCritWriteProtect},
      {DiskOp::read, ENOSPC, kDenied, -1},
      {DiskOp::read, EIO, kCrit, kCritReadFault},
      {DiskOp::write, ENOSPC, 0, -1},  // a full disk: nothing written, as DOS says it
      {DiskOp::write, EIO, kCrit, kCritWriteFault},
      {DiskOp::seek, EIO, kCrit, kCritGeneralFailure},
      {DiskOp::flush, ENOSPC, kCrit, kCritWriteFault},
      {DiskOp::flush, EIO, kCrit, kCritWriteFault},
      {DiskOp::close, ENOSPC, kCrit, kCritWriteFault},
      {DiskOp::close, EIO, kCrit, kCritWriteFault},
      {DiskOp::remove, ENOSPC, kDenied, -1},
      {DiskOp::remove, EIO, kCrit, kCritGeneralFailure},
      {DiskOp::rename, ENOSPC, kDenied, -1},
      {DiskOp::rename, EIO, kCrit, kCritGeneralFailure},
      {DiskOp::link, ENOSPC, kDenied, -1},
      {DiskOp::link, EIO, kCrit, kCritGeneralFailure},
      {DiskOp::find, EIO, kCrit, kCritGeneralFailure},
      {DiskOp::make_directory, ENOSPC, kDenied, -1},
      {DiskOp::query, EIO, kCrit, kCritGeneralFailure},
  };
  const std::string file = c + "/PA91/SMITH.PA1";
  for (const auto& t : cases) {
    // Every round starts from the same files, whatever the round before left behind.
    write_file(file, "old");
    fs::remove(c + "/PA91/SMITH.BKI");
    fs::remove(c + "/PA91/NEW.PA1");
    fs::remove(c + "/PA91/MADE");
    critical.clear();
    int armed = 0;
    std::string asked_path;
    disk.set_fault_hook([&](DiskOp op, const std::string& path) {
      // Until armed is set the hook lets everything through. Otherwise the row for open would
      // already fail at the opening of the handle below, which is only preparation.
      if (op != t.op || armed == 0) return 0;
      asked_path = path;
      return t.error;
    });
    // Handle operations get an open handle first.
    const int h = disk.open("C:\\PA91\\SMITH.PA1", OpenMode::read_write);
    ASSERT_GT(h, 0);
    armed = 1;
    char buf[4];
    int result = 0;
    switch (t.op) {
      case DiskOp::open:
        result = disk.open("C:\\PA91\\SMITH.PA1", OpenMode::read);
        break;
      case DiskOp::create:
        result = disk.create("C:\\PA91\\SMITH.PA1");
        break;
      case DiskOp::read:
        result = disk.read(h, buf, 3);
        break;
      case DiskOp::write:
        result = disk.write(h, "new", 3);
        break;
      case DiskOp::seek:
        result = disk.seek(h, 1, 0);
        break;
      case DiskOp::flush:
        result = disk.flush(h);
        break;
      case DiskOp::close:
        result = disk.close(h);
        EXPECT_EQ(disk.close(h), -platform::kErrInvalidHandle);  // freed all the same
        break;
      case DiskOp::remove:
        result = disk.remove("C:\\PA91\\SMITH.PA1");
        break;
      case DiskOp::rename:
        result = disk.rename("C:\\PA91\\SMITH.PA1", "C:\\PA91\\NEW.PA1");
        break;
      case DiskOp::link:
        result = disk.link("C:\\PA91\\SMITH.PA1", "C:\\PA91\\SMITH.BKI");
        break;
      case DiskOp::find: {
        FindData f;
        result = disk.find_first("C:\\PA91\\*.PA1", 0, f);
        break;
      }
      case DiskOp::make_directory:
        result = disk.make_directory("C:\\PA91\\MADE");
        break;
      case DiskOp::query:
        result = disk.attributes("C:\\PA91\\SMITH.PA1");
        break;
    }
    // Disarmed before the clean-up, so that closing the handles does not fail too and add a second
    // critical code.
    armed = 0;
    disk.close_all();
    const auto what = ::testing::Message() << static_cast<int>(t.op) << " errno " << t.error;
    EXPECT_EQ(result, t.result) << what;
    EXPECT_EQ(critical, t.critical < 0 ? std::vector<int>{} : std::vector<int>{t.critical}) << what;
    // This matters most for create: a create that fails must not have emptied the existing file
    // first.
    EXPECT_EQ(read_file(file), "old") << what;
    EXPECT_FALSE(file_exists(c + "/PA91/SMITH.BKI")) << what;
    EXPECT_FALSE(file_exists(c + "/PA91/NEW.PA1")) << what;
    EXPECT_FALSE(file_exists(c + "/PA91/MADE")) << what;
    // The hook is given the full DOS path and not the host one. Operations on a handle give the
    // path it was opened by, rename and link give the source, and a search gives its pattern.
    EXPECT_EQ(asked_path, t.op == DiskOp::find             ? "C:\\PA91\\*.PA1"
                          : t.op == DiskOp::make_directory ? "C:\\PA91\\MADE"
                                                           : "C:\\PA91\\SMITH.PA1")
        << what;
  }
}

TEST_F(DiskTest, FlushDirectoryOfAnEntry) {
  // The path names an entry, and it is the folder holding it that is flushed. That folder has to
  // exist, as the last check shows.
  EXPECT_EQ(disk.flush_directory("C:\\PA91\\SMITH.PA1"), 0);  // need not exist yet
  EXPECT_EQ(disk.flush_directory("C:\\PA91\\"), 0);
  EXPECT_EQ(disk.flush_directory("C:\\NOPE\\X"), -platform::kErrPathNotFound);
}

// A second Disk on the same folders stands for another program on the host.
TEST_F(DiskTest, AFolderLockShutsOutEveryOtherHolderUntilReleased) {
  Disk other;
  other.mount('C', c);
  const int held = disk.lock_directory("C:\\PA91\\SMITH.PA1", 0);
  // A token of 0 is valid, so success is tested as not negative, unlike file handles, which are
  // above 0.
  ASSERT_GE(held, 0);
  // Any entry of the folder, by any spelling, names the one folder, held.
  ASSERT_EQ(other.change_directory("C:\\PA91"), 0);
  for (const char* path : {"C:\\PA91\\OTHER.PA1", "c:\\pa91\\smith.pa1", "OTHER.PA1"})
    EXPECT_EQ(other.lock_directory(path, 0), -platform::kErrSharingViolation) << path;
  // Passing 30 in place of 0 still ends in a refusal, because the lock is held the whole time.
  EXPECT_EQ(other.lock_directory("C:\\PA91\\X", 30), -platform::kErrSharingViolation);
  const int beside = other.lock_directory("C:\\FED91\\X", 0);  // another folder is free
  EXPECT_GE(beside, 0);
  other.release(beside);
  EXPECT_EQ(other.lock_directory("C:\\NOPE\\X", 0), -platform::kErrPathNotFound);

  disk.release(held);
  const int taken = other.lock_directory("C:\\PA91\\X", 0);
  EXPECT_GE(taken, 0);
  // The lock works in both directions: the Disk that held it first is now the one refused.
  EXPECT_EQ(disk.lock_directory("C:\\PA91\\X", 0), -platform::kErrSharingViolation);
  other.release(taken);
  disk.release(-1);  // a failed lock's token is ignored
}

TEST_F(DiskTest, ALockFileIsPrivateExclusiveAndGoesWithItsRemoval) {
  Disk other;
  other.mount('C', c);
  const int held = disk.lock_file("C:\\PA91\\TEMP!.LCK");
  ASSERT_GE(held, 0);
  struct stat st {};
  ASSERT_EQ(::stat((c + "/PA91/TEMP!.LCK").c_str(), &st), 0);
  // Mode 0600 lets only the owner open the lock file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The same file by another spelling; the holder itself is refused a second time.
  EXPECT_EQ(other.lock_file("c:\\pa91\\temp!.lck"), -platform::kErrSharingViolation);
  EXPECT_EQ(disk.lock_file("C:\\PA91\\TEMP!.LCK"), -platform::kErrSharingViolation);
  EXPECT_EQ(other.lock_file("C:\\"), -platform::kErrAccessDenied);
  EXPECT_EQ(other.lock_file("C:\\NOPE\\TEMP!.LCK"), -platform::kErrPathNotFound);

  disk.remove_lock_file("C:\\PA91\\TEMP!.LCK", held);
  EXPECT_FALSE(file_exists(c + "/PA91/TEMP!.LCK"));
  // The removal also gave up the lock, so the next holder gets in at once and makes the file anew.
  const int taken = other.lock_file("C:\\PA91\\TEMP!.LCK");
  EXPECT_GE(taken, 0);
  EXPECT_TRUE(file_exists(c + "/PA91/TEMP!.LCK"));
  other.release(taken);  // released, not removed: the next holder reuses the file
  EXPECT_TRUE(file_exists(c + "/PA91/TEMP!.LCK"));
  const int again = disk.lock_file("C:\\PA91\\TEMP!.LCK");
  EXPECT_GE(again, 0);
  disk.remove_lock_file("C:\\PA91\\TEMP!.LCK", again);
  disk.remove_lock_file("C:\\PA91\\DE91.OPT", -1);  // no token: nothing is removed
  EXPECT_TRUE(file_exists(c + "/PA91/de91.opt"));

  // A link planted at the name is never followed to lock (or create) its target.
  fs::create_symlink(c + "/FED91/FED91.OPT", c + "/PA91/TEMP!.LCK");
  EXPECT_EQ(disk.lock_file("C:\\PA91\\TEMP!.LCK"), -platform::kErrAccessDenied);
  fs::create_symlink(c + "/FED91/NEW.LCK", c + "/PA91/NEW.LCK");
  EXPECT_EQ(disk.lock_file("C:\\PA91\\NEW.LCK"), -platform::kErrAccessDenied);
  // The link pointed to a file that did not exist. Following it would have created that file in
  // another folder.
  EXPECT_FALSE(file_exists(c + "/FED91/NEW.LCK"));
}

TEST_F(DiskTest, AKeptOpenFileIsKnownByItsIdentity) {
  write_file(c + "/PA91/WORK.TMP", "work");
  write_file(c + "/PA91/OTHER.TMP", "other");
  int h = disk.open("C:\\PA91\\WORK.TMP", OpenMode::read);
  ASSERT_GE(h, 0);
  // The token is separate from the handle. It keeps the file open on the host after the handle is
  // closed below, and is given back with release.
  const int kept = disk.keep_open(h);
  ASSERT_GE(kept, 0);
  EXPECT_TRUE(disk.same_file(h, kept));
  EXPECT_EQ(disk.close(h), 0);
  EXPECT_FALSE(disk.same_file(h, kept)) << "a closed handle names no file";

  // The kept file holds its identity: a file put at its name later is another one.
  ASSERT_EQ(disk.rename("C:\\PA91\\OTHER.TMP", "C:\\PA91\\WORK.TMP"), 0);
  h = disk.open("C:\\PA91\\WORK.TMP", OpenMode::read);
  ASSERT_GE(h, 0);
  EXPECT_FALSE(disk.same_file(h, kept));
  EXPECT_FALSE(disk.same_file(h, -1));
  const int second = disk.keep_open(h);
  EXPECT_TRUE(disk.same_file(h, second));
  EXPECT_EQ(disk.close(h), 0);
  disk.release(second);
  disk.release(kept);
  // This handle was closed above, so there is no open file left to keep.
  EXPECT_EQ(disk.keep_open(h), -platform::kErrInvalidHandle);
  EXPECT_EQ(disk.keep_open(99), -platform::kErrInvalidHandle);
}

}  // namespace

namespace {

TEST_F(DiskTest, RecordsTheDataFilesThatCouldNotBeReadSinceTheLastGoodOne) {
  // Relative names are recorded by their full DOS path and the host path they name;
  // the same failure twice is kept once; a good read clears the record.
  disk.note_data_file_problem("PASCRN1.S91", -platform::kErrFileNotFound);
  disk.note_data_file_problem("C:\\FED91\\PASCRN1.S91", -platform::kErrFileNotFound);
  disk.note_data_file_problem("pascrn1.s91", -platform::kErrFileNotFound);
  auto problems = disk.data_file_problems();
  // Three notes make two entries: "pascrn1.s91" resolves to the same path in the current directory
  // as the first note, with the same error.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].dos_path, "C:\\PA91\\PASCRN1.S91");
  EXPECT_EQ(problems[0].host_path, c + "/PA91/PASCRN1.S91");
  // Errors are passed in negated, as the disk calls return them, and are stored as positive codes.
  EXPECT_EQ(problems[0].error, platform::kErrFileNotFound);
  EXPECT_EQ(problems[1].dos_path, "C:\\FED91\\PASCRN1.S91");
  // A file on a folder that is not there has no host path to name.
  disk.note_data_file_problem("C:\\NOWHERE\\DE91.S91", -platform::kErrPathNotFound);
  EXPECT_EQ(disk.data_file_problems().back().dos_path, "C:\\NOWHERE\\DE91.S91");
  EXPECT_EQ(disk.data_file_problems().back().host_path, "");
  // Only the last few are kept.
  for (const char* name : {"A.S91", "B.S91", "C.S91", "D.S91", "E.S91"})
    disk.note_data_file_problem(name, 0);
  problems = disk.data_file_problems();
  // Eight different problems were noted by now and four are kept. A.S91 has dropped out with the
  // older ones, so the list begins at B.S91.
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems.front().dos_path, "C:\\PA91\\B.S91");
  EXPECT_EQ(problems.back().dos_path, "C:\\PA91\\E.S91");
  disk.note_data_file_read();
  EXPECT_TRUE(disk.data_file_problems().empty());
}

TEST(DataFileProblem, TheNoteSaysWhichFileWhereAndWhy) {
  // The error is the positive code as it is stored, and 0 means that the file could be read but
  // its content was bad. An empty host path leaves out the brackets, and a code without a wording
  // of its own, such as too many open files, gets the general one.
  struct Case {
    int error;
    const char* host;
    const char* line;
  };
  const Case cases[] = {
      {platform::kErrFileNotFound, "/h/PA91/DE91.S91",
       "pa91: cannot read the data file C:\\PA91\\DE91.S91 (/h/PA91/DE91.S91): it is missing"},
      {0, "/h/PA91/DE91.S91",
       "pa91: cannot read the data file C:\\PA91\\DE91.S91 (/h/PA91/DE91.S91): it is damaged"},
      {platform::kErrPathNotFound, "",
       "pa91: cannot read the data file C:\\PA91\\DE91.S91: its folder is missing"},
      {platform::kErrAccessDenied, "/h/PA91/DE91.S91",
       "pa91: cannot read the data file C:\\PA91\\DE91.S91 (/h/PA91/DE91.S91): it may not be "
       "read (permissions)"},
      {platform::kErrCritical, "/h/PA91/DE91.S91",
       "pa91: cannot read the data file C:\\PA91\\DE91.S91 (/h/PA91/DE91.S91): the disk "
       "reported an error"},
      {platform::kErrTooManyOpen, "/h/PA91/DE91.S91",
       "pa91: cannot read the data file C:\\PA91\\DE91.S91 (/h/PA91/DE91.S91): it cannot be "
       "read"},
  };
  for (const Case& c : cases) {
    const platform::DataFileProblem problem{"C:\\PA91\\DE91.S91", c.host, c.error};
    EXPECT_EQ(platform::describe_data_file_problem(problem), c.line) << c.error;
  }
}

}  // namespace
