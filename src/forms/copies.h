#pragma once
// The copies of the open return: the ChainTable, adding forms, walking copy chains
// and switching the current copy of a form.
#include <cstdint>

namespace forms {

constexpr int kMaxCopies = 100;
constexpr int kCopyRecordSize = 38;

// One copy of a form. The 38-byte file layout is written and read field by field
// by the return files; this struct is the in-memory form.
struct CopyRecord {
  uint8_t form = 0;
  uint8_t ordinal = 0;
  uint8_t parent_form = 0;
  uint8_t parent_ordinal = 0;
  uint8_t parent_field = 0;
  uint8_t parent_field2 = 0;
  char line_label[4] = {};
  uint8_t next_copy = 0;
  uint8_t depth = 0;
  char description[21] = {};  // 20 characters and a NUL
  uint8_t reserved[2] = {};
  int32_t work_position = -1;
};

// The smallest free space on the work drive with which a copy may be written in
// WorkFileMode 1.
constexpr int32_t kWorkFileSpaceNeeded = 20000;

struct ChainEntry {
  uint8_t form, parent_form, parent_field;
};
// Ends with form 255.
extern const ChainEntry ChainTable[];

struct ChainParent {
  uint8_t parent_form = 0, field = 0, field2 = 0;
};

// Three numbers name a copy. A copy index is its place in the CopyTable (0 is the
// PA-40's one copy). An ordinal counts the copies of one form, 1, 2, 3 ... in chain
// order (CopyRecord::ordinal). A form's current_copy (FormEntry) is the copy index
// whose values stand in the form's record now; 0 for a form without one.

// The CopyTable, for reading: entry `copy` (an index in use or not; any number
// outside the table gives entry 0), the last index in use (0 when only the PA-40
// exists) and the number of entries in use.
const CopyRecord& copy(int copy);
int last_copy_index();
int copy_count();
// As a return file is read: `record` becomes CopyTable entry `copy` (an index) and
// the last one in use; clear_copies leaves only an empty entry 0.
void store_copy(int copy, const CopyRecord& record);
void clear_copies();
// Sets the 20-character description of copy `copy` (in use): the text up to its NUL
// or its 20th character, the rest blank.
void set_copy_description(int copy, const char* text);

// Deleting copies. copy_of_ordinal: the copy index of ordinal `ordinal` of `form`
// when the form has such a copy in use (0 for the PA-40), else -1.
// mark_copy_deleted: the copy keeps its place with form 0 until compact_copy_table.
int copy_of_ordinal(int form, int ordinal);
void mark_copy_deleted(int copy);
// Takes the copy out of its form's chain and renumbers the form's later copies (and
// the parent ordinals of the copies that support them).
void unlink_copy(int copy);
// Removes the records of form 0, shifting the later records down, and relinks the
// lines of the parents to the new indexes.
void compact_copy_table();
// Every copy index at or after `removed` (chain links, first, last and current copy
// of each form) moves down by one.
void shift_copy_indexes(int removed);
// Sets the LinkBytes of every supported line to the index of the copy supporting it.
void relink_lines();

// Begins a new return whose first form is `form`: no form has copies any more, no
// tax-form definition is loaded or record resident, the form's definition is loaded
// and cleared, and it becomes CopyTable entry 0 (blank line label and description,
// never written to the work file).
void begin_return(int form);

// A CopyTable index, in use or not.
constexpr bool is_copy_index(int copy) {
  return copy >= 0 && copy < kMaxCopies;
}
// The index of a CopyTable entry in use (0 .. last_copy_index).
bool copy_in_use(int copy);

// Whether a copy of `form` may be added from the forms menu: 0 when it may, else the
// message that says why not (23: no return started, 25: the form is reached only
// through F6 on its line, 27: no chain of parents leads to the PA-40).
int can_attach(int form);
ChainParent find_chain_parent(int form);
// What adding a copy did: the new copy's CopyTable index, or 0 when nothing was added
// and then the message that says why (can_attach's, 16: the table has no room for the
// copy and the parents it needs, 0: a definition does not load). Nothing is shown.
struct AddedCopy {
  int copy = 0;
  int refusal = 0;
  bool added() const { return copy != 0; }
};
// Adds a copy of tax form `form` (2..11) at the end of the CopyTable, adding its parent
// first when the parent has no copy, links it to the parent's line and makes it the
// form's current copy (cleared); the form that was current before is selected again.
// A refusal changes nothing.
AddedCopy add_form_copy(int form);
// add_form_copy's new copy index, or 0 when nothing was added.
int add_form(int form);
// Appends a copy of tax form `form` (1..11) to the CopyTable, supporting line
// `chain.field` (and `chain.field2`) of copy `parent_copy`, whose form must be the
// current one: the copy takes the next ordinal of its form and the line label given
// (up to 3 characters; null: none), starts with a blank description and no place in
// the work file, and is entered in the parent's LinkBytes and at the end of its form's
// chain. The caller has checked that the table has room. Returns the new index.
int append_supporting_copy(int form, int parent_copy, const ChainParent& chain,
                           const char* line_label);
// The copy index of ordinal `n` (from 1) of `form`, walking its chain from first_copy;
// 0 for the PA-40 and for forms outside 0..11. An ordinal past the chain's end gives
// its last copy.
int nth_copy(int form, int n);
// Makes copy index `copy` the current copy of `form`: the values of the copy current
// before are written to the work file and those of `copy` read back (a copy never
// written starts cleared). A single-copy form or one without a current copy only
// takes the new index. Returns 1 when every step worked, 0 when a save, load or
// definition failed (current_copy is `copy` all the same).
int switch_copy(int form, int copy);

// CopyTable entry `copy`, as copy() gives it.
inline const CopyRecord& copy_entry(int c) {
  return copy(c);
}
// Sets the 20-character description of entry `copy` to the 20 bytes at `bytes` as
// they stand (a record's text, blanks and terminator included), and its terminator.
void set_copy_description_bytes(int copy, const char* bytes);

}  // namespace forms
