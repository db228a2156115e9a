#pragma once
// The input of the renderer's fuzz targets: the first byte picks the printer, the
// rest is the stream it is sent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/page_model.h"

namespace fuzz_input {

// False for an empty input.
inline bool printer_stream(const uint8_t* data, size_t size, render::PrinterKind& kind,
                           std::string_view& stream) {
  if (size == 0) return false;
  const render::PrinterKind kinds[] = {render::PrinterKind::epson9,   render::PrinterKind::epson24,
                                       render::PrinterKind::ibm9,     render::PrinterKind::ibm24,
                                       render::PrinterKind::laserjet, render::PrinterKind::deskjet};
  kind = kinds[data[0] % 6];
  stream = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
  return true;
}

}  // namespace fuzz_input
