#pragma once
// The .S91 definition format: writing a Definition as records and reading records back,
// and the DE91.S91 file (a 48-byte directory, then the tax forms' definitions).
#include <string>
#include <string_view>
#include <vector>

#include "s91/model.h"

namespace s91 {

constexpr int kDirectoryEntries = 12;
constexpr int kDirectorySize = 4 * kDirectoryEntries;
constexpr int kTaxForms = 11;

// Page, label and field records of every page in order, then "~".
std::string write_definition(const Definition& def);

// Reads records from `offset` until "~" or the end of the bytes. Returns false (with
// `error` set) when a record runs past the end.
bool read_definition(std::string_view bytes, size_t offset, Definition& out, std::string& error);

// DE91.S91: `forms[k]` is form k's definition or null (k = 1..11; index 0 unused).
// Absent forms get directory value 0.
std::string assemble_de91(const std::vector<const Definition*>& forms);

// Every present form of a DE91.S91 image, in form order.
bool read_de91(std::string_view bytes, std::vector<Definition>& out, std::string& error);

// A 32-bit little-endian value of the directory.
long directory_value(std::string_view bytes, int index);

}  // namespace s91
