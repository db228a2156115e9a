// The return files' statuses: what a save and a load came to, told to the caller,
// which shows it; the writer and the reader show nothing and ask nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "returns/return_reader.h"
#include "returns/return_writer.h"
#include "screen/messages.h"
#include "support/fake_console.h"
#include "support/return_files_fixture.h"

namespace returns_test {
namespace {

using returns::LoadStatus;
using returns::ReplaceAnswer;
using returns::SaveStatus;

// The notice's lambda captures nothing, so its count lives in a function-local static that the
// lambda and the test both reach through this reference. It outlasts each case, so it has to be
// set back to 0 before every save.
int& writing_told() {
  static int count = 0;
  return count;
}
constexpr returns::SaveNotice kCountingNotice{.writing = [] { ++writing_told(); }};

class ReturnStatusTest : public ReturnFilesTest {
 protected:
  // Every row of the screen, to see that nothing was drawn (no message, no question).
  static std::string screen_now() {
    std::string all;
    // Rows and columns count from 1. The line feed keeps the 25 rows apart when a failed
    // comparison prints both pictures.
    for (int row = 1; row <= 25; ++row) all += screen_test::row_text(row, 1, 80) + "\n";
    return all;
  }
};

TEST_F(ReturnStatusTest, SaveTellsWhatItCameToAndAsksNothing) {
  const std::string old_file = header_record() + "old bytes";
  struct Case {
    const char* what;
    const char* name;
    bool file_there;
    ReplaceAnswer answer;
    SaveStatus status;
    int message;
    bool writing;       // the notice was told the file is being written
    bool new_in_place;  // SMITH.PA1 holds the new return afterwards
    bool backup;        // SMITH.BKI holds the old one
  };
  // In the third row, for example, SMITH.PA1 starts as old_file and the answer is keep_backup: the
  // save reports saved, the notice is told once, SMITH.PA1 changes and SMITH.BKI holds old_file.
  const Case cases[] = {
      {"a new name", "SMITH", false, ReplaceAnswer::not_asked, SaveStatus::saved, 0, true, true,
       false},
      {"a name in use, no answer yet: nothing done", "SMITH", true, ReplaceAnswer::not_asked,
       SaveStatus::file_exists, 0, false, false, false},
      {"replaced, keeping a backup", "SMITH", true, ReplaceAnswer::keep_backup, SaveStatus::saved,
       0, true, true, true},
      {"replaced without a backup", "SMITH", true, ReplaceAnswer::replace, SaveStatus::saved, 0,
       true, true, false},
      {"the old one kept", "SMITH", true, ReplaceAnswer::keep_old, SaveStatus::not_saved, 0, false,
       false, false},
      {"Esc at the question", "SMITH", true, ReplaceAnswer::cancelled, SaveStatus::not_saved, 0,
       false, false, false},
      {"no name: the file cannot be created", "", false, ReplaceAnswer::not_asked,
       SaveStatus::failed, screen::kMsgInvalidFilename, false, false, false},
  };
  // One return in memory serves every case; only the files, the name and the count are set afresh
  // in the loop.
  build_return(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The backup left by the "keeping a backup" case would otherwise fail the next one, which
    // expects no SMITH.BKI.
    for (const char* name : {"SMITH.PA1", "SMITH.BKI", "SMITH.$$$"})
      std::filesystem::remove(host(name));
    if (c.file_there) put("SMITH.PA1", old_file);
    set_name(c.name);
    writing_told() = 0;
    const std::string before = screen_now();
    const returns::SaveResult result =
        returns::save_return("C:\\RETURNS", c.answer, kCountingNotice);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(writing_told(), c.writing ? 1 : 0);
    if (c.new_in_place) {
      EXPECT_NE(bytes_of("SMITH.PA1"), old_file);
    } else if (c.file_there) {
      // A save that did not replace the file must leave it byte for byte as it was, not merely
      // present.
      EXPECT_EQ(bytes_of("SMITH.PA1"), old_file);
    }
    EXPECT_EQ(std::filesystem::exists(host("SMITH.BKI")), c.backup);
    if (c.backup) {
      EXPECT_EQ(bytes_of("SMITH.BKI"), old_file);
    }
    EXPECT_FALSE(std::filesystem::exists(host("SMITH.$$$")));
    EXPECT_EQ(screen_now(), before);
  }
}

TEST_F(ReturnStatusTest, LoadTellsWhyItFailedAndShowsNothing) {
  build_return(2);
  set_name("GOOD");
  // The GOOD case below loads this file, so the test stops here if it was not written.
  ASSERT_EQ(returns::save_return("C:\\RETURNS").status, SaveStatus::saved);
  // A record's length word counts itself, so 5 promises five bytes where only three follow the
  // header: the two of the word and the "F".
  put("SHORT.PA1", header_record() + le16(5) + "F");
  // An empty file does open, so it must come back as unreadable, while MISSING, which is never
  // written, gives cannot_open.
  put("EMPTY.PA1", "");
  const struct {
    const char* name;
    LoadStatus status;
  } cases[] = {
      {"GOOD", LoadStatus::loaded},
      {"MISSING", LoadStatus::cannot_open},
      {"SHORT", LoadStatus::unreadable},
      {"EMPTY", LoadStatus::unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_name(c.name);
    const std::string before = screen_now();
    EXPECT_EQ(returns::load_return(), c.status);
    EXPECT_EQ(screen_now(), before);
  }
}

}  // namespace
}  // namespace returns_test
