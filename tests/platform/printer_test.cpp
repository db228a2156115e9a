#include "platform/printer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

using test_support::read_file;
using test_support::TempDir;

void send(platform::Printer& printer, int port, const std::string& bytes) {
  for (char c : bytes) ASSERT_TRUE(printer.put_byte(port, static_cast<uint8_t>(c)));
}

TEST(Printer, FileTargetIsCreatedThenAppendedTo) {
  TempDir tmp;
  platform::Printer printer;
  const std::string file = tmp.file("LPT2.PRN");
  printer.set_target(2, file);
  EXPECT_EQ(printer.status(2), 0x90);
  EXPECT_FALSE(test_support::file_exists(file));  // asking the status prints nothing
  send(printer, 2, std::string("\x1b@page one\r\n", 12));
  EXPECT_TRUE(printer.close_port(2));
  EXPECT_EQ(read_file(file), std::string("\x1b@page one\r\n", 12));
  send(printer, 2, std::string(10000, 'x'));  // more than one block
  send(printer, 2, std::string(1, '\0'));     // every byte value goes through
  EXPECT_TRUE(printer.close_port(2));
  EXPECT_EQ(read_file(file),
            std::string("\x1b@page one\r\n", 12) + std::string(10000, 'x') + std::string(1, '\0'));
}

TEST(Printer, FlushHandsOverWhatIsGatheredAndKeepsThePortOpen) {
  TempDir tmp;
  platform::Printer printer;
  const std::string file = tmp.file("LPT3.PRN");
  printer.set_target(3, file);
  EXPECT_TRUE(printer.flush_port(3));  // nothing sent yet: nothing to do
  EXPECT_FALSE(test_support::file_exists(file));
  send(printer, 3, "page one\f");
  EXPECT_TRUE(printer.flush_port(3));
  EXPECT_EQ(read_file(file), "page one\f");
  send(printer, 3, "page two");
  EXPECT_TRUE(printer.close_port(3));
  EXPECT_EQ(read_file(file), "page one\fpage two");
}

TEST(Printer, PrnIsLptOne) {
  TempDir tmp;
  platform::Printer printer;
  printer.set_target(0, tmp.file("LPT1.PRN"));
  EXPECT_EQ(printer.target(1), tmp.file("LPT1.PRN"));
  send(printer, 0, "via PRN ");
  send(printer, 1, "via LPT1");
  printer.close_port(0);
  EXPECT_EQ(read_file(tmp.file("LPT1.PRN")), "via PRN via LPT1");
}

TEST(Printer, NotReadyOnlyWhenTheTargetCannotTakeBytes) {
  TempDir tmp;
  platform::Printer printer;
  struct Case {
    std::string target;
    uint8_t status;
  } cases[] = {
      {"", 0x08},
      {tmp.file("no/such/folder/LPT1.PRN"), 0x08},
      {tmp.path(), 0x08},  // a folder
      {"/dev/null", 0x90},
      {tmp.file("new.prn"), 0x90},
      {"|cat >/dev/null", 0x90},
  };
  for (const auto& t : cases) {
    printer.set_target(3, t.target);
    EXPECT_EQ(printer.status(3), t.status) << t.target;
    EXPECT_EQ(printer.put_byte(3, 'A') && printer.close_port(3), t.status == 0x90) << t.target;
  }
  EXPECT_EQ(printer.status(5), 0x08);
  EXPECT_FALSE(printer.put_byte(-1, 'A'));
}

TEST(Printer, CommandTargetGetsTheBytes) {
  TempDir tmp;
  platform::Printer printer;
  const std::string out = tmp.file("piped.txt");
  printer.set_target(4, "|cat > '" + out + "'");
  EXPECT_EQ(printer.status(4), 0x90);
  send(printer, 4, "to the command\f");
  EXPECT_TRUE(printer.close_port(4));
  EXPECT_EQ(read_file(out), "to the command\f");

  // A command that fails is reported when the port is closed.
  printer.set_target(4, "|cat >/dev/null; exit 3");
  send(printer, 4, "x");
  EXPECT_FALSE(printer.close_port(4));
}

TEST(Printer, CommandThatStopsReadingFailsWithoutEndingTheProgram) {
  platform::Printer printer;
  printer.set_target(1, "|exit 0");
  bool failed = false;
  for (int i = 0; i < 1 << 20 && !failed; ++i) failed = !printer.put_byte(1, 'x');
  EXPECT_TRUE(failed);
  EXPECT_EQ(printer.status(1), 0x08);
  printer.close_port(1);
  EXPECT_EQ(printer.status(1), 0x90);  // a new try after the port was closed
}

}  // namespace
