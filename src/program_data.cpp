#include "program_data.h"

#include <memory>

namespace {
// Allocated once: the tables hold pointers into themselves, so the area never moves.
ProgramData* g_data = new ProgramData();
}  // namespace

ProgramData& data() {
  return *g_data;
}

void reset_program_data() {
  g_data->~ProgramData();
  new (g_data) ProgramData();
}
