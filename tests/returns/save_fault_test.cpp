// A save never loses a return. Each file operation of a save is failed in turn (disk
// full, input/output error), and the program is killed before each one in turn: the
// ".PA1" always holds the old return or the new one, whole, and a failed save leaves
// nothing else behind and says so with the message the failure calls for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "dialogs/return_list.h"
#include "dialogs/save_dialog.h"
#include "returns/return_writer.h"
#include "support/return_files_fixture.h"

namespace returns_test {
namespace {

using namespace returns;
using screen_test::ch;

const std::string kOld =
    header_record("01/01/92", "OLD RETURN") + copy_record(CopyBytes{}) + end_record();
const std::string kOlder = "an older backup";

struct Operation {
  platform::DiskOp op;
  std::string path;
};

struct Case {
  const char* name;
  char answer;  // '1', '2', or 0 for a return saved for the first time
  int work_file_mode;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class SaveFaultTest : public ReturnFilesTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    ReturnFilesTest::SetUp();
    config::options_state().WorkFileMode = GetParam().work_file_mode;
    fresh_ = saved_bytes();
  }

  // The same return every time: a fresh work file, then every form, two-copy forms
  // twice, three Statements, every field filled; the PA-40 current as in the editor.
  void rebuild() {
    forms::create_work_file();
    start_new_return();
    build_return(3);
    set_name("FAULT");
    console->keys.clear();
    if (GetParam().answer != 0) console->keys.push_back(ch(GetParam().answer));
  }
  std::string saved_bytes() {
    rebuild();
    set_name("REFERENC");
    EXPECT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
    const std::string bytes = bytes_of("REFERENC.PA1");
    std::filesystem::remove(host("REFERENC.PA1"));
    return bytes;
  }
  // The files as they stand before each save.
  void lay_out_files() {
    for (const std::string& name : listing()) std::filesystem::remove(host(name));
    if (GetParam().answer != 0) {
      put("FAULT.PA1", kOld);
      put("FAULT.BKI", kOlder);
    }
  }
  // The operations of one whole save, in order.
  std::vector<Operation> operations() {
    lay_out_files();
    rebuild();
    std::vector<Operation> seen;
    disk().set_fault_hook([&seen](platform::DiskOp op, const std::string& path) {
      seen.push_back({op, path});
      return 0;
    });
    EXPECT_EQ(dialogs::save_return_file("C:\\RETURNS"), 1) << message_row();
    disk().set_fault_hook(nullptr);
    EXPECT_EQ(bytes_of("FAULT.PA1"), fresh_);
    return seen;
  }

  // What the folder may hold after a save that ended (or was cut off) with the
  // ".PA1" holding `pa1`.
  void expect_whole(const std::string& what) {
    if (GetParam().answer == 0) {
      ASSERT_TRUE(!exists("FAULT.PA1") || bytes_of("FAULT.PA1") == fresh_) << what;
    } else {
      const std::string pa1 = bytes_of("FAULT.PA1");
      ASSERT_TRUE(pa1 == kOld || pa1 == fresh_) << what << ": the .PA1 is neither return";
      // Once the new return is in place, the backup holds the old one.
      if (pa1 == fresh_ && GetParam().answer == '1') {
        EXPECT_EQ(bytes_of("FAULT.BKI"), kOld) << what;
      }
    }
  }

  std::string fresh_;
};

TEST_P(SaveFaultTest, EachOperationFailingLeavesOldOrNewAndNothingElse) {
  const std::vector<Operation> ops = operations();
  ASSERT_GT(ops.size(), 5u);
  const std::set<std::string> messages = {message(5), message(6), message(10), message(11),
                                          message(28)};
  for (int error : {ENOSPC, EIO}) {
    for (size_t n = 0; n < ops.size(); ++n) {
      const std::string what = "operation " + std::to_string(n) + " (" + ops[n].path +
                               ") failing with " + std::to_string(error);
      lay_out_files();
      rebuild();
      size_t count = 0;
      disk().set_fault_hook([&count, n, error](platform::DiskOp, const std::string&) {
        return count++ == n ? error : 0;
      });
      const int result = dialogs::save_return_file("C:\\RETURNS");
      disk().set_fault_hook(nullptr);

      expect_whole(what);
      EXPECT_FALSE(exists("FAULT.$$$")) << what;
      const bool pa1_new = exists("FAULT.PA1") && bytes_of("FAULT.PA1") == fresh_;
      if (result == 1) {
        EXPECT_TRUE(pa1_new) << what;
        EXPECT_EQ(bytes_of("FAULT.BKI"), GetParam().answer == '1'   ? kOld
                                         : GetParam().answer == '2' ? kOlder
                                                                    : "")
            << what;
        continue;
      }
      EXPECT_TRUE(messages.count(message_row())) << what << ": message \"" << message_row() << '"';
      // Only the flush of the folder comes after the new file took the name.
      const bool after_rename =
          ops[n].op == platform::DiskOp::flush && ops[n].path == "C:\\RETURNS\\FAULT.PA1";
      EXPECT_EQ(pa1_new, after_rename) << what;
      if (!after_rename && GetParam().answer != 0) {
        // The backup that was there stays, unless answer "1" had removed it already.
        if (exists("FAULT.BKI")) {
          EXPECT_EQ(bytes_of("FAULT.BKI"), kOlder) << what;
        } else {
          EXPECT_EQ(GetParam().answer, '1') << what;
        }
      }
      if (GetParam().answer == 0 && !after_rename) {
        EXPECT_TRUE(listing().empty()) << what;
      }
    }
  }
}

// The program killed just before each operation of a save (and once after the last).
TEST_P(SaveFaultTest, KilledBeforeEachOperationLeavesOldOrNew) {
  const size_t total = operations().size();
  for (size_t n = 0; n <= total; ++n) {
    const std::string what = "killed before operation " + std::to_string(n);
    lay_out_files();
    rebuild();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      size_t count = 0;
      disk().set_fault_hook([&count, n](platform::DiskOp, const std::string&) {
        if (count++ == n) _exit(9);
        return 0;
      });
      _exit(dialogs::save_return_file("C:\\RETURNS") == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << what;
    EXPECT_EQ(WEXITSTATUS(status), n == total ? 0 : 9) << what;
    expect_whole(what);
    if (n == total) {
      EXPECT_EQ(bytes_of("FAULT.PA1"), fresh_);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveFaultTest,
                         ::testing::Values(Case{"NewFile", 0, 2}, Case{"KeepBackup", '1', 2},
                                           Case{"NoBackup", '2', 2},
                                           Case{"KeepBackupWorkFileMode1", '1', 1}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace returns_test
