// pa91-print: turns a captured printer stream (an LPT capture file, a .LDT file)
// into the sheets the printer would have put out, as one PDF or as PNG pages.
//
//   pa91-print --printer=TYPE [--paper=letter|a4] [--png[=DPI]] [-v] INPUT OUTPUT
//   pa91-print --printer=TYPE [--paper=letter|a4] --out=OUTPUT [INPUT]
//
// TYPE is epson9, epson24, ibm9, ibm24, laserjet or deskjet, or the printer type
// digit 1 to 6 of the options. INPUT "-" reads standard input, OUTPUT "-" writes the
// PDF to standard output. With --png OUTPUT names the page files: "%d" in it is the
// page number, else "-N" goes before the extension (page-1.png, page-2.png, ...).
// --paper=a4 puts every page on an A4 sheet, scaled down to fit; Letter, the printers'
// own paper, is the default.
// With --out the input is standard input unless named: the printer ports' "pdf:"
// targets run it so. The input is read as it comes and each page is drawn and written
// as the printer puts it out, so a printout of any length (or bytes without end) is
// drawn in bounded memory; what goes past the bounds is left out and said. The output
// appears whole or not at all; the exit status says how it went (see usage()).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "render/byte_stream.h"
#include "render/page_builder.h"
#include "render/printer_language.h"
#include "render/printout_writer.h"

namespace {

// The exit statuses.
constexpr int kPrinted = 0;
constexpr int kFailed = 1;  // the input could not be read or the output not written
constexpr int kUsage = 2;
constexpr int kCut = 3;  // written, but what went past the bounds was left out

void usage() {
  std::cerr << "usage: pa91-print --printer=TYPE [--paper=SHEET] [--png[=DPI]] [-v] INPUT OUTPUT\n"
               "       pa91-print --printer=TYPE [--paper=SHEET] [--png[=DPI]] [-v] --out=OUTPUT "
               "[INPUT]\n"
               "  TYPE: epson9 epson24 ibm9 ibm24 laserjet deskjet, or 1 to 6\n"
               "  writes a PDF, or with --png one PNG a page (150 dots per inch unless\n"
               "  DPI); \"%d\" in OUTPUT is the page number; \"-\" is standard input/output\n"
               "  SHEET: letter (the default: each page as the printer sized it, US Letter\n"
               "  unless the stream chose another) or a4 (every page on an A4 sheet,\n"
               "  scaled down to fit and centred)\n"
            << "  A printout holds at most " << render::PageBuilder::kMaxPages
            << " pages, a page at most " << (render::PageBuilder::kMaxPageBytes >> 20)
            << " MB of marks, and\n  at most " << (render::ByteStream::kMaxInput >> 20)
            << " MB of input are read; what goes past is left out.\n"
               "exit status:\n"
               "  0  the printout was written whole\n"
               "  1  the input could not be read, or the output could not be written\n"
               "     (nothing is left at OUTPUT then)\n"
               "  2  the command line is wrong\n"
               "  3  the printout was written, but pages or marks past the bounds were\n"
               "     left out (said on standard error): it is not the whole job\n";
}

// Bytes from a file descriptor; a read error ends the bytes and is kept.
class FdSource : public render::ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  size_t read(uint8_t* to, size_t n) override {
    while (!failed_) {
      const ssize_t got = ::read(fd_, to, n);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) failed_ = true;
    }
    return 0;
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

bool write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // EFBIG past a file-size limit, ENOSPC, EIO: all failures
    done += static_cast<size_t>(n);
  }
  return true;
}

// A file written whole or not at all: through a temporary file renamed over the
// target. A printout holds what the return holds (social security numbers, incomes),
// so the file is the user's alone (0600), as the return files are. "-" is standard
// output, written as it comes.
class Output {
 public:
  explicit Output(std::string path) : path_(std::move(path)) {}
  ~Output() { abandon(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool open() {
    if (path_ == "-") {
      fd_ = 1;
      return true;
    }
    tmp_ = path_ + ".tmp";
    ::unlink(tmp_.c_str());  // a leftover, or a link planted at the name, is never written through
    fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd_ >= 0;
  }
  bool write(std::string_view bytes) {
    if (failed_ || fd_ < 0 || !write_all(fd_, bytes)) failed_ = true;
    return !failed_;
  }
  // The file takes its name; false (and nothing left) when any write failed.
  bool commit() {
    if (path_ == "-") return !failed_;
    if (fd_ < 0) return false;
    const bool whole = !failed_ && ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!whole || !closed || std::rename(tmp_.c_str(), path_.c_str()) != 0) {
      std::remove(tmp_.c_str());
      return false;
    }
    tmp_.clear();
    return true;
  }
  void abandon() {
    if (path_ == "-" || tmp_.empty()) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    std::remove(tmp_.c_str());
    tmp_.clear();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_, tmp_;
  int fd_ = -1;
  bool failed_ = false;
};

bool write_file(const std::string& path, const std::string& bytes) {
  Output out(path);
  return out.open() && out.write(bytes) && out.commit();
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

// Writes each page to its own PNG file as it comes; after a failure, no more.
class PngPages : public render::PageSink {
 public:
  PngPages(std::string pattern, int dpi, render::Paper paper)
      : pattern_(std::move(pattern)), dpi_(dpi), paper_(paper) {}
  void page(render::Page&& page) override {
    if (!error_.empty()) return;
    std::string image, error;
    if (!render::write_png(page, dpi_, image, error, paper_)) {
      error_ = error;
      return;
    }
    const std::string name = page_file(pattern_, ++pages_);
    if (!write_file(name, image)) error_ = "cannot write " + name;
  }
  size_t pages() const { return pages_; }
  const std::string& error() const { return error_; }

 private:
  std::string pattern_;
  int dpi_;
  render::Paper paper_;
  size_t pages_ = 0;
  std::string error_;
};

void say_what_was_lost(const render::Stats& s) {
  if (!s.lost_anything()) return;
  std::cerr << "pa91-print: the printout is not whole:";
  if (s.dropped_pages > 0)
    std::cerr << " " << s.dropped_pages << " page(s) past the " << render::PageBuilder::kMaxPages
              << "-page limit left out;";
  if (s.dropped_marks > 0)
    std::cerr << " " << s.dropped_marks << " mark(s) past what a page holds left out;";
  if (s.dropped_macros > 0)
    std::cerr << " " << s.dropped_macros
              << " macro(s) past what a printout may hold or run left out;";
  if (s.input_cut)
    std::cerr << " the input past " << (render::ByteStream::kMaxInput >> 20) << " MB not read;";
  std::cerr << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails (EFBIG) and is handled as any failed write,
  // instead of the signal ending the program with the temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string input, output;
  std::vector<std::string> names;
  bool png = false, verbose = false, have_printer = false, out_given = false;
  int dpi = 150;
  render::PrinterKind kind = render::PrinterKind::epson9;
  render::Paper paper = render::Paper::letter;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--printer=", 0) == 0) {
      if (!render::printer_from_name(arg.substr(10), kind)) {
        std::cerr << "pa91-print: unknown printer " << arg.substr(10) << "\n";
        usage();
        return kUsage;
      }
      have_printer = true;
    } else if (arg.rfind("--paper=", 0) == 0) {
      if (!render::paper_from_name(arg.substr(8), paper)) {
        std::cerr << "pa91-print: --paper wants letter or a4\n";
        usage();
        return kUsage;
      }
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
        return kUsage;
      }
    } else if (arg.rfind("--out=", 0) == 0 && arg.size() > 6) {
      output = arg.substr(6);
      out_given = true;
    } else if (arg == "-v") {
      verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return kPrinted;
    } else if (arg == "-" || arg[0] != '-') {
      names.push_back(arg);
    } else {
      std::cerr << "pa91-print: unexpected argument " << arg << "\n";
      usage();
      return kUsage;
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
    return kUsage;
  }
  if (png && output == "-") {
    std::cerr << "pa91-print: PNG pages need a file name\n";
    return kUsage;
  }
  const int in_fd = input == "-" ? 0 : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) {
    std::cerr << "pa91-print: cannot read " << input << "\n";
    return kFailed;
  }
  FdSource source(in_fd);
  render::ByteStream in(source);
  render::Stats stats;
  std::string error;
  size_t pages = 0;
  if (png) {
    PngPages sink(output, dpi, paper);
    stats = render::interpret(in, kind, sink);
    if (sink.pages() == 0 && sink.error().empty()) sink.page(render::Page());
    if (!sink.error().empty()) {
      std::cerr << "pa91-print: " << sink.error() << "\n";
      return kFailed;
    }
    pages = sink.pages();
  } else {
    Output out(output);
    if (!out.open()) {
      std::cerr << "pa91-print: cannot write " << output << "\n";
      return kFailed;
    }
    struct Counting : render::PageSink {
      explicit Counting(render::PdfWriter& w) : writer(w) {}
      void page(render::Page&& page) override {
        ++count;
        writer.add(page);
      }
      render::PdfWriter& writer;
      size_t count = 0;
    };
    render::PdfWriter writer([&out](std::string_view bytes) { return out.write(bytes); }, paper);
    Counting sink(writer);
    stats = render::interpret(in, kind, sink);
    pages = sink.count;
    if (source.failed()) {
      std::cerr << "pa91-print: cannot read " << input << "\n";
      return kFailed;
    }
    if (!writer.finish(error)) {
      std::cerr << "pa91-print: " << error << "\n";
      return kFailed;
    }
    if (!out.commit()) {
      std::cerr << "pa91-print: cannot write " << output << "\n";
      return kFailed;
    }
  }
  if (source.failed()) {
    std::cerr << "pa91-print: cannot read " << input << "\n";
    return kFailed;
  }
  if (verbose) {
    std::cerr << pages << " page(s) for " << render::printer_name(kind) << "; "
              << stats.unknown_sequences << " unknown sequence(s), " << stats.ignored_controls
              << " ignored control byte(s)"
              << (stats.truncated ? ", stream ends inside a sequence" : "") << "\n";
  }
  say_what_was_lost(stats);
  return stats.lost_anything() ? kCut : kPrinted;
}
