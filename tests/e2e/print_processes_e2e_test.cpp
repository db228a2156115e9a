// Printing as processes meet it: two programs printing one return to file at once, a
// file-size limit, a printer port's command that does not end (Esc, the time limit, a
// signal to the program), a command or renderer that fails, and a job of several
// returns to one PDF. The real program runs headless; where a test must send it a
// signal or set a limit it is started here, without a shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/print_model.h"
#include "support/key_script.h"
#include "support/program_image.h"

namespace {

using e2e::ProgramImage;
using e2e::Script;
using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// A safety net only: a program that should have ended long before is killed.
constexpr auto kSafety = std::chrono::seconds(60);

// The program started with the key script and arguments; standard output and error go
// to files of `dir`. With `file_limit` >= 0 the program may write no file larger
// (RLIMIT_FSIZE).
pid_t start_program(const ProgramImage& image, const std::string& script,
                    const std::vector<std::string>& args, const TempDir& dir,
                    const std::string& tag, long file_limit = -1) {
  const std::string keys = dir.file(tag + ".keys");
  write_file(keys, script);
  std::vector<std::string> words = {image.binary(), "--script=" + keys};
  words.insert(words.end(), args.begin(), args.end());
  const std::string out = dir.file(tag + ".out"), err = dir.file(tag + ".err");
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (file_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(file_limit), static_cast<rlim_t>(file_limit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  const int in = ::open("/dev/null", O_RDONLY);
  const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(in, 0);
  ::dup2(o, 1);
  ::dup2(e, 2);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// The program's exit status; -1 when it had to be killed (the safety net).
int wait_program(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + kSafety;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits (the safety net only) until the file exists.
bool appears(const std::string& path) {
  const auto until = std::chrono::steady_clock::now() + kSafety;
  while (!file_exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Whether the process of the pid written in the file is still there.
bool still_running(const std::string& pid_file) {
  return test_support::process_running(std::atoi(read_file(pid_file).c_str()));
}

// Main menu "2", the first return, the print options (Draft or Data Only, to the
// .LDT file or to the port), every form.
Script& print_first(Script& s, char mode, char to_file) {
  s.type("2").key("Enter").type("2");
  s.type(std::string{mode, mode, 'N', '1', 'Y', to_file, 'N'}).key("Tab", 2).type("N").key("Esc");
  return s.type("3");
}

std::string row24(const std::string& screen) {
  std::string row = e2e::cols(screen, 24, 3, 51);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

class PrintProcesses : public ::testing::Test {
 protected:
  void SetUp() override { write_file(image_.home() + "/FULL.PA1", print_model::full_return().pa1); }
  std::string home(const std::string& name) const { return image_.home() + "/" + name; }
  ProgramImage image_;
  TempDir dir_;
};

// Two programs (each with its own drive, so each its own work folder) print one
// return of a shared folder to file, twenty times each and at the same time, one in
// Draft and one in Data Only. The .LDT file is always one of the two printouts whole,
// and each program says it printed.
TEST_F(PrintProcesses, TwoProgramsPrintingOneReturnToFileAtOnce) {
  ProgramImage other;
  const std::string shared = dir_.path() + "/SHARED";
  std::filesystem::create_directories(shared);
  write_file(shared + "/FULL.PA1", print_model::full_return().pa1);
  const auto script = [](char mode, int times) {
    Script s;
    // Setup: the tax returns' folder is the shared drive R:.
    s.type("4").type("1").key("Ctrl-End").type("R:\\").key("Esc").key("Esc");
    for (int i = 0; i < times; ++i) print_first(s, mode, 'Y');
    return s.screen().type("Q").text;
  };
  const std::vector<std::string> args = {"--drive=R:" + shared};
  // Each printout alone first.
  ASSERT_EQ(wait_program(start_program(image_, script('1', 1), args, dir_, "draft")), 0);
  const std::string draft = read_file(shared + "/FULL.LDT");
  ASSERT_EQ(wait_program(start_program(other, script('2', 1), args, dir_, "data")), 0);
  const std::string data = read_file(shared + "/FULL.LDT");
  ASSERT_FALSE(draft.empty());
  ASSERT_NE(draft, data);

  const pid_t a = start_program(image_, script('1', 20), args, dir_, "a");
  const pid_t b = start_program(other, script('2', 20), args, dir_, "b");
  EXPECT_EQ(wait_program(a), 0);
  EXPECT_EQ(wait_program(b), 0);
  const std::string after = read_file(shared + "/FULL.LDT");
  EXPECT_TRUE(after == draft || after == data) << after.size();
  for (const char* tag : {"a", "b"}) {
    const std::string screen =
        e2e::screens_of(read_file(dir_.file(std::string(tag) + ".out"))).at(0);
    EXPECT_EQ(row24(screen).rfind("Printed FULL: ", 0), 0u) << tag << "\n" << screen;
  }
  EXPECT_FALSE(file_exists(shared + "/FULL.LD$"));
  EXPECT_EQ(
      std::filesystem::status(shared + "/FULL.LDT").permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A file-size limit smaller than the printout: the program is not killed; the printout
// counts as not written (a full disk), the earlier .LDT stays whole, and quitting
// removes the work file and its lock as always.
TEST_F(PrintProcesses, FileSizeLimitIsAFullDisk) {
  write_file(home("FULL.LDT"), "the printout before");
  Script s;
  print_first(s, '1', 'Y').screen().type("Q");
  const pid_t pid = start_program(image_, s.text, {}, dir_, "limited", 40000);
  EXPECT_EQ(wait_program(pid), 0) << read_file(dir_.file("limited.err"));
  const std::string screen = e2e::screens_of(read_file(dir_.file("limited.out"))).at(0);
  EXPECT_EQ(row24(screen), "Disk full: C:\\PA91\\FULL.LDT not replaced") << screen;
  EXPECT_EQ(read_file(home("FULL.LDT")), "the printout before");
  for (const char* left : {"FULL.LD$", "TEMP!.S91", "TEMP!.LCK"})
    EXPECT_FALSE(file_exists(home(left))) << left;
}

// The port's command that takes the printout and then does not end.
std::string endless_command(const TempDir& dir) {
  return "|echo $$ >'" + dir.file("command.pid") + "'; cat >/dev/null; exec sleep 300";
}

// Esc while the program waits for the port's command ends the command and the job,
// which is not printed; the keys typed meanwhile go nowhere (the Esc does not reach
// the main menu, which would quit).
TEST_F(PrintProcesses, EscWhileTheCommandRunsEndsItAndTheJob) {
  Script s;
  print_first(s, '1', 'N');
  s.text += "wait F4\nwait Esc\nwait Enter\n";
  s.screen().type("Q");
  const auto r = image_.run(s.text, "--lpt=1:'" + endless_command(dir_) + "'");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string menu = e2e::screens_of(r.out).at(0);
  EXPECT_NE(test_support::screen_line(menu, 1).find("MAIN MENU"), std::string::npos) << menu;
  EXPECT_EQ(row24(menu), "Stopped: printout to LPT1 not finished") << menu;
  // (the command may have been ended before it wrote its number)
  if (file_exists(dir_.file("command.pid"))) {
    EXPECT_FALSE(still_running(dir_.file("command.pid")));
  }
}

// A command still running when the time limit is reached is ended, and the job counts
// as not printed; so does a command that fails, and a renderer that fails.
TEST_F(PrintProcesses, CommandPastItsTimeLimitOrFailingIsNotPrinted) {
  const struct {
    std::string target, args, says;
  } cases[] = {
      {endless_command(dir_), "--lpt-timeout=1", "Timed out: printout to LPT1 not finished"},
      {"|cat >/dev/null; exit 3", "", "Not printed: printout to LPT1 not finished"},
      {"pdf:" + dir_.file("out.pdf"), "", "Not printed: printout to LPT1 not finished"},
  };
  // A renderer that reads the job and fails.
  std::filesystem::remove(home("pa91-print"));
  write_file(home("pa91-print"), "#!/bin/sh\ncat >/dev/null\nexit 1\n");
  ::chmod(home("pa91-print").c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Script s;
    print_first(s, '1', 'N').screen().key("Enter").screen().type("Q");
    const auto r = image_.run(s.text, "--lpt=1:'" + c.target + "' " + c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto screens = e2e::screens_of(r.out);
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(row24(screens[0]), "Printer not ready. Correct and press any key.") << screens[0];
    EXPECT_EQ(row24(screens[1]), c.says) << screens[1];
  }
  EXPECT_FALSE(still_running(dir_.file("command.pid")));
  EXPECT_FALSE(file_exists(dir_.file("out.pdf")));
}

// SIGTERM while the program waits for the port's command: the command is ended, then
// the program, at once, keeping the unsaved return as an ending signal always does.
TEST_F(PrintProcesses, SignalWhileTheCommandRunsEndsItThenTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(dir_.file("command.pid"));
    for (const auto& e : std::filesystem::directory_iterator(image_.home()))
      if (e.path().filename().string().rfind("SAVED", 0) == 0) std::filesystem::remove(e.path());
    Script s;
    s.new_return().type("JANE").key("F7");
    s.type("2").type("11N1YNN").key("Tab", 2).type("N").key("Esc").type("3");
    s.screen();
    const pid_t pid =
        start_program(image_, s.text, {"--lpt=1:" + endless_command(dir_)}, dir_, "signalled");
    ASSERT_TRUE(appears(dir_.file("command.pid")));
    ::kill(pid, sig);
    EXPECT_EQ(wait_program(pid), 0) << read_file(dir_.file("signalled.err"));
    EXPECT_FALSE(still_running(dir_.file("command.pid")));
    EXPECT_TRUE(file_exists(home("SAVED01.PA1")));
    EXPECT_FALSE(file_exists(home("TEMP!.S91")));
  }
}

// Every return of a job printed to one pdf: target goes into one PDF, in list order.
TEST_F(PrintProcesses, JobOfSeveralReturnsMakesOnePdf) {
  write_file(home("SECOND.PA1"), print_model::full_return().pa1);
  const std::string pdf = dir_.file("JOB.PDF");
  Script s;
  s.type("2").key("Space").key("Space").key("Enter").type("2");
  s.type("11N1YNN").key("Tab", 2).type("N").key("Esc").type("3").screen().type("Q");
  const auto r = image_.run(s.text, "--lpt=1:pdf:" + pdf);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(file_exists(pdf));
  const std::string info = dir_.file("info.txt");
  ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' >'" + info + "' 2>/dev/null").c_str()), 0);
  const std::string text = read_file(info);
  const size_t at = text.find("Pages:");
  ASSERT_NE(at, std::string::npos);
  // Each return prints its set of 18 pages.
  EXPECT_EQ(std::stoi(text.substr(at + 6)), 36);
  EXPECT_EQ(row24(e2e::screens_of(r.out).at(0)).rfind("Printed 2 returns: 36 pages to ", 0), 0u);
}

}  // namespace
