// s91dump: a compiled .S91 file (a screen file or DE91.S91) back to a page source that
// compiles to the same bytes, or a listing of its records.
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "common/files.h"
#include "s91/binary.h"
#include "s91/catalogue.h"
#include "s91/checks.h"
#include "s91/compile.h"
#include "s91/cp437.h"
#include "s91/dump.h"

namespace {

// Reads one compiled file and prints it to standard output as page source, as a record listing or,
// for the catalogue, as converted text. The kind of file comes from an option or else from its
// base name, and it decides which reader is used. Messages go to standard error, so redirected
// output holds only the dump. Exit code 2 means bad usage or an unreadable file, 1 that --check
// refused the content.
void usage() {
  std::cerr << "usage: s91dump [--records] [--check] [--de91 | --screens NAME] FILE\n"
               "  writes the file as a page source (or, with --records, one line per\n"
               "  record); a file named DE91.S91 is read as the tax-form file.\n"
               "  --check also runs the compiler's checks and fails when one refuses.\n";
}

// Cuts at the first dot, not the last, and accepts both slash styles: "out\de91.s91.bak" gives
// "DE91". The upper-casing makes the name tests in main independent of case.
std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = b.find('.');
  if (dot != std::string::npos) b = b.substr(0, dot);
  for (char& c : b) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  bool records = false, check = false;
  int kind = 0;  // 0 by name, 1 DE91, 2 screens
  std::string screens, path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--records")
      records = true;
    else if (a == "--check")
      check = true;
    else if (a == "--de91")
      kind = 1;
    else if (a == "--screens" && i + 1 < argc) {
      kind = 2;
      screens = argv[++i];
    } else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      usage();
      return 2;
    } else
      path = a;
  }
  if (path.empty()) {
    usage();
    return 2;
  }
  std::string bytes;
  if (!tools::read_file(path, bytes)) {
    std::cerr << path << ": error: cannot read the file\n";
    return 2;
  }
  // Only the name selects the catalogue; --de91 or --screens sets kind and so bypasses this
  // branch.
  if (kind == 0 && base_name(path) == "PAFORMS") {
    // The catalogue is text already; show it and, on request, check it.
    std::string text = s91::cp437_to_utf8(bytes, true);
    // Printed before the check, so the text is there to look at even when parsing refuses it.
    std::cout << text;
    if (check) {
      std::vector<s91::CatalogueEntry> entries;
      s91::Diagnostics diags;
      if (!s91::parse_catalogue(path, text, entries, diags)) {
        std::cerr << diags.text();
        return 1;
      }
    }
    return 0;
  }
  bool de91 = kind == 1 || (kind == 0 && base_name(path) == "DE91");
  // Without --screens the file's own base name serves as the screen file name.
  if (screens.empty()) screens = base_name(path);

  if (records) {
    if (de91) {
      for (int k = 1; k <= s91::kTaxForms; ++k) {
        // Forms count from 1 but directory entries from 0, so form 1 is entry 0.
        long offset = s91::directory_value(bytes, k - 1);
        std::cout << "# form " << k << ": offset " << offset << "\n";
        // An offset inside the directory or past the end of the file has no records to list; such
        // a form shows just its heading line.
        if (offset >= s91::kDirectorySize && static_cast<size_t>(offset) < bytes.size())
          std::cout << s91::dump_records(bytes, static_cast<size_t>(offset));
      }
    } else {
      std::cout << s91::dump_records(bytes, 0);
    }
    return 0;
  }

  std::vector<s91::Definition> defs;
  std::string error;
  if (!s91::read_compiled(bytes, de91, screens, defs, error)) {
    std::cerr << path << ": error: " << error << "\n";
    return 2;
  }
  // The path is set here so that messages from the checks can name the file.
  for (auto& d : defs) d.file = path;
  std::cout << "# " << path << "\n" << s91::dump_source(defs);
  if (check) {
    s91::Diagnostics diags;
    std::vector<const s91::Definition*> all;
    // These pointers refer to elements of defs, which must not grow or shrink until check_all has
    // returned.
    for (const auto& d : defs) all.push_back(&d);
    s91::check_all(all, diags);
    if (!diags.empty()) {
      std::cerr << diags.text();
      return 1;
    }
  }
  return 0;
}
