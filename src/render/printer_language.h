#pragma once
// The interpreters of the printer languages: Epson ESC/P (9-pin and 24-pin), the IBM
// Proprinter (9-pin and 24-pin) and HP PCL (LaserJet and DeskJet). Each reads a whole
// byte stream as that printer would and gives the sheets it would put out. They are
// pure functions of the bytes: a sequence a printer would not know is skipped by its
// length and counted, never printed, and a stream that stops inside a sequence ends
// with the sheets printed so far.
#include <string_view>

#include "render/page_model.h"

namespace render {

Document interpret(std::string_view bytes, PrinterKind kind);

Document interpret_dot_matrix(std::string_view bytes, PrinterKind kind);  // Epson and IBM
Document interpret_pcl(std::string_view bytes, PrinterKind kind);         // HP

}  // namespace render
