// The print run: the order of the forms, combined pages pulling their schedules in,
// copies with and without collation, the data file, the forms choice, the output's
// failures and Esc.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "print/print_fixture.h"

namespace print_test {
namespace {

using returns_test::message;
using returns_test::message_row;

// The marker lines ("#..." in Draft, "@..." in Data Only) of an output, in order.
std::vector<std::string> markers(const std::string& out, char mark = '#') {
  std::vector<std::string> found;
  size_t at = 0;
  while (at < out.size()) {
    // The last line may lack its CR LF; it then runs to the end of the output, and the step of two
    // at the bottom takes `at` past the size and ends the loop.
    size_t end = out.find("\r\n", at);
    if (end == std::string::npos) end = out.size();
    std::string l = out.substr(at, end - at);
    // The first line of a page can have the form feed of the page before in front of it. It is
    // skipped, so the marker is still found; a line of nothing but form feeds has no marker.
    const size_t f = l.find_first_not_of("\f");
    if (f != std::string::npos && l[f] == mark) {
      // The line starts again at its marker, and the blanks that pad a printed line are taken off,
      // so that "#40" can be compared as it stands.
      l = l.substr(f);
      while (!l.empty() && l.back() == ' ') l.pop_back();
      found.push_back(l);
    }
    at = end + 2;
  }
  return found;
}

std::vector<std::string> times(const std::vector<std::string>& v, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), v.begin(), v.end());
  return out;
}

class PrintRunTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    // The return must be built before the copy number of the first Schedule G is looked up at the
    // end of this method. The print files below make each form print its own name without the
    // "PA": '#' from section 1, '@' from section 2. The marker thus shows both the form and the
    // section used.
    build_return(2);
    // Each print file names itself; the combined pages pull their schedules in and
    // show which Schedule G came onto the page.
    for (const char* name : {"PA40", "PAU2", "PAG", "PAUE", "PADC", "PASPW", "PASTM"})
      put_print_file(name, PrintFile()
                               .section('1')
                               .text(std::string("#") + (name + 2))
                               .line_end()
                               .section('2')
                               .text(std::string("@") + (name + 2))
                               .line_end());
    // The symbols name the schedules this combined page carries. Field 1 follows the marker in
    // section 1 so that the line also tells which copy of Schedule G was current.
    put_print_file("PAABDG", PrintFile()
                                 .section('1')
                                 .symbol("A")
                                 .symbol("B")
                                 .symbol("D")
                                 .symbol("G")
                                 .text("#ABDG ")
                                 .field(1)
                                 .line_end()
                                 .section('2')
                                 .symbol("A")
                                 .symbol("B")
                                 .symbol("D")
                                 .symbol("G")
                                 .text("@ABDG")
                                 .line_end());
    put_print_file("PAUE2SP", PrintFile()
                                  .section('1')
                                  .symbol("SP")
                                  .symbol("UE2")
                                  .text("#UE2SP")
                                  .line_end()
                                  .section('2')
                                  .symbol("SP")
                                  .symbol("UE2")
                                  .text("@UE2SP")
                                  .line_end());
    // The field text of the built return starts with S and the copy index plus one. If the first
    // Schedule G were copy 4, the expected line would be "#ABDG S5F1 x".
    first_g_text = "#ABDG S" + std::to_string(forms::nth_copy(forms::kScheduleG, 1) + 1) + "F1 x";
  }

  std::string run(print::RunResult expected_result = print::RunResult::printed) {
    EXPECT_EQ(print::print_run(forms_choice(), screen_notice()), expected_result);
    print::close_print_output();
    return exists("TEST.LDT") ? ldt() : std::string("(no file)");
  }

  std::vector<std::string> one_set() const {
    // The first Schedule G is printed on the ABDG page, so one "#G" is left to follow it. The
    // statements give no marker: they come from a pass with its own heading and not from
    // PASTM.P91.
    return {"#40", "#UE2SP", "#U2", first_g_text, "#G", "#UE", "#UE", "#DC", "#SPW"};
  }

  std::string first_g_text;
};

TEST_F(PrintRunTest, EveryFormInItsOrderOnce) {
  const std::string out = run();
  EXPECT_EQ(markers(out), one_set());
  // The statements come after the Schedules UE and before the D continuation.
  const size_t statements = out.find("(1991) Attaching Statements");
  // This has to stop the test when the heading is absent, because the comparisons below mean
  // nothing with npos.
  ASSERT_NE(statements, std::string::npos);
  // The last "#UE" is searched from the end, so both Schedules UE must lie before the statements.
  EXPECT_LT(out.rfind("#UE"), statements);
  EXPECT_GT(out.find("#DC"), statements);
  EXPECT_NE(out.find("S14F3 x"), std::string::npos);  // both statements' first rows
  EXPECT_NE(out.find("S15F3 x"), std::string::npos);
}

TEST_F(PrintRunTest, UncollatedCopiesPrintTheWholeSetAgain) {
  options().CopyCount = '3';
  options().CollateCopies = 'N';
  const std::string out = run();
  // With CollateCopies 'N' the complete set of nine markers is repeated three times, 27 lines in
  // all.
  EXPECT_EQ(markers(out), times(one_set(), 3));
  size_t n = 0;
  for (size_t at = out.find("S15F3 x"); at != std::string::npos; at = out.find("S15F3 x", at + 1))
    ++n;
  // One row of the second statement stands for the whole statements pass, which must run once in
  // each of the three sets.
  EXPECT_EQ(n, 3u);
}

TEST_F(PrintRunTest, CollatedCopiesPrintEachCopyInARow) {
  options().CopyCount = '3';
  options().CollateCopies = 'Y';
  const std::string out = run();
  std::vector<std::string> expected;
  // With 'Y' each form is repeated before the next one starts: #40, #40, #40, then #UE2SP three
  // times, and so on.
  for (const std::string& m : one_set()) expected.insert(expected.end(), 3, m);
  // Each repetition of a combined page shows the same Schedule G.
  EXPECT_EQ(markers(out), expected);
  // The statements too, three times.
  size_t n = 0;
  for (size_t at = out.find("S14F3 x"); at != std::string::npos; at = out.find("S14F3 x", at + 1))
    ++n;
  EXPECT_EQ(n, 3u);
}

TEST_F(PrintRunTest, DataFileIsOneDataOnlyCopyInTheLdtFile) {
  const std::string port = root() + "/lpt1.out";
  platform::machine().printer.set_target(1, port);
  options().PrintToFile = 'N';
  options().DataFileFlag = 'Y';
  options().CopyCount = '3';
  options().UnderlineFlag = 'Y';
  const config::Options before = options();
  const std::string out = run();
  EXPECT_EQ(markers(out, '@'), (std::vector<std::string>{"@40", "@UE2SP", "@U2", "@ABDG", "@G",
                                                         "@UE", "@UE", "@DC", "@SPW"}));
  EXPECT_EQ(out.find('#'), std::string::npos);
  // The statements' pass starts with its form feed and adds none of its own after.
  EXPECT_NE(out.find("\f\r\n(1991) Attaching"), std::string::npos);
  // The run forces its own copy of the settings: the options (and so DE91.OPT) keep
  // the user's.
  EXPECT_EQ(options().PrintToFile, before.PrintToFile);
  EXPECT_EQ(options().PrintMode, before.PrintMode);
  EXPECT_EQ(options().SubstituteMode, before.SubstituteMode);
  EXPECT_EQ(options().UnderlineFlag, before.UnderlineFlag);
  EXPECT_EQ(test_support::file_exists(port) ? test_support::read_file(port) : "", "");
}

TEST_F(PrintRunTest, PrinterPortGetsTheBytes) {
  const std::string port = root() + "/lpt2.out";
  platform::machine().printer.set_target(2, port);
  options().PrintToFile = 'N';
  options().PrinterPort = '2';
  // With a port as the target no .LDT file may appear. The markers are then read from the capture
  // file of port 2.
  EXPECT_EQ(run(), "(no file)");
  EXPECT_EQ(markers(test_support::read_file(port)), one_set());
}

TEST_F(PrintRunTest, ChosenFormsOnly) {
  options().FormChoice = '2';
  // "+" marks the PA-40 (the first entry) and moves on; Enter prints.
  console->keys = {screen_test::ch('+'), screen_test::kBiosEnter};
  EXPECT_EQ(markers(run()), std::vector<std::string>{"#40"});
  // An empty queue shows that the run took both keys, so the choice was really asked for.
  EXPECT_TRUE(console->keys.empty());
}

TEST_F(PrintRunTest, CancelledChoiceEndsTheRunWithoutOutput) {
  options().FormChoice = '2';
  for (uint16_t key : {screen_test::kBiosEsc, screen_test::kBiosF10}) {
    console->keys = {key};
    EXPECT_EQ(run(print::RunResult::stopped), "(no file)");
  }
}

TEST_F(PrintRunTest, NoChoiceMarksNothing) {
  options().FormChoice = '3';
  // Unlike the cancelled choice, this run succeeds with 1 and leaves an .LDT file with no bytes in
  // it.
  EXPECT_EQ(run(), "");
}

TEST_F(PrintRunTest, AStatementNotChosenIsNotPrinted) {
  options().FormChoice = '2';
  // Every entry but the last (the second Statement).
  console->keys.assign(forms::copies_state().last_copy_index, screen_test::ch('+'));
  // Each '+' marks an entry and moves down one. With a last index of 5, five of them mark entries
  // 0 to 4 and leave the cursor on entry 5, unmarked, when Enter comes.
  console->keys.push_back(screen_test::kBiosEnter);
  const std::string out = run();
  EXPECT_NE(out.find("S14F3 x"), std::string::npos);
  EXPECT_EQ(out.find("S15F3 x"), std::string::npos);
}

TEST_F(PrintRunTest, LdtThatCannotBeCreatedWritesNothingAnywhere) {
  const std::string port = root() + "/lpt1.out";
  platform::machine().printer.set_target(1, port);
  std::strcpy(options().ReturnDir, "C:\\NOWHERE");
  EXPECT_EQ(run(print::RunResult::failed), "(no file)");
  EXPECT_EQ(message_row(), message(10));
  EXPECT_EQ(screen_test::row_text(13, 26, 39 + 19), "Error with    C:\\NOWHERE\\TEST.LDT");
  EXPECT_FALSE(test_support::file_exists(port));
  EXPECT_FALSE(test_support::file_exists(root() + "/NOWHERE"));
}

TEST_F(PrintRunTest, MissingPrintFileEndsTheRun) {
  std::filesystem::remove(root() + "/PA91/PAG.P91");
  const std::string out = run(print::RunResult::failed);
  EXPECT_EQ(markers(out), (std::vector<std::string>{"#40", "#UE2SP", "#U2", first_g_text}));
  EXPECT_EQ(message_row(), message(40));
}

TEST_F(PrintRunTest, EscStopsTheRun) {
  console->busy_keys.push_back(screen_test::kBiosEsc);
  EXPECT_EQ(markers(run(print::RunResult::stopped)), std::vector<std::string>{});
}

// The printout goes into its .LDT file as a return is saved: whatever fails on the way
// (creating the private file beside it, writing it, flushing, closing, the rename, the
// folder's flush), the earlier .LDT file stays whole, no temporary file stays, and row
// 24 says so.
TEST_F(PrintRunTest, LdtFailureAnywhereKeepsTheOldFileWhole) {
  const struct {
    platform::DiskOp op;
    int error;
    const char* says;
  } cases[] = {
      {platform::DiskOp::create, EACCES, "Disk error"},
      {platform::DiskOp::write, ENOSPC, "Disk full"},
      {platform::DiskOp::write, EFBIG, "Disk full"},
      {platform::DiskOp::flush, ENOSPC, "Disk full"},
      {platform::DiskOp::close, EIO, "Disk full"},
      {platform::DiskOp::rename, EIO, "Disk error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    put("TEST.LDT", "the printout before");
    disk().set_fault_hook([&c](platform::DiskOp op, const std::string& path) {
      return op == c.op && path.find("TEST.LD") != std::string::npos ? c.error : 0;
    });
    options().CopyCount = '9';
    options().CollateCopies = 'N';
    EXPECT_EQ(print::print_run(forms_choice(), screen_notice()), print::RunResult::printed);
    EXPECT_EQ(print::close_print_output(), 0);
    disk().set_fault_hook(nullptr);
    EXPECT_EQ(bytes_of("TEST.LDT"), "the printout before");
    EXPECT_EQ(listing(), std::vector<std::string>{"TEST.LDT"});
    EXPECT_EQ(message_row(), std::string(c.says) + ": C:\\RETURNS\\TEST.LDT not replaced");
  }
  // The folder's flush fails after the rename: the new printout is in place, yet it is
  // not reported as printed.
  disk().set_fault_hook([](platform::DiskOp op, const std::string& path) {
    return op == platform::DiskOp::flush && path == "C:\\RETURNS\\TEST.LDT" ? EIO : 0;
  });
  EXPECT_EQ(print::print_run(forms_choice(), screen_notice()), print::RunResult::printed);
  EXPECT_EQ(print::close_print_output(), 0);
  EXPECT_EQ(listing(), std::vector<std::string>{"TEST.LDT"});
  // No .LDT file before: it says none was written.
  disk().set_fault_hook([](platform::DiskOp op, const std::string&) {
    return op == platform::DiskOp::write ? ENOSPC : 0;
  });
  std::filesystem::remove(host("TEST.LDT"));
  EXPECT_EQ(print::print_run(forms_choice(), screen_notice()), print::RunResult::printed);
  EXPECT_EQ(print::close_print_output(), 0);
  EXPECT_EQ(listing(), std::vector<std::string>{});
  EXPECT_EQ(message_row(), "Disk full: C:\\RETURNS\\TEST.LDT not written");
}

// The folder gone by the time the run ends: nothing is written anywhere.
TEST_F(PrintRunTest, LdtFolderVanishedDuringTheRun) {
  ASSERT_EQ(print::open_print_output(config::print_settings(), screen_notice()), 1);
  for (char c : std::string("half a page")) print::put_print_byte(static_cast<uint8_t>(c));
  std::filesystem::remove_all(returns_dir());
  EXPECT_EQ(print::close_print_output(), 0);
  EXPECT_EQ(message_row(), "Disk error: C:\\RETURNS\\TEST.LDT not written");
  EXPECT_FALSE(std::filesystem::exists(returns_dir()));
}

// What stands at the name is never written through: a file another user planted
// (readable by all) or a hard link to another file is replaced by a new file of the
// user's alone, and the other file keeps its bytes. A symbolic link, a pipe and a
// read-only file are refused as before, and what they point at is untouched.
TEST_F(PrintRunTest, LdtNameReplacedNeverWrittenThrough) {
  namespace fs = std::filesystem;
  put("OTHER", "someone else's file");
  fs::permissions(host("OTHER"), static_cast<fs::perms>(0666));
  fs::create_hard_link(host("OTHER"), host("TEST.LDT"));
  ASSERT_EQ(print::print_run(forms_choice(), screen_notice()), print::RunResult::printed);
  ASSERT_EQ(print::close_print_output(), 1);
  EXPECT_EQ(bytes_of("OTHER"), "someone else's file");
  EXPECT_EQ(markers(ldt()), one_set());
  EXPECT_EQ(fs::status(host("TEST.LDT")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::hard_link_count(host("OTHER")), 1u);

  const std::string outside = root() + "/outside";
  test_support::write_file(outside, "outside");
  const struct {
    const char* what;
    std::function<void()> plant;
  } refused[] = {
      {"symbolic link", [&] { fs::create_symlink(outside, host("TEST.LDT")); }},
      {"pipe", [&] { ASSERT_EQ(::mkfifo(host("TEST.LDT").c_str(), 0600), 0); }},
      {"read-only file",
       [&] {
         put("TEST.LDT", "read-only");
         fs::permissions(host("TEST.LDT"), fs::perms::owner_read);
       }},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    fs::remove(host("TEST.LDT"));
    r.plant();
    const fs::file_status before = fs::symlink_status(host("TEST.LDT"));
    EXPECT_EQ(print::print_run(forms_choice(), screen_notice()), print::RunResult::failed);
    print::close_print_output();
    EXPECT_EQ(message_row(), message(10));
    EXPECT_EQ(test_support::read_file(outside), "outside");
    EXPECT_EQ(fs::symlink_status(host("TEST.LDT")).type(), before.type());
    EXPECT_FALSE(exists("TEST.LD$"));
    if (fs::is_regular_file(fs::symlink_status(host("TEST.LDT")))) {
      EXPECT_EQ(bytes_of("TEST.LDT"), "read-only");
      fs::permissions(host("TEST.LDT"), fs::perms::owner_all);
    }
  }
}

// Esc: the earlier printout stays whole, and row 24 says so.
TEST_F(PrintRunTest, EscKeepsTheEarlierLdt) {
  put("TEST.LDT", "the printout before");
  console->busy_keys.push_back(screen_test::kBiosEsc);
  EXPECT_EQ(print::print_open_return(forms_choice(), screen_notice()), print::RunResult::stopped);
  EXPECT_EQ(bytes_of("TEST.LDT"), "the printout before");
  EXPECT_EQ(message_row(), "Stopped: C:\\RETURNS\\TEST.LDT not replaced");
  EXPECT_EQ(listing(), std::vector<std::string>{"TEST.LDT"});
}

TEST_F(PrintRunTest, FormCopyWantedByForm) {
  // A blank stands for a copy not yet printed and 'Y' for a printed one.
  std::memset(state().CopyPrinted, ' ', sizeof state().CopyPrinted);
  const int g1 = forms::nth_copy(forms::kScheduleG, 1);
  const int g2 = forms::nth_copy(forms::kScheduleG, 2);
  const int a = forms::form_entry(forms::kScheduleA).first_copy;
  EXPECT_TRUE(print::form_copy_wanted(forms::kPA40));
  EXPECT_EQ(state().FormClass, 'X');
  EXPECT_TRUE(print::form_copy_wanted(forms::kStatement));
  EXPECT_EQ(state().FormClass, 'Y');
  EXPECT_TRUE(print::form_copy_wanted(forms::kScheduleA));
  EXPECT_EQ(state().FormClass, 'N');
  state().CopyPrinted[a] = 'Y';
  EXPECT_FALSE(print::form_copy_wanted(forms::kScheduleA));
  state().CopyPrinted[g1] = 'Y';
  // Schedule G has two copies. While the second is unprinted the form is still wanted; only when
  // both are marked does the answer turn to false.
  EXPECT_TRUE(print::form_copy_wanted(forms::kScheduleG));
  state().CopyPrinted[g2] = 'Y';
  EXPECT_FALSE(print::form_copy_wanted(forms::kScheduleG));
  // Schedule UE is no combined page: always wanted.
  for (int c = 0; c < 100; ++c) state().CopyPrinted[c] = 'Y';
  EXPECT_TRUE(print::form_copy_wanted(forms::kScheduleUE));
}

TEST_F(PrintRunTest, SetUpBytes) {
  // A backslash starts a decimal byte value, other characters stand for themselves, blanks are
  // dropped and a carriage return is added. "\27 E\15" gives 1B, 45, 0F, 0D. A text without
  // content gives no bytes, not even the carriage return.
  const std::pair<const char*, std::string> cases[] = {
      {"\\27 E\\15", std::string("\x1B"
                                 "E\x0F\r")},
      {"", ""},
      {"      ", ""},
      {"AB", "AB\r"},
      {"\\27\\38", std::string("\x1B&\r")},
      {"\\300", std::string("\x2C\r")},  // 8-bit arithmetic
      {"\\", std::string("\0\r", 2)},
  };
  for (const auto& [text, bytes] : cases) {
    std::strcpy(options().PrinterSetupString, text);
    print::build_setup_bytes();
    const auto* b = state().SetupBytes;
    // The bytes, then the ending zero.
    const std::string got(reinterpret_cast<const char*>(b), bytes.size());
    EXPECT_EQ(b[bytes.size()], 0) << text;
    EXPECT_EQ(got, bytes) << text;
  }
}

TEST_F(PrintRunTest, FortyCharactersOfSetUpFit) {
  // Forty characters, the carriage return and the closing zero need 42 bytes in SetupBytes.
  std::memset(options().PrinterSetupString, 'x', 40);
  options().PrinterSetupString[40] = 0;
  print::build_setup_bytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state().SetupBytes)),
            std::string(40, 'x') + "\r");
}

}  // namespace
}  // namespace print_test

namespace print_test {
namespace {

TEST_F(PrintTest, NeverSavedReturnPrintsAsTax) {
  set_name("");
  put_print_file("PA40", PrintFile().section('1').text("#40").line_end());
  EXPECT_EQ(print::print_open_return(forms_choice(), screen_notice()), print::RunResult::printed);
  EXPECT_TRUE(exists("TAX.LDT"));
  EXPECT_EQ(bytes_of("TAX.LDT"), line("#40"));
  EXPECT_EQ(state().output, print::OutputKind::none);
}

// A job whose returns never reach a run goes where the options say, not where the run
// before it went.
TEST_F(PrintTest, AJobWithoutARunGoesWhereTheOptionsSay) {
  ASSERT_EQ(print::open_print_output(), 1);
  print::close_print_output(false);
  EXPECT_EQ(print::print_destination(true), "TEST.LDT");
  options().PrintToFile = 'N';
  options().PrinterPort = '2';
  print::begin_print_job();
  EXPECT_EQ(print::print_destination(true), "LPT2");
  print::end_print_job(false);
}

TEST_F(PrintTest, ADataFileRunKeepsThePrintSettingsOfTheOptions) {
  options().PrintMode = '3';
  options().SubstituteMode = '3';
  options().PrintToFile = 'N';
  options().UnderlineFlag = 'Y';
  options().FormChoice = '1';
  options().LineOffset = -2;
  options().ColumnOffset = 4;
  options().DataFileFlag = 'Y';
  put_print_file("PA40", PrintFile().section('2').text("@40").line_end());
  EXPECT_EQ(print::print_open_return(forms_choice(), screen_notice()), print::RunResult::printed);
  // The run printed with the data file's settings: Data Only, into the .LDT file.
  EXPECT_NE(bytes_of("TEST.LDT").find("@40"), std::string::npos);
  EXPECT_EQ(state().settings.PrintToFile, 'Y');
  EXPECT_EQ(print::print_destination(true), "TEST.LDT");
  EXPECT_EQ(options().PrintMode, '3');
  EXPECT_EQ(options().SubstituteMode, '3');
  EXPECT_EQ(options().PrintToFile, 'N');
  EXPECT_EQ(options().UnderlineFlag, 'Y');
  EXPECT_EQ(options().FormChoice, '1');
  EXPECT_EQ(options().LineOffset, -2);
  EXPECT_EQ(options().ColumnOffset, 4);
}

}  // namespace
}  // namespace print_test

namespace print_test {
namespace {

// The shipped print files and laser images into the program's folder.
class ShippedPrintFilesTest : public PrintTest {
 protected:
  void copy_shipped_print_files() const {
    for (const auto& e : std::filesystem::directory_iterator(PA91_HOME)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".P91" || ext == ".HP")
        std::filesystem::copy_file(e.path(), root() + "/PA91/" + e.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
  }
};

// The shipped print files and laser images: a return with every form prints whole in
// every mode, on a dot-matrix and on a laser printer, without a missing file.
TEST_F(ShippedPrintFilesTest, EveryFormPrintsInEveryMode) {
  copy_shipped_print_files();
  build_return(2);
  std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
  for (char type : {'1', '5'}) {
    for (char mode : {'1', '2', '3', '4'}) {
      options().PrinterType = type;
      options().PrintMode = mode;
      options().SubstituteMode = mode == '4' ? '1' : mode;
      screen::clear_message_line();
      EXPECT_EQ(print::print_run(forms_choice(), screen_notice()), print::RunResult::printed)
          << type << mode;
      EXPECT_EQ(print::close_print_output(), 1);
      EXPECT_EQ(message_row(), "") << type << mode;
      const std::string out = ldt();
      // Every page ends with a form feed: the PA-40's two, a page for each other form
      // copy but the ones a combined page carries, and the statements' pages.
      EXPECT_GE(std::count(out.begin(), out.end(), '\f'), 12) << type << mode;
      EXPECT_NE(out.find("(1991) Attaching Statements"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace print_test

namespace print_test {
namespace {

// The shipped combined pages: a return with Schedules A and B alone prints no page of
// Schedules D and G, one with Schedule SP and no UE2 no page of Schedule UE2, in every
// mode. Each printed page begins with the set-up bytes, so they count the pages.
TEST_F(ShippedPrintFilesTest, CombinedPagesOfAbsentSchedulesAreNotPrinted) {
  copy_shipped_print_files();
  std::strcpy(config::options_state().LaserFormsDir, "C:\\PA91");
  std::strcpy(options().PrinterSetupString, "<PAGE>");
  struct Case {
    std::vector<int> forms;
    const char* shown;   // a heading of the page that prints (Draft, Graphic)
    const char* absent;  // the heading of the page that does not
    const char* image;   // and its laser form image
  };
  const Case cases[] = {
      {{forms::kScheduleA, forms::kScheduleB},
       "Schedules A and B  SSN",
       "Schedules D and G  SSN",
       "/PAABDG2.HP"},
      {{forms::kScheduleSP}, "Schedule SP  SSN", "Schedule UE2  SSN", "/PAUE2SP2.HP"},
  };
  const auto count = [](const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  for (const Case& c : cases) {
    for (const char mode : {'1', '2', '3', '4'}) {
      SCOPED_TRACE(std::string(c.shown) + " " + mode);
      start_new_return();
      set_name("TEST");
      for (const int form : c.forms) fill_copy(add_copy(form), form);
      make_current(0);
      options().PrintMode = mode;
      options().SubstituteMode = mode == '4' ? '1' : mode;
      print::build_setup_bytes();
      EXPECT_EQ(print::print_run(forms_choice(), screen_notice()), print::RunResult::printed);
      EXPECT_EQ(print::close_print_output(), 1);
      const std::string out = ldt();
      // The PA-40's two pages and the one combined page.
      EXPECT_EQ(count(out, "<PAGE>\r"), 3u);
      if (mode == '1' || mode == '4') {
        EXPECT_NE(out.find(c.shown), std::string::npos);
        EXPECT_EQ(out.find(c.absent), std::string::npos);
      }
      if (mode == '3') {
        EXPECT_EQ(out.find(test_support::read_file(std::string(PA91_HOME) + c.image)),
                  std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace print_test
