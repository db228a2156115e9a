// pa91-print: turns a captured printer stream (an LPT capture file, a .LDT file)
// into the sheets the printer would have put out, as one PDF or as PNG pages.
//
//   pa91-print --printer=TYPE [--png[=DPI]] [-v] INPUT OUTPUT
//   pa91-print --printer=TYPE --out=OUTPUT [INPUT]
//
// TYPE is epson9, epson24, ibm9, ibm24, laserjet or deskjet, or the printer type
// digit 1 to 6 of the options. INPUT "-" reads standard input, OUTPUT "-" writes the
// PDF to standard output. With --png OUTPUT names the page files: "%d" in it is the
// page number, else "-N" goes before the extension (page-1.png, page-2.png, ...).
// With --out the input is standard input unless named: the printer ports' "pdf:"
// targets run it so. The output appears whole or not at all, and the exit status is
// 0 only when it is written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "render/printer_language.h"
#include "render/printout_writer.h"

namespace {

void usage() {
  std::cerr << "usage: pa91-print --printer=TYPE [--png[=DPI]] [-v] INPUT OUTPUT\n"
               "       pa91-print --printer=TYPE [--png[=DPI]] [-v] --out=OUTPUT [INPUT]\n"
               "  TYPE: epson9 epson24 ibm9 ibm24 laserjet deskjet, or 1 to 6\n"
               "  writes a PDF, or with --png one PNG a page (150 dots per inch unless\n"
               "  DPI); \"%d\" in OUTPUT is the page number; \"-\" is standard input/output\n";
}

bool read_input(const std::string& path, std::string& out) {
  if (path == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return !f.bad();
}

// Written whole or not at all: through a temporary file renamed over the target. A
// printout holds what the return holds (social security numbers, incomes), so the
// file is the user's alone (0600), as the return files are.
bool write_output(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }
  const std::string tmp = path + ".tmp";
  ::unlink(tmp.c_str());  // a leftover, or a link planted at the name, is never written through
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool whole = done == bytes.size() && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !whole || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

std::string page_file(const std::string& pattern, size_t page) {
  const std::string number = std::to_string(page);
  const size_t mark = pattern.find("%d");
  if (mark != std::string::npos) return pattern.substr(0, mark) + number + pattern.substr(mark + 2);
  const size_t slash = pattern.rfind('/');
  const size_t dot = pattern.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return pattern + "-" + number;
  return pattern.substr(0, dot) + "-" + number + pattern.substr(dot);
}

}  // namespace

int main(int argc, char** argv) {
  std::string printer, input, output;
  std::vector<std::string> names;
  bool png = false, verbose = false, have_printer = false, out_given = false;
  int dpi = 150;
  render::PrinterKind kind = render::PrinterKind::epson9;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--printer=", 0) == 0) {
      if (!render::printer_from_name(arg.substr(10), kind)) {
        std::cerr << "pa91-print: unknown printer " << arg.substr(10) << "\n";
        usage();
        return 2;
      }
      have_printer = true;
    } else if (arg == "--png") {
      png = true;
    } else if (arg.rfind("--png=", 0) == 0) {
      png = true;
      try {
        dpi = std::stoi(arg.substr(6));
      } catch (...) {
        dpi = 0;
      }
      if (dpi < 36 || dpi > 1200) {
        std::cerr << "pa91-print: --png wants 36 to 1200 dots per inch\n";
        return 2;
      }
    } else if (arg.rfind("--out=", 0) == 0 && arg.size() > 6) {
      output = arg.substr(6);
      out_given = true;
    } else if (arg == "-v") {
      verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg == "-" || arg[0] != '-') {
      names.push_back(arg);
    } else {
      std::cerr << "pa91-print: unexpected argument " << arg << "\n";
      usage();
      return 2;
    }
  }
  if (out_given && names.size() <= 1) {
    input = names.empty() ? "-" : names[0];
  } else if (!out_given && names.size() == 2) {
    input = names[0];
    output = names[1];
  }
  if (!have_printer || input.empty() || output.empty()) {
    usage();
    return 2;
  }
  if (png && output == "-") {
    std::cerr << "pa91-print: PNG pages need a file name\n";
    return 2;
  }
  std::string bytes;
  if (!read_input(input, bytes)) {
    std::cerr << "pa91-print: cannot read " << input << "\n";
    return 1;
  }
  const render::Document doc = render::interpret(bytes, kind);
  std::string error;
  if (png) {
    const size_t pages = doc.pages.empty() ? 1 : doc.pages.size();
    const render::Page blank;
    for (size_t i = 0; i < pages; ++i) {
      std::string image;
      if (!render::write_png(doc.pages.empty() ? blank : doc.pages[i], dpi, image, error)) {
        std::cerr << "pa91-print: " << error << "\n";
        return 1;
      }
      const std::string name = page_file(output, i + 1);
      if (!write_output(name, image)) {
        std::cerr << "pa91-print: cannot write " << name << "\n";
        return 1;
      }
    }
  } else {
    std::string pdf;
    if (!render::write_pdf(doc, pdf, error)) {
      std::cerr << "pa91-print: " << error << "\n";
      return 1;
    }
    if (!write_output(output, pdf)) {
      std::cerr << "pa91-print: cannot write " << output << "\n";
      return 1;
    }
  }
  if (verbose) {
    std::cerr << doc.pages.size() << " page(s) for " << render::printer_name(kind) << "; "
              << doc.stats.unknown_sequences << " unknown sequence(s), "
              << doc.stats.ignored_controls << " ignored control byte(s)"
              << (doc.stats.truncated ? ", stream ends inside a sequence" : "")
              << (doc.stats.dropped_pages ? ", pages dropped beyond the limit" : "") << "\n";
  }
  return 0;
}
