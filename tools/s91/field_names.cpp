/*
 * Checks the names given to form fields and screens, and builds the text of C++ headers from them.
 * Fields are numbered by position, from 0 through all pages of a form and with unnamed fields
 * counted, so a constant equals the place of its field in the definition. The checks report to
 * Diagnostics and change nothing. The header builders test nothing themselves, so the checks have
 * to pass first or the headers may hold clashing constants. Screen names are gathered across
 * files, since one screen may be held by several.
 */
#include "s91/field_names.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

namespace s91 {

namespace {

bool is_upper(char c) {
  // The cast matters: isupper is undefined for a negative char, which a byte above 7Fh can be.
  return isupper(static_cast<unsigned char>(c)) != 0;
}

// Drops the directories, so a generated header does not depend on where the source lies. A path
// without "/" comes back whole.
std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool is_cap_word(const std::string& name) {
  // The empty test comes first because name[0] is read next. Names that pass can be joined behind
  // "k" and still form a C++ identifier.
  if (name.empty() || !is_upper(name[0])) return false;
  for (char c : name)
    if (!isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

void check_field_names(const std::vector<const Definition*>& defs, Diagnostics& diags) {
  // The two maps live across all forms, while "seen" below starts afresh for each form.
  std::map<std::string, const Definition*> headers;
  std::map<std::string, std::string> constants;  // "kPa40TaxDue" -> "form 1 field 61"
  for (const Definition* def : defs) {
    if (def->form == 0) continue;
    std::map<std::string, int> seen;  // name -> field number
    int index = 0;
    for (const Page& p : def->pages)
      for (const Field& f : p.fields) {
        if (!f.name.empty()) {
          if (def->name.empty())
            diags.error(def->file, f.line,
                        "field " + std::to_string(index) + " has a name but form " +
                            std::to_string(def->form) + " has none; write \"form " +
                            std::to_string(def->form) + " name=NAME\"");
          // emplace keeps the first holder of a name, so the message can cite the earlier field's
          // number.
          auto [it, fresh] = seen.emplace(f.name, index);
          if (!fresh)
            diags.error(def->file, f.line,
                        "field name " + f.name + " is given to field " +
                            std::to_string(it->second) + " too");
          // Two headers may be included together: their constants must differ too.
          const std::string where =
              "form " + std::to_string(def->form) + " field " + std::to_string(index);
          // A name repeated within the form is already reported above, and a form without a name
          // has no full constant to compare. Both are left out here to avoid a second message for
          // one mistake.
          if (fresh && !def->name.empty()) {
            auto [c, unique] = constants.emplace("k" + def->name + f.name, where);
            if (!unique)
              diags.error(def->file, f.line,
                          "the constant " + c->first + " of " + where + " is that of " + c->second +
                              " too");
          }
        }
        // Unnamed fields advance the number too, as in field_header; otherwise the messages would
        // cite wrong fields.
        ++index;
      }
    if (def->name.empty()) continue;
    std::string header = field_header_file(*def);
    // Different names can meet in one file name: "SPWorksheet" and "SpWorksheet" both give
    // sp_worksheet.h, and one header would overwrite the other.
    auto [it, fresh] = headers.emplace(header, def);
    if (!fresh)
      diags.error(def->file, def->line,
                  "form name " + def->name + " gives the header " + header + " of form " +
                      std::to_string(it->second->form) + " (" + it->second->name + ") too");
  }
}

std::string field_header_file(const Definition& def) {
  std::string out;
  for (size_t i = 0; i < def.name.size(); ++i) {
    char c = def.name[i];
    // A word starts at a capital after a small letter or digit, or at the last
    // capital of a run that a small letter follows ("SPWorksheet": sp_worksheet).
    const std::string& n = def.name;
    // The bound test keeps a capital at the end of the name from reading past it. In "PA40" the A
    // follows a capital and precedes a digit, so no "_" is added and the result is pa40.h.
    bool next_small = i + 1 < n.size() && islower(static_cast<unsigned char>(n[i + 1]));
    if (i > 0 && is_upper(c) && (!is_upper(n[i - 1]) || next_small)) out += '_';
    out += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  }
  return out + ".h";
}

std::string field_header(const Definition& def) {
  std::string out = "// Made by s91c from " + base_name(def.file) +
                    ": the numbers of the named fields of form " + std::to_string(def.form) +
                    ".\n#pragma once\n\nnamespace fields {\n\n";
  int index = 0;
  for (const Page& p : def.pages)
    for (const Field& f : p.fields) {
      if (!f.name.empty())
        out += "inline constexpr int k" + def.name + f.name + " = " + std::to_string(index) + ";\n";
      // Counted outside the test for a name: if fields 0 and 2 are named and 1 is not, the
      // constants are 0 and 2.
      ++index;
    }
  // The same names by number, for the tools that read and write fields by name.
  out += "\n// Every field's name by number (\"\" for a field without one), then null.\n";
  // The array has one entry per field in the same order, so its index is the field number. The
  // names need no escaping, being letters and digits once checked.
  out += "inline constexpr const char* k" + def.name + "FieldNames[] = {\n";
  for (const Page& p : def.pages)
    for (const Field& f : p.fields) out += "    \"" + f.name + "\",\n";
  out += "    nullptr};\n";
  return out + "\n}  // namespace fields\n";
}

namespace {

// One constant of the page header. The two lists grow together, one entry for each page that
// carries this name and number.
struct NamedPage {
  std::string name;
  int number = 0;
  std::vector<std::string> holders;  // the screen files that hold it
  std::vector<std::string> sources;  // their source files
};

// Every named screen once, in the order the sources first name them.
std::vector<NamedPage> named_pages(const std::vector<const Definition*>& defs) {
  std::vector<NamedPage> out;
  for (const Definition* def : defs) {
    if (def->form != 0) continue;
    for (const Page& p : def->pages) {
      if (p.name.empty()) continue;
      NamedPage* found = nullptr;
      // Name and number must both match. The pointer into the vector is used before the next
      // emplace_back, which may move the elements.
      for (NamedPage& n : out)
        if (n.name == p.name && n.number == p.number) found = &n;
      if (found == nullptr) found = &out.emplace_back(NamedPage{p.name, p.number, {}, {}});
      found->holders.push_back(def->screen_file);
      found->sources.push_back(base_name(def->file));
    }
  }
  return out;
}

}  // namespace

void check_page_names(const std::vector<const Definition*>& defs, Diagnostics& diags) {
  // Holds the first use of a name over all files; later files are compared with that one.
  std::map<std::string, std::pair<int, std::string>> numbers;  // name -> page, screen file
  for (const Definition* def : defs) {
    if (def->form != 0) continue;
    std::map<std::string, int> seen;  // name -> page number within this file
    for (const Page& p : def->pages) {
      if (p.name.empty()) continue;
      auto [it, fresh] = seen.emplace(p.name, p.number);
      if (!fresh) {
        diags.error(
            def->file, p.line,
            "page name " + p.name + " is given to page " + std::to_string(it->second) + " too");
        // A repeat within one file is reported once and not compared with the other files as well.
        continue;
      }
      auto [n, first] = numbers.emplace(p.name, std::make_pair(p.number, def->screen_file));
      if (!first && n->second.first != p.number)
        diags.error(def->file, p.line,
                    "page name " + p.name + " is page " + std::to_string(n->second.first) + " of " +
                        n->second.second + "; one name, one page number");
    }
  }
}

std::string page_header(const std::vector<const Definition*>& defs) {
  const std::vector<NamedPage> pages = named_pages(defs);
  std::vector<std::string> sources;
  // One source can define several screen files and so turn up repeatedly; the search keeps its
  // first appearance and the order.
  for (const NamedPage& p : pages)
    for (const std::string& s : p.sources)
      if (std::find(sources.begin(), sources.end(), s) == sources.end()) sources.push_back(s);
  std::string from;
  for (const std::string& s : sources) from += (from.empty() ? "" : ", ") + s;
  if (from.empty()) from = "no screen source";
  std::string out =
      "// Made by s91c: the page numbers of the named screens of the screen\n"
      "// files, from " +
      from +
      ".\n"
      "#pragma once\n\nnamespace pages {\n\n";
  for (const NamedPage& p : pages) {
    std::string held;
    // The leading blank before each holder also separates the first one from the "//".
    for (const std::string& h : p.holders) held += " " + h;
    out += "inline constexpr int k" + p.name + "Page = " + std::to_string(p.number) + ";  //" +
           held + "\n";
  }
  return out + "\n}  // namespace pages\n";
}

}  // namespace s91
