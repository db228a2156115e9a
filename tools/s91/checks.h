#pragma once
// What the compiler refuses beyond the syntax of a source: the format's limits, the
// screens and hot keys the program needs, the tax forms' record layouts and the
// StringPool shared by all forms. The same checks run on definitions read back from
// compiled files.
#include <string>
#include <vector>

#include "s91/diagnostics.h"
#include "s91/model.h"

namespace s91 {

struct TableLimits {
  int string_block;  // bytes of label texts, each with its NUL
  int labels;
  int fields;
};
TableLimits limits_for(int form);
constexpr int kStringPoolSize = 2600;
constexpr int kMaxSupportLabel = 3;  // copied into the copy record's 4-byte room

int string_block_size(const Definition& def);
int field_strings_size(const Definition& def);  // line labels with their NULs
int label_count(const Definition& def);
int field_count(const Definition& def);
// Columns a label's text takes on the screen (words expanded, repeats counted, the
// box directive taking none); -1 when the text is not well formed.
int shown_length(const std::string& text, bool first_label);

// Pages, rows, columns, widths, texts, supporting forms and table sizes.
void check_definition(const Definition& def, Diagnostics& diags);
// The screens and hot keys the program relies on (by screen file name).
void check_required_screens(const Definition& def, Diagnostics& diags);
// A tax form's fields against its record layout.
void check_record_layout(const Definition& def, Diagnostics& diags);
// The largest screen file's line labels plus every tax form's.
void check_string_pool(const std::vector<const Definition*>& defs, Diagnostics& diags);

// Everything above for a set of definitions compiled together.
void check_all(const std::vector<const Definition*>& defs, Diagnostics& diags);

}  // namespace s91
