/*
 * Drives the way from source text to file images held in memory, and back again. Compiling goes in
 * stages: parse everything, sort the definitions into screens and tax forms, check them together,
 * then build. A new diagnostic ends the work after parsing or after checking, so the outputs are
 * filled only from definitions that passed.
 */
#include "s91/compile.h"

#include "s91/binary.h"
#include "s91/checks.h"
#include "s91/field_names.h"
#include "s91/source.h"

namespace s91 {

bool compile_sources(const std::vector<SourceFile>& sources, bool de91, Compiled& out,
                     Diagnostics& diags) {
  // The caller's list may already hold messages, so only growth counts as failure.
  size_t before = diags.size();
  out = Compiled{};
  for (const SourceFile& s : sources) parse_source(s.name, s.text, out.definitions, diags);
  if (diags.size() != before) return false;

  std::vector<const Definition*> all;
  std::vector<const Definition*> forms(kTaxForms + 1, nullptr);
  std::map<std::string, const Definition*> screens;
  // The maps keep pointers into out.definitions, which must not grow or be reordered from here on.
  for (const Definition& d : out.definitions) {
    all.push_back(&d);
    if (d.form == 0) {
      if (screens.count(d.screen_file))
        diags.error(d.file, d.line,
                    "screen file " + d.screen_file + " is defined twice (also " +
                        screens[d.screen_file]->file + ")");
      screens[d.screen_file] = &d;
    } else {
      if (forms[d.form])
        diags.error(d.file, d.line,
                    "form " + std::to_string(d.form) + " is defined twice (also " +
                        forms[d.form]->file + ")");
      forms[d.form] = &d;
      // One tax form is enough to call for DE91.S91, whatever the caller asked.
      de91 = true;
    }
  }
  check_all(all, diags);
  if (diags.size() != before) return false;

  for (const auto& [name, def] : screens) out.files[name + ".S91"] = write_definition(*def);
  if (de91) out.files["DE91.S91"] = assemble_de91(forms);
  for (const Definition* def : forms)
    if (def && !def->name.empty()) out.field_headers[field_header_file(*def)] = field_header(*def);
  out.page_header = page_header(all);
  return true;
}

bool read_compiled(const std::string& bytes, bool de91, const std::string& screen_file,
                   std::vector<Definition>& out, std::string& error) {
  out.clear();
  if (de91) return read_de91(bytes, out, error);
  Definition d;
  // The name comes from the caller, since check_required_screens selects its rules by it.
  d.screen_file = screen_file;
  if (!read_definition(bytes, 0, d, error)) return false;
  out.push_back(std::move(d));
  return true;
}

}  // namespace s91
