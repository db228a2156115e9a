// The pa91-print tool on printouts it cannot put out whole: its exit status says so
// (3 when pages or marks were left out, 1 when the output could not be written), and
// a failed write leaves nothing behind, not even its temporary file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/page_builder.h"
#include "support/test_support.h"

namespace {

using test_support::command_output;
using test_support::file_exists;
using test_support::read_file;
using test_support::run_print_tool;
using test_support::TempDir;
using test_support::ToolRun;
using test_support::write_file;

// Builds `pages` sheets of 60 lines, each ended by its own form feed. At the default six lines an
// inch, 60 lines take 10 of the sheet's 11 inches, so the form feed alone ends the sheet. Nothing
// follows the last one, so draft_pages(2) prints two sheets, not three.
std::string draft_pages(int pages) {
  std::string page;
  for (int i = 0; i < 60; ++i)
    page += "Line " + std::to_string(i) + " of the printout   12,345.67\r\n";
  page += "\f";
  std::string s;
  for (int i = 0; i < pages; ++i) s += page;
  return s;
}

// Runs each stream through the tool as a PDF and, where `png` is set, as PNG pages. Status 3 still
// goes with a written file, so the output's existence is checked in every case.
TEST(Pa91Print, ExitStatusSaysWhetherThePrintoutIsWhole) {
  const std::string E = "\x1b";
  struct Case {
    const char* what;
    const char* printer;
    std::string stream;
    int status;
    const char* said;  // on standard error
    bool png;          // tried as PNG pages too
  } cases[] = {
      {"a whole printout", "epson9", draft_pages(2), 0, "", true},
      {"sheets past the page limit", "epson9",
       "A" + std::string(render::PageBuilder::kMaxPages + 3, '\f'), 3, "3 page(s) past the 5000",
       false},
      {"rules past what a sheet holds", "laserjet",
       [&] {
         std::string s;
         // Each pass sends one whole rule command at the same spot, so all 20,000 rules fall on a
         // single sheet and it is the sheet's limit they meet, not the page limit.
         for (int i = 0; i < 20000; ++i) s += E + "*c10a10b0P";
         return s;
       }(),
       3, "mark(s) past what a page holds", true},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    write_file(tmp.file("job.prn"), c.stream);
    // The trailing space in the PNG option keeps it apart from --printer, which is appended
    // directly.
    for (const char* png : {"", "--png=36 "}) {
      // The page limit case keeps 5000 sheets, and as PNG each would be rendered to a file of its
      // own.
      if (*png && !c.png) continue;
      const ToolRun r = run_print_tool(std::string(png) + "--printer=" + c.printer + " '" +
                                           tmp.file("job.prn") + "' '" + tmp.file("out.pdf") + "'",
                                       tmp);
      EXPECT_EQ(r.status, c.status) << c.what << " " << png << r.err;
      // An empty `said` is found at position 0 of any string, so the whole printout asks nothing
      // of standard error.
      EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << " " << png << r.err;
      // What fits is written all the same.
      EXPECT_TRUE(file_exists(tmp.file(*png ? "out-1.pdf" : "out.pdf"))) << c.what << " " << png;
    }
  }
}

TEST(Pa91Print, AFileSizeLimitFailsTheWriteAndLeavesNothingBehind) {
  TempDir tmp;
  write_file(tmp.file("job.prn"), draft_pages(101));  // a PDF of about 130 KB
  // 16 blocks of 512 bytes (or of 1 KB, as the shell counts them).
  const ToolRun r =
      run_print_tool("--printer=epson9 '" + tmp.file("job.prn") + "' '" + tmp.file("out.pdf") + "'",
                     tmp, "ulimit -f 16;");
  // A write past the limit raises SIGXFSZ, which by default ends the process; a shell reports that
  // as 128 + 25 = 153. Status 1 shows that the tool outlived the signal and saw the write fail,
  // which it must do to remove its temporary file.
  EXPECT_EQ(r.status, 1) << r.err;  // not ended by SIGXFSZ (status 153)
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(tmp.file("out.pdf")));
  EXPECT_FALSE(file_exists(tmp.file("out.pdf.tmp")));
  // With room enough it is written.
  const ToolRun ok =
      run_print_tool("--printer=epson9 '" + tmp.file("job.prn") + "' '" + tmp.file("out.pdf") + "'",
                     tmp, "ulimit -f 4096;");
  EXPECT_EQ(ok.status, 0) << ok.err;
  // rfind from position 0 can match only at the very start, so this checks how the file begins.
  EXPECT_EQ(read_file(tmp.file("out.pdf")).rfind("%PDF-", 0), 0u);
}

// Help is a success, status 0, yet its text is looked for on standard error. The phrases are
// matched with their exact spacing, so realigning the help text means changing them too.
TEST(Pa91Print, HelpNamesTheExitStatuses) {
  TempDir tmp;
  const ToolRun r = run_print_tool("--help", tmp);
  EXPECT_EQ(r.status, 0);
  for (const char* s : {"exit status", "0  the printout was written whole", "1  the input",
                        "3  the printout was written, but"})
    EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
}

}  // namespace

TEST(Pa91Print, OpensTheFontFilesWithoutReadingFontconfigsConfiguration) {
  TempDir tmp;
  // The literal is broken after each \x1b because a hex escape takes in every hex digit after it,
  // and E and F are hex digits.
  write_file(tmp.file("job.prn"),
             "\x1b"
             "EBold\x1b"
             "F plain\r\n");
  for (const char* png : {"", "--png=36 "}) {
    // strace is put before the tool's command and logs failed opens too, so a mere attempt at
    // fonts.conf would show. The ASAN_OPTIONS expansion keeps options already set: a=1 becomes
    // a=1:detect_leaks=0, and with none set only detect_leaks=0 remains.
    const ToolRun r = run_print_tool(
        std::string(png) + "--printer=epson9 '" + tmp.file("job.prn") + "' '" +
            tmp.file("out.pdf") + "'",
        tmp,
        // LeakSanitizer cannot run under ptrace; the sanitizer builds leave it out here.
        "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -e "
        "trace=open,openat -o '" +
            tmp.file("trace.txt") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = read_file(tmp.file("trace.txt"));
    // Finding the font proves that the trace caught the tool's opens; without that, an empty trace
    // would pass the next check.
    EXPECT_NE(trace.find("LiberationMono-Regular.ttf"), std::string::npos) << png << trace;
    EXPECT_EQ(trace.find("fonts.conf"), std::string::npos) << png << trace;
  }
}

TEST(Pa91Print, PaperChoosesTheSheet) {
  TempDir tmp;
  write_file(tmp.file("job.prn"), draft_pages(1));
  struct Case {
    const char* option;
    int status;
    const char* size;  // as pdfinfo says it; "" when nothing is written
  } cases[] = {
      {"", 0, "612 x 792 pts (letter)"},
      {"--paper=letter ", 0, "612 x 792 pts (letter)"},
      {"--paper=a4 ", 0, "595.276 x 841.89 pts (A4)"},
      {"--paper=A4 ", 0, "595.276 x 841.89 pts (A4)"},
      {"--paper=legal ", 2, ""},
  };
  for (const auto& c : cases) {
    // The cases share one output name, so a PDF left by the case before would make a refused sheet
    // look written.
    std::remove(tmp.file("out.pdf").c_str());
    const ToolRun r = run_print_tool(std::string(c.option) + "--printer=epson9 '" +
                                         tmp.file("job.prn") + "' '" + tmp.file("out.pdf") + "'",
                                     tmp);
    EXPECT_EQ(r.status, c.status) << c.option << r.err;
    if (!*c.size) {
      EXPECT_FALSE(file_exists(tmp.file("out.pdf"))) << c.option;
      continue;
    }
    const std::string info = command_output("pdfinfo '" + tmp.file("out.pdf") + "'");
    EXPECT_NE(info.find(c.size), std::string::npos) << c.option << info;
  }
  const ToolRun help = run_print_tool("--help", tmp);
  EXPECT_NE(help.err.find("--paper=SHEET"), std::string::npos) << help.err;
  EXPECT_NE(help.err.find("a4 (every page on an A4 sheet"), std::string::npos) << help.err;
}
