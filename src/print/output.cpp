/*
 * Carries the bytes of a print run to a .LDT file or a printer port. open_print_output chooses the
 * target, put_print_byte feeds it, and close_print_output ends it and sets the output back to
 * none. File bytes gather in PrintState and go out in blocks of 4096, while port bytes are passed
 * on one at a time. The first failure sets output_failed, which silences later bytes until the
 * next open clears it.
 */
#include "print/output.h"

#include <cstring>

#include "config/options_state.h"
#include "forms/copies_state.h"
#include "forms/definitions/definitions.h"
#include "forms/records_state.h"
#include "forms/work_file_state.h"
#include "platform/machine.h"
#include "print/print_state.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/screen_state.h"
#include "screen/text.h"
#include "screen/text_stream.h"
#include "screen/video.h"

namespace print {

namespace {

PrintState& state() {
  return print::print_state();
}
const config::Options& options() {
  return config::options_state().options;
}

// An empty buffer or a missing handle counts as success. The count is zeroed before the write, so
// a block that fails is dropped and its bytes cannot go out a second time from a later flush or
// close.
bool write_gathered() {
  PrintState& s = state();
  if (s.output_length == 0 || s.ldt_handle < 0) return true;
  const int n = s.output_length;
  s.output_length = 0;
  return platform::machine().disk.write(s.ldt_handle, s.output_buffer, static_cast<uint32_t>(n)) ==
         n;
}

// The mark is set before the message, so later calls in the same run return at once and the user
// sees one message. The message depends on s.output, which must therefore still name the target
// here.
void fail_output() {
  PrintState& s = state();
  if (s.output_failed) return;
  s.output_failed = true;
  if (s.output == OutputKind::file) {
    screen::show_message(screen::kMsgDiskFull);
  } else {
    screen::show_message(screen::kMsgPrinterNotReady);
    screen::read_key();
  }
}

}  // namespace

int printer_port_number(char printer_port) {
  return printer_port >= '1' && printer_port <= '3' ? printer_port - '0' : 4;
}

int printer_port() {
  return printer_port_number(options().PrinterPort);
}

void build_setup_bytes() {
  PrintState& s = state();
  const char* text = options().PrinterSetupString;
  int n = 0;
  bool number = false;
  for (int i = 0; text[i] != '\0' && i < static_cast<int>(sizeof options().PrinterSetupString);
       ++i) {
    const char c = text[i];
    // A backslash opens a byte of value 0 and the digits build it up: "\27 E" gives 0, 2, 27, then
    // the blank ends the number, so E is stored as itself (69) and a carriage return follows.
    if (c == '\\') {
      if (n < kSetupBytesSize) s.SetupBytes[n++] = 0;
      number = true;
    } else if (c == ' ') {
      number = false;
    } else if (!number) {
      if (n < kSetupBytesSize) s.SetupBytes[n++] = static_cast<uint8_t>(c);
    } else if (n > 0) {
      s.SetupBytes[n - 1] = static_cast<uint8_t>(s.SetupBytes[n - 1] * 10 + (c - '0'));
    }
  }
  // The carriage return has room even after 40 characters of text.
  if (n > 0) s.SetupBytes[n < kSetupBytesSize ? n++ : kSetupBytesSize - 1] = 13;
  // With 41 bytes filled, the carriage return replaces the last one and n stays 41, the index of
  // the extra element SetupBytes has for this zero.
  s.SetupBytes[n] = 0;
}

int open_print_output() {
  PrintState& s = state();
  s.output = OutputKind::none;
  s.output_length = 0;
  s.output_failed = false;
  s.ldt_handle = -1;
  if (options().PrintToFile != 'Y') {
    s.output = OutputKind::printer;
    return 1;
  }
  char path[80];
  screen::join_path(path, options().ReturnDir, forms::work_file_state().ReturnName, ".LDT");
  // A printout holds the return: only its owner may read it.
  const int handle = platform::machine().disk.create(path, true);
  if (handle < 0) {
    screen::screen_state().CurrentAttr = screen::attrs().MessageAttr;
    screen::put_text(13, 26, "Error with    ");
    screen::put_text(13, 40, path);
    screen::show_message(screen::kMsgDiskError);
    return 0;
  }
  s.ldt_handle = handle;
  s.output = OutputKind::file;
  return 1;
}

void put_print_byte(uint8_t byte) {
  PrintState& s = state();
  if (s.output_failed) return;
  switch (s.output) {
    case OutputKind::none:
      return;
    case OutputKind::file:
      // There is room for this byte because a full buffer is emptied as soon as its last place is
      // taken, and write_gathered resets the length even when the write fails.
      s.output_buffer[s.output_length++] = byte;
      if (s.output_length == kOutputBufferSize && !write_gathered()) fail_output();
      return;
    case OutputKind::printer:
      if (!platform::machine().printer.put_byte(printer_port(), byte)) fail_output();
      return;
  }
}

bool print_output_failed() {
  return state().output_failed;
}

void flush_print_output() {
  PrintState& s = state();
  if (s.output_failed) return;
  if (s.output == OutputKind::file && !write_gathered()) fail_output();
  if (s.output == OutputKind::printer && !platform::machine().printer.flush_port(printer_port()))
    fail_output();
}

int close_print_output() {
  PrintState& s = state();
  bool ok = !s.output_failed;
  if (s.output == OutputKind::file) {
    if (ok && !write_gathered()) {
      fail_output();
      ok = false;
    }
    // The handle is closed even after an earlier failure, so it is not left open; the result of
    // the close matters only when nothing had failed before.
    if (platform::machine().disk.close(s.ldt_handle) < 0 && ok) {
      fail_output();
      ok = false;
    }
    s.ldt_handle = -1;
  } else if (s.output == OutputKind::printer) {
    if (!platform::machine().printer.close_port(printer_port()) && ok) {
      fail_output();
      ok = false;
    }
  }
  // Cleared last, because fail_output above still needs the kind of output to choose its message.
  // A second close then finds nothing to end.
  s.output = OutputKind::none;
  s.output_length = 0;
  return ok ? 1 : 0;
}

}  // namespace print
