// drvc: compiles printer-driver sources into .DRV files, and dumps a .DRV file back
// into a source. See data/README.md, "Printer drivers".
#include <iostream>
#include <string>
#include <vector>

#include "common/files.h"
#include "drv/drv.h"

namespace {

void usage() {
  std::cerr << "usage: drvc [--out-dir DIR] [--check] SOURCE...   compiles NAME.txt to NAME.DRV\n"
               "       drvc --dump FILE.DRV                   writes the file as a source\n";
}

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.find('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace

// Exits with 0 on success, 1 when a file or source fails and 2 for wrong usage.
int main(int argc, char** argv) {
  std::string out_dir = ".";
  bool check_only = false;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An --out-dir or --dump that comes last, without its value, falls through to the dash test
    // and prints the usage.
    if (a == "--out-dir" && i + 1 < argc) {
      out_dir = argv[++i];
    } else if (a == "--check") {
      check_only = true;
    } else if (a == "--dump" && i + 1 < argc) {
      // Dumping happens as soon as the option is met, so arguments after it are not looked at.
      std::string bytes;
      const std::string path = argv[++i];
      if (!tools::read_file(path, bytes)) {
        std::cerr << path << ": cannot be read\n";
        return 1;
      }
      const std::string name = base_name(path);
      std::cout << drv::dump(name, bytes, name == "HP");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      usage();
      return 2;
    } else {
      inputs.push_back(a);
    }
  }
  if (inputs.empty()) {
    usage();
    return 2;
  }
  // Everything is checked before anything is written.
  std::vector<std::pair<std::string, std::string>> outputs;
  bool failed = false;
  // A failing source does not end the loop, so one run reports the errors of every source.
  for (const std::string& path : inputs) {
    std::string source;
    if (!tools::read_file(path, source)) {
      std::cerr << path << ": cannot be read\n";
      failed = true;
      continue;
    }
    drv::Driver driver;
    const auto errors = drv::compile(source, driver);
    for (const drv::Error& e : errors) {
      std::cerr << path;
      if (e.line > 0) std::cerr << ":" << e.line;
      std::cerr << ": error: " << e.message << "\n";
    }
    // Tested after a clean compile only, because the driver's name means nothing otherwise.
    if (errors.empty() && driver.name != base_name(path)) {
      std::cerr << path << ": error: the source of " << driver.name << ".DRV must be called "
                << driver.name << ".txt\n";
      failed = true;
    }
    if (!errors.empty()) failed = true;
    // Entries for failed sources are added too; the return on failed below keeps them from being
    // written.
    outputs.emplace_back(out_dir + "/" + driver.name + ".DRV", drv::write_driver(driver));
  }
  if (failed) return 1;
  if (check_only) return 0;
  // Stops at the first file that cannot be written; those written before it stay in place.
  for (const auto& [path, bytes] : outputs) {
    if (!tools::write_file(path, bytes)) {
      std::cerr << path << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}
