// pa91 print: the same bytes as main-menu "2" printing to a file with the same
// settings, every return in order, and the PDF through the printer ports' renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/print_model.h"
#include "support/key_script.h"
#include "support/program_image.h"

namespace {

using e2e::ProgramImage;
using e2e::Script;
using test_support::file_exists;
using test_support::read_file;

struct ShellRun {
  int status = -1;
  std::string out, err;
};

class PrintVerb : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::write_file(image_.home() + "/FULL.PA1", print_model::full_return().pa1);
  }

  // Main menu "2", the first return (FULL), printer type and print mode set, every
  // form to its .LDT file; quitting writes the options the command then reads.
  std::string print_from_menu(char type, char mode, char copies = '1') {
    Script s;
    s.type("2").key("Enter");
    s.type("1").type("1").type(std::string(1, type)).key("Esc");
    s.type("2").type(std::string{mode, '1', 'N', copies, 'Y', 'Y', 'N'}).key("Tab", 2).type("N");
    s.key("Esc").type("3").screen().type("Q");
    const auto r = image_.run(s.text);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string ldt = image_.home() + "/FULL.LDT";
    return file_exists(ldt) ? read_file(ldt) : "";
  }

  ShellRun pa91(const std::string& args) const {
    const std::string dir = image_.root();
    const std::string cmd = "cd " + dir + " && " + image_.binary() + " " + args + " >" + dir +
                            "/o.txt 2>" + dir + "/e.txt </dev/null; echo $? >" + dir + "/s.txt";
    ShellRun r;
    if (std::system(cmd.c_str()) != 0) return r;
    r.status = std::atoi(read_file(dir + "/s.txt").c_str());
    r.out = read_file(dir + "/o.txt");
    r.err = read_file(dir + "/e.txt");
    return r;
  }

  ProgramImage image_;
};

TEST_F(PrintVerb, PrintsTheBytesTheMenuPrintsWithTheSameSettings) {
  struct Case {
    char type, mode, copies;
    const char* args;
  };
  const Case cases[] = {
      {'1', '1', '1', "--printer=epson9 --mode=draft"},
      {'2', '4', '1', "--printer=epson24 --mode=graphic"},
      {'5', '3', '1', "--printer=laserjet --mode=laser"},
      {'6', '2', '1', "--printer=6 --mode=data"},
      {'3', '1', '2', "--printer=ibm9 --mode=draft --copies=2"},
  };
  for (const Case& c : cases) {
    const std::string menu = print_from_menu(c.type, c.mode, c.copies);
    ASSERT_GT(menu.size(), 1000u) << c.args;
    const ShellRun r = pa91(std::string("print ") + c.args + " --out=out.prn PA91/FULL.PA1");
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_TRUE(read_file(image_.root() + "/out.prn") == menu) << c.args;
  }
  // Every return in order, one after the other; a bad file is named and left out.
  const std::string menu = print_from_menu('1', '1');
  test_support::write_file(image_.root() + "/JUNK.PA1", "no return");
  const ShellRun two = pa91(
      "print --printer=epson9 --mode=draft --out=two.prn PA91/FULL.PA1 "
      "JUNK.PA1 PA91/FULL.PA1");
  EXPECT_EQ(two.status, 3);
  EXPECT_NE(two.err.find("pa91: JUNK.PA1: it is no return file of this program"), std::string::npos)
      << two.err;
  EXPECT_TRUE(read_file(image_.root() + "/two.prn") == menu + menu);
  // --forms: every form of the return prints the whole return; the PA-40 alone less.
  const ShellRun all = pa91(
      "print --printer=epson9 --mode=draft --out=all.prn --forms=Pa40,ScheduleA,ScheduleB,"
      "ScheduleD,ScheduleG,ScheduleSp,ScheduleUe,ScheduleUe2,ScheduleDContinuation,SpWorksheet,"
      "Statement PA91/FULL.PA1");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_TRUE(read_file(image_.root() + "/all.prn") == menu);
  const ShellRun pa40 =
      pa91("print --printer=epson9 --mode=draft --out=pa40.prn --forms=Pa40 PA91/FULL.PA1");
  ASSERT_EQ(pa40.status, 0) << pa40.err;
  const std::string pa40_bytes = read_file(image_.root() + "/pa40.prn");
  EXPECT_GT(pa40_bytes.size(), 500u);
  EXPECT_LT(pa40_bytes.size(), menu.size() / 2);
  EXPECT_EQ(pa91("print --forms=Pa40,NoForm --out=a PA91/FULL.PA1").status, 2);
  EXPECT_EQ(pa91("print --copies=0 --out=a PA91/FULL.PA1").status, 2);
  // One of --out and --pdf, and no more.
  EXPECT_EQ(pa91("print PA91/FULL.PA1").status, 2);
  EXPECT_EQ(pa91("print --out=a --pdf=b PA91/FULL.PA1").status, 2);
  EXPECT_EQ(pa91("print --mode=fast --out=a PA91/FULL.PA1").status, 2);
}

// A printer named on the command line prints with its own driver's codes, as choosing
// it in printer setup loads them, not with the codes of the options' printer.
TEST_F(PrintVerb, APrinterOtherThanTheOptionsPrintsWithItsOwnDriver) {
  const std::string laserjet = print_from_menu('5', '1');
  const std::string epson = print_from_menu('1', '1');  // the options' printer now
  ASSERT_GT(laserjet.size(), 1000u);
  ASSERT_NE(laserjet, epson);
  const ShellRun r = pa91("print --printer=laserjet --mode=draft --out=hp.prn PA91/FULL.PA1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(read_file(image_.root() + "/hp.prn") == laserjet);
  // A printer whose driver is missing prints nothing.
  std::remove((image_.home() + "/IBM24.DRV").c_str());
  const ShellRun missing = pa91("print --printer=ibm24 --mode=draft --out=ibm.prn PA91/FULL.PA1");
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("Can't find print driver"), std::string::npos) << missing.err;
  EXPECT_FALSE(file_exists(image_.root() + "/ibm.prn"));
}

// Laser sends PCL form images: on a dot-matrix printer the command refuses, as the
// print menu does, and writes nothing, whether the mode is asked for or stored.
TEST_F(PrintVerb, LaserOnADotMatrixPrinterIsRefused) {
  for (const char* args : {"--printer=epson9 --mode=laser", "--printer=ibm24 --mode=laser"}) {
    const ShellRun r = pa91(std::string("print ") + args + " --out=laser.prn PA91/FULL.PA1");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("laser mode needs an HP printer"), std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(image_.root() + "/laser.prn")) << args;
  }
  // Laser stored in the options with a dot-matrix printer.
  print_from_menu('5', '3');
  const ShellRun stored = pa91("print --printer=epson9 --out=laser.prn PA91/FULL.PA1");
  EXPECT_EQ(stored.status, 2) << stored.err;
  EXPECT_FALSE(file_exists(image_.root() + "/laser.prn"));
  EXPECT_EQ(pa91("print --printer=deskjet --out=laser.prn PA91/FULL.PA1").status, 0);
}

TEST_F(PrintVerb, PrintsEveryReturnIntoOnePdfInOrder) {
  if (std::system("command -v pdfinfo >/dev/null") != 0) GTEST_SKIP() << "no pdfinfo";
  const ShellRun one = pa91("print --printer=epson9 --mode=draft --pdf=one.pdf PA91/FULL.PA1");
  ASSERT_EQ(one.status, 0) << one.err;
  const ShellRun two =
      pa91("print --printer=epson9 --mode=draft --pdf=two.pdf PA91/FULL.PA1 PA91/FULL.PA1");
  ASSERT_EQ(two.status, 0) << two.err;
  const auto pages = [&](const char* file) {
    const std::string cmd = "pdfinfo " + image_.root() + "/" + file +
                            " | awk '/^Pages:/ {print $2}' >" + image_.root() + "/pages.txt";
    return std::system(cmd.c_str()) == 0
               ? std::atoi(read_file(image_.root() + "/pages.txt").c_str())
               : -1;
  };
  const int single = pages("one.pdf");
  EXPECT_GT(single, 5);
  EXPECT_EQ(pages("two.pdf"), 2 * single);
}

}  // namespace
