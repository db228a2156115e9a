#pragma once
// The readable print-file source (data/print/README.md) compiled into a PrintFile.
#include <string>
#include <string_view>

#include "p91/print_file.h"
#include "s91/diagnostics.h"

namespace p91 {

// Parses one source ("print NAME" and its sections). Every refusal goes to `diags`
// with the file and line; returns true when nothing was refused. The items are checked
// to read back from their bytes as they were written.
bool parse_print_source(const std::string& file, std::string_view text, PrintFile& out,
                        s91::Diagnostics& diags);

// Checks that the file's bytes read back as the items they were written from.
bool verify_print_file(const PrintFile& pf, s91::Diagnostics& diags);

// Text of a quoted source string ("..." with \" \\ \xNN and {word}) as bytes.
bool unquote(std::string_view quoted, std::string& bytes, std::string& why);

}  // namespace p91
