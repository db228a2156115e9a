#pragma once
// Printer ports LPT1..LPT4 and the PRN stream. A port's target is a host file
// (created, or appended to), a device, or "|command" (the bytes are piped to the
// command through the shell). A port without a target is never ready. The entry
// point gives every port a default target: the file LPT1.PRN .. LPT4.PRN in the
// program's own host folder.
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class Printer {
 public:
  Printer() = default;
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // port 1..4 = LPT1..LPT4; 0 = PRN (which is LPT1's target). Setting a target ends
  // what was sent to the old one.
  void set_target(int port, const std::string& target);
  const std::string& target(int port) const;

  // BIOS printer status byte: 0x90 (selected, not busy) when the target can take
  // bytes, 0x08 (I/O error) with 0x10 clear otherwise. A command counts as ready
  // until writing to it has failed.
  uint8_t status(int port);
  // Sends one byte (bytes are gathered and written in blocks); false when the target
  // cannot take it.
  bool put_byte(int port, uint8_t byte);
  // Hands what is gathered to the target now (a page the user waits for), keeping
  // the port open. False when it could not be written.
  bool flush_port(int port);
  // Ends what was sent to the port: writes what is gathered, closes the file or waits
  // for the command. False when anything sent was lost or the command failed.
  bool close_port(int port);

 private:
  struct Port {
    std::string target;
    FILE* pipe = nullptr;  // "|command"
    int fd = -1;           // the file or device, or the pipe's descriptor
    std::string pending;
    bool failed = false;
  };
  static int slot(int port);
  bool open_port(Port& p);
  bool drain(Port& p);
  Port ports_[5];  // [0] is unused: PRN is LPT1
};

}  // namespace platform
