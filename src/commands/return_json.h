#pragma once
// The open return as JSON and as the text `pa91 show` prints, and a JSON return
// turned back into a return file (docs/json.md describes the JSON).
#include <string>

#include "commands/json.h"

namespace commands {

// The open return: its taxpayer, every copy in CopyTable order with its place in the
// return, its non-empty fields by their generated names and its supporting-copy links,
// and the results table.
JsonValue return_json();

// The open return as `pa91 show` prints it: every copy with its lines (line label,
// field name, the value as the form shows it).
std::string return_text();
// The result line of the open return's PA-40 as it stands ("TAX = ..." and the balance
// due or the overpayment), led by a blank line. A loaded return has it only once
// computed: the file holds none.
std::string result_line_of_return();

// Builds the return the JSON describes as the open return. Every value is taken as
// typing it into its field would take it; false, with `why` naming the copy (form
// and ordinal) and the field, when one is refused or the JSON is not a return; no
// return is open then.
bool open_return_json(const JsonValue& json, std::string& why);

}  // namespace commands
