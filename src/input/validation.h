#pragma once
// The checks a tax-form field's line label names, applied after the line editor has
// stored the field's new value.
namespace input {

// Field `field` of the current form `form` (the form selected, the value stored):
// 1 when the value is accepted, 0 when it is not (the message has then been shown).
// Some checks correct the stored value first ("EE" blank to "1"; "X", "P4" and
// "METH" upper-cased).
int validate_field(int form, int field);

}  // namespace input
