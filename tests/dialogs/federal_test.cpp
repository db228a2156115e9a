// The federal program screen and the hand-over, in-process on a started program.
// Starts that would replace the test process run in a child process; the federal
// program is a small script that records what it found.
#include "dialogs/federal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/options.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/work_file.h"
#include "frame/frame.h"
#include "platform/machine.h"
#include "program_data.h"
#include "screen/messages.h"
#include "support/fake_console.h"
#include "support/test_support.h"

namespace dialogs {
namespace {

using namespace frame;

namespace fs = std::filesystem;
using namespace screen_test;
using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr uint16_t kBiosCtrlEnd = scan(117);

// Remembers each message row 24 showed when the program looked for a key, with the
// text of row 11 (the directory line of the federal screen) at that moment.
class RecordingConsole : public FakeConsole {
 public:
  struct Seen {
    std::string message, row11;
  };
  std::vector<Seen> seen;
  void present(const uint8_t* cells, int row, int col, bool visible) override {
    FakeConsole::present(cells, row, col, visible);
    auto text = [cells](int r) {
      std::string line;
      for (int c = 0; c < platform::kScreenCols; ++c)
        line += static_cast<char>(cells[(r - 1) * 160 + c * 2]);
      return line;
    };
    std::string message = text(24);
    message.erase(message.find_last_not_of(' ') + 1);
    if (!message.empty()) seen.push_back({message, text(11)});
  }
};

std::string option_line(const std::string& file, char letter) {
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    if (file[at] == letter) return file.substr(at, end - at);
    at = end + 2;
  }
  return "";
}

// Runs body in a child process and returns its exit status (-1 when it did not exit).
int in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FederalProgram : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_data();
    test_support::make_drive_image(root_.path());
    fs::create_directories(root_.file("FED91"));
    auto machine = std::make_unique<platform::Machine>();
    auto recording = std::make_unique<RecordingConsole>();
    console_ = recording.get();
    machine->console = std::move(recording);
    machine->disk.mount('C', root_.path());
    machine->disk.set_current_drive(2);
    platform::install_machine(std::move(machine));
    start_up("C:\\PA91\\PA91");
    std::strcpy(config::options_state().options.FederalProgramDir, "C:\\FED91");
  }
  void TearDown() override { platform::install_machine(std::make_unique<platform::Machine>()); }

  // FED91.EXE in `dir` below the drive: a script that writes what it was given and
  // what it found into RECORD.TXT at the root, then exits with `status`.
  void install_script(const std::string& dir, int status = 0) {
    const std::string r = root_.path();
    const std::string path = root_.file(dir + "/FED91.EXE");
    write_file(path,
               "#!/bin/sh\n{\n  echo \"arg0=$0\"\n  echo \"argc=$#\"\n"
               "  test -f '" +
                   r +
                   "/PA91/DE91.OPT' && echo options=yes\n"
                   "  test -f '" +
                   r +
                   "/PA91/TEMP!.S91' && echo work=yes\n"
                   "  cp '" +
                   r + "/PA91/DE91.OPT' '" + r +
                   "/OPTSEEN.TXT'\n"
                   "} > '" +
                   r + "/RECORD.TXT'\nexit " + std::to_string(status) + "\n");
    chmod(path.c_str(), 0755);
  }
  std::string row24() const { return row_text(24, 3, 34); }

  TempDir root_;
  RecordingConsole* console_ = nullptr;
};

TEST_F(FederalProgram, MissingProgramGivesMessage17AfterTheOptionsWereSaved) {
  ASSERT_FALSE(file_exists(root_.file("PA91/DE91.OPT")));
  run_federal_program();
  EXPECT_EQ(row24(), "Quorva federal program not found");
  const std::string options = read_file(root_.file("PA91/DE91.OPT"));
  EXPECT_EQ(option_line(options, 'X'), "XC:\\FED91");
  EXPECT_EQ(console_->releases, 0) << "nothing to start: the terminal stays with us";
  EXPECT_NE(screen::screen_state().cursor_start & 0x20, 0x20) << "the cursor is shown";
}

// Whatever cannot be run as a program is "not found" to the user.
TEST_F(FederalProgram, FileThatIsNoProgramGivesMessage17) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    int releases;  // 1 when only the system could tell
  };
  const std::vector<Case> cases = {
      {"a directory of that name", [](const std::string& p) { fs::create_directories(p); }, 0},
      {"not executable",
       [](const std::string& p) {
         write_file(p, "#!/bin/sh\nexit 0\n");
         chmod(p.c_str(), 0644);
       },
       1},
      {"no format the system knows",
       [](const std::string& p) {
         write_file(p, std::string("\x01\x02garbage\n", 10));
         chmod(p.c_str(), 0755);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = root_.file("FED91/FED91.EXE");
    fs::remove_all(path);
    c.make(path);
    console_->releases = 0;
    screen::clear_message_line();
    run_federal_program();
    EXPECT_EQ(row24(), "Quorva federal program not found");
    EXPECT_EQ(console_->releases, c.releases);
  }
}

TEST_F(FederalProgram, StartsInPlaceOfThisProgramWithOptionsSavedAndWorkFileLeft) {
  install_script("FED91");
  ASSERT_GE(forms::create_work_file(), 0);
  const int status = in_child([] {
    run_federal_program();
    return 99;  // the start failed
  });
  EXPECT_EQ(status, 0);
  const std::string record = read_file(root_.file("RECORD.TXT"));
  EXPECT_NE(record.find("arg0=" + root_.file("FED91/FED91.EXE") + "\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find("argc=0\n"), std::string::npos) << record;
  EXPECT_NE(record.find("options=yes\n"), std::string::npos) << record;
  EXPECT_NE(record.find("work=yes\n"), std::string::npos) << record;
  EXPECT_TRUE(file_exists(root_.file("PA91/TEMP!.S91"))) << "the work file is left on disk";
}

TEST_F(FederalProgram, LackOfMemoryGivesMessage4) {
  install_script("FED91", 77);
  // An environment string longer than the system takes: the start fails for want of
  // room, as lack of memory did.
  const int status = in_child([this] {
    setenv("PA91_TEST_HUGE", std::string(300000, 'x').c_str(), 1);
    run_federal_program();
    return row24().rfind("Not enough memory", 0) == 0 ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "77: the program started after all";
}

TEST_F(FederalProgram, ScreenStaysAfterMessage17AndKeepsTheDirectoryAsTyped) {
  for (uint16_t leave : {kBiosEsc, kBiosF10}) {
    console_->seen.clear();
    console_->keys = {kBiosCtrlEnd};
    console_->type("c:\\fed91");
    console_->keys.push_back(kBiosEnter);
    console_->keys.push_back(leave);
    federal_program_screen();
    EXPECT_FALSE(console_->ran_dry);
    ASSERT_FALSE(console_->seen.empty());
    EXPECT_EQ(console_->seen.back().message.substr(2), "Quorva federal program not found");
    EXPECT_NE(console_->seen.back().row11.find("c:\\fed91"), std::string::npos)
        << "the federal screen is still shown: " << console_->seen.back().row11;
    EXPECT_STREQ(forms::definition_state().ScreenFile, "PASCRN1.S91");
    EXPECT_EQ(forms::form_entry(0).copy_count, 1);
    // Kept as typed (the letters keep their case) and saved as held.
    const std::string held = config::options_state().options.FederalProgramDir;
    EXPECT_EQ(held.substr(0, 8), "c:\\fed91");
    EXPECT_EQ(held.find_first_not_of(' ', 8), std::string::npos);
    EXPECT_EQ(option_line(read_file(root_.file("PA91/DE91.OPT")), 'X'), "X" + held);
  }
}

TEST_F(FederalProgram, EnterStartsTheProgramFromTheCorrectedDirectory) {
  fs::create_directories(root_.file("FEDOK"));
  install_script("FEDOK");
  console_->keys = {kBiosCtrlEnd};
  console_->type("c:\\fedok");
  console_->keys.push_back(kBiosEnter);
  const int status = in_child([] {
    federal_program_screen();
    return 99;
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(read_file(root_.file("RECORD.TXT")).find("arg0=" + root_.file("FEDOK/FED91.EXE")),
            std::string::npos);
  EXPECT_EQ(option_line(read_file(root_.file("OPTSEEN.TXT")), 'X').substr(0, 9), "Xc:\\fedok");
}

}  // namespace
}  // namespace dialogs
