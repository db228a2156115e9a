// p91c: compiles print-file sources and form layouts into .P91 print files and .HP
// laser form images. See data/print/README.md for both formats.
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "p91/checks.h"
#include "p91/layout.h"
#include "p91/source.h"
#include "s91/catalogue.h"
#include "s91/source.h"

namespace {

void usage() {
  std::cerr << "usage: p91c [--out-dir DIR] --catalogue FILE --forms FORM.txt... [--sources DIR]\n"
               "            [--complete] [--check] SOURCE...\n"
               "  SOURCE is a print source (\"print NAME\") or form layouts (\"layout NAME\",\n"
               "  \"part NAME\"); a layout gives NAME.P91, DOTNAME.P91 and NAMEk.HP per page;\n"
               "  --forms names the tax-form sources the placements are checked against;\n"
               "  --sources writes the print sources made from layouts into DIR;\n"
               "  --complete wants the print files of every form of the catalogue;\n"
               "  --check checks and writes nothing.\n";
}

// The first directive of a source: "print", "layout" or "part".
std::string first_word(const std::string& text) {
  // The text of the first line that is neither blank nor a "#" comment, up to a space or carriage
  // return. A line of a CRLF file that holds only "\r" counts as blank. Without such a line the
  // result is empty, and main then hands the text to the print source parser.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos || line[p] == '#' || line[p] == '\r') continue;
    size_t e = line.find_first_of(" \r", p);
    return line.substr(p, e == std::string::npos ? std::string::npos : e - p);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir = ".", catalogue, sources_dir;
  bool check_only = false, complete = false;
  std::vector<std::string> forms, inputs;
  // Plain names after --forms are form sources until "--" or an option that takes a value ends the
  // list; --check and --complete do not end it. So "--forms A.txt B.txt -- C.txt" gives two forms
  // and one input.
  bool in_forms = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that needs a value but comes last fails the i + 1 test and falls through to the
    // "-" branch below, which prints the usage and returns 2.
    if (a == "--out-dir" && i + 1 < argc) {
      out_dir = argv[++i];
      in_forms = false;
    } else if (a == "--catalogue" && i + 1 < argc) {
      catalogue = argv[++i];
      in_forms = false;
    } else if (a == "--sources" && i + 1 < argc) {
      sources_dir = argv[++i];
      in_forms = false;
    } else if (a == "--forms") {
      in_forms = true;
    } else if (a == "--") {
      in_forms = false;
    } else if (a == "--check") {
      check_only = true;
    } else if (a == "--complete") {
      complete = true;
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      usage();
      return 2;
    } else {
      (in_forms ? forms : inputs).push_back(a);
    }
  }
  if (catalogue.empty() || forms.empty()) {
    usage();
    return 2;
  }
  s91::Diagnostics diags;
  std::vector<s91::CatalogueEntry> entries;
  std::vector<s91::Definition> defs;
  std::string text;
  if (!tools::read_file(catalogue, text))
    diags.error(catalogue, 0, "cannot read");
  else
    s91::parse_catalogue(catalogue, text, entries, diags);
  for (const std::string& f : forms) {
    if (!tools::read_file(f, text))
      diags.error(f, 0, "cannot read");
    else
      s91::parse_source(f, text, defs, diags);
  }
  // All later checks are judged against the set built from the catalogue and the forms, so an
  // error in either ends the run before any input is read.
  if (!diags.empty()) {
    std::cerr << diags.text();
    return 1;
  }
  p91::FormSet set = p91::form_set(defs, entries);

  // Layouts are gathered from all the inputs before one is expanded, because expand_layout gets
  // the whole list: a part may stand in a file named after the layout that uses it.
  std::vector<p91::Layout> layouts;
  std::vector<p91::PrintFile> files;
  std::vector<std::pair<std::string, std::string>> images, made_sources;
  for (const std::string& path : inputs) {
    if (!tools::read_file(path, text)) {
      diags.error(path, 0, "cannot read");
      continue;
    }
    std::string w = first_word(text);
    if (w == "layout" || w == "part") {
      p91::parse_layouts(path, text, layouts, diags);
    } else {
      // The entry stays in the list even if its source is refused. The refusal is then in diags,
      // so main returns before the writing loops reach it.
      files.push_back({});
      if (p91::parse_print_source(path, text, files.back(), diags))
        p91::check_print_file(files.back(), set, diags);
    }
  }
  for (const p91::Layout& l : layouts) {
    if (l.is_part) continue;
    p91::LayoutOutput o;
    if (!p91::expand_layout(l, layouts, o, diags)) continue;
    // Each layout gives two print sources, NAME and DOTNAME, and both pass the same parser and
    // checks as a source read from disk. The name in brackets in `where` tells their messages
    // apart.
    for (const auto& [suffix, src] : {std::pair<std::string, std::string>{l.name, o.print_source},
                                      {"DOT" + l.name, o.graphic_source}}) {
      made_sources.push_back({suffix, src});
      files.push_back({});
      const std::string where = l.file + " (" + suffix + ")";
      if (p91::parse_print_source(where, src, files.back(), diags))
        p91::check_print_file(files.back(), set, diags);
    }
    images.insert(images.end(), o.images.begin(), o.images.end());
  }
  // Output names as DOS keeps them, each written once.
  std::map<std::string, std::string> outputs;
  // emplace leaves an existing entry alone, so the first source to claim a DOS name stays its
  // owner and the message about a later one can name it.
  auto claim = [&](const std::string& name, const std::string& ext, const std::string& from) {
    std::string dos = p91::dos_base(name) + ext;
    auto [it, fresh] = outputs.emplace(dos, from);
    if (!fresh)
      diags.error(from, 0,
                  name + ext + " is the DOS file " + dos + ", which " + it->second + " writes too");
    return dos;
  };
  std::vector<std::string> names;
  for (const p91::PrintFile& pf : files) {
    claim(pf.name, ".P91", pf.file);
    names.push_back(pf.name);
  }
  for (const auto& [name, bytes] : images) claim(name, ".HP", name);
  if (complete) p91::check_print_set(names, set, diags, "print files");
  // Last stop before the disk is touched: with one error from any input, nothing is written at
  // all.
  if (!diags.empty()) {
    std::cerr << diags.text();
    return 1;
  }
  if (check_only) return 0;
  // The write stands before "&& ok" in each loop so that it still runs after an earlier failure;
  // with the operands swapped, the first failure would skip the remaining files.
  bool ok = true;
  for (const p91::PrintFile& pf : files)
    ok = tools::write_file(out_dir + "/" + p91::dos_base(pf.name) + ".P91",
                           p91::write_print_file(pf)) &&
         ok;
  for (const auto& [name, bytes] : images)
    ok = tools::write_file(out_dir + "/" + p91::dos_base(name) + ".HP", bytes) && ok;
  if (!sources_dir.empty())
    for (const auto& [name, src] : made_sources)
      ok = tools::write_file(sources_dir + "/" + name + ".txt", src) && ok;
  if (!ok) {
    std::cerr << "p91c: cannot write into " << out_dir << "\n";
    return 1;
  }
  return 0;
}
