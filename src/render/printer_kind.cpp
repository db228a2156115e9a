/*
 * Converts a printer kind to and from text and sends a byte stream to the interpreter for that
 * kind. The stream form of interpret does the choosing; the string form wraps its bytes in a
 * ByteStream and collects the sheets in a Document through a sink.
 */
#include <cctype>

#include "render/page_builder.h"
#include "render/page_model.h"
#include "render/printer_language.h"

namespace render {

PrinterKind printer_of_type(char printer_type) {
  switch (printer_type) {
    case '1':
      return PrinterKind::epson9;
    case '2':
      return PrinterKind::epson24;
    case '3':
      return PrinterKind::ibm9;
    case '4':
      return PrinterKind::ibm24;
    case '5':
      return PrinterKind::laserjet;
    default:
      return PrinterKind::deskjet;
  }
}

// Leaves `kind` untouched when it returns false.
bool printer_from_name(const std::string& name, PrinterKind& kind) {
  static const struct {
    const char* name;
    PrinterKind kind;
  } kNames[] = {
      {"epson9", PrinterKind::epson9},     {"epson24", PrinterKind::epson24},
      {"ibm9", PrinterKind::ibm9},         {"ibm24", PrinterKind::ibm24},
      {"laserjet", PrinterKind::laserjet}, {"deskjet", PrinterKind::deskjet},
  };
  // The range is checked here because printer_of_type turns any other character into deskjet: "6"
  // gives deskjet, while "7" goes on to the name table and fails.
  if (name.size() == 1 && name[0] >= '1' && name[0] <= '6') {
    kind = printer_of_type(name[0]);
    return true;
  }
  std::string lower;
  for (char c : name)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const auto& n : kNames) {
    if (lower == n.name) {
      kind = n.kind;
      return true;
    }
  }
  return false;
}

const char* printer_name(PrinterKind kind) {
  switch (kind) {
    case PrinterKind::epson9:
      return "epson9";
    case PrinterKind::epson24:
      return "epson24";
    case PrinterKind::ibm9:
      return "ibm9";
    case PrinterKind::ibm24:
      return "ibm24";
    case PrinterKind::laserjet:
      return "laserjet";
    case PrinterKind::deskjet:
      return "deskjet";
  }
  return "deskjet";
}

Stats interpret(ByteStream& in, PrinterKind kind, PageSink& sink) {
  if (kind == PrinterKind::laserjet || kind == PrinterKind::deskjet)
    return interpret_pcl(in, kind, sink);
  return interpret_dot_matrix(in, kind, sink);
}

Document interpret(std::string_view bytes, PrinterKind kind) {
  Document doc;
  DocumentSink sink(doc);
  ByteStream in(bytes);
  doc.stats = interpret(in, kind, sink);
  // Added only after the interpreter returns, since the assignment above replaces the whole Stats
  // and would wipe an earlier count.
  doc.stats.dropped_pages += sink.dropped();
  return doc;
}

}  // namespace render
