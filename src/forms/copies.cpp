#include "forms/copies.h"

#include <cstring>

#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/records_state.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "screen/messages.h"

namespace forms {

const ChainEntry ChainTable[] = {
    {kScheduleUE, kPA40, 29},        {kScheduleUE2, kPA40, 30},
    {kScheduleA, kPA40, 33},         {kScheduleB, kPA40, 34},
    {kScheduleD, kPA40, 38},         {kScheduleG, kPA40, 55},
    {kScheduleSP, kPA40, 56},        {kScheduleDContinuation, kScheduleD, 24},
    {kSPWorksheet, kScheduleSP, 24}, {255, 0, 0},
};

namespace {

CopyRecord* copy_table() {
  return forms::copies_state().CopyTable;
}

bool has_chain_entry(int form) {
  for (const ChainEntry* e = ChainTable; e->form != 255; ++e)
    if (e->form == form) return true;
  return false;
}

// The PA-40 of the open return, or a form whose chain leads up to it. The fixed
// table has no cycles, so the recursion ends.
bool leads_to_root(int form) {
  if (form == kPA40) return copy_table()[0].form == kPA40;
  for (const ChainEntry* e = ChainTable; e->form != 255; ++e)
    if (e->form == form && leads_to_root(e->parent_form)) return true;
  return false;
}

// Copies add_form would create for `form`: itself and every absent form above it.
int copies_needed(int form) {
  int needed = 1;
  for (int f = find_chain_parent(form).parent_form; f > kPA40 && form_entry(f).copy_count == 0;
       f = find_chain_parent(f).parent_form)
    ++needed;
  return needed;
}

}  // namespace

bool copy_in_use(int copy) {
  return is_copy_index(copy) && copy <= forms::copies_state().last_copy_index;
}

int can_attach(int form) {
  if (form == kPA40 && form_entry(kPA40).copy_count == 0) return screen::kMsgStartNewReturn;
  if (!has_chain_entry(form)) return screen::kMsgUseF6;
  for (const ChainEntry* e = ChainTable; e->form != 255; ++e)
    if (e->form == form && leads_to_root(e->parent_form)) return 0;
  return screen::kMsgCannotAttach;
}

ChainParent find_chain_parent(int form) {
  ChainParent result;
  bool found = false;
  for (const ChainEntry* e = ChainTable; e->form != 255; ++e) {
    if (e->form != form || !leads_to_root(e->parent_form)) continue;
    result.parent_form = e->parent_form;
    if (!found) result.field = e->parent_field;
    result.field2 = e->parent_field;
    found = true;
  }
  return result;
}

namespace {

// Enters a new copy of `form` at the end of the CopyTable, supporting line chain.field
// (and chain.field2) of ordinal `parent_ordinal` of `parent_form`: its next ordinal,
// the line label given (up to 3 characters; null: none), a blank description, no place
// in the work file yet; the parent's LinkBytes lead to it and it ends its form's chain.
// Returns its index.
int append_copy(int form, int parent_form, int parent_ordinal, int depth, const ChainParent& chain,
                const char* line_label) {
  auto& copies = forms::copies_state();
  const int n = copies.last_copy_index + 1;
  copies.last_copy_index = static_cast<uint8_t>(n);
  FormEntry& entry = form_entry(form);
  const bool had_copies = entry.copy_count > 0;
  ++entry.copy_count;

  CopyRecord& record = copy_table()[n];
  record = CopyRecord{};
  record.form = static_cast<uint8_t>(form);
  record.ordinal = entry.copy_count;
  record.parent_form = static_cast<uint8_t>(parent_form);
  record.parent_ordinal = static_cast<uint8_t>(parent_ordinal);
  record.parent_field = chain.field;
  record.parent_field2 = chain.field2;
  if (line_label != nullptr) std::strncpy(record.line_label, line_label, 3);
  record.next_copy = static_cast<uint8_t>(n);
  record.depth = static_cast<uint8_t>(depth);
  std::memset(record.description, ' ', 20);
  record.description[20] = 0;
  record.work_position = -1;

  uint8_t* links = forms::records_state().link_bytes[parent_form];
  links[chain.field] = static_cast<uint8_t>(n);
  links[chain.field2] = static_cast<uint8_t>(n);

  if (had_copies && copy_in_use(entry.last_copy))
    copy_table()[entry.last_copy].next_copy = static_cast<uint8_t>(n);
  if (record.ordinal == 1) entry.first_copy = static_cast<uint8_t>(n);
  entry.last_copy = static_cast<uint8_t>(n);
  return n;
}

}  // namespace

AddedCopy add_form_copy(int form) {
  // The PA-40 has its one copy, entry 0.
  if (form < 2 || form > 11) return {0, screen::kMsgUseF6};
  const ChainParent chain = find_chain_parent(form);
  const int parent = chain.parent_form;
  if (parent == 0) return {0, can_attach(form) ? can_attach(form) : screen::kMsgUseF6};
  // A full table refuses the whole addition, before anything is changed.
  auto& copies = forms::copies_state();
  if (copies.last_copy_index + copies_needed(form) >= kMaxCopies)
    return {0, screen::kMsgNoMoreForms};

  const int remembered_form = forms::records_state().current_form;
  const int remembered_copy = form_entry(remembered_form).current_copy;
  // A copy whose definition does not load could never be shown, and a return holding
  // it would not load again: nothing is added.
  if (load_definition(form) != 1) {
    load_definition(remembered_form);
    return {0, screen::kMsgProgramDisk};
  }

  if (form_entry(parent).copy_count == 0) {
    const AddedCopy added_parent = add_form_copy(parent);
    if (!added_parent.added()) return added_parent;
  }

  const bool parent_loaded = load_definition(parent) == 1;
  make_resident(parent);

  const char* label =
      parent_loaded ? forms::definition_state().form_fields[chain.field].line_label : nullptr;
  const int parent_copy = form_entry(parent).current_copy;
  const int depth = (copy_in_use(parent_copy) ? copy_table()[parent_copy].depth : 0) + 1;
  const int n = append_copy(form, parent, 1, depth, chain, label);

  load_definition(form);
  switch_copy(form, n);
  make_resident(form);
  clear_form(form);

  load_definition(remembered_form);
  if (remembered_form >= 1 && remembered_copy != 0) switch_copy(remembered_form, remembered_copy);
  return {n, 0};
}

int add_form(int form) {
  return add_form_copy(form).copy;
}

int nth_copy(int form, int n) {
  if (form == kPA40) return 0;
  if (form < 0 || form > 11) return 0;
  int copy = form_entry(form).first_copy;
  // The chain ends at a copy that links to itself; never walk past it.
  for (int i = 1; i < n && copy_in_use(copy); ++i) {
    int next = copy_table()[copy].next_copy;
    if (next == copy) break;
    copy = next;
  }
  return copy;
}

int switch_copy(int form, int copy) {
  if (form < 0 || form > 11) return 0;
  FormEntry& entry = form_entry(form);
  if (entry.max_copies <= 1 || entry.current_copy == 0) {
    entry.current_copy = static_cast<uint8_t>(copy);
    return 1;
  }
  if (entry.current_copy == copy) return 1;
  int ok = save_copy(entry.current_copy);
  if (copy_in_use(copy) && copy_table()[copy].work_position != -1) {
    ok = load_copy(copy) && ok;
  } else {
    // A copy that was never written starts empty. The form's own definition must be
    // the loaded one: a save that failed before loading it leaves the caller's form
    // in the working tables, and clearing through those would wipe that form.
    if (load_definition(form) == 1)
      clear_form(form);
    else
      ok = 0;
  }
  entry.current_copy = static_cast<uint8_t>(copy);
  return ok;
}

const CopyRecord& copy(int copy) {
  return copy_table()[is_copy_index(copy) ? copy : 0];
}

int last_copy_index() {
  return forms::copies_state().last_copy_index;
}

int copy_count() {
  return last_copy_index() + 1;
}

void store_copy(int copy, const CopyRecord& record) {
  if (!is_copy_index(copy)) return;
  copy_table()[copy] = record;
  forms::copies_state().last_copy_index = static_cast<uint8_t>(copy);
}

void clear_copies() {
  forms::copies_state().last_copy_index = 0;
  copy_table()[0] = CopyRecord{};
}

void set_copy_description(int copy, const char* text) {
  if (!copy_in_use(copy)) return;
  char* description = copy_table()[copy].description;
  constexpr int kLength = sizeof copy_table()[copy].description - 1;
  std::memset(description, ' ', kLength);
  description[kLength] = '\0';
  for (int i = 0; i < kLength && text[i] != 0; ++i) description[i] = text[i];
}

void set_copy_description_bytes(int copy, const char* bytes) {
  if (!is_copy_index(copy)) return;
  char* description = copy_table()[copy].description;
  std::memcpy(description, bytes, 20);
  description[20] = '\0';
}

int append_supporting_copy(int form, int parent_copy, const ChainParent& chain,
                           const char* line_label) {
  const CopyRecord& parent = copy_table()[parent_copy];
  return append_copy(form, parent.form, parent.ordinal, parent.depth + 1, chain, line_label);
}

namespace {

constexpr int kNoLink = 255;  // a LinkBytes array has 255 entries

int last_copy_used() {
  const int last = forms::copies_state().last_copy_index;
  return last < kMaxCopies ? last : kMaxCopies - 1;
}

}  // namespace

int copy_of_ordinal(int form, int ordinal) {
  if (form == kPA40) return 0;
  if (!is_tax_form(form) || form_entry(form).copy_count == 0) return -1;
  const int p = nth_copy(form, ordinal);
  if (p < 1 || p > last_copy_used() || copy_table()[p].form != form) return -1;
  return p;
}

void mark_copy_deleted(int copy) {
  if (is_copy_index(copy)) copy_table()[copy].form = 0;
}

void unlink_copy(int c) {
  if (c < 0 || c > last_copy_used()) return;
  CopyRecord* t = copy_table();
  const int f = t[c].form;
  if (!is_tax_form(f)) return;
  const int o = t[c].ordinal;
  FormEntry& entry = form_entry(f);
  const int last = last_copy_used();

  int new_first = entry.first_copy, new_last = entry.last_copy;
  if (entry.first_copy == c) new_first = t[c].next_copy;

  int k = entry.first_copy;
  // A chain never holds more copies than the table; a damaged one is not walked
  // round for ever, nor outside the table.
  for (int steps = 0; steps < kMaxCopies && k >= 0 && k <= last; ++steps) {
    CopyRecord& copy = t[k];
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
  CopyRecord* t = copy_table();
  const int last = last_copy_used();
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
  CopyRecord* t = copy_table();
  for (int i = 0; i <= last_copy_used(); ++i) {
    if (t[i].next_copy >= r && t[i].next_copy > 0 && t[i].next_copy < 255) --t[i].next_copy;
  }
  for (int f = 0; f < kFormCount; ++f) {
    FormEntry& e = form_entry(f);
    // Index 0 is the PA-40's and never moves; a form without copies keeps its zeros.
    if (e.first_copy >= r && e.first_copy > 0) --e.first_copy;
    if (e.last_copy >= r && e.last_copy > 0) --e.last_copy;
    if (e.current_copy >= r && e.current_copy > 0) --e.current_copy;
  }
}

void relink_lines() {
  CopyRecord* t = copy_table();
  for (int i = 1; i <= last_copy_used(); ++i) {
    const int pf = t[i].parent_form;
    const int p = copy_of_ordinal(pf, t[i].parent_ordinal);
    if (p < 0) continue;
    load_definition(pf);
    switch_copy(pf, p);
    if (t[i].parent_field < kNoLink) set_link(pf, t[i].parent_field, static_cast<uint8_t>(i));
    if (t[i].parent_field2 < kNoLink) set_link(pf, t[i].parent_field2, static_cast<uint8_t>(i));
  }
}

void begin_return(int form) {
  for (int f = kPA40; f <= kStatement; ++f) {
    FormEntry& entry = form_entry(f);
    entry.copy_count = 0;
    entry.first_copy = 0;
    entry.last_copy = 0;
    entry.current_copy = 0;
  }
  forms::copies_state().last_copy_index = 0;
  forms::definition_state().WorkingForm = 0;
  forms::records_state().resident_form = 0;
  form_entry(form).copy_count = 0;

  if (load_definition(form) == 1) clear_form(form);

  CopyRecord& entry = copy_table()[0];
  entry = CopyRecord{};
  entry.form = static_cast<uint8_t>(form);
  entry.ordinal = 1;
  std::memcpy(entry.line_label, "   ", 4);
  entry.next_copy = 0;
  entry.depth = 0;
  std::memset(entry.description, ' ', 20);
  entry.description[20] = '\0';
  entry.work_position = -1;
}

}  // namespace forms
