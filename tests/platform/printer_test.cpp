#include "platform/printer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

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
  // A capture holds what the printout holds: the user's alone.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  send(printer, 2, std::string(10000, 'x'));  // more than one block
  send(printer, 2, std::string(1, '\0'));     // every byte value goes through
  EXPECT_TRUE(printer.close_port(2));
  EXPECT_EQ(read_file(file),
            std::string("\x1b@page one\r\n", 12) + std::string(10000, 'x') + std::string(1, '\0'));
}

// A capture file already there (made by hand, readable by all) becomes the user's
// alone before the printout is appended; a symbolic link planted at the name is not
// followed: the port fails and the file it points at is untouched.
TEST(Printer, CaptureFileIsPrivateAndNeverFollowsALink) {
  namespace fs = std::filesystem;
  TempDir tmp;
  platform::Printer printer;
  const std::string file = tmp.file("LPT1.PRN");
  test_support::write_file(file, "earlier ");
  fs::permissions(file, static_cast<fs::perms>(0644));
  printer.set_target(1, file);
  send(printer, 1, "printout");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(printer.close_port(1));
  EXPECT_EQ(read_file(file), "earlier printout");

  const std::string victim = tmp.file("victim");
  test_support::write_file(victim, "victim");
  fs::permissions(victim, static_cast<fs::perms>(0644));
  fs::create_symlink(victim, tmp.file("LPT2.PRN"));
  printer.set_target(2, tmp.file("LPT2.PRN"));
  EXPECT_FALSE(printer.put_byte(2, 'x'));
  EXPECT_FALSE(printer.close_port(2));
  EXPECT_EQ(read_file(victim), "victim");
  EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all, static_cast<fs::perms>(0644));
}

// A port's command is waited for under the wait rules: Esc (the cancel check) and the
// time limit end it at once, and its job is not printed; one that fails is not
// printed either. Whatever it started is ended with it.
TEST(Printer, CommandWaitsEndOnEscAndOnTheTimeLimit) {
  TempDir tmp;
  const std::string pid_file = tmp.file("pid");
  const std::string endless = "|echo $$ >'" + pid_file +
                              "'; cat >/dev/null; sleep 300 & echo $! >>'" + pid_file + "'; wait";
  const auto count_of = [](const std::string& text, char c) {
    return std::count(text.begin(), text.end(), c);
  };
  const auto still_running = [&] {
    std::istringstream pids(read_file(pid_file));
    int any = 0;
    for (int pid; pids >> pid;) any += test_support::process_running(pid);
    return any;
  };
  const struct {
    const char* what;
    std::string target;
    bool escape;
    int limit_ms;
    platform::ChildWait ended;
  } cases[] = {
      {"Esc", endless, true, 0, platform::ChildWait::cancelled},
      {"time limit", endless, false, 100, platform::ChildWait::timed_out},
      {"exit 3", "|cat >/dev/null; exit 3", false, 0, platform::ChildWait::failed},
      {"exit 0", "|cat >/dev/null", false, 0, platform::ChildWait::done},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Printer printer;
    // Esc once the command and what it started are there.
    printer.set_cancel_check([&] { return c.escape && count_of(read_file(pid_file), '\n') >= 2; });
    printer.set_wait_limit(c.limit_ms);
    printer.set_target(1, c.target);
    send(printer, 1, std::string(100000, 'x'));  // more than a pipe holds
    EXPECT_EQ(printer.close_port(1), c.ended == platform::ChildWait::done);
    EXPECT_EQ(printer.last_wait(), c.ended);
    if (c.target == endless) {
      // The group is signalled, not waited for: a grandchild may take a moment to die.
      for (int tries = 0; tries < 500 && still_running() != 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(still_running(), 0);
    }
  }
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

// A renderer that shows what it was given: it writes "%PDF for [PRINTER] of " and the
// job to the --out file (through a temporary file, as the real one does) and refuses
// a job holding FAIL.
std::string fake_renderer(const TempDir& dir) {
  const std::string path = dir.file("fake-render");
  test_support::write_file(
      path,
      "#!/bin/sh\n"
      "for a; do case $a in --printer=*) p=${a#--printer=};; --out=*) o=${a#--out=};; esac; done\n"
      "printf '%%PDF for [%s] of ' \"$p\" > \"$o.part\" && cat >> \"$o.part\" || exit 1\n"
      "if grep -q FAIL \"$o.part\"; then rm -f \"$o.part\"; exit 1; fi\n"
      "mv \"$o.part\" \"$o\"\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST(Printer, PdfTargetsNameAPrinterAndADestination) {
  struct {
    std::string target;
    bool pdf;
    std::string printer, destination;
  } cases[] = {
      {"pdf:RETURN.PDF", true, "", "RETURN.PDF"},
      {"pdf=ibm24:/tmp/x.pdf", true, "ibm24", "/tmp/x.pdf"},
      {"pdf=5:out.pdf", true, "5", "out.pdf"},
      {"pdf:|lp -d QUEUE", true, "", "|lp -d QUEUE"},
      {"pdf=laserjet:|lp", true, "laserjet", "|lp"},
      {"pdf:", true, "", ""},
      {"pdf=epson9", false, "", ""},
      {"PDF:x.pdf", false, "", ""},
      {"x.pdf", false, "", ""},
      {"|lp", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string printer = "unset", destination = "unset";
    EXPECT_EQ(platform::Printer::pdf_target(c.target, printer, destination), c.pdf) << c.target;
    if (!c.pdf) continue;
    EXPECT_EQ(printer, c.printer) << c.target;
    EXPECT_EQ(destination, c.destination) << c.target;
  }
  for (const char* known : {"epson9", "EPSON24", "ibm9", "ibm24", "LaserJet", "deskjet", "1", "6"})
    EXPECT_TRUE(platform::Printer::pdf_printer_known(known)) << known;
  for (const char* unknown : {"", "0", "7", "epson", "hp", "laserjet4"})
    EXPECT_FALSE(platform::Printer::pdf_printer_known(unknown)) << unknown;
}

TEST(Printer, PdfFileIsWrittenWholeWhenThePortCloses) {
  TempDir tmp;
  platform::Printer printer;
  printer.set_pdf_renderer(fake_renderer(tmp));
  std::string type = "5";
  printer.set_pdf_printer_source([&] { return type; });
  const std::string file = tmp.file("RETURN.PDF");
  printer.set_target(1, "pdf:" + file);
  EXPECT_EQ(printer.status(1), 0x90);
  send(printer, 1, std::string("\x1b@page\r\n\f", 9));
  EXPECT_FALSE(test_support::file_exists(file));  // nothing until the job ends
  type = "3";                                     // the printer in force when it ends
  EXPECT_TRUE(printer.close_port(1));
  EXPECT_EQ(read_file(file), std::string("%PDF for [3] of \x1b@page\r\n\f", 25));
  // The next job replaces the file: a PDF cannot be appended to.
  send(printer, 1, "second");
  EXPECT_TRUE(printer.close_port(1));
  EXPECT_EQ(read_file(file), "%PDF for [3] of second");
  // A port closed with nothing sent leaves the file alone.
  EXPECT_TRUE(printer.close_port(1));
  EXPECT_EQ(read_file(file), "%PDF for [3] of second");

  // A printer named in the target; a name with a quote in it reaches the renderer whole.
  const std::string odd = tmp.file("it's.pdf");
  printer.set_target(2, "pdf=ibm24:" + odd);
  send(printer, 2, "x");
  EXPECT_TRUE(printer.close_port(2));
  EXPECT_EQ(read_file(odd), "%PDF for [ibm24] of x");
}

TEST(Printer, PdfCommandGetsTheFinishedPdf) {
  TempDir tmp;
  platform::Printer printer;
  printer.set_pdf_renderer(fake_renderer(tmp));
  printer.set_pdf_printer_source([] { return std::string("1"); });
  const std::string out = tmp.file("queued.pdf");
  printer.set_target(3, "pdf:|cat > '" + out + "'");
  EXPECT_EQ(printer.status(3), 0x90);
  send(printer, 3, "job");
  EXPECT_TRUE(printer.close_port(3));
  EXPECT_EQ(read_file(out), "%PDF for [1] of job");

  // A command that fails; a job the renderer refuses never reaches the command.
  printer.set_target(3, "pdf:|cat >/dev/null; exit 4");
  send(printer, 3, "job");
  EXPECT_FALSE(printer.close_port(3));
  printer.set_target(3, "pdf:|cat > '" + tmp.file("never.pdf") + "'");
  send(printer, 3, "FAIL");
  EXPECT_FALSE(printer.close_port(3));
  EXPECT_FALSE(test_support::file_exists(tmp.file("never.pdf")));
}

TEST(Printer, AFailedPdfIsNeverReportedAsPrinted) {
  TempDir tmp;
  platform::Printer printer;
  printer.set_pdf_printer_source([] { return std::string("1"); });
  // No renderer: the port cannot take bytes.
  printer.set_target(1, "pdf:" + tmp.file("a.pdf"));
  EXPECT_EQ(printer.status(1), 0x08);
  EXPECT_FALSE(printer.put_byte(1, 'A'));
  EXPECT_FALSE(printer.close_port(1));
  // A renderer that is not there.
  printer.set_pdf_renderer(tmp.file("no-such-renderer"));
  EXPECT_EQ(printer.status(1), 0x08);
  send(printer, 1, "job");
  EXPECT_FALSE(printer.close_port(1));
  EXPECT_FALSE(test_support::file_exists(tmp.file("a.pdf")));

  printer.set_pdf_renderer(fake_renderer(tmp));
  // A folder that is not there: not ready, and a job sent anyway fails at the end.
  const std::string lost = tmp.file("no/such/folder/a.pdf");
  printer.set_target(1, "pdf:" + lost);
  EXPECT_EQ(printer.status(1), 0x08);
  send(printer, 1, "job");
  EXPECT_FALSE(printer.close_port(1));
  EXPECT_FALSE(test_support::file_exists(lost));

  // A job the renderer refuses keeps the file of the job before, and leaves nothing
  // beside it.
  const std::string file = tmp.file("b.pdf");
  printer.set_target(1, "pdf:" + file);
  send(printer, 1, "good");
  EXPECT_TRUE(printer.close_port(1));
  send(printer, 1, "FAIL");
  EXPECT_FALSE(printer.close_port(1));
  EXPECT_EQ(read_file(file), "%PDF for [1] of good");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path())) {
    ++entries;
    EXPECT_EQ(e.path().filename().string().find("b.pdf."), std::string::npos) << e.path();
  }
  EXPECT_EQ(entries, 2);               // fake-render and b.pdf
  EXPECT_EQ(printer.status(1), 0x90);  // a new job may be tried

  // An empty destination is never ready, nor a printer type no renderer reads.
  printer.set_target(1, "pdf:");
  EXPECT_EQ(printer.status(1), 0x08);
  printer.set_pdf_printer_source([] { return std::string("9"); });
  printer.set_target(1, "pdf:" + file);
  send(printer, 1, "job");
  EXPECT_FALSE(printer.close_port(1));
}

}  // namespace
