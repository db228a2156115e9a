// Deleting form copies from the open return, with everything that supports them.
#include "returns/delete_forms.h"

#include <cstring>

#include "compute/arithmetic.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"

namespace returns {

namespace {

constexpr int kNoLink = 255;  // a LinkBytes array has 255 entries

int last_used() {
  const int last = forms::last_copy_index();
  return last < forms::kMaxCopies ? last : forms::kMaxCopies - 1;
}
}  // namespace

bool deletable(int copy) {
  if (copy < 1 || copy > last_used()) return false;
  const int form = forms::copy(copy).form;
  return form > forms::kPA40 && form <= forms::kStatement;
}

namespace {

void clear_link(int form, int field) {
  if (forms::is_tax_form(form) && field >= 0 && field < kNoLink) forms::clear_link(form, field);
}

// `busy` holds the copies whose deletion has begun, so that a table in which two
// copies name each other as parent cannot make the deletion go round for ever.
void delete_copy_guarded(int c, bool* busy) {
  if (!deletable(c) || busy[c]) return;
  busy[c] = true;
  const forms::CopyRecord& deleted = forms::copy(c);
  const int f = deleted.form;

  // Supporting copies go first, depth first. The ordinal is read again each time:
  // deleting a supporter of the same form renumbers this copy too.
  for (int j = 1; j <= last_used(); ++j) {
    const forms::CopyRecord& r = forms::copy(j);
    if (j != c && r.form != 0 && r.parent_form == f && r.parent_ordinal == deleted.ordinal)
      delete_copy_guarded(j, busy);
  }

  const int pf = deleted.parent_form;
  const int x = deleted.parent_field, y = deleted.parent_field2;
  const int p = forms::copy_of_ordinal(pf, deleted.parent_ordinal);

  forms::load_definition(f);
  forms::switch_copy(f, c);
  forms::clear_form(f);

  if (p >= 0) {
    forms::load_definition(pf);
    forms::switch_copy(pf, p);
    compute::clear_field_pair(x, y);
    clear_link(pf, x);
    clear_link(pf, y);
  }

  forms::unlink_copy(c);
  forms::FormEntry& entry = forms::form_entry(f);
  if (entry.copy_count > 0) --entry.copy_count;

  forms::load_definition(f);
  if (entry.copy_count > 0 && entry.first_copy != 0) {
    forms::switch_copy(f, entry.first_copy);
  } else {
    // The form's last copy is gone: no copy is current (switching to index 0 would
    // take the PA-40's entry for one of this form's copies).
    entry.current_copy = 0;
  }
  forms::mark_copy_deleted(c);
}

}  // namespace

void delete_copy(int copy) {
  bool busy[forms::kMaxCopies] = {};
  delete_copy_guarded(copy, busy);
}

}  // namespace returns
