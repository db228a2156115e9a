#pragma once
// Printer ports LPT1..LPT4 and the PRN stream. A port's target is a host file, a
// device, or "|command" (the bytes are piped to the command).
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class Printer {
 public:
  ~Printer();
  // port 1..4 = LPT1..LPT4; 0 = PRN (which is LPT1's target).
  void set_target(int port, const std::string& target);
  const std::string& target(int port) const;

  // BIOS printer status byte: 0x90 (selected, not busy) when the target can take
  // bytes, 0x08 (I/O error) with 0x10 clear otherwise.
  uint8_t status(int port);
  // Sends one byte; false when the target cannot take it.
  bool put_byte(int port, uint8_t byte);
  // Ends what was sent to the port (closes the file or waits for the command).
  void close_port(int port);

 private:
  bool open_port(int port);
  std::string targets_[5];
  FILE* streams_[5] = {};
  bool piped_[5] = {};
};

}  // namespace platform
