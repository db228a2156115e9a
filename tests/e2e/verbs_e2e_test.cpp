// The command-line verbs run as the built program on returns the suite builds:
// show, export and import, and a bad file among good ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/json.h"
#include "commands/return_json.h"
#include "fields/pa40.h"
#include "fields/schedule_sp.h"
#include "input/validation.h"
#include "returns/return_reader.h"
#include "returns/return_writer.h"
#include "support/return_files_fixture.h"

namespace {

using returns_test::ReturnFilesTest;
using returns_test::ReturnPicture;

struct VerbRun {
  int status = -1;
  std::string out, err;
};

class VerbsTest : public ReturnFilesTest {
 protected:
  void SetUp() override {
    ReturnFilesTest::SetUp();
    // The program run below uses the temporary folder of the same options.
    forms::unlock_temp_folder();
  }

  std::string root() const { return returns_dir().substr(0, returns_dir().size() - 8); }

  std::string binary() const { return root() + "/PA91/pa91"; }

  // A shell command run in the return folder, without input.
  VerbRun shell(const std::string& command) const {
    const std::string out = host("out.txt"), err = host("err.txt"), st = host("status.txt");
    const std::string cmd = "cd " + returns_dir() + " && " + command + " >" + out + " 2>" + err +
                            " </dev/null; echo $? >" + st;
    VerbRun r;
    if (std::system(cmd.c_str()) != 0) return r;
    r.status = std::atoi(test_support::read_file(st).c_str());
    r.out = test_support::read_file(out);
    r.err = test_support::read_file(err);
    return r;
  }
  // The built program in the drive image with `args` (shell words).
  VerbRun pa91(const std::string& args) const { return shell(binary() + " " + args); }

  // Saves the open return as RETURNS\NAME.PA1.
  static void save_as(const char* name) {
    ASSERT_EQ(
        returns::write_return_file((std::string("C:\\RETURNS\\") + name + ".PA1").c_str()).status,
        returns::SaveStatus::saved);
    make_current(0);
  }
  // Loads RETURNS\NAME.PA1 as the open return.
  static void load(const char* name) {
    set_name(name);
    ASSERT_EQ(returns::load_return(), returns::LoadStatus::loaded) << returns_test::message_row();
  }

  // The fixture's full return with values a user could type: a value a field's
  // check refuses is taken out, as are signs where typing takes none.
  static void build_typed_return() {
    build_return(4);
    auto& records = forms::records_state();
    for (int c = 0; c <= forms::copies_state().last_copy_index; ++c) {
      make_current(c);
      const int form = forms::copies_state().CopyTable[c].form;
      for (int j = 0; j < forms::loaded_field_count(form); ++j) {
        const forms::FieldDescriptor& f = records.current_fields[j];
        if (f.storage == nullptr || f.storage == records.field_scratch) continue;
        if ((f.type & forms::kFieldProtected) != 0) continue;
        const int t = f.type & 0x0F;
        if (t == forms::kTypeI && forms::get_i16(f.storage) < 0)
          forms::put_i16(f.storage, static_cast<int16_t>(-forms::get_i16(f.storage)));
        // A number cut to the digits its columns take ("12.34" for an amount).
        const bool amount = t == forms::kTypeMoney || t == forms::kTypePercent;
        if (t == forms::kTypeI || t == forms::kTypeN || amount) {
          int32_t v = t == forms::kTypeI ? forms::get_i16(f.storage) : forms::get_i32(f.storage);
          const auto digits = [&] {
            return static_cast<int>(std::to_string(v).size()) + (amount ? 1 : 0);
          };
          while (digits() > f.width) v /= 10;
          if (t == forms::kTypeI)
            forms::put_i16(f.storage, static_cast<int16_t>(v));
          else
            forms::put_i32(f.storage, v);
        }
        if (input::validate_field(form, j) == 1) continue;
        switch (t) {
          case forms::kTypeA:
            std::memset(f.storage, ' ', f.width);
            f.storage[f.width] = 0;
            break;
          case forms::kTypeB:
            f.storage[0] = ' ';
            break;
          case forms::kTypeY:
            f.storage[0] = '_';
            break;
          case forms::kTypeI:
            forms::put_i16(f.storage, 0);
            break;
          default:
            forms::put_i32(f.storage, 0);
        }
      }
    }
    make_current(0);
  }
};

TEST_F(VerbsTest, ExportThenImportGivesTheSameReturnCopyForCopy) {
  build_typed_return();
  save_as("FULL");
  const ReturnPicture before = picture();
  ASSERT_GT(before.copies.size(), 15u);

  const VerbRun exported = pa91("export FULL.PA1");
  ASSERT_EQ(exported.status, 0) << exported.err;
  put("full.json", exported.out);
  const VerbRun imported = pa91("import full.json BACK.PA1");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "");

  start_new_return();
  load("BACK");
  const ReturnPicture after = picture();
  ASSERT_EQ(after.copies.size(), before.copies.size());
  for (size_t c = 0; c < before.copies.size(); ++c)
    EXPECT_EQ(after.copies[c], before.copies[c]) << "copy " << c;
  EXPECT_EQ(after.results, before.results);
  EXPECT_EQ(after.taxpayer, before.taxpayer);
  // The JSON of the new file is the JSON of the old.
  EXPECT_EQ(pa91("export BACK.PA1").out, exported.out);
  // show --json gives the same.
  EXPECT_EQ(pa91("show --json FULL.PA1").out, exported.out);

  // The schema takes what export writes, and refuses a form that is none.
  const auto schema_check = [&](const std::string& file) {
    const std::string cmd =
        std::string("python3 " PA91_SOURCE_DIR "/tests/commands/check_schema.py " PA91_SOURCE_DIR
                    "/docs/pa91-return.schema.json ") +
        host(file) + " >" + host("schema.txt") + " 2>&1";
    return std::system(cmd.c_str());
  };
  EXPECT_EQ(schema_check("full.json"), 0) << test_support::read_file(host("schema.txt"));
  std::string bad = exported.out;
  bad.replace(bad.find("\"ScheduleA\""), 11, "\"ScheduleQ\"");
  put("bad.json", bad);
  EXPECT_NE(schema_check("bad.json"), 0);
}

TEST_F(VerbsTest, ExportNamesFieldsByTheirGeneratedNamesWithAmountsOfTwoPlaces) {
  make_current(0);
  auto& records = forms::records_state();
  const auto put_text = [&](int field, const char* text) {
    const forms::FieldDescriptor& f = records.current_fields[field];
    std::string padded = text;
    padded.resize(f.width, ' ');
    std::memcpy(f.storage, padded.data(), f.width);
    f.storage[f.width] = 0;
  };
  put_text(fields::kPa40FirstName, "JOHN");
  put_text(fields::kPa40LastName, "ADAMS");
  forms::put_i32(records.current_fields[fields::kPa40Interest].storage, 123456);
  forms::put_i32(records.current_fields[fields::kPa40Dividends].storage, -5);
  forms::put_i32(records.current_fields[fields::kPa40GrossCompensation].storage, 5000000);
  put_text(fields::kPa40BusinessLoss, "LOSS");
  forms::put_i32(records.current_fields[fields::kPa40BusinessIncome].storage, 70000);
  records.current_fields[fields::kPa40PartYearResident].storage[0] = 'X';
  save_as("NAMES");
  const VerbRun r = pa91("export NAMES.PA1");
  ASSERT_EQ(r.status, 0) << r.err;
  commands::JsonValue doc;
  std::string error;
  ASSERT_TRUE(commands::read_json(r.out.data(), r.out.size(), doc, error)) << error;
  EXPECT_EQ(doc.find("format")->text, "pa91-return");
  const commands::JsonValue& pa40 = doc.find("copies")->items.at(0);
  EXPECT_EQ(pa40.find("form")->text, "Pa40");
  const commands::JsonValue* values = pa40.find("fields");
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->find("FirstName")->text, "JOHN");
  EXPECT_EQ(values->find("LastName")->text, "ADAMS");
  EXPECT_EQ(values->find("Interest")->text, "1234.56");
  EXPECT_EQ(values->find("Dividends")->text, "-0.05");
  EXPECT_EQ(values->find("Ssn"), nullptr);  // empty fields are left out
  // show prints each line with the caption the form page gives it on the field's row
  // (line number, words expanded, dot leader left off), or the field's name where the
  // row holds no label text before it.
  const VerbRun shown = pa91("show NAMES.PA1");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Pa40 copy 1"), std::string::npos) << shown.out;
  const std::string pad = std::string(50, ' ');
  const struct {
    const char* line;
    std::string caption;
    const char* value;
  } lines[] = {
      {"", "You", "JOHN"},
      // The second field of the row: the first one's cells are no caption.
      {"", "You", "ADAMS"},
      // The entry check of a field is no line of the form.
      {"", "Filing status", "1"},
      // Nothing stands before the mark on its row.
      {"", "PartYearResident", "X"},
      {"1a", "Gross compensation (W-2 wages, salaries, tips)", "50000.00"},
      {"2", "Interest income (Schedule A)", "1234.56"},
      {"3", "Dividend income (Schedule B)", "-.05"},
      // Both fields of a row with a loss box before the amount carry its caption.
      {"", "4 Net income from a business, profession or farm", "LOSS"},
      {"4", "Net income from a business, profession or farm", "700.00"},
  };
  for (const auto& l : lines) {
    std::string label = l.line;
    label.resize(6, ' ');
    const std::string want = "\n  " + label + (l.caption + pad).substr(0, 50) + l.value + "\n";
    EXPECT_NE(shown.out.find(want), std::string::npos) << want << shown.out;
  }
  // The file holds no result line: show gives the return's computed one (51234.56 of
  // income, a LOSS counting as zero and the negative dividends as zero, at 2.1 %), and
  // says that the file's own figures are not yet computed. Once recalc has saved them
  // there is nothing more to say.
  EXPECT_NE(shown.out.find("\nTAX =    1075.93  BALANCE DUE =    1075.93\n"), std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("(recalculating changes "), std::string::npos) << shown.out;
  ASSERT_EQ(pa91("recalc NAMES.PA1").status, 0);
  const VerbRun again = pa91("show NAMES.PA1");
  EXPECT_NE(again.out.find("\nTAX =    1075.93  BALANCE DUE =    1075.93\n"), std::string::npos)
      << again.out;
  EXPECT_EQ(again.out.find("(recalculating changes "), std::string::npos) << again.out;
}

TEST_F(VerbsTest, ImportRefusesWhatTypingRefusesNamingCopyAndFieldAndWritesNothing) {
  build_typed_return();
  save_as("FULL");
  const std::string json = pa91("export FULL.PA1").out;
  ASSERT_NE(json.find("\"FilingStatus\": \"2\""), std::string::npos);
  struct Case {
    const char* what;
    std::string from, to;  // replaced in the exported JSON
    const char* error;
  };
  const Case cases[] = {
      {"a filing status the check refuses", "\"FilingStatus\": \"2\"", "\"FilingStatus\": \"9\"",
       "Pa40 copy 1 field FilingStatus: \"9\" is refused by the field's check"},
      {"a letter in an amount", "\"Interest\": \"", "\"Interest\": \"1x",
       "Pa40 copy 1 field Interest: \"1x"},
      {"a text wider than its field", "\"LastName\": \"", "\"LastName\": \"" + std::string(60, 'W'),
       "Pa40 copy 1 field LastName: \"WWW"},
      {"a sign where typing takes none", "\"ChildAge2\": \"", "\"ChildAge2\": \"-",
       "ScheduleSp copy 1 field ChildAge2: \"-"},
      {"a field the form does not have",
       "\"LastName\":", "\"NoSuchField\":", "Pa40 copy 1: there is no field NoSuchField"},
      {"a form that is none", "\"form\": \"ScheduleA\"", "\"form\": \"ScheduleQ\"",
       "\"form\" names no form"},
      {"no JSON", "{", "{{", "byte "},
  };
  for (const Case& c : cases) {
    std::string bad = json;
    const size_t at = bad.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    bad.replace(at, c.from.size(), c.to);
    put("bad.json", bad);
    const VerbRun r = pa91("import bad.json OUT.PA1");
    EXPECT_EQ(r.status, 3) << c.what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    EXPECT_FALSE(exists("OUT.PA1")) << c.what;
    EXPECT_FALSE(exists("OUT.PA1.part")) << c.what;
  }
}

TEST_F(VerbsTest, ABadFileAmongGoodOnesIsNamedAndTheOthersGoOn) {
  set_taxpayer("FIRST ONE");
  save_as("ONE");
  set_taxpayer("SECOND TWO");
  save_as("TWO");
  put("JUNK.PA1", "this is no return");
  const VerbRun r = pa91("show ONE.PA1 MISSING.PA1 JUNK.PA1 TWO.PA1");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("pa91: MISSING.PA1: No such file or directory\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("pa91: JUNK.PA1: it is no return file of this program\n"), std::string::npos)
      << r.err;
  const size_t one = r.out.find("Taxpayer: FIRST ONE"), two = r.out.find("Taxpayer: SECOND TWO");
  ASSERT_NE(one, std::string::npos) << r.out;
  ASSERT_NE(two, std::string::npos) << r.out;
  EXPECT_LT(one, two);
  EXPECT_EQ(r.out.find("== JUNK.PA1"), std::string::npos);
  // Without a terminal there is no progress line: standard error names the two alone.
  EXPECT_EQ(r.err,
            "pa91: MISSING.PA1: No such file or directory\n"
            "pa91: JUNK.PA1: it is no return file of this program\n");
  // With one, four files get it (script gives the program a terminal).
  if (std::system("command -v script >/dev/null") == 0) {
    const VerbRun tty =
        shell("script -qec '" + binary() + " check ONE.PA1 TWO.PA1 ONE.PA1 JUNK.PA1' /dev/null");
    EXPECT_NE(tty.out.find("\rpa91: file 4 of 4: JUNK.PA1"), std::string::npos) << tty.out;
    EXPECT_NE(tty.out.find("pa91: JUNK.PA1: it is no return file"), std::string::npos) << tty.out;
    const VerbRun few =
        shell("script -qec '" + binary() + " check ONE.PA1 TWO.PA1 JUNK.PA1' /dev/null");
    EXPECT_EQ(few.out.find("pa91: file"), std::string::npos) << few.out;
  }
  // All good: status 0; a wrong command line: 2.
  EXPECT_EQ(pa91("show ONE.PA1 TWO.PA1").status, 0);
  EXPECT_EQ(pa91("show --bogus ONE.PA1").status, 2);
  // The drive image's options come from --drive as for the full-screen program.
  EXPECT_EQ(pa91("show --drive=C:" + root() + " ONE.PA1").status, 0);
  const VerbRun no_drive = pa91("show --drive=C:" + root() + "/no-such-folder ONE.PA1");
  EXPECT_EQ(no_drive.status, 2);
  EXPECT_NE(no_drive.err.find("no-such-folder: there is no such folder"), std::string::npos)
      << no_drive.err;
  EXPECT_EQ(pa91("export").status, 2);
  EXPECT_EQ(pa91("import only.json").status, 2);
}

// Sets field `field` of the current copy to a text or a one-character mark.
void set_field(int field, const char* value) {
  const forms::FieldDescriptor& f = forms::records_state().current_fields[field];
  if ((f.type & 0x0F) != forms::kTypeA) {
    f.storage[0] = static_cast<uint8_t>(value[0] != 0 ? value[0] : ' ');
    return;
  }
  std::string padded = value;
  padded.resize(f.width, ' ');
  std::memcpy(f.storage, padded.data(), f.width);
  f.storage[f.width] = 0;
}

// A PA-40 with everything check looks at filled in.
void fill_clean_pa40() {
  using namespace fields;
  set_field(kPa40FirstName, "JOHN");
  set_field(kPa40LastName, "ADAMS");
  set_field(kPa40Ssn, "123-45-6789");
  set_field(kPa40FilingStatus, "1");
  set_field(kPa40SchoolCode, "12345");
  set_field(kPa40Resident, "X");
  set_field(kPa40State, "PA");
}

TEST_F(VerbsTest, CheckNamesEachProblemWithFormCopyLineAndField) {
  using namespace fields;
  make_current(0);
  fill_clean_pa40();
  save_as("CLEAN");
  const VerbRun clean = pa91("check CLEAN.PA1");
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out, "");

  struct Case {
    const char* what;
    void (*change)();
    const char* line;  // a line of the output
  };
  const Case cases[] = {
      {"no first name", [] { set_field(kPa40FirstName, ""); },
       "Pa40 copy 1 FirstName: the first name is missing"},
      {"no last name", [] { set_field(kPa40LastName, ""); },
       "Pa40 copy 1 LastName: the last name is missing"},
      {"no social security number", [] { set_field(kPa40Ssn, ""); },
       "Pa40 copy 1 Ssn: the social security number is missing"},
      {"a number without its dashes", [] { set_field(kPa40Ssn, "123456789"); },
       "Pa40 copy 1 Ssn: the social security number is not NNN-NN-NNNN"},
      {"a filing status that is none", [] { set_field(kPa40FilingStatus, "7"); },
       "Pa40 copy 1 FilingStatus: the filing status is not one of 1 to 5"},
      {"a spouse on a single return", [] { set_field(kPa40SpouseFirstName, "MARY"); },
       "Pa40 copy 1 SpouseFirstName: spouse fields are filled on a single return"},
      {"a joint return without a spouse", [] { set_field(kPa40FilingStatus, "2"); },
       "Pa40 copy 1 SpouseSsn: a joint return without the spouse's social security number"},
      {"a spouse number that is none",
       [] {
         set_field(kPa40FilingStatus, "2");
         set_field(kPa40SpouseFirstName, "MARY");
         set_field(kPa40SpouseSsn, "12-3");
       },
       "Pa40 copy 1 SpouseSsn: the spouse's social security number is not NNN-NN-NNNN"},
      {"a school code of four digits", [] { set_field(kPa40SchoolCode, "1234"); },
       "Pa40 copy 1 SchoolCode: the school code is not five digits"},
      {"a school code with a letter", [] { set_field(kPa40SchoolCode, "1234A"); },
       "Pa40 copy 1 SchoolCode: the school code is not five digits"},
      {"no residency", [] { set_field(kPa40Resident, " "); },
       "Pa40 copy 1 Resident: no residency is marked"},
      {"two residencies", [] { set_field(kPa40Nonresident, "X"); },
       "Pa40 copy 1 Resident: more than one residency is marked"},
      {"a resident outside the state", [] { set_field(kPa40State, "NJ"); },
       "Pa40 copy 1 State: a resident return with an address outside Pennsylvania"},
      {"a nonresident in the state",
       [] {
         set_field(kPa40Resident, " ");
         set_field(kPa40Nonresident, "X");
       },
       "Pa40 copy 1 State: a nonresident return with an address in Pennsylvania"},
      {"a part-year start that is no date",
       [] {
         set_field(kPa40Resident, " ");
         set_field(kPa40PartYearResident, "X");
         set_field(kPa40PartYearFrom, "02/30/91");
         set_field(kPa40PartYearTo, "12/31/91");
       },
       "Pa40 copy 1 PartYearFrom: the part-year start is no date of 1991"},
      {"a part-year end of another year",
       [] {
         set_field(kPa40Resident, " ");
         set_field(kPa40PartYearResident, "X");
         set_field(kPa40PartYearFrom, "02/01/91");
         set_field(kPa40PartYearTo, "01/31/92");
       },
       "Pa40 copy 1 PartYearTo: the part-year end is no date of 1991"},
      {"part-year dates out of order",
       [] {
         set_field(kPa40Resident, " ");
         set_field(kPa40PartYearResident, "X");
         set_field(kPa40PartYearFrom, "06/01/91");
         set_field(kPa40PartYearTo, "03/01/91");
       },
       "Pa40 copy 1 PartYearTo: the part-year dates are out of order"},
      {"a LOSS marker without an amount", [] { set_field(kPa40RentsLoss, "LOSS"); },
       "Pa40 copy 1 RentsLoss: a LOSS marker on a line without an amount"},
      {"a schedule with nothing on it", [] { add_copy(forms::kScheduleA); },
       "Pa40 copy 1 line 2 Interest: Schedule A - Interest Income is attached but its total is "
       "zero"},
      {"Schedule SP questions unanswered",
       [] {
         add_copy(forms::kScheduleSP);
         for (int q = kScheduleSpNonresident; q <= kScheduleSpSpouseDied; ++q) set_field(q, "N");
       },
       "ScheduleSp copy 1 DependentOfParent: the question is not answered"},
      {"an empty SP worksheet", [] { add_copy(forms::kSPWorksheet); },
       "SpWorksheet copy 1 Persons: the SP worksheet is empty"},
  };
  for (const Case& c : cases) {
    start_new_return();
    make_current(0);
    fill_clean_pa40();
    c.change();
    make_current(0);
    save_as("BAD");
    const VerbRun r = pa91("check BAD.PA1");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.out.find(std::string("BAD.PA1: ") + c.line + "\n"), std::string::npos)
        << c.what << ":\n"
        << r.out;
  }
  // A loss on Schedule D puts 0 and LOSS on line 5, which the filer cannot change:
  // no problem there, as there is one for the same marker without a Schedule D.
  for (const bool with_schedule_d : {true, false}) {
    start_new_return();
    make_current(0);
    fill_clean_pa40();
    if (with_schedule_d) add_copy(forms::kScheduleD);
    make_current(0);
    set_field(kPa40PropertyLoss, "LOSS");
    make_current(0);
    save_as("DLOSS");
    const VerbRun r = pa91("check DLOSS.PA1");
    EXPECT_EQ(r.out.find("PropertyLoss: a LOSS marker") != std::string::npos, !with_schedule_d)
        << r.out;
  }
  // Files: each problem names its file, a bad file is named and the status says so.
  put("JUNK.PA1", "no return");
  const VerbRun both = pa91("check CLEAN.PA1 JUNK.PA1 BAD.PA1");
  EXPECT_EQ(both.status, 3);
  EXPECT_NE(both.err.find("JUNK.PA1"), std::string::npos);
  EXPECT_NE(both.out.find("BAD.PA1: SpWorksheet copy 1"), std::string::npos) << both.out;
  EXPECT_EQ(both.out.find("CLEAN.PA1"), std::string::npos) << both.out;
}

// However a JSON return is refused, no return is left open: not the one open before,
// nor part of the refused one.
TEST_F(VerbsTest, ARefusedJsonReturnLeavesNoReturnOpen) {
  make_current(0);
  fill_clean_pa40();
  const std::string good = commands::write_json(commands::return_json());
  std::string bad_copy = good;
  bad_copy.replace(bad_copy.find("\"parent_field2\""), 15, "\"parent_field3\"");
  std::string bad_field = good;  // a filing status typing refuses
  const std::string status = "\"FilingStatus\": \"";
  ASSERT_NE(bad_field.find(status), std::string::npos) << good;
  bad_field[bad_field.find(status) + status.size()] = '9';
  for (const std::string& bad : {bad_copy, bad_field, std::string("{\"format\": \"other\"}")}) {
    commands::JsonValue json;
    std::string why;
    ASSERT_TRUE(commands::read_json(good.data(), good.size(), json, why)) << why;
    ASSERT_TRUE(commands::open_return_json(json, why)) << why;
    ASSERT_EQ(forms::copy_entry(0).form, forms::kPA40);
    ASSERT_TRUE(commands::read_json(bad.data(), bad.size(), json, why)) << why << bad;
    EXPECT_FALSE(commands::open_return_json(json, why)) << bad;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(forms::copy_entry(0).form, 0) << why;
  }
}

TEST_F(VerbsTest, RecalcSavesTheRecomputedReturnSafelyAndListsWhatChanged) {
  using namespace fields;
  make_current(0);
  fill_clean_pa40();
  forms::put_i32(forms::records_state().current_fields[kPa40Interest].storage, 123456);
  save_as("CALC");  // saved without its total
  const std::string old_bytes = bytes_of("CALC.PA1");
  const std::string options = root() + "/PA91/DE91.OPT";
  const bool had_options = test_support::file_exists(options);
  const std::string options_before = had_options ? test_support::read_file(options) : "";

  const VerbRun r = pa91("recalc CALC.PA1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("CALC.PA1: Pa40 copy 1 TotalTaxableIncome: (empty) -> 1234.56\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(bytes_of("CALC.BKI"), old_bytes);  // the old return kept
  start_new_return();
  load("CALC");
  make_current(0);
  EXPECT_EQ(forms::get_i32(forms::records_state().current_fields[kPa40TotalTaxableIncome].storage),
            123456);

  // Recomputed already: nothing to change, nothing written.
  const std::string new_bytes = bytes_of("CALC.PA1");
  const VerbRun again = pa91("recalc CALC.PA1");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "CALC.PA1: nothing changed\n");
  EXPECT_EQ(bytes_of("CALC.PA1"), new_bytes);

  // --no-backup keeps none.
  std::filesystem::remove(host("CALC.BKI"));
  put("CALC.PA1", old_bytes);
  EXPECT_EQ(pa91("recalc --no-backup CALC.PA1").status, 0);
  EXPECT_FALSE(exists("CALC.BKI"));
  EXPECT_EQ(bytes_of("CALC.PA1"), new_bytes);

  // The options of the drive image are never changed.
  EXPECT_EQ(test_support::file_exists(options), had_options);
  EXPECT_EQ(had_options ? test_support::read_file(options) : "", options_before);
}

}  // namespace

namespace {

// A host path as one shell word.
std::string quoted(const std::string& path) {
  std::string out = "'";
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The names in a host folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A PA-40 with interest whose total is not computed yet.
// The first copy of the PA-40 must be current.
void fill_uncomputed_return() {
  fill_clean_pa40();
  forms::put_i32(forms::records_state().current_fields[fields::kPa40Interest].storage, 123456);
}

TEST_F(VerbsTest, HostPathsOfAnyNameAreReadAndRecalcSavesThemInPlace) {
  make_current(0);
  fill_uncomputed_return();
  save_as("CALC");
  const std::string old_bytes = bytes_of("CALC.PA1");
  const auto taxable_income = [&](const std::string& path) {
    put("LOADED.PA1", test_support::read_file(path));
    start_new_return();
    load("LOADED");
    make_current(0);
    return forms::get_i32(
        forms::records_state().current_fields[fields::kPa40TotalTaxableIncome].storage);
  };
  // A folder outside the drive image, with a space in its name.
  test_support::TempDir outside;
  const std::string folder = outside.path() + "/My Returns";
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    const char* backup;
  } cases[] = {
      {"smith 1991.PA1", "smith 1991.BKI"},
      {"my-return-1991.pa1", "my-return-1991.BKI"},
      {"Jones.Family.1991.PA1", "Jones.Family.1991.BKI"},
      {"no extension", "no extension.BKI"},
      // A file is never its own backup.
      {"kept.bki", "kept.bki.BKI"},
  };
  for (const auto& c : cases) {
    const std::string file = folder + "/" + c.name;
    test_support::write_file(file, old_bytes);
    const VerbRun r = pa91("recalc " + quoted(file));
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.out.find(file + ": Pa40 copy 1 TotalTaxableIncome: (empty) -> 1234.56\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(test_support::read_file(folder + "/" + c.backup), old_bytes) << c.name;
    EXPECT_EQ(taxable_income(file), 123456) << c.name;
    // Readable by the user alone, as the program's own saves; nothing else left beside.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << c.name;
    std::vector<std::string> want{c.name, c.backup};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names_in(folder), want) << c.name;
    std::filesystem::remove(file);
    std::filesystem::remove(folder + "/" + c.backup);
  }

  // A read-only file is not replaced, as the program's saves replace none.
  const std::string locked = folder + "/read only 1991.PA1";
  test_support::write_file(locked, old_bytes);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  const VerbRun refused = pa91("recalc " + quoted(locked));
  EXPECT_EQ(refused.status, 4);
  EXPECT_NE(refused.err.find("pa91: " + locked + ": it is read-only\n"), std::string::npos)
      << refused.err;
  EXPECT_EQ(test_support::read_file(locked), old_bytes);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"read only 1991.PA1"});
  std::filesystem::remove(locked);

  // --no-backup keeps none.
  const std::string file = folder + "/smith 1991.PA1";
  test_support::write_file(file, old_bytes);
  EXPECT_EQ(pa91("recalc --no-backup " + quoted(file)).status, 0);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"smith 1991.PA1"});
  EXPECT_EQ(taxable_income(file), 123456);

  // The verbs that read take such names too; import writes one.
  const VerbRun shown = pa91("show " + quoted(file));
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Pa40 copy 1"), std::string::npos) << shown.out;
  const VerbRun checked = pa91("check " + quoted(file));
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  const VerbRun exported = pa91("export " + quoted(file));
  ASSERT_EQ(exported.status, 0) << exported.err;
  test_support::write_file(folder + "/smith 1991.json", exported.out);
  const std::string back = folder + "/back from json.PA1";
  const VerbRun imported =
      pa91("import " + quoted(folder + "/smith 1991.json") + " " + quoted(back));
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(pa91("export " + quoted(back)).out, exported.out);
  const VerbRun printed =
      pa91("print --out=" + quoted(folder + "/smith 1991.prn") + " " + quoted(file));
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_GT(test_support::read_file(folder + "/smith 1991.prn").size(), 1000u);
  const VerbRun pdf =
      pa91("print --pdf=" + quoted(folder + "/smith 1991.pdf") + " " + quoted(file));
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(test_support::read_file(folder + "/smith 1991.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(names_in(folder),
            (std::vector<std::string>{"back from json.PA1", "smith 1991.PA1", "smith 1991.json",
                                      "smith 1991.pdf", "smith 1991.prn"}));
}

TEST_F(VerbsTest, MachineOptionsMayStandBeforeTheVerb) {
  set_taxpayer("FIRST ONE");
  save_as("ONE");
  const std::string drive = "--drive=C:" + root();
  for (const std::string& line : std::vector<std::string>{
           drive + " show ONE.PA1", "--lpt-timeout=5 " + drive + " show ONE.PA1",
           "--lpt=1:/dev/null --paper=a4 show ONE.PA1",
           "--mono show --drive=C:" + root() + " ONE.PA1", "show ONE.PA1 " + drive}) {
    const VerbRun r = pa91(line);
    EXPECT_EQ(r.status, 0) << line << ": " << r.err;
    EXPECT_NE(r.out.find("Taxpayer: FIRST ONE"), std::string::npos) << line << ": " << r.out;
  }
  const VerbRun no_drive = pa91("--drive=C:" + root() + "/no-such-folder show ONE.PA1");
  EXPECT_EQ(no_drive.status, 2);
  EXPECT_NE(no_drive.err.find("no-such-folder: there is no such folder"), std::string::npos)
      << no_drive.err;
  // An unknown option names itself, wherever it stands.
  for (const char* line : {"--bogus show ONE.PA1", "show --bogus ONE.PA1", "show ONE.PA1 --bogus",
                           "--drive=C:/x --bogus show ONE.PA1"}) {
    const VerbRun r = pa91(line);
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos) << line << ": " << r.err;
    EXPECT_EQ(r.out, "") << line;
  }
  // --help and --version as before, also after a machine option.
  for (const char* line : {"--help", "--drive=C:/x --help"}) {
    const VerbRun r = pa91(line);
    EXPECT_EQ(r.status, 0) << line;
    EXPECT_EQ(r.out.rfind("Usage: pa91", 0), 0u) << line << ": " << r.out;
  }
  EXPECT_EQ(pa91("--mono --version").out, "pa91 1.0 (tax year 1991)\n");
  // A start key is no verb: after "--", or with an option of the full-screen program only.
  put("keys.txt", "screen\ntype Q\n");
  for (const std::string& line :
       std::vector<std::string>{"--script=keys.txt show", drive + " --script=keys.txt -- show"}) {
    const VerbRun r = pa91(line);
    EXPECT_EQ(r.status, 0) << line << ": " << r.err;
    EXPECT_NE(r.out.find("\n--\n"), std::string::npos) << line << ": " << r.out;
  }
}

TEST_F(VerbsTest, VerbsRunBesideTheFullScreenProgramAndEachOther) {
  set_taxpayer("FIRST ONE");
  save_as("ONE");
  make_current(0);
  fill_uncomputed_return();
  save_as("CALC");
  const std::string options = root() + "/PA91/DE91.OPT";
  test_support::write_file(options, "CC:\\PA91\r\n");
  // A full-screen program holds the temporary folder of the drive image's options.
  platform::Disk other;
  other.mount('C', root());
  const int held = other.lock_file("C:\\PA91\\TEMP!.LCK");
  ASSERT_GE(held, 0);
  test_support::TempDir tmp;
  const std::string env = "TMPDIR=" + quoted(tmp.path()) + " ";
  const VerbRun shown = shell(env + binary() + " show ONE.PA1");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Taxpayer: FIRST ONE"), std::string::npos) << shown.out;
  const VerbRun recalc = shell(env + binary() + " recalc CALC.PA1");
  EXPECT_EQ(recalc.status, 0) << recalc.err;
  EXPECT_NE(recalc.out.find("TotalTaxableIncome"), std::string::npos) << recalc.out;
  const VerbRun printed = shell(env + binary() + " print --out=ONE.PRN ONE.PA1");
  EXPECT_EQ(printed.status, 0) << printed.err;
  const VerbRun exported = shell(env + binary() + " export ONE.PA1");
  EXPECT_EQ(exported.status, 0) << exported.err;
  put("one.json", exported.out);
  const VerbRun imported = shell(env + binary() + " import one.json COPY.PA1");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_TRUE(exists("COPY.PA1"));

  // Two at once, both done.
  const VerbRun both = shell(
      "{ (" + env + binary() + " show ONE.PA1 CALC.PA1 >a.txt 2>&1; echo $? >a.st) & (" + env +
      binary() + " check ONE.PA1 CALC.PA1 ONE.PA1 >b.txt 2>&1; echo $? >b.st) & wait; }");
  EXPECT_EQ(bytes_of("a.st"), "0\n") << bytes_of("a.txt");
  EXPECT_EQ(bytes_of("b.st"), "1\n") << bytes_of("b.txt");
  EXPECT_NE(bytes_of("a.txt").find("Taxpayer: FIRST ONE"), std::string::npos) << bytes_of("a.txt");

  // Their folders are gone; the full-screen program's folder and options are as they were.
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{});
  EXPECT_EQ(test_support::read_file(options), "CC:\\PA91\r\n");
  EXPECT_FALSE(test_support::file_exists(root() + "/PA91/TEMP!.S91"));
  other.release(held);
  // Without a folder of its own a verb does not start.
  const VerbRun nowhere =
      shell("TMPDIR=" + quoted(tmp.path() + "/none") + " " + binary() + " show ONE.PA1");
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_EQ(nowhere.err,
            "pa91: cannot make a folder in " + tmp.path() + "/none: No such file or directory\n");
}

// SIGTERM, SIGHUP and SIGINT end a verb between two files, its folder removed.
TEST_F(VerbsTest, ASignalEndsAVerbWithItsFolderRemoved) {
  set_taxpayer("FIRST ONE");
  save_as("ONE");
  test_support::TempDir tmp;
  ASSERT_EQ(std::system(("mkfifo " + quoted(host("PIPE.PA1"))).c_str()), 0);
  // The verb waits on the pipe, which the shell holds open, until the shell lets go of
  // it after the signal.
  const VerbRun r = shell("{ exec 3<>PIPE.PA1; TMPDIR=" + quoted(tmp.path()) + " " + binary() +
                          " show ONE.PA1 PIPE.PA1 ONE.PA1 3>&- & pid=$!; for i in $(seq 200); do "
                          "[ -n \"$(ls " +
                          quoted(tmp.path()) +
                          ")\" ] && break; sleep 0.05; done; kill -TERM $pid; exec 3>&-; "
                          "wait $pid; }");
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_NE(r.err.find("pa91: ended by a signal"), std::string::npos) << r.err;
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{});
}

}  // namespace
