#pragma once
// Reading .S91 definitions into the working tables, the definition cache, the path
// rule and the far memory block.
#include "forms/definitions/descriptors.h"

namespace forms {

// The screen file form 0 is read from (PASCRN1.S91 and the like); set_screen_file
// names the one load_definition(0) reads next (cut to 12 characters).
const char* screen_file();
void set_screen_file(const char* name);
// Whether `name` is the screen file named now.
bool is_screen_file(const char* name);

// The fields and labels of the working tables of form 0..11 (form 0's own, the shared
// tax-form tables for 1..11), for reading; form 0's for any other number.
const FieldDescriptor* field_table(int form);
const LabelDescriptor* label_table(int form);

// Field `field` of form 0 (the program's screens); a blank unbound field for a number
// outside its table.
const FieldDescriptor& screen_field(int field);
// Binds screen field `field` to `room` bytes at `storage` (nullptr: unbound) and
// returns the binding it had; rebind_screen_field puts one back. A number outside the
// table binds nothing.
Binding bind_screen_field(int field, void* storage, int room);
void rebind_screen_field(int field, const Binding& binding);
// Label `label` of form 0: the text it shows (kept by the caller while the page is
// shown), and whether it is selectable and its colour class 0..3. A number outside
// the table changes nothing.
void set_screen_label_text(int label, char* text);
void set_screen_label_look(int label, bool selectable, int colour_class);
// Moves label `label` of form 0 to column `column` of its row.
void set_screen_label_column(int label, int column);
// Makes screen field `field` enterable (protected false) or shown only.
void set_screen_field_protected(int field, bool is_protected);

// Makes form 0..11 current (select_form) and its definition loaded: form 0 from
// ScreenFile (current directory, then C:\FED91), tax forms from the cache or from
// DE91.S91. Returns 1, or 0 when no definition could be read (WorkingForm is then 0).
int load_definition(int form);
// The form whose definition stands in the working tables (load_definition's last; 0:
// none, or the screens).
int working_form();

// Parses one definition from the file at path into the working tables of form 0 or of
// the tax forms, and fills the form's page index. Returns 1 or 0.
//
// A definition is refused (0) when the file ends inside a record or cannot be read,
// when it would overflow the string block, the label or field table, the 27-element
// page index (a page above 25, or pages out of order), the room of its field strings
// (what is left of the StringPool at the first load; at a reload, the place its first
// load took), or, for a tax form, its record layout's field count; when a row is not
// 1..25, a column not 1..80 or a supporting form not 0..11; and for a tax form
// without a place in DE91.S91 (offset 0) or without a single label or field (its
// place at or past the end of the file, or "~" at once). Nothing is ever written past
// a table. A refused definition leaves its form with one empty page and no fields or
// labels (last_field and last_label 255), and a first load takes no StringPool room,
// so nothing can reach the half-read tables. A file that ends between two records is a
// complete, shorter definition, as a "~" would make it.
int read_definition(int form, const char* path);

// Told when a definition's records are about to be read and when the reading has
// ended (either way), so that the screens can show a progress text meanwhile; each
// may be null.
struct DefinitionReadNotice {
  void (*started)() = nullptr;
  void (*ended)() = nullptr;
};
void set_definition_read_notice(const DefinitionReadNotice& notice);

// Whether the loaded screen file (form 0, ScreenFile) holds what the code relies on:
// the screens it draws, the menu items it acts on, the fields it binds by position.
// A screen file without them (empty, cut short, damaged) is no program disk; the file
// is then noted as damaged for the fatal stop's report.
bool screens_complete();

// Copies the tax-form tables into the form's cached copy, making one first when the
// DefinitionCache has room; silently no copy otherwise.
void cache_definition(int form);
// Copies the form's cached copy back into the tax-form tables.
void restore_definition(int form);

// The far memory block: record homes of forms 2..11, then the DefinitionCache (3,000
// units when memory allows, else none). False when there is no memory for it at all,
// which is the frame's fatal stop.
bool set_up_far_memory();

}  // namespace forms
