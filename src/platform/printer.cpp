/*
 * Sends printer bytes to a file, a device, a shell command or a PDF renderer. put_byte opens a
 * plain target on the first byte of a job, gathers bytes in `pending` and lets drain write them in
 * blocks; a PDF job stays in `pending` until close_port hands it to finish_pdf. A failed port
 * refuses bytes until it is closed, cancelled or given a new target. Waits for child programs run
 * under the shared `rules_` and leave their outcome in `last_wait_`.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

constexpr size_t kBlock = 4096;

bool is_command(const std::string& target) {
  return !target.empty() && target[0] == '|';
}

// Needs a target that is_command accepts. "| lpr" gives "lpr"; a lone "|" gives an empty text,
// which callers treat as a failure.
std::string command_of(const std::string& target) {
  size_t at = 1;
  while (at < target.size() && target[at] == ' ') ++at;
  return target.substr(at);
}

// Whether a file or device target could be opened for writing now.
bool can_write_to(const std::string& path) {
  // An existing path must be writable and no directory. For a missing one the folder decides, as
  // making a file there needs write and search rights: "out.prn" asks about ".", "/out.prn" about
  // "/".
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return !S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// A word the shell takes as it is.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  return out + "'";
}

bool read_all(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  ssize_t n = 0;
  // A read broken off by a signal is tried again. The loop ends with 0 at the end of the file or
  // -1 on an error, and only 0 counts as success.
  while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return n == 0;
}

}  // namespace

bool Printer::pdf_target(const std::string& target, std::string& printer,
                         std::string& destination) {
  if (target.rfind("pdf:", 0) == 0) {
    printer.clear();
    destination = target.substr(4);
    return true;
  }
  // "pdf=epson9:out.pdf" has its first colon at 10, so the printer is the 6 characters from 4 and
  // the rest is the destination, which may hold colons itself. Without a colon the target is no
  // PDF target and is opened by its plain name.
  if (target.rfind("pdf=", 0) != 0) return false;
  const size_t colon = target.find(':', 4);
  if (colon == std::string::npos) return false;
  printer = target.substr(4, colon - 4);
  destination = target.substr(colon + 1);
  return true;
}

bool Printer::pdf_printer_known(const std::string& name) {
  static const char* const kNames[] = {"epson9", "epson24", "ibm9", "ibm24", "laserjet", "deskjet",
                                       "1",      "2",       "3",    "4",     "5",        "6"};
  std::string lower;
  for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  for (const char* known : kNames)
    if (lower == known) return true;
  return false;
}

bool Printer::pdf_ready(const Port& p) const {
  if (p.pdf_destination.empty() || renderer_.empty() || ::access(renderer_.c_str(), X_OK) != 0)
    return false;
  // Without a named printer it is enough that a source is set; the source is asked only when the
  // job ends, in finish_pdf.
  if (p.pdf_printer.empty() ? !printer_source_ : !pdf_printer_known(p.pdf_printer)) return false;
  return is_command(p.pdf_destination) || can_write_to(p.pdf_destination);
}

// A job still open when the program ends (a signal ended it mid-job) is not printed:
// no renderer or command is started or waited for on the way out.
Printer::~Printer() {
  for (int port = 1; port <= 4; ++port) cancel_port(port);
}

bool Printer::waited(ChildWait how) {
  last_wait_ = how;
  return how == ChildWait::done;
}

// Runs `command` through the shell with `bytes` on its standard input; true when it
// took them all and exited 0.
bool Printer::run_with_input(const std::string& command, const std::string& bytes) {
  std::fflush(nullptr);  // the child must not inherit and repeat our buffered output
  ChildCommand child;
  if (!child.start(command)) return waited(ChildWait::failed);
  // A cancelled or timed-out write ends the job here, with no second wait. After a failed write
  // the exit is still waited for, but an exit status of 0 cannot make up for bytes the command did
  // not take.
  const ChildWait wrote = child.write(bytes.data(), bytes.size(), rules_);
  if (wrote == ChildWait::cancelled || wrote == ChildWait::timed_out) return waited(wrote);
  const ChildWait ended = child.finish(rules_);
  return waited(wrote == ChildWait::failed && ended == ChildWait::done ? ChildWait::failed : ended);
}

// PRN shares the slot of LPT1, so both see the same target, job and failure. -1 marks a port
// outside 0 to 4.
int Printer::slot(int port) {
  if (port == 0) return 1;
  return port >= 1 && port <= 4 ? port : -1;
}

void Printer::set_target(int port, const std::string& target) {
  const int s = slot(port);
  if (s < 0) return;
  // Must come before the fields change: closing the old job still needs the old target's PDF
  // printer and destination.
  close_port(s);
  Port& p = ports_[s];
  p.target = target;
  p.failed = false;
  p.pdf = pdf_target(target, p.pdf_printer, p.pdf_destination);
}

const std::string& Printer::target(int port) const {
  const int s = slot(port);
  return ports_[s < 0 ? 0 : s].target;
}

uint8_t Printer::status(int port) {
  constexpr uint8_t kReady = 0x90, kError = 0x08;
  const int s = slot(port);
  if (s < 0) return kError;
  const Port& p = ports_[s];
  if (p.failed || p.target.empty()) return kError;
  if (p.pdf) return pdf_ready(p) ? kReady : kError;
  if (p.fd >= 0 || p.child || is_command(p.target)) return kReady;
  return can_write_to(p.target) ? kReady : kError;
}

bool Printer::put_byte(int port, uint8_t byte) {
  const int s = slot(port);
  if (s < 0) return false;
  Port& p = ports_[s];
  if (p.failed) return false;
  // Nothing gathered and nothing open means this byte starts a job, so the outcome of an earlier
  // wait no longer applies.
  if (p.pending.empty() && p.fd < 0 && !p.child) last_wait_ = ChildWait::done;  // a new job
  if (p.pdf) {
    if (p.pdf_destination.empty() || renderer_.empty()) {
      p.failed = true;
      return false;
    }
    p.pending.push_back(static_cast<char>(byte));
    return true;
  }
  if (p.fd < 0 && !p.child && !open_port(p)) {
    p.failed = true;
    return false;
  }
  p.pending.push_back(static_cast<char>(byte));
  if (p.pending.size() >= kBlock) return drain(p);
  return true;
}

bool Printer::flush_port(int port) {
  const int s = slot(port);
  if (s < 0) return false;
  Port& p = ports_[s];
  // A PDF port has neither file nor child, so flushing it leaves the gathered job alone: the
  // renderer needs it whole.
  if (p.fd < 0 && !p.child) return !p.failed;
  return drain(p);
}

bool Printer::close_port(int port) {
  const int s = slot(port);
  if (s < 0) return false;
  Port& p = ports_[s];
  last_wait_ = ChildWait::done;
  if (p.pdf) {
    const bool ok = !p.failed && (p.pending.empty() || finish_pdf(p));
    p.failed = false;
    p.pending.clear();
    return ok;
  }
  if (p.fd < 0 && !p.child) {
    const bool ok = !p.failed;
    p.failed = false;
    p.pending.clear();
    return ok;
  }
  bool ok = drain(p) && !p.failed;
  if (p.child) {
    // finish stands before `&& ok` so that the command is waited for whatever `ok` holds. After a
    // write that failed or was ended, there is no further wait.
    if (last_wait_ == ChildWait::done) ok = waited(p.child->finish(rules_)) && ok;
    p.child.reset();
  } else if (::close(p.fd) != 0 && errno != EINTR) {
    ok = false;
  }
  p.fd = -1;
  p.failed = false;
  p.pending.clear();
  return ok;
}

bool Printer::ends_with_a_program(int port) const {
  const int s = slot(port);
  return s >= 0 && (ports_[s].pdf || ports_[s].child != nullptr);
}

void Printer::cancel_port(int port) {
  const int s = slot(port);
  if (s < 0) return;
  Port& p = ports_[s];
  p.pending.clear();
  p.child.reset();  // ended at once
  if (p.fd >= 0) ::close(p.fd);
  p.fd = -1;
  p.failed = false;
}

bool Printer::finish_pdf(Port& p) {
  const std::string printer = !p.pdf_printer.empty() ? p.pdf_printer
                              : printer_source_      ? printer_source_()
                                                     : std::string();
  if (renderer_.empty() || !pdf_printer_known(printer)) return false;
  const std::string render = quoted(renderer_) + " --printer=" + quoted(printer) +
                             " --paper=" + quoted(paper_) + " --out=";
  if (!is_command(p.pdf_destination))
    return run_with_input(render + quoted(p.pdf_destination), p.pending);
  // For a command the PDF is made first, in a file of its own; the command gets it
  // only when it is whole.
  const char* dir = std::getenv("TMPDIR");
  std::string tmp = std::string(dir && *dir ? dir : "/tmp") + "/pa91-pdf-XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  ::close(fd);
  std::string pdf;
  // The renderer's success, a full read and a non-empty result are all needed before the command
  // sees a byte. The temporary file is removed on every outcome from here on.
  bool ok = run_with_input(render + quoted(tmp), p.pending) && read_all(tmp, pdf) && !pdf.empty();
  ::unlink(tmp.c_str());
  const std::string command = command_of(p.pdf_destination);
  return ok && !command.empty() && run_with_input(command, pdf);
}

bool Printer::open_port(Port& p) {
  if (p.target.empty()) return false;
  if (is_command(p.target)) {
    const std::string command = command_of(p.target);
    if (command.empty()) return false;
    std::fflush(nullptr);  // the child must not inherit and repeat our buffered output
    auto child = std::make_unique<ChildCommand>();
    if (!child->start(command)) return false;
    p.child = std::move(child);
    return true;
  }
  struct stat st {};
  const bool device = ::stat(p.target.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  // A capture file holds what the printout holds: the user's alone, as return files are,
  // and never reached through a link planted at its name. A device may be named through
  // a link (/dev/usb/lp0 by its udev name).
  const int flags =
      O_WRONLY | O_CLOEXEC | O_NOCTTY | (device ? 0 : O_CREAT | O_APPEND | O_NOFOLLOW);
  p.fd = ::open(p.target.c_str(), flags, 0600);
  if (p.fd < 0) return false;
  // The mode given to open counts only when the file is created; this sets it on a capture file
  // that was already there. Devices keep theirs.
  if (::fstat(p.fd, &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(p.fd, 0600);
  return true;
}

bool Printer::drain(Port& p) {
  if (p.child) {
    const ChildWait how = p.child->write(p.pending.data(), p.pending.size(), rules_);
    p.pending.clear();
    if (!waited(how)) {
      p.failed = true;
      // A child whose write merely failed is kept, so close_port still finds the port open and
      // clears it up.
      if (how != ChildWait::failed) p.child.reset();  // ended by the wait
    }
    return !p.failed;
  }
  size_t done = 0;
  while (done < p.pending.size()) {
    // write may take only part of the block, so the loop goes on from `done`; a call broken off by
    // a signal is repeated with the same bytes.
    const ssize_t n = ::write(p.fd, p.pending.data() + done, p.pending.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      p.failed = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Emptied after a failure as well, so the same bytes are not sent a second time.
  p.pending.clear();
  return !p.failed;
}

}  // namespace platform
