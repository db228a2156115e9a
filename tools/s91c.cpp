// s91c: compiles page sources into .S91 definition files and DE91.S91, and the
// catalogue source into PAFORMS.S91. See data/README.md for the source format.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/files.h"
#include "s91/catalogue.h"
#include "s91/checks.h"
#include "s91/compile.h"

namespace {

// Goes to the error stream in both uses, so only the exit status tells them apart: 0 after --help
// or -h, 2 after a bad command line.
void usage() {
  std::cerr << "usage: s91c [--out-dir DIR] [--de91] [--catalogue FILE] [-v] SOURCE...\n"
               "  compiles screen sources (\"screens NAME\") to NAME.S91 and tax-form sources\n"
               "  (\"form N\") to DE91.S91 in DIR (default: the current directory);\n"
               "  --de91 writes DE91.S91 even without tax-form sources (directory only);\n"
               "  --catalogue compiles the form catalogue source to PAFORMS.S91;\n"
               "  -v prints how much of each table every definition uses;\n"
               "  --check only checks, --names-from-files wants NAME.txt for NAME.S91;\n"
               "  --fields-dir DIR writes the field-name header of every named tax form\n"
               "  (\"form N name=NAME\") into DIR, also with --check;\n"
               "  --pages-header FILE writes the page numbers of the named screens\n"
               "  (\"page N name=NAME\") as one header, also with --check.\n";
}

}  // namespace

// Works in stages that share one diagnostics list: arguments, reading, compiling, the file-name
// check and the catalogue all add to it, and output starts only if it is still empty. Returns 0 on
// success, 1 for a refused source or a failed write, 2 for wrong usage.
int main(int argc, char** argv) {
  std::string out_dir = ".", catalogue, fields_dir, pages_header;
  bool de91 = false, verbose = false, check_only = false, names_from_files = false;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that takes a value matches only when another argument follows. As the last
    // argument it falls through to the "-" branch and ends in the usage text. The value is taken
    // as it stands, so "--out-dir -v" names a directory "-v".
    if (a == "--out-dir" && i + 1 < argc)
      out_dir = argv[++i];
    else if (a == "--fields-dir" && i + 1 < argc)
      fields_dir = argv[++i];
    else if (a == "--pages-header" && i + 1 < argc)
      pages_header = argv[++i];
    else if (a == "--de91")
      de91 = true;
    else if (a == "--catalogue" && i + 1 < argc)
      catalogue = argv[++i];
    else if (a == "-v")
      verbose = true;
    else if (a == "--check")
      check_only = true;
    else if (a == "--names-from-files")
      names_from_files = true;
    else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      usage();
      return 2;
    } else {
      inputs.push_back(a);
    }
  }
  // --de91 alone is enough work: the compile step then runs with an empty source list.
  if (inputs.empty() && catalogue.empty() && !de91) {
    usage();
    return 2;
  }

  s91::Diagnostics diags;
  std::vector<s91::SourceFile> sources;
  for (const std::string& path : inputs) {
    s91::SourceFile s;
    s.name = path;
    if (!tools::read_file(path, s.text)) {
      diags.error(path, 0, "cannot read the file");
      continue;
    }
    sources.push_back(std::move(s));
  }
  s91::Compiled compiled;
  // Skipped when a source could not be read; `compiled` then stays empty and the loop over its
  // definitions below does nothing.
  if (diags.empty()) s91::compile_sources(sources, de91, compiled, diags);
  if (names_from_files) {
    // The build expects NAME.S91 from NAME.txt.
    for (const s91::Definition& d : compiled.definitions) {
      if (d.form != 0) continue;
      // Without a "/" the search gives npos, and npos + 1 wraps to 0, so the whole name is kept.
      // The cut is at the first dot: "data/main.txt" gives "main", then "MAIN" to compare with the
      // screen file name.
      std::string base = d.file.substr(d.file.find_last_of('/') + 1);
      base = base.substr(0, base.find('.'));
      // The cast to unsigned char matters because toupper is undefined for negative values other
      // than EOF.
      for (char& c : base) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      if (base != d.screen_file)
        diags.error(d.file, d.line,
                    "the file of screen file " + d.screen_file + " must be named " + d.screen_file +
                        ".txt");
    }
  }

  std::vector<s91::CatalogueEntry> entries;
  // Runs even after errors in the page sources, so that the catalogue's own errors show up in the
  // same run.
  if (!catalogue.empty()) {
    std::string text;
    if (!tools::read_file(catalogue, text))
      diags.error(catalogue, 0, "cannot read the file");
    else if (s91::parse_catalogue(catalogue, text, entries, diags))
      compiled.files["PAFORMS.S91"] = s91::write_catalogue(entries);
  }

  if (!diags.empty()) {
    std::cerr << diags.text();
    std::cerr << "s91c: " << diags.size() << " error(s); nothing written\n";
    return 1;
  }
  if (verbose) {
    int pool = 0, screens = 0;
    for (const s91::Definition& d : compiled.definitions) {
      s91::TableLimits lim = s91::limits_for(d.form);
      std::string name = d.form == 0 ? d.screen_file : "form " + std::to_string(d.form);
      std::printf(
          "%-10s pages %2zu  labels %3d/%d  fields %3d/%d  label texts %4d/%d  line labels %d\n",
          name.c_str(), d.pages.size(), s91::label_count(d), lim.labels, s91::field_count(d),
          lim.fields, s91::string_block_size(d), lim.string_block, s91::field_strings_size(d));
      // Screen files count only with their largest need, tax forms with their sum. Screens of 300
      // and 500 with forms of 200 and 100 give 500 + 300 = 800.
      if (d.form == 0)
        screens = std::max(screens, s91::field_strings_size(d));
      else
        pool += s91::field_strings_size(d);
    }
    std::printf("StringPool %d/%d\n", screens + pool, s91::kStringPoolSize);
  }
  // A header that has not changed keeps its time, so that the code using it is not
  // compiled again.
  auto write_header = [](const std::string& path, const std::string& text) {
    std::string old;
    // A header that cannot be read counts as changed and is written.
    if (tools::read_file(path, old) && old == text) return true;
    if (tools::write_file(path, text)) return true;
    std::cerr << path << ": error: cannot write the file\n";
    return false;
  };
  for (const auto& [name, text] : compiled.field_headers) {
    if (fields_dir.empty()) break;
    if (!write_header(fields_dir + "/" + name, text)) return 1;
  }
  if (!pages_header.empty() && !write_header(pages_header, compiled.page_header)) return 1;
  // The headers are already written by now; --check holds back only the .S91 files.
  if (check_only) return 0;
  for (const auto& [name, bytes] : compiled.files) {
    std::string path = out_dir + "/" + name;
    if (!tools::write_file(path, bytes)) {
      std::cerr << path << ": error: cannot write the file\n";
      return 1;
    }
  }
  return 0;
}
