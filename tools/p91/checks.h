#pragma once
// What the compiler checks of a print file against the forms it prints: fields that
// exist, placements wide enough for what prints there, known symbols, sections the
// program runs from this file, pages within their length.
#include <map>
#include <string>
#include <vector>

#include "p91/format.h"
#include "p91/print_file.h"
#include "s91/catalogue.h"
#include "s91/diagnostics.h"
#include "s91/model.h"

namespace p91 {

struct FormField {
  char type = 'A';
  int width = 0;
};

struct FormSet {
  std::map<int, std::vector<FormField>> fields;           // tax form number -> its fields
  std::map<int, std::map<std::string, int>> field_names;  // the sources' field names
  std::vector<s91::CatalogueEntry> catalogue;             // forms 0 to 11
  NameWidths names;                                       // from the PA-40 when it is given
};

// Builds the set from compiled or parsed definitions and the catalogue.
FormSet form_set(const std::vector<s91::Definition>& forms,
                 const std::vector<s91::CatalogueEntry>& catalogue);

// The forms a print file name prints: the combined pages PAABDG (Schedules A, B, D and
// the first G) and PAUE2SP (Schedule SP and the first UE2), or the catalogue form of
// that name; with the prefix DOT the graphic variant. Empty when no form prints
// through the name.
std::vector<int> printed_forms(const std::string& name, const FormSet& forms, bool& graphic);

// Checks the file; fields placed by name get their numbers first, and the compiled
// bytes must read back to the same items.
bool check_print_file(PrintFile& pf, const FormSet& forms, s91::Diagnostics& diags);

// Every form of the catalogue has its print files (name and DOT name, and the
// combined pages), and no two of them are the same DOS file.
bool check_print_set(const std::vector<std::string>& names, const FormSet& forms,
                     s91::Diagnostics& diags, const std::string& where);

}  // namespace p91
