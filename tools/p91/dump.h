#pragma once
// A print file's items as a source that compiles to the same bytes: one statement a
// line, with the page as Draft or Graphic mode would print it shown in comments.
#include <string>

#include "p91/print_file.h"

namespace p91 {

std::string dump_print_file(const std::string& name, const std::vector<Item>& items);

// The lines of the page whose page start is items[from], as it prints (UTF-8): text
// at its columns, a value as its field number "[45]" or symbol "[$SSN]".
std::vector<std::string> page_lines(const std::vector<Item>& items, size_t from);

}  // namespace p91
