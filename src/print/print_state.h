#pragma once
// The tables of a print run: the output, the set-up bytes, the copies chosen and
// printed, the form class, the line counter, the composition state of the copy being
// printed and the name lines of the return.
#include <cstdint>
#include <vector>

#include "config/options.h"
#include "print/print_notice.h"

namespace print {

constexpr int kLineBufferSize = 199;  // printing positions of LineBuffer
constexpr int kTextBufferSize = 80;   // characters of TextBuffer
constexpr int kSetupBytesSize = 41;
constexpr int kPrintCopies = 100;  // one mark per CopyRecord
constexpr int kJointNameLineSize = 52;
constexpr int kNameLineSize = 52;
constexpr int kLdtPathSize = 96;

// Where the bytes of a run go.
enum class OutputKind : uint8_t { none, printer, file };

struct PrintState {
  // The print settings of the run (a data file's forced ones among them), taken from
  // the options when the run starts: a run never writes them back into the options.
  config::PrintSettings settings = config::PrintSettings{};
  // Whom the run tells what happens (given with the output), and whether it was told
  // of a problem since the output was opened.
  PrintNotice notice;
  bool problem_told = false;
  // PrintOutput: none between runs; the printer port or the .LDT file during one.
  OutputKind output = OutputKind::none;
  // The .LDT file of the run and what it will hold: nothing is written to the folder
  // until the run has ended whole, then the file is replaced in one step.
  char ldt_path[kLdtPathSize] = {};
  bool ldt_existed = false;  // a .LDT file was there when the run began
  std::vector<uint8_t> ldt_bytes;
  // Pages begun in the run (form pages and statement pages).
  int pages = 0;
  // Set while a job of several returns keeps the printer port's job open across its
  // runs, so that the port gets one job (one PDF) for all of them.
  bool job_open = false;
  // Set when a byte could not be delivered (the file's disk is full, the port's
  // target failed): the run stops, and nothing more is sent.
  bool output_failed = false;

  // Up to 41 bytes and the ending zero.
  uint8_t SetupBytes[kSetupBytesSize + 1] = {};
  char CopySelected[kPrintCopies] = {};
  char CopyPrinted[kPrintCopies] = {};
  char FormClass = 'N';
  int LineCounter = 1;

  // Page composition of the copy being printed.
  char EffectiveMode = '1';
  char SectionKey = '1';
  char SectionMode = 0;  // mode of the section being read; 0 before any marker
  char LineBuffer[kLineBufferSize + 1] = {};
  int Column = 0;
  int InsertedCount = 0;
  int DataLineCount = 0;
  bool UnderlineOn = false;
  // Between opcodes 238 and 239 whether or not the underline codes were sent: the
  // blanks of a stretch (a signature or date line) need a line on paper.
  bool underlined_stretch = false;
  char TextBuffer[kTextBufferSize + 1] = {};
  int text_length = 0;    // characters in TextBuffer (a value may hold a NUL byte)
  uint16_t last_key = 0;  // the last key read (and dropped) while printing

  // The name lines of the return, rebuilt for every printed set.
  char JointNameLine[kJointNameLineSize + 1] = {};
  char TaxpayerNameLine[kNameLineSize + 1] = {};
  char SpouseNameLine[kNameLineSize + 1] = {};
};

// This room's part of the program-wide data area (program_data.h).
PrintState& print_state();

}  // namespace print
