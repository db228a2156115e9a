// The JSON reader of the command-line verbs over any bytes: it never reads outside
// them, and whatever it takes, the writer's text of it reads back to the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/json.h"
#include "fuzz_machine.h"

namespace {

using fuzz_support::check;

bool same(const commands::JsonValue& a, const commands::JsonValue& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text ||
      a.items.size() != b.items.size() || a.members.size() != b.members.size())
    return false;
  for (size_t i = 0; i < a.items.size(); ++i)
    if (!same(a.items[i], b.items[i])) return false;
  for (size_t i = 0; i < a.members.size(); ++i)
    if (a.members[i].first != b.members[i].first || !same(a.members[i].second, b.members[i].second))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader gets exactly the input's bytes, in a buffer of their own size.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  commands::JsonValue value;
  std::string error;
  if (!commands::read_json(bytes.data(), bytes.size(), value, error)) {
    check(!error.empty(), "a refused text says why");
    return 0;
  }
  const std::string text = commands::write_json(value);
  commands::JsonValue again;
  check(commands::read_json(text.data(), text.size(), again, error), "the writer's text reads");
  check(same(value, again), "the writer's text reads to the same value");
  return 0;
}
