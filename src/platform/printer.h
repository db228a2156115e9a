#pragma once
// Printer ports LPT1..LPT4 and the PRN stream. A port's target is a host file
// (created, or appended to), a device, or "|command" (the bytes are piped to the
// command through the shell). A port without a target is never ready. The entry
// point gives every port a default target: the file LPT1.PRN .. LPT4.PRN in the
// program's own host folder.
//
// A capture file is opened without following a symbolic link at its name and is made
// the user's alone (0600): it holds what the printouts hold.
//
// A command (a port's, the renderer, a "pdf:|command") is waited for under the wait
// rules (set_cancel_check, set_wait_limit): Esc ends it and the job is not printed, a time limit on
// the waiting does the same, an ending signal ends it and then the program.
//
// A target "pdf:FILE", "pdf=PRINTER:FILE" or "pdf:|command" turns each print job into
// a PDF of the sheets the printer would have put out. The port gathers the job; when
// it is closed, the renderer program (pa91-print, beside the program) reads the job
// as PRINTER would and writes FILE whole or not at all, or the PDF is piped to the
// command. Without PRINTER the printer of the options in force is asked for when the
// job ends.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/exec.h"

namespace platform {

class Printer {
 public:
  static constexpr int kDefaultWaitLimitMs = 60000;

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
  // Drops the port's job: a PDF is not made, a command is ended at once (what a
  // file or device has taken stays there).
  void cancel_port(int port);

  // Whether ending the port's job waits for another program (a command, the renderer).
  bool ends_with_a_program(int port) const;

  // How the last wait for a command ended: done (or nothing was waited for), failed
  // (it exited non-zero or took no bytes), cancelled (Esc) or timed_out.
  ChildWait last_wait() const { return last_wait_; }
  // What tells the waits that the user typed Esc (see WaitRules).
  void set_cancel_check(std::function<bool()> cancelled) {
    rules_.cancelled = std::move(cancelled);
  }
  // The time limit on waiting for a command, in milliseconds (0: none); 60 s unless set.
  void set_wait_limit(int ms) { rules_.limit_ms = ms; }
  int wait_limit() const { return rules_.limit_ms; }

  // The renderer program: run as `PROGRAM --printer=PRINTER --paper=SHEET --out=FILE`, it reads a
  // job on its standard input and exits 0 only when FILE holds the whole PDF.
  void set_pdf_renderer(const std::string& program) { renderer_ = program; }
  // The sheet the renderer prints on ("letter" or "a4"; its --paper option).
  void set_pdf_paper(const std::string& paper) { paper_ = paper; }
  // The printer a "pdf:" target without one is read as ("1" to "6" or a name).
  void set_pdf_printer_source(std::function<std::string()> source) {
    printer_source_ = std::move(source);
  }

  // The printers a "pdf=PRINTER:" target may name: epson9, epson24, ibm9, ibm24,
  // laserjet, deskjet (any case) or the printer types 1 to 6.
  static bool pdf_printer_known(const std::string& name);
  // Splits a PDF target into its printer and destination; false for other targets.
  static bool pdf_target(const std::string& target, std::string& printer, std::string& destination);

 private:
  struct Port {
    std::string target;
    bool pdf = false;  // a "pdf:" target: `pending` gathers the whole job
    std::string pdf_printer, pdf_destination;
    std::unique_ptr<ChildCommand> child;  // "|command"
    int fd = -1;                          // the file or device
    std::string pending;
    bool failed = false;
  };
  static int slot(int port);
  bool open_port(Port& p);
  bool drain(Port& p);
  bool finish_pdf(Port& p);
  bool pdf_ready(const Port& p) const;
  bool run_with_input(const std::string& command, const std::string& bytes);
  bool waited(ChildWait how);
  WaitRules rules_{.cancelled = nullptr, .limit_ms = kDefaultWaitLimitMs};
  ChildWait last_wait_ = ChildWait::done;
  std::string renderer_;
  std::string paper_ = "letter";
  std::function<std::string()> printer_source_;
  Port ports_[5];  // [0] is unused: PRN is LPT1
};

}  // namespace platform
