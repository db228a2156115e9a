/*
 * Translates both ways between form and field numbers and their names, using one table with a row
 * per form. Number lookups go through a range check that yields null for an unknown form, while a
 * form's name is found by scanning the rows. A field's number is its position in its form's
 * null-ended list.
 */
#include "commands/field_names.h"

#include "fields/pa40.h"
#include "fields/schedule_a.h"
#include "fields/schedule_b.h"
#include "fields/schedule_d.h"
#include "fields/schedule_d_continuation.h"
#include "fields/schedule_g.h"
#include "fields/schedule_sp.h"
#include "fields/schedule_ue.h"
#include "fields/schedule_ue2.h"
#include "fields/sp_worksheet.h"
#include "fields/statement.h"

namespace commands {

namespace {

// The row holds no length, so every walk over the fields must stop at the null.
struct FormNames {
  const char* name;
  const char* const* fields;  // ends with null
};

// Forms 1 to 11, in their numbers' order.
const FormNames kForms[] = {
    {"Pa40", fields::kPa40FieldNames},
    {"ScheduleA", fields::kScheduleAFieldNames},
    {"ScheduleB", fields::kScheduleBFieldNames},
    {"ScheduleD", fields::kScheduleDFieldNames},
    {"ScheduleG", fields::kScheduleGFieldNames},
    {"ScheduleSp", fields::kScheduleSpFieldNames},
    {"ScheduleUe", fields::kScheduleUeFieldNames},
    {"ScheduleUe2", fields::kScheduleUe2FieldNames},
    {"ScheduleDContinuation", fields::kScheduleDContinuationFieldNames},
    {"SpWorksheet", fields::kSpWorksheetFieldNames},
    {"Statement", fields::kStatementFieldNames},
};
// Counted from the table, so the range check and the name scan follow it when a row is added.
constexpr int kFormsNamed = sizeof kForms / sizeof kForms[0];

// Form 1 is row 0 and form 11 is row 10; 0 and 12 give null, which callers must test.
const FormNames* names_of(int form) {
  return form >= 1 && form <= kFormsNamed ? &kForms[form - 1] : nullptr;
}

}  // namespace

const char* form_name(int form) {
  const FormNames* n = names_of(form);
  return n != nullptr ? n->name : nullptr;
}

int form_of_name(const std::string& name) {
  for (int f = 1; f <= kFormsNamed; ++f)
    if (name == kForms[f - 1].name) return f;
  return 0;
}

const char* field_name(int form, int field) {
  const FormNames* n = names_of(form);
  if (n == nullptr || field < 0) return "";
  // Steps from the start instead of indexing, so a number past the end meets the null and never
  // reads beyond the list.
  for (int i = 0; n->fields[i] != nullptr; ++i)
    if (i == field) return n->fields[i];
  return "";
}

int field_of_name(int form, const std::string& name) {
  const FormNames* n = names_of(form);
  // An empty name is refused first, as it would otherwise match a field whose listed name is "".
  if (n == nullptr || name.empty()) return -1;
  for (int i = 0; n->fields[i] != nullptr; ++i)
    if (name == n->fields[i]) return i;
  return -1;
}

}  // namespace commands
