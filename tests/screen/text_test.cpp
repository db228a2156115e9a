/*
 * Checks the small string helpers on plain buffers, then line reading and disk space through a
 * drive C that is mapped to a temporary directory. The helper tests fill their buffers with '#'
 * first, so a byte written too far can be seen. The stream tests write a file into the directory,
 * open it by its C: path and call read_line until it returns 0, comparing both the return values
 * and the text. Disk faults are injected through a hook on the shared machine object, which has to
 * be removed before the test that set it ends.
 */
#include "screen/text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "screen/disk_space.h"
#include "screen/text_stream.h"
#include "support/screen_test.h"
#include "support/test_support.h"

namespace screen_test {
namespace {

using namespace screen;

// For n = 5 the blanks fill 0 to 4 and the NUL goes to index 5, so index 6 keeps its '#'. For n =
// 0 only the NUL is written, which leaves the blank at index 1 from the first call.
TEST(ScreenTextHelpers, FillTextEndsAfterNCharacters) {
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  fill_text(buf, ' ', 5);
  EXPECT_EQ(std::string(buf), "     ");
  EXPECT_EQ(buf[6], '#');
  fill_text(buf, 'x', 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(buf[1], ' ');
}

// The result is an index from the start of the text, not from the start position: in "a.b.c" from
// 2 the dot is at 3. A negative start counts as 0, and the closing NUL is never a match.
TEST(ScreenTextHelpers, FindChar) {
  struct Case {
    const char* text;
    int start;
    char ch;
    int found;
  };
  const Case cases[] = {
      {"C:X", 0, ':', 1},   {"C:X", 1, ':', 1}, {"C:X", 2, ':', -1},  {"C:X", 3, ':', -1},
      {"C:X", 50, ':', -1},  // past the end: nothing is read beyond the text
      {"C:X", -4, 'C', 0},  {"", 0, 'a', -1},   {"a.b.c", 2, '.', 3}, {"abc", 0, '\0', -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_char(c.text, c.start, c.ch), c.found) << c.text << " from " << c.start;
}

// The limit counts characters without the NUL, so the destination needs limit + 1 bytes: "ABCDE"
// with limit 3 writes four.
TEST(ScreenTextHelpers, CopyTextStopsAtTheLimitOrTheEnd) {
  struct Case {
    const char* source;
    int limit;
    const char* result;
  };
  const Case cases[] = {
      {"ABCDE", 3, "ABC"}, {"AB", 3, "AB"}, {"ABC", 3, "ABC"}, {"ABC", 0, ""}, {"", 5, ""},
  };
  for (const Case& c : cases) {
    char dest[8];
    std::memset(dest, '#', sizeof dest);
    copy_text(dest, c.source, c.limit);
    EXPECT_STREQ(dest, c.result) << c.source << "/" << c.limit;
    EXPECT_EQ(dest[std::strlen(c.result) + 1], '#');  // nothing written after the NUL
  }
}

TEST(ScreenTextHelpers, CountBlanksAnywhere) {
  EXPECT_EQ(count_blanks(" a b  "), 4);
  EXPECT_EQ(count_blanks("C:\\PA91"), 0);
  EXPECT_EQ(count_blanks(""), 0);
  EXPECT_EQ(count_blanks("\t"), 0);  // only blanks count
}

// Trimming stops at the first character from the right that is not a blank, and a tab is such a
// character. A text of blanks alone becomes empty.
TEST(ScreenTextHelpers, TrimTrailingBlanks) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"   ", ""}, {"a b  ", "a b"}, {"  a", "  a"}, {"", ""}, {"name\t ", "name\t"},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::strcpy(buf, c.text);
    trim_trailing_blanks(buf);
    EXPECT_STREQ(buf, c.result) << "[" << c.text << "]";
  }
}

class ScreenTextStream : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Files created in dir can now be opened by the program's own kind of path, C:\NAME.
    platform::machine().disk.mount('C', dir.path());
  }
  // Writes the file and reads it back line by line with a buffer of `capacity`
  // bytes; each result is the return value and the text.
  std::vector<std::pair<int, std::string>> read_all(const std::string& bytes,
                                                    size_t capacity = 64) {
    test_support::write_file(dir.file("LINES.TXT"), bytes);
    TextStream stream;
    EXPECT_TRUE(stream.open("C:\\LINES.TXT"));
    std::vector<std::pair<int, std::string>> lines;
    // Eight bytes beyond the stated capacity act as a guard area that read_line must leave alone.
    std::vector<char> buf(capacity + 8, '#');
    // The limit ends the loop with a wrong result instead of a hang if read_line never returns 0.
    for (int guard = 0; guard < 10000; ++guard) {
      const int r = read_line(buf.data(), capacity, stream);
      for (size_t i = capacity; i < buf.size(); ++i) EXPECT_EQ(buf[i], '#') << "overrun";
      // With capacity 0 not even a NUL is written, so the buffer may not be read as a string.
      lines.emplace_back(r, capacity > 0 ? std::string(buf.data()) : std::string());
      if (r == 0) break;
    }
    return lines;
  }
  test_support::TempDir dir;
};

using Lines = std::vector<std::pair<int, std::string>>;

// A return of 1 means that a line feed was found. At the end of the file the result is 0, and the
// unfinished text is still in the buffer: callers that stop at 0 ignore "three".
TEST_F(ScreenTextStream, LastLineWithoutLineFeedIsNotDelivered) {
  EXPECT_EQ(read_all("one\ntwo\nthree"), (Lines{{1, "one"}, {1, "two"}, {0, "three"}}));
  EXPECT_EQ(read_all("one\n"), (Lines{{1, "one"}, {0, ""}}));
  EXPECT_EQ(read_all(""), (Lines{{0, ""}}));
}

// A carriage return is dropped wherever it stands, not just before a line feed: "x\ry" reads as
// "xy".
TEST_F(ScreenTextStream, CarriageReturnsAreDropped) {
  EXPECT_EQ(read_all("A=C:\\FED91\r\nB=\r\n\r\n"), read_all("A=C:\\FED91\nB=\n\n"));
  EXPECT_EQ(read_all("x\ry\r\n"), (Lines{{1, "xy"}, {0, ""}}));
}

// The capacity includes the NUL, so 5 bytes hold four characters. The rest of the line is
// consumed, otherwise "efgh" would come back as a line of its own. Four characters fit exactly and
// lose nothing.
TEST_F(ScreenTextStream, OverlongLineIsCutAndItsRestSkipped) {
  EXPECT_EQ(read_all("abcdefgh\nnext\n", 5), (Lines{{1, "abcd"}, {1, "next"}, {0, ""}}));
  EXPECT_EQ(read_all("abcd\nabcdefgh", 5), (Lines{{1, "abcd"}, {0, "abcd"}}));
  EXPECT_EQ(read_all("ab\n", 1), (Lines{{1, ""}, {0, ""}}));
  EXPECT_EQ(read_all("ab\ncd\n", 0).size(), 3u);  // no room at all: nothing written
}

// The file has 2,890 bytes: 10 lines of 8, 90 of 9 and 200 of 10. The 301st result is the end of
// the file.
TEST_F(ScreenTextStream, LinesCrossTheStreamBuffer) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  const Lines lines = read_all(bytes);
  ASSERT_EQ(lines.size(), 301u);
  EXPECT_EQ(lines[299], (std::pair<int, std::string>{1, "line 299"}));
  EXPECT_EQ(lines[300].first, 0);
}

// The file is 707 bytes long and the second disk read fails. The first read delivers "first", but
// the long line needs the second, so read_line returns 0 as at the end of a file; stream.error()
// is what tells the two apart.
TEST_F(ScreenTextStream, ReadErrorBeforeTheLineFeedEndsReading) {
  test_support::write_file(dir.file("BIG.TXT"), "first\n" + std::string(700, 'x') + "\n");
  int reads = 0;
  platform::machine().disk.set_fault_hook([&reads](platform::DiskOp op, const std::string&) {
    // The counter advances for read operations alone, so opening the file does not use up the
    // count.
    return op == platform::DiskOp::read && ++reads == 2 ? EIO : 0;
  });
  TextStream stream;
  ASSERT_TRUE(stream.open("C:\\BIG.TXT"));
  char buf[1024];
  EXPECT_EQ(read_line(buf, sizeof buf, stream), 1);
  EXPECT_STREQ(buf, "first");
  EXPECT_EQ(read_line(buf, sizeof buf, stream), 0);
  EXPECT_NE(stream.error(), 0);
  stream.close();
  platform::machine().disk.set_fault_hook(nullptr);  // the hook refers to this test's counter
}

// A stream that failed to open can still be read from: read_line returns 0 and get_byte returns
// -1, the same as at the end.
TEST_F(ScreenTextStream, MissingFileDoesNotOpen) {
  TextStream stream;
  EXPECT_FALSE(stream.open("C:\\NOFILE.TXT"));
  EXPECT_FALSE(stream.is_open());
  EXPECT_EQ(stream.error(), platform::kErrFileNotFound);
  char buf[4] = "abc";
  EXPECT_EQ(read_line(buf, sizeof buf, stream), 0);
  EXPECT_EQ(stream.get_byte(), -1);
}

TEST_F(ScreenTextStream, NamesMatchWithoutRegardToCase) {
  test_support::write_file(dir.file("OPTS.TXT"), "A\n");
  TextStream stream;
  EXPECT_TRUE(stream.open("c:\\opts.txt"));
}

TEST_F(ScreenTextStream, DiskSpaceByLetterEitherCase) {
  const int32_t free_upper = disk_free_bytes('C');
  EXPECT_GT(free_upper, 0);
  EXPECT_EQ(disk_free_bytes('c'), free_upper);
  EXPECT_GE(disk_total_bytes('c'), free_upper);
  EXPECT_EQ(disk_total_bytes('c'), disk_total_bytes('C'));
  EXPECT_EQ(disk_free_bytes('Q'), -1);  // not mounted
  // '@' and '[' stand right before 'A' and right after 'Z' in ASCII, so they catch a letter range
  // that is off by one.
  for (char bad : {'1', '@', '[', '\0', ' '}) {
    EXPECT_EQ(disk_free_bytes(bad), -1) << static_cast<int>(bad);
    EXPECT_EQ(disk_total_bytes(bad), -1) << static_cast<int>(bad);
  }
}

}  // namespace
}  // namespace screen_test
