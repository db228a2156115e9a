// The print-file reader and dumper: any bytes read without running past the end, and
// their dump compiles back to exactly those bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "p91/dump.h"
#include "p91/print_file.h"
#include "p91/source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<p91::Item> items = p91::read_print_file(bytes);
  std::string source = p91::dump_print_file("FUZZ", items);
  p91::PrintFile again;
  s91::Diagnostics diags;
  if (!p91::parse_print_source("dump", source, again, diags) ||
      p91::write_print_file(again) != bytes) {
    std::fprintf(stderr, "dump does not compile back:\n%s%s", diags.text().c_str(), source.c_str());
    std::abort();
  }
  return 0;
}
