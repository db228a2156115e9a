/*
 * Walks the copies of the open return in CopyTable order and collects what is missing, malformed
 * or contradictory in them. Each copy is first made current, because CopyCheck reads the current
 * record and the loaded form's field tables; the checks of its form then run through that
 * CopyCheck. Afterwards the copy's parent is made current to see whether the line the copy hangs
 * on carries anything. The walk therefore moves the current form and copy, and ends by asking for
 * entry 0, whatever was current before.
 */
#include "compute/return_problems.h"

#include <cstdint>

#include "compute/record_fields.h"
#include "fields/pa40.h"
#include "fields/schedule_sp.h"
#include "fields/sp_worksheet.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"

namespace compute {

namespace {

// The definition is loaded before the switch, and both calls must return 1. False means the copy
// cannot be checked: its entry is not in use, its form is not a tax form, or one of the two steps
// failed.
bool make_current(int copy) {
  if (!forms::copy_in_use(copy)) return false;
  const int form = forms::copy_entry(copy).form;
  return forms::is_tax_form(form) && forms::load_definition(form) == 1 &&
         forms::switch_copy(form, copy) == 1;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The problems of the current copy.
class CopyCheck {
 public:
  // Takes hold of the record that is current at this moment, so make_current(copy) must have
  // succeeded just before. The object serves only while that copy stays current, since field types
  // and labels are also asked of the current form.
  CopyCheck(int copy, std::vector<ReturnProblem>& out)
      : copy_(copy),
        form_(forms::copy_entry(copy).form),
        fields_(form_, forms::current_record()),
        out_(out) {}

  // The field's text without trailing blanks.
  std::string text(int field) const {
    // Underscores at the end count as blanks, so a field holding only "___" reads as empty. The
    // loop stops one byte before the field's room, which keeps it inside a field without a
    // terminator.
    const uint8_t* p = fields_.at(field);
    std::string s;
    for (int i = 0; i + 1 < fields_.room(field) && p[i] != 0; ++i) s += static_cast<char>(p[i]);
    while (!s.empty() && (s.back() == ' ' || s.back() == '_')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
  }
  // A zero byte, an underscore and a space all read as unmarked.
  char mark(int field) const {
    const char c = fields_.ch(field);
    return c == '_' ? ' ' : c == 0 ? ' ' : c;
  }
  bool marked(int field) const { return mark(field) != ' '; }
  Money money(int field) const { return fields_.money(field); }
  // Whether the field holds nothing, whatever its type.
  bool empty(int field) const {
    // The type decides how the bytes are read: text, a single mark, a 16-bit number, and otherwise
    // a 32-bit amount. It comes from the loaded definition, which must be that of this copy's
    // form.
    switch (forms::current_field_type(field)) {
      case forms::kTypeA:
        return text(field).empty();
      case forms::kTypeB:
      case forms::kTypeY:
        return !marked(field);
      case forms::kTypeI:
        return fields_.i16(field) == 0;
      default:
        return fields_.money(field) == 0;
    }
  }

  void problem(int field, const std::string& what) const {
    ReturnProblem p;
    p.copy = copy_;
    p.form = form_;
    p.ordinal = forms::copy_entry(copy_).ordinal;
    p.field = field;
    // A label names the field's line on the form when it is a line number ("1a",
    // "12"); the others name the entry checks of the field.
    const char* label = forms::current_field_line_label(field);
    if (is_digit(label[0])) p.line = label;
    p.text = what;
    out_.push_back(std::move(p));
  }

 private:
  int copy_, form_;
  RecordFields fields_;
  std::vector<ReturnProblem>& out_;
};

// Eleven characters with dashes at positions 3 and 6, counted from 0, and digits elsewhere. Only
// the shape is tested, not whether the number was ever issued.
bool ssn_form(const std::string& s) {
  if (s.size() != 11) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i == 3 || i == 6 ? s[i] != '-' : !is_digit(s[i])) return false;
  return true;
}

// A date MM/DD/YY of 1991 as its day of the year (1 to 365), or 0.
int day_of_1991(const std::string& s) {
  if (s.size() != 8 || s[2] != '/' || s[5] != '/') return 0;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!is_digit(s[static_cast<size_t>(i)])) return 0;
  const int month = (s[0] - '0') * 10 + (s[1] - '0');
  const int day = (s[3] - '0') * 10 + (s[4] - '0');
  const int year = (s[6] - '0') * 10 + (s[7] - '0');
  // February has 28 days, as 1991 is not a leap year.
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays, so month 0 or 13 never reaches the table.
  if (year != 91 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return 0;
  int n = day;
  // Adds the full months before the date: 03/01/91 gives 1 + 31 + 28 = 60.
  for (int m = 1; m < month; ++m) n += kDays[m - 1];
  return n;
}

void check_pa40(const CopyCheck& c) {
  using namespace fields;
  if (c.text(kPa40FirstName).empty()) c.problem(kPa40FirstName, "the first name is missing");
  if (c.text(kPa40LastName).empty()) c.problem(kPa40LastName, "the last name is missing");
  const std::string ssn = c.text(kPa40Ssn);
  if (ssn.empty())
    c.problem(kPa40Ssn, "the social security number is missing");
  else if (!ssn_form(ssn))
    c.problem(kPa40Ssn, "the social security number is not NNN-NN-NNNN");

  const char status = c.mark(kPa40FilingStatus);
  if (status == ' ')
    c.problem(kPa40FilingStatus, "the filing status is missing");
  else if (status < '1' || status > '5')
    c.problem(kPa40FilingStatus, "the filing status is not one of 1 to 5");
  // One filled spouse field is enough.
  const bool spouse_given = !c.text(kPa40SpouseFirstName).empty() ||
                            !c.text(kPa40SpouseLastName).empty() || !c.text(kPa40SpouseSsn).empty();
  if (status == '1' && spouse_given)
    c.problem(kPa40SpouseFirstName, "spouse fields are filled on a single return");
  if (status == '2') {
    if (c.text(kPa40SpouseFirstName).empty())
      c.problem(kPa40SpouseFirstName, "a joint return without the spouse's name");
    if (c.text(kPa40SpouseSsn).empty())
      c.problem(kPa40SpouseSsn, "a joint return without the spouse's social security number");
  }
  // The form of the number is tested under every filing status, while its absence is a problem
  // only on a joint return.
  const std::string spouse_ssn = c.text(kPa40SpouseSsn);
  if (!spouse_ssn.empty() && !ssn_form(spouse_ssn))
    c.problem(kPa40SpouseSsn, "the spouse's social security number is not NNN-NN-NNNN");

  const std::string school = c.text(kPa40SchoolCode);
  // The length is settled first, so an empty code fails although the loop finds no wrong
  // character.
  bool five = school.size() == 5;
  for (char ch : school) five = five && is_digit(ch);
  if (!five)
    c.problem(kPa40SchoolCode,
              school.empty() ? "the school code is missing" : "the school code is not five digits");

  // Residency: one box, and the state of the address agreeing with it.
  const bool resident = c.marked(kPa40Resident), part_year = c.marked(kPa40PartYearResident),
             nonresident = c.marked(kPa40Nonresident);
  const int boxes = int{resident} + int{part_year} + int{nonresident};
  if (boxes == 0) c.problem(kPa40Resident, "no residency is marked");
  if (boxes > 1) c.problem(kPa40Resident, "more than one residency is marked");
  const std::string state = c.text(kPa40State);
  const bool in_pa = state == "PA" || state == "pa" || state == "Pa";
  // A blank state is no contradiction here, so it raises no problem.
  if (resident && !state.empty() && !in_pa)
    c.problem(kPa40State, "a resident return with an address outside Pennsylvania");
  if (nonresident && in_pa)
    c.problem(kPa40State, "a nonresident return with an address in Pennsylvania");

  if (part_year) {
    const int from = day_of_1991(c.text(kPa40PartYearFrom));
    const int to = day_of_1991(c.text(kPa40PartYearTo));
    if (from == 0) c.problem(kPa40PartYearFrom, "the part-year start is no date of 1991");
    if (to == 0) c.problem(kPa40PartYearTo, "the part-year end is no date of 1991");
    // 0 stands for an unreadable date, already reported above, so the order is compared only when
    // both are valid. Equal dates pass.
    if (from != 0 && to != 0 && from > to)
      c.problem(kPa40PartYearTo, "the part-year dates are out of order");
  }

  // A LOSS marker on a line without an amount. Line 5 is Schedule D's to set when the
  // return has one (a loss puts 0 and LOSS there): nothing the filer could change.
  const bool line5_computed = forms::form_entry(forms::kScheduleD).copy_count > 0;
  const struct {
    int marker, amount;
  } losses[] = {{kPa40BusinessLoss, kPa40BusinessIncome},
                {kPa40PropertyLoss, kPa40PropertyGain},
                {kPa40RentsLoss, kPa40Rents},
                {kPa40EstateLoss, kPa40EstateIncome}};
  for (const auto& l : losses)
    if (!(l.marker == kPa40PropertyLoss && line5_computed) && !c.text(l.marker).empty() &&
        c.money(l.amount) == 0)
      c.problem(l.marker, "a LOSS marker on a line without an amount");
}

void check_schedule_sp(const CopyCheck& c) {
  using namespace fields;
  // Any mark counts as an answer; which one it is does not matter here.
  for (int q :
       {kScheduleSpNonresident, kScheduleSpMarriedFilingSeparately, kScheduleSpClaimedByParent,
        kScheduleSpMarriedAtYearEnd, kScheduleSpSpouseDied, kScheduleSpDependentOfParent})
    if (!c.marked(q)) c.problem(q, "the question is not answered");
}

void check_sp_worksheet(const CopyCheck& c) {
  const int count = forms::loaded_field_count(forms::kSPWorksheet);
  // The first filled field that is not protected proves the worksheet was used and ends the check.
  // Values in protected fields do not count.
  for (int j = 0; j < count; ++j) {
    if (forms::current_field_type(j) >= 0 && !forms::current_field_protected(j) && !c.empty(j))
      return;
  }
  c.problem(0, "the SP worksheet is empty");
}

}  // namespace

std::vector<ReturnProblem> find_return_problems() {
  std::vector<ReturnProblem> out;
  const int last = forms::last_copy_index();
  for (int copy = 0; copy <= last; ++copy) {
    // A copy that cannot be made current is passed over without a problem, and its parent line is
    // not looked at either.
    if (!make_current(copy)) continue;
    const CopyCheck c(copy, out);
    switch (forms::copy_entry(copy).form) {
      case forms::kPA40:
        check_pa40(c);
        break;
      case forms::kScheduleSP:
        check_schedule_sp(c);
        break;
      case forms::kSPWorksheet:
        check_sp_worksheet(c);
        break;
      default:
        break;
    }
    // Every copy on a line of its parent: the line must carry something.
    const forms::CopyRecord& r = forms::copy_entry(copy);
    // Entry 0 and the SP worksheet are exempt from the test of the parent's line.
    if (copy == 0 || r.form == forms::kSPWorksheet) continue;
    const int parent = forms::nth_copy(r.parent_form, r.parent_ordinal);
    const char* title = forms::form_entry(r.form).title;
    const std::string name = title != nullptr ? title : "a schedule";
    // From here the parent is current, so `c` must no longer be used; the parent gets a CopyCheck
    // of its own.
    if (!make_current(parent)) continue;
    const CopyCheck p(parent, out);
    // The field number is held against the loaded field count before it is used. The problem is
    // filed under the parent's copy and field, with the attached form's title in the text, so two
    // copies on one empty line give two problems.
    if (r.parent_field < forms::loaded_field_count(r.parent_form) && p.empty(r.parent_field))
      p.problem(r.parent_field, name + " is attached but its total is zero");
  }
  make_current(0);
  return out;
}

}  // namespace compute
