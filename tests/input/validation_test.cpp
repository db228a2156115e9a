// The checks named by a field's line label, with their messages and rewrites.
#include "input/validation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/definitions/definition_state.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "screen/messages.h"
#include "support/screen_test.h"

namespace input {
namespace {

using namespace screen_test;
using namespace forms;

// Messages are compared as whole strings against row 24, so a changed word or blank fails the
// test. The longest one here has 45 characters and fits the 51 columns that are read back.
const char* const kInvalid = "Invalid value";
const char* const kNotJoint = "Not filing joint return";
const char* const kBadDate = "Bad date format. Enter as MM-DD-YY (01-01-92)";
const char* const kBefore91 = "Date must be 01-01-91 or later";
const char* const kBefore92 = "Date must be 01-01-92 or later";

// What one validation leaves behind: its verdict, its message on the screen and its rewrite of the
// value. The rules differ in which of the three they touch.
struct Outcome {
  int result;
  std::string message;  // row 24 from column 3, trailing blanks cut
  std::string stored;   // the text (or character) stored afterwards
};

// One field with the line label under test, as field 0 of a tax form.
class Validation : public ScreenTest {
 protected:
  // Writes into the PA40 record itself, at the offset the layout gives, and not into the field
  // under test. The checks below leave that byte alone, so a status holds until the next call.
  void set_filing_status(char c) {
    forms::records_state().pa40_record[record_layout(kPA40)->fields[16].offset] =
        static_cast<uint8_t>(c);
  }

  // The value is copied without its NUL, and the zeroed buffer supplies it. A value must therefore
  // stay under 32 characters. The width is given separately and may be larger than the text, as
  // with "NRA" in a field of 11.
  Outcome check(const char* rule, uint8_t type, int width, const char* value, int form = kPA40) {
    std::memset(storage_, 0, sizeof storage_);
    std::memcpy(storage_, value, std::strlen(value));
    return run(rule, type, width, form);
  }
  // For rules on two-byte integers. The stored text in the outcome is then just the raw bytes, and
  // callers look at the result and message only.
  Outcome check_number(const char* rule, int16_t value) {
    std::memset(storage_, 0, sizeof storage_);
    put_i16(storage_, value);
    return run(rule, kTypeI, 2, kPA40);
  }

  Outcome run(const char* rule, uint8_t type, int width, int form) {
    // The descriptor takes a mutable char pointer, so the rule is copied into a member that
    // outlives the call. A null rule stays a null label, which is a different case from an empty
    // one.
    label_ = rule != nullptr ? rule : "";
    FieldDescriptor& f = forms::definition_state().form_fields[0];
    // Resetting the whole descriptor keeps flags and pointers of an earlier case out of this one.
    f = FieldDescriptor{};
    f.type = type;
    f.width = static_cast<uint8_t>(width);
    f.line_label = rule != nullptr ? label_.data() : nullptr;
    f.storage = storage_;
    // The last index is 0, so the form has exactly one field and any other index lies outside it.
    form_entry(form).last_field = 0;
    select_form(form);
    // Without this a message from the previous case would be read as the outcome of this one.
    screen::clear_message_line();
    screen::screen_state().MessageShown = false;
    Outcome o;
    o.result = validate_field(form, 0);
    o.message = row_text(24, 3, 53);
    // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole string is
    // erased and "no message" compares equal to "".
    o.message.erase(o.message.find_last_not_of(' ') + 1);
    o.stored = reinterpret_cast<const char*>(storage_);
    return o;
  }

  uint8_t storage_[32] = {};
  std::string label_;
};

TEST_F(Validation, EarnerMustBeTaxpayerOrJointSpouse) {
  set_filing_status('1');
  const struct {
    const char* value;
    char status;
    int result;
    const char* message;
    const char* stored;
  } cases[] = {
      {" ", '1', 1, "", "1"},  // a blank becomes "1"
      {"1", '1', 1, "", "1"},       {"2", '1', 0, kNotJoint, "2"},
      {"2", '2', 1, "", "2"},  // the same entry once the return is joint
      {"3", '2', 0, kInvalid, "3"}, {"x", '1', 0, kInvalid, "x"},
  };
  for (const auto& c : cases) {
    set_filing_status(c.status);
    // The field belongs to another form, yet the outcome follows the status in the PA40 record:
    // "2" is refused under '1' and accepted under '2'.
    const Outcome o = check("EE", kTypeB, 1, c.value, kScheduleUE);
    EXPECT_EQ(o.result, c.result) << c.value;
    EXPECT_EQ(o.message, c.message) << c.value;
    EXPECT_EQ(o.stored, c.stored) << c.value;
  }
}

TEST_F(Validation, MonthAndDayNumbersHaveOnlyAnUpperBound) {
  const struct {
    const char* rule;
    int16_t value;
    int result;
  } cases[] = {{"mm", 0, 1},  {"mm", 12, 1}, {"mm", 13, 0}, {"dd", 31, 1},
               {"dd", 32, 0}, {"dd", 0, 1},  {"mm", -3, 1}};
  for (const auto& c : cases) {
    const Outcome o = check_number(c.rule, c.value);
    EXPECT_EQ(o.result, c.result) << c.rule << " " << c.value;
    EXPECT_EQ(o.message, c.result ? "" : kInvalid);
  }
}

// DT1 and DT2 are tried on both sides of their first accepted day. Year 0 separates the rules:
// "01-01-00" is a bad date for MDY but passes DT1 and DT2 as not given.
TEST_F(Validation, DatesAreCheckedByTheirNumbersOnly) {
  const struct {
    const char* rule;
    const char* value;
    int result;
    const char* message;
  } cases[] = {
      {"MDY", "02-30-91", 1, ""},  // days are not compared with the month
      {"MDY", "02/28/91", 1, ""},  // separators are not looked at
      {"MDY", "See Stmt", 1, ""},
      {"MDY", "        ", 1, ""},  // not given
      {"MDY", "2-3-91  ", 0, kBadDate},
      {"MDY", "13-01-91", 0, kBadDate},
      {"MDY", "00-01-91", 0, kBadDate},
      {"MDY", "01-32-91", 0, kBadDate},
      {"MDY", "01-00-91", 0, kBadDate},
      {"MDY", "01-01-00", 0, kBadDate},  // year 1 to 99
      {"MDY", "ab-cd-ef", 0, kBadDate},
      {"MDY", "12-31", 0, kBadDate},
      {"DT1", "12-31-90", 0, kBefore91},
      {"DT1", "01-01-91", 1, ""},
      {"DT1", "01-01-00", 1, ""},  // year 0
      {"DT2", "01-01-00", 1, ""},
      {"DT1", "13-01-91", 0, kBadDate},  // the date check comes first
      {"DT1", "        ", 1, ""},        // year 0: not given
      {"DT1", "See Stmt", 1, ""},
      {"DT1", "1-1-91  ", 0, kBadDate},
      {"DT2", "12-31-91", 0, kBefore92},
      {"DT2", "01-15-92", 1, ""},
      {"DT2", "06-30-99", 1, ""},
  };
  for (const auto& c : cases) {
    const Outcome o = check(c.rule, kTypeA, 8, c.value);
    EXPECT_EQ(o.result, c.result) << c.rule << " " << c.value;
    EXPECT_EQ(o.message, c.message) << c.rule << " " << c.value;
    // Date rules never rewrite the entry in these cases, accepted or refused.
    EXPECT_EQ(o.stored, c.value);
  }
}

// X and METH store the upper-case letter even when they refuse it: "b" under METH gives 0 and
// leaves "B". T leaves "a" as typed. An underscore, the filler of an empty field, passes X and T
// but not METH.
TEST_F(Validation, OneCharacterCodes) {
  const struct {
    const char* rule;
    const char* value;
    int result;
    const char* stored;
  } cases[] = {
      {"X", "x", 1, "X"},    {"X", "X", 1, "X"},    {"X", " ", 1, " "},    {"X", "_", 1, "_"},
      {"X", "y", 0, "Y"},    {"T", "1", 1, "1"},    {"T", "3", 1, "3"},    {"T", "_", 1, "_"},
      {"T", " ", 1, " "},    {"T", "4", 0, "4"},    {"T", "a", 0, "a"},    {"METH", "a", 1, "A"},
      {"METH", "s", 1, "S"}, {"METH", "P", 1, "P"}, {"METH", "x", 1, "X"}, {"METH", " ", 1, " "},
      {"METH", "b", 0, "B"}, {"METH", "_", 0, "_"},
  };
  for (const auto& c : cases) {
    const Outcome o = check(c.rule, kTypeB, 1, c.value, kScheduleD);
    EXPECT_EQ(o.result, c.result) << c.rule << " " << c.value;
    EXPECT_EQ(o.message, c.result ? "" : kInvalid) << c.rule << " " << c.value;
    EXPECT_EQ(o.stored, c.stored) << c.rule << " " << c.value;
  }
}

TEST_F(Validation, IdentificationNumbers) {
  const struct {
    const char* value;
    int result;
    const char* stored;
  } cases[] = {
      {"123-45-6789", 1, "123-45-6789"},
      {"123 45 6789", 1, "123 45 6789"},
      {"           ", 1, "           "},
      {"          Z", 1, "          Z"},  // the first ten characters are blanks
      {"decedent   ", 1, "DECEDENT   "},  // upper-cased, then a special word
      {"SSA205(c)  ", 1, "SSA205(C)  "},
      {"ssa205(C)  ", 1, "SSA205(C)  "},
      {"Applied    ", 1, "APPLIED    "},
      {"menonite   ", 1, "MENONITE   "},
      {"123-45-678a", 0, "123-45-678A"},
      {"NRA", 0, "NRA"},  // compared with the whole value
      {"123_45_6789", 0, "123_45_6789"},
  };
  for (const auto& c : cases) {
    const Outcome o = check("P4", kTypeA, 11, c.value, kScheduleSP);
    EXPECT_EQ(o.result, c.result) << c.value;
    EXPECT_EQ(o.message, c.result ? "" : kInvalid) << c.value;
    // Upper-casing also survives a refusal: "123-45-678a" is stored as "123-45-678A".
    EXPECT_EQ(o.stored, c.stored) << c.value;
  }
}

TEST_F(Validation, FilingStatusOnThePA40Only) {
  const struct {
    char status;
    int form;
    int result;
  } cases[] = {
      {'1', kPA40, 1}, {'5', kPA40, 1}, {'6', kPA40, 0}, {' ', kPA40, 0}, {'6', kScheduleA, 1}};
  for (const auto& c : cases) {
    set_filing_status(c.status);
    // The value "x" is the same in each case, so the verdict can only come from the record's
    // status and the form number.
    const Outcome o = check("F1", kTypeB, 1, "x", c.form);
    EXPECT_EQ(o.result, c.result) << c.status << " form " << c.form;
    EXPECT_EQ(o.message, c.result ? "" : kInvalid);
  }
}

TEST_F(Validation, OtherLabelsAndNoLabelPass) {
  // Labels match exactly: "ee" is not EE, and "MDY " with its trailing blank is not MDY. The value
  // "garbage!" is no date, so a pass shows that no date check ran.
  const char* labels[] = {"1", "8a", "ee", "MDY ", "DIR", ""};
  for (const char* l : labels) {
    const Outcome o = check(l, kTypeA, 8, "garbage!");
    EXPECT_EQ(o.result, 1) << l;
    EXPECT_EQ(o.message, "") << l;
  }
  EXPECT_EQ(check(nullptr, kTypeA, 8, "whatever").result, 1);
}

TEST_F(Validation, ChecksStayInsideTheStoredValue) {
  // A text rule on a one-character field reads that character only, and a date on a
  // short field reads the characters it has.
  EXPECT_EQ(check("MDY", kTypeB, 8, "1").result, 0);
  EXPECT_EQ(check("P4", kTypeY, 11, "Y").result, 0);
  EXPECT_EQ(check("MDY", kTypeA, 5, "01-01").result, 0);
  // A field without storage, or one the form does not have, is accepted.
  forms::definition_state().form_fields[0].storage = nullptr;
  // The "MDY" label and the text "01-01", just refused, are still in place, so only the null
  // storage can turn the result into 1. A further call of check() would bind the storage again.
  EXPECT_EQ(validate_field(kPA40, 0), 1);
  // Relies on the last index of 0 left by the checks above: 5 lies past it and -1 before it.
  EXPECT_EQ(validate_field(kPA40, 5), 1);
  EXPECT_EQ(validate_field(kPA40, -1), 1);
}

}  // namespace
}  // namespace input
