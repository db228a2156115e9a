#pragma once
// The readable page source (data/README.md) parsed into definitions.
#include <string>
#include <string_view>
#include <vector>

#include "s91/diagnostics.h"
#include "s91/model.h"

namespace s91 {

// Parses one source file. Definitions are appended to `out`; every refusal goes to
// `diags` with the file and line. Returns true when nothing was refused.
bool parse_source(const std::string& file, std::string_view text, std::vector<Definition>& out,
                  Diagnostics& diags);

}  // namespace s91
