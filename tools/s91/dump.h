#pragma once
// Compiled definitions back to text: as a source that compiles to the same bytes, or
// as a listing of the records.
#include <string>
#include <string_view>
#include <vector>

#include "s91/model.h"

namespace s91 {

// A source for the definitions (one "screens"/"form" section each), with a comment
// picture of every page as the program draws it.
std::string dump_source(const std::vector<Definition>& defs);

// The page as the program draws it (labels expanded, boxes drawn, fields as their
// number padded with "_", counting from `first_field`), 25 rows in UTF-8.
std::vector<std::string> render_page(const Page& page, int first_field);

// One line per record of a definition starting at `offset`.
std::string dump_records(std::string_view bytes, size_t offset);

}  // namespace s91
