#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr size_t kBlock = 4096;

bool is_command(const std::string& target) {
  return !target.empty() && target[0] == '|';
}

std::string command_of(const std::string& target) {
  size_t at = 1;
  while (at < target.size() && target[at] == ' ') ++at;
  return target.substr(at);
}

// Whether a file or device target could be opened for writing now.
bool can_write_to(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return !S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// A reader that went away must fail the write, not end this program.
class PipeSignalIgnored {
 public:
  PipeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~PipeSignalIgnored() { ::sigaction(SIGPIPE, &saved_, nullptr); }
  PipeSignalIgnored(const PipeSignalIgnored&) = delete;
  PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

 private:
  struct sigaction saved_ {};
};

}  // namespace

Printer::~Printer() {
  for (int port = 1; port <= 4; ++port) close_port(port);
}

int Printer::slot(int port) {
  if (port == 0) return 1;
  return port >= 1 && port <= 4 ? port : -1;
}

void Printer::set_target(int port, const std::string& target) {
  const int s = slot(port);
  if (s < 0) return;
  close_port(s);
  ports_[s].target = target;
  ports_[s].failed = false;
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
  if (p.fd >= 0 || is_command(p.target)) return kReady;
  return can_write_to(p.target) ? kReady : kError;
}

bool Printer::put_byte(int port, uint8_t byte) {
  const int s = slot(port);
  if (s < 0) return false;
  Port& p = ports_[s];
  if (p.failed) return false;
  if (p.fd < 0 && !open_port(p)) {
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
  if (p.fd < 0) return !p.failed;
  return drain(p);
}

bool Printer::close_port(int port) {
  const int s = slot(port);
  if (s < 0) return false;
  Port& p = ports_[s];
  if (p.fd < 0) {
    const bool ok = !p.failed;
    p.failed = false;
    p.pending.clear();
    return ok;
  }
  bool ok = drain(p) && !p.failed;
  if (p.pipe) {
    PipeSignalIgnored guard;
    const int status = ::pclose(p.pipe);
    ok = ok && status == 0;
  } else if (::close(p.fd) != 0 && errno != EINTR) {
    ok = false;
  }
  p.pipe = nullptr;
  p.fd = -1;
  p.failed = false;
  p.pending.clear();
  return ok;
}

bool Printer::open_port(Port& p) {
  if (p.target.empty()) return false;
  if (is_command(p.target)) {
    const std::string command = command_of(p.target);
    if (command.empty()) return false;
    std::fflush(nullptr);  // the child must not inherit and repeat our buffered output
    p.pipe = ::popen(command.c_str(), "we");
    if (!p.pipe) return false;
    p.fd = ::fileno(p.pipe);
    return true;
  }
  struct stat st {};
  const bool device = ::stat(p.target.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (device ? 0 : O_CREAT | O_APPEND);
  p.fd = ::open(p.target.c_str(), flags, 0666);
  return p.fd >= 0;
}

bool Printer::drain(Port& p) {
  PipeSignalIgnored guard;
  size_t done = 0;
  while (done < p.pending.size()) {
    const ssize_t n = ::write(p.fd, p.pending.data() + done, p.pending.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      p.failed = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  p.pending.clear();
  return !p.failed;
}

}  // namespace platform
