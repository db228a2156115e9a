// Deleting form copies from the open return, with everything that supports them.
#include "returns/delete_forms.h"

#include <cstring>

#include "compute/arithmetic.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/records_state.h"

namespace returns {

namespace {

constexpr int kNoLink = 255;  // a LinkBytes array has 255 entries

forms::CopyRecord* table() {
  return forms::copies_state().CopyTable;
}
int last_used() {
  const int last = forms::copies_state().last_copy_index;
  return last < forms::kMaxCopies ? last : forms::kMaxCopies - 1;
}
}  // namespace

bool deletable(int copy) {
  if (copy < 1 || copy > last_used()) return false;
  const int form = table()[copy].form;
  return form > forms::kPA40 && form <= forms::kStatement;
}

namespace {

void clear_link(int form, int field) {
  if (forms::is_tax_form(form) && field >= 0 && field < kNoLink)
    forms::records_state().link_bytes[form][field] = 0;
}

// The copy `ordinal` of `form`, when the form has such a copy in use.
int parent_copy(int form, int ordinal) {
  if (form == forms::kPA40) return 0;
  if (!forms::is_tax_form(form) || forms::form_entry(form).copy_count == 0) return -1;
  const int p = forms::nth_copy(form, ordinal);
  if (p < 1 || p > last_used() || table()[p].form != form) return -1;
  return p;
}

// `busy` holds the copies whose deletion has begun, so that a table in which two
// copies name each other as parent cannot make the deletion go round for ever.
void delete_copy_guarded(int c, bool* busy) {
  if (!deletable(c) || busy[c]) return;
  busy[c] = true;
  forms::CopyRecord* t = table();
  const int f = t[c].form;

  // Supporting copies go first, depth first. The ordinal is read again each time:
  // deleting a supporter of the same form renumbers this copy too.
  for (int j = 1; j <= last_used(); ++j) {
    if (j != c && t[j].form != 0 && t[j].parent_form == f && t[j].parent_ordinal == t[c].ordinal)
      delete_copy_guarded(j, busy);
  }

  const int pf = t[c].parent_form;
  const int x = t[c].parent_field, y = t[c].parent_field2;
  const int p = parent_copy(pf, t[c].parent_ordinal);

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

  unlink_copy(c);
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
  t[c].form = 0;
}

}  // namespace

void delete_copy(int copy) {
  bool busy[forms::kMaxCopies] = {};
  delete_copy_guarded(copy, busy);
}

void unlink_copy(int c) {
  if (c < 0 || c > last_used()) return;
  forms::CopyRecord* t = table();
  const int f = t[c].form;
  if (!forms::is_tax_form(f)) return;
  const int o = t[c].ordinal;
  forms::FormEntry& entry = forms::form_entry(f);
  const int last = last_used();

  int new_first = entry.first_copy, new_last = entry.last_copy;
  if (entry.first_copy == c) new_first = t[c].next_copy;

  int k = entry.first_copy;
  // A chain never holds more copies than the table; a damaged one is not walked
  // round for ever, nor outside the table.
  for (int steps = 0; steps < forms::kMaxCopies && k >= 0 && k <= last; ++steps) {
    forms::CopyRecord& copy = t[k];
    if (copy.next_copy == c) {
      if (new_last == c) {
        new_last = k;
        copy.next_copy = static_cast<uint8_t>(k);
      } else {
        copy.next_copy = t[c].next_copy;
      }
    }
    if (copy.ordinal > o) {
      for (int j = k + 1; j <= last; ++j) {
        if (t[j].parent_form == f && t[j].parent_ordinal == copy.ordinal) --t[j].parent_ordinal;
      }
      --copy.ordinal;
    }
    if (copy.next_copy == k) break;
    k = copy.next_copy;
  }
  if (new_first == c && new_last == c) new_first = new_last = 0;
  entry.first_copy = static_cast<uint8_t>(new_first);
  entry.last_copy = static_cast<uint8_t>(new_last);
}

void compact_copy_table() {
  auto& copies = forms::copies_state();
  forms::CopyRecord* t = table();
  const int last = last_used();
  int removed = 0;
  int i = 0;
  for (int step = 0; step <= last; ++step) {
    if (t[i].form != 0) {
      ++i;
      continue;
    }
    for (int j = i; j < last; ++j) t[j] = t[j + 1];
    ++removed;
    shift_copy_indexes(i);
  }
  copies.last_copy_index = static_cast<uint8_t>(last - removed);
  if (removed > 0) relink_lines();
}

void shift_copy_indexes(int r) {
  forms::CopyRecord* t = table();
  for (int i = 0; i <= last_used(); ++i) {
    if (t[i].next_copy >= r && t[i].next_copy > 0 && t[i].next_copy < 255) --t[i].next_copy;
  }
  for (int f = 0; f < forms::kFormCount; ++f) {
    forms::FormEntry& e = forms::form_entry(f);
    // Index 0 is the PA-40's and never moves; a form without copies keeps its zeros.
    if (e.first_copy >= r && e.first_copy > 0) --e.first_copy;
    if (e.last_copy >= r && e.last_copy > 0) --e.last_copy;
    if (e.current_copy >= r && e.current_copy > 0) --e.current_copy;
  }
}

void relink_lines() {
  forms::CopyRecord* t = table();
  for (int i = 1; i <= last_used(); ++i) {
    const int pf = t[i].parent_form;
    const int p = parent_copy(pf, t[i].parent_ordinal);
    if (p < 0) continue;
    forms::load_definition(pf);
    forms::switch_copy(pf, p);
    uint8_t* links = forms::records_state().link_bytes[pf];
    if (t[i].parent_field < kNoLink) links[t[i].parent_field] = static_cast<uint8_t>(i);
    if (t[i].parent_field2 < kNoLink) links[t[i].parent_field2] = static_cast<uint8_t>(i);
  }
}

}  // namespace returns
