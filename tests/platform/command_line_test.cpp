/*
 * Checks two steps of start-up: turning program arguments into a CommandLine, and turning a
 * CommandLine into the installed machine. The parsing tests feed short argument lists through one
 * helper that hands back the result, the options and the message together. The machine tests run
 * in a fixture because they change state of the whole process, the working directory and the
 * machine that platform::machine() returns, and both are put back after each test. They choose the
 * working directory before calling set_up_machine, because the current DOS drive and directory are
 * derived from it.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/test_support.h"

namespace {

using platform::CommandLine;

struct Parsed {
  bool ok;
  CommandLine line;
  std::string error;
};

// The list is taken by value so that a program name can go in front: the parser passes over the
// first entry, and without the name the first real argument would be lost. The array has no null
// pointer after its last entry, unlike main's argv, so the parser has to stop at the count.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "pa91");
  Parsed p;
  p.ok = platform::parse_command_line(static_cast<int>(args.size()), args.data(), p.line, p.error);
  return p;
}

TEST(CommandLine, ParsesEveryOption) {
  const Parsed p =
      parse({"--drive=d:/home/me/taxes", "--lpt=2:|lp -o raw", "--mono", "--script=keys.txt",
             "--drive=A:/mnt/floppy", "--lpt=1:/dev/usb/lp0", "2", "ignored"});
  ASSERT_TRUE(p.ok) << p.error;
  // The two --drive options stand apart in the argument list, so this shows that repeats add up in
  // the order given, and that a lower-case d is stored as D.
  ASSERT_EQ(p.line.drives.size(), 2u);
  EXPECT_EQ(p.line.drives[0].letter, 'D');
  EXPECT_EQ(p.line.drives[0].host_dir, "/home/me/taxes");
  EXPECT_EQ(p.line.drives[1].letter, 'A');
  ASSERT_EQ(p.line.printers.size(), 2u);
  EXPECT_EQ(p.line.printers[0].port, 2);
  EXPECT_EQ(p.line.printers[0].target, "|lp -o raw");
  EXPECT_EQ(p.line.printers[1].port, 1);
  EXPECT_TRUE(p.line.mono);
  EXPECT_EQ(p.line.script, "keys.txt");
  EXPECT_FALSE(p.line.help);
  EXPECT_TRUE(p.line.has_start_argument);
  EXPECT_EQ(p.line.start_argument, "2");  // the first non-option argument
}

// How long a port's command may be waited for: 60 seconds unless given, 0 for none.
TEST(CommandLine, PortTimeout) {
  EXPECT_EQ(parse({}).line.lpt_timeout_seconds, 60);
  // 86400 is the largest value taken; the malformed options below include 86401, one past it.
  const std::pair<const char*, int> cases[] = {
      {"--lpt-timeout=5", 5}, {"--lpt-timeout=0", 0}, {"--lpt-timeout=86400", 86400}};
  for (const auto& [arg, seconds] : cases) {
    const Parsed p = parse({arg});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.line.lpt_timeout_seconds, seconds) << arg;
  }
}

// A start argument is reported by its own flag because an empty one still counts: "" gives
// has_start_argument true with an empty text. A lone "-" is an ordinary argument, and after "--"
// even "--help" is one, so help stays false there.
TEST(CommandLine, StartArgumentAndFlags) {
  struct Case {
    std::vector<const char*> args;
    bool has_start;
    std::string start;
    bool help, version, mono;
  } cases[] = {
      {{}, false, "", false, false, false},
      {{"x"}, true, "x", false, false, false},
      {{"--help"}, false, "", true, false, false},
      {{"--version", "5"}, true, "5", false, true, false},
      {{"1", "--mono"}, true, "1", false, false, true},  // options after it still count
      {{"-"}, true, "-", false, false, false},
      {{"--", "--help"}, true, "--help", false, false, false},
      {{""}, true, "", false, false, false},
  };
  for (const auto& t : cases) {
    const Parsed p = parse(t.args);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.line.has_start_argument, t.has_start);
    EXPECT_EQ(p.line.start_argument, t.start);
    EXPECT_EQ(p.line.help, t.help);
    EXPECT_EQ(p.line.version, t.version);
    EXPECT_EQ(p.line.mono, t.mono);
  }
}

TEST(CommandLine, NoMouse) {
  EXPECT_FALSE(parse({}).line.no_mouse);
  const Parsed p = parse({"--no-mouse", "1"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.line.no_mouse);
  // The option takes no value, so the "1" after it is still the start argument.
  EXPECT_EQ(p.line.start_argument, "1");
}

TEST(CommandLine, MalformedOptionsAreRefusedWithAMessage) {
  // The message has to contain the text in mentions, so the user can tell which option was
  // refused. "--drives=C:/x" shows that a longer name is not taken for --drive, and 99999999999
  // does not fit in 32 bits, so it has to be refused and not cut down to some smaller number.
  struct Case {
    const char* arg;
    const char* mentions;
  } cases[] = {
      {"--colour", "--colour"},
      {"-x", "-x"},
      {"--drive", "--drive"},
      {"--drive=", "--drive"},
      {"--drive=C", "--drive"},
      {"--drive=C:", "--drive"},
      {"--drive=1:/x", "--drive"},
      {"--drive=CD/x", "--drive"},
      {"--lpt=5:/x", "--lpt"},
      {"--lpt=0:/x", "--lpt"},
      {"--lpt=1:", "--lpt"},
      {"--lpt=1/x", "--lpt"},
      {"--lpt", "--lpt"},
      {"--script=", "--script"},
      {"--script", "--script"},
      {"--mono=yes", "--mono"},
      {"--no-mouse=1", "--no-mouse"},
      {"--help=1", "--help"},
      {"--drives=C:/x", "--drives"},
      {"--lpt-timeout", "--lpt-timeout"},
      {"--lpt-timeout=", "--lpt-timeout"},
      {"--lpt-timeout=-1", "--lpt-timeout"},
      {"--lpt-timeout=1.5", "--lpt-timeout"},
      {"--lpt-timeout=86401", "--lpt-timeout"},
      {"--lpt-timeout=99999999999", "--lpt-timeout"},
  };
  for (const auto& t : cases) {
    const Parsed p = parse({t.arg});
    EXPECT_FALSE(p.ok) << t.arg;
    EXPECT_NE(p.error.find(t.mentions), std::string::npos) << t.arg << ": " << p.error;
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = platform::usage_text();
  for (const char* option : {"--drive=L:DIR", "--lpt=N:TARGET", "--lpt-timeout=S", "--mono",
                             "--no-mouse", "--script=FILE", "--help", "--version", "startkey"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(platform::version_text().back(), '\n');
}

// set_up_machine installs the machine: drive C: around the running binary's folder.
class MachineSetUp : public ::testing::Test {
 protected:
  // Finds the running binary through /proc/self/exe, so the tests hold wherever it was built. Its
  // folder is program_dir, and the folder above that is the one expected as drive C:.
  void SetUp() override {
    char buf[PATH_MAX];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    saved_cwd = buf;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    program_dir = std::filesystem::path(exe).parent_path().string();
    root = std::filesystem::path(program_dir).parent_path().string();
    test_support::write_file(tmp.file("keys.txt"), "# nothing to press\n");
  }
  // The working directory goes back first, because a test may have left it inside tmp, which is
  // deleted after this returns. A fresh Machine then replaces the test's own, so its drives and
  // printers do not reach later tests.
  void TearDown() override {
    ASSERT_EQ(::chdir(saved_cwd.c_str()), 0);
    platform::install_machine(std::make_unique<platform::Machine>());
  }

  test_support::TempDir tmp;
  std::string saved_cwd, program_dir, root;
};

TEST_F(MachineSetUp, DefaultDriveImageAroundTheProgram) {
  ASSERT_EQ(::chdir(program_dir.c_str()), 0);
  CommandLine line;
  line.script = tmp.file("keys.txt");
  std::string error;
  ASSERT_TRUE(platform::set_up_machine(line, error)) << error;
  auto& m = platform::machine();
  ASSERT_NE(m.console, nullptr);
  ASSERT_TRUE(m.disk.mounted('C'));
  // The mount point has its symbolic links resolved, so the expected path is resolved too before
  // the two are compared.
  EXPECT_EQ(*m.disk.mount_point('C'), std::filesystem::weakly_canonical(root).string());
  EXPECT_TRUE(m.clock.fixed());
  // The host working directory (the program's folder) is the current DOS directory,
  // and the program's own path names its folder on C:. A folder without an 8.3 name
  // (the test binary may live in one) leaves C:\ current and the bare program name.
  std::string expected_dir;
  // Whether the build folder has an 8.3 name depends on where the tests were built. Both outcomes
  // are valid, so the answer picks which set of checks applies.
  const bool named = m.disk.dos_path(program_dir, expected_dir);
  std::string dir;
  // Drives count from 0 for A: here, so 2 is C:. current_directory on the next line counts
  // differently: 0 stands for the current drive.
  EXPECT_EQ(m.disk.current_drive(), 2);
  EXPECT_EQ(m.disk.current_directory(0, dir), 0);
  const std::string own = platform::program_dos_path();
  if (named) {
    EXPECT_EQ(expected_dir.rfind("C:\\", 0), 0u) << expected_dir;
    // The directory comes back without drive or leading backslash, so "C:\" is put in front before
    // comparing it with the full path.
    EXPECT_EQ("C:\\" + dir, expected_dir);
    EXPECT_EQ(own.rfind(expected_dir + "\\", 0), 0u) << own;
  } else {
    EXPECT_EQ(dir, "");
    EXPECT_EQ(own.find('\\'), std::string::npos) << own;
  }
  EXPECT_FALSE(own.empty());
  EXPECT_EQ(m.printer.target(1), program_dir + "/LPT1.PRN");
  EXPECT_EQ(m.printer.target(4), program_dir + "/LPT4.PRN");
}

TEST_F(MachineSetUp, OptionsMountDrivesAndSetPrinters) {
  const std::string data = tmp.file("taxes");
  std::filesystem::create_directories(data + "/RETURNS");
  ASSERT_EQ(::chdir((data + "/RETURNS").c_str()), 0);
  CommandLine line;
  line.script = tmp.file("keys.txt");
  line.drives.push_back({'D', data});
  line.printers.push_back({2, "|lp -o raw"});
  std::string error;
  ASSERT_TRUE(platform::set_up_machine(line, error)) << error;
  auto& m = platform::machine();
  EXPECT_TRUE(m.disk.mounted('C'));
  EXPECT_TRUE(m.disk.mounted('D'));
  EXPECT_EQ(m.disk.current_drive(), 3);  // the working directory lies on D:
  std::string dir;
  m.disk.current_directory(0, dir);
  EXPECT_EQ(dir, "RETURNS");
  EXPECT_EQ(m.printer.target(2), "|lp -o raw");
  EXPECT_EQ(m.printer.target(1), program_dir + "/LPT1.PRN");

  // A working directory on no drive leaves C:\ current.
  ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
  // Without D: the working directory chosen above lies on no drive. The machine is asked for again
  // after this second set-up, because m was taken from the first one.
  line.drives.clear();
  ASSERT_TRUE(platform::set_up_machine(line, error)) << error;
  EXPECT_EQ(platform::machine().disk.current_drive(), 2);
  platform::machine().disk.current_directory(0, dir);
  EXPECT_EQ(dir, "");
}

TEST_F(MachineSetUp, UnreadableScriptIsAnError) {
  CommandLine line;
  line.script = tmp.file("missing.txt");
  std::string error;
  EXPECT_FALSE(platform::set_up_machine(line, error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
}

// A folder is no key script, and a script is read only up to a sane size: a device
// that never ends (/dev/zero) or a huge file is refused with a message, never read
// without limit.
TEST_F(MachineSetUp, AFolderOrAnEndlessScriptIsRefused) {
  std::filesystem::create_directories(tmp.file("folder"));
  const std::string huge = tmp.file("huge.txt");
  test_support::write_file(huge, "");
  std::filesystem::resize_file(huge, 64u << 20);  // sparse: no disk taken
  // The message must name both the path and the reason. The endless device and the 64 MiB file
  // meet the same size limit, so they share one reason.
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {tmp.file("folder"), "is a folder"}, {"/dev/zero", "larger than"}, {huge, "larger than"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CommandLine line;
    line.script = c.path;
    std::string error;
    EXPECT_FALSE(platform::set_up_machine(line, error));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
