#pragma once
// The interpreters of the printer languages: Epson ESC/P (9-pin and 24-pin), the IBM
// Proprinter (9-pin and 24-pin) and HP PCL (LaserJet and DeskJet). Each reads a byte
// stream as that printer would and gives the sheets it would put out, one by one as
// each comes out. They are pure functions of the bytes: a sequence a printer would not
// know is skipped by its length and counted, never printed, and a stream that stops
// inside a sequence ends with the sheets printed so far. Whatever the bytes, what they
// hold in memory and the time they take are bounded: what goes past a bound is left
// out and counted in the Stats.
#include <string_view>

#include "render/byte_stream.h"
#include "render/page_model.h"

namespace render {

// Reads `in` as printer `kind` would, handing each sheet to `sink` as it comes out.
Stats interpret(ByteStream& in, PrinterKind kind, PageSink& sink);

// The whole printout in memory, up to kMaxDocumentBytes.
Document interpret(std::string_view bytes, PrinterKind kind);

Stats interpret_dot_matrix(ByteStream& in, PrinterKind kind, PageSink& sink);  // Epson, IBM
Stats interpret_pcl(ByteStream& in, PrinterKind kind, PageSink& sink);         // HP

}  // namespace render
