#pragma once
// Printer ports LPT1..LPT4 and the PRN stream. A port's target is a host file
// (created, or appended to), a device, or "|command" (the bytes are piped to the
// command through the shell). A port without a target is never ready. The entry
// point gives every port a default target: the file LPT1.PRN .. LPT4.PRN in the
// program's own host folder.
//
// A target "pdf:FILE", "pdf=PRINTER:FILE" or "pdf:|command" turns each print job into
// a PDF of the sheets the printer would have put out: the port gathers the job's bytes
// and, when it is closed, the finisher renders them; the PDF replaces FILE whole (by a
// temporary file renamed over it) or is piped to the command. PRINTER, when given,
// names the printer whose language the job is read in; without it the finisher uses
// the printer of the options in force.
#include <cstdint>
#include <cstdio>
#include <functional>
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
  // Ends what was sent to the port: writes what is gathered, closes the file or waits
  // for the command. False when anything sent was lost or the command failed.
  bool close_port(int port);

  // Renders a gathered job: the bytes, the PRINTER of the target ("" when none was
  // given), and the PDF to fill in. False when the job cannot be rendered.
  using PdfFinisher =
      std::function<bool(const std::string& bytes, const std::string& printer, std::string& pdf)>;
  void set_pdf_finisher(PdfFinisher finisher) { finisher_ = std::move(finisher); }

  // Splits a PDF target into its printer and destination; false for other targets.
  static bool pdf_target(const std::string& target, std::string& printer, std::string& destination);

 private:
  struct Port {
    std::string target;
    bool pdf = false;  // a "pdf:" target: `pending` gathers the whole job
    std::string pdf_printer, pdf_destination;
    FILE* pipe = nullptr;  // "|command"
    int fd = -1;           // the file or device, or the pipe's descriptor
    std::string pending;
    bool failed = false;
  };
  static int slot(int port);
  bool open_port(Port& p);
  bool drain(Port& p);
  bool finish_pdf(Port& p);
  PdfFinisher finisher_;
  Port ports_[5];  // [0] is unused: PRN is LPT1
};

}  // namespace platform
