// The key script parser: any text is either a script whose items keep the limits the
// headless console relies on, or a refusal naming a line of the text. A parsed script
// is then played through a headless console as a run would take its keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_machine.h"
#include "platform/clock.h"
#include "platform/console_headless.h"
#include "platform/end_signals.h"
#include "platform/key_script.h"
#include "platform/memory.h"

namespace {

using fuzz_support::check;
using platform::ScriptItem;

// Keys taken from one script at most, so that "key Enter x100000" lines stay quick.
constexpr int kMaxKeysPlayed = 20000;

int line_count(std::string_view text) {
  int lines = 0;
  for (size_t pos = 0; pos < text.size(); ++lines) {
    const size_t end = text.find('\n', pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

void check_items(const platform::KeyScript& script, std::string_view text) {
  const int lines = line_count(text);
  int previous_line = 0;
  for (const ScriptItem& item : script.items) {
    check(item.line >= 1 && item.line <= lines, "an item on a line the text does not have");
    check(item.line > previous_line, "items out of line order");
    previous_line = item.line;
    switch (item.kind) {
      case ScriptItem::Kind::keys:
        check(!item.keys.empty(), "a keys item without keys");
        check(item.repeat >= 1 && item.repeat <= platform::kMaxRepeat, "a repeat out of range");
        for (uint16_t key : item.keys) check(key != 0, "a key word of 0");
        break;
      case ScriptItem::Kind::date: {
        platform::Clock clock;
        check(clock.set_date(item.text), "a date the clock does not take");
        break;
      }
      case ScriptItem::Kind::time: {
        platform::Clock clock;
        check(clock.set_time(item.text), "a time the clock does not take");
        break;
      }
      case ScriptItem::Kind::shift:
        check(item.value <= 0xFFFF, "a shift word above FFFF");
        break;
      case ScriptItem::Kind::memory:
        check(item.value <= platform::kMaxMemoryUnits, "memory above the limit");
        break;
      case ScriptItem::Kind::signal:
        check(item.value == 1 || item.value == 2 || item.value == 15,
              "a signal other than HUP, INT or TERM");
        break;
      case ScriptItem::Kind::input:
        // What a terminal sends: a mouse report (an SGR one, ESC [ <) or a paste
        // between its bracketed-paste marks.
        check(item.text.size() >= 6 && item.text[0] == '\033' && item.text[1] == '[',
              "input that is no terminal sequence");
        check(!item.mouse || item.text[2] == '<', "a mouse item that is no SGR report");
        check(item.mouse || item.text.rfind("\033[200~", 0) == 0, "a paste without its marks");
        break;
      case ScriptItem::Kind::screen:
      case ScriptItem::Kind::attrs:
        break;
      default:
        check(false, "an item of no kind");
    }
  }
}

// Plays the script as a run does: the keys come in script order, the other items in
// between, until the script has nothing left.
void play(platform::KeyScript script) {
  platform::Clock clock;
  platform::Memory memory;
  size_t expected_keys = 0;
  // What a terminal sends (a click, a paste) becomes keys as the decoder reads it: at
  // most one for each of its bytes.
  size_t input_bytes = 0;
  for (const ScriptItem& item : script.items) {
    if (item.kind == ScriptItem::Kind::keys)
      expected_keys += item.keys.size() * static_cast<size_t>(item.repeat);
    if (item.kind == ScriptItem::Kind::input) input_bytes += item.text.size();
  }
  bool ended = false;
  size_t dumped = 0;
  platform::HeadlessConsole console(
      std::move(script), clock, memory, false,
      [&dumped](const std::string& text) { dumped += text.size(); }, [&ended] { ended = true; });
  uint8_t cells[platform::kScreenBytes] = {};
  console.present(cells, 1, 1, true);
  size_t keys = 0;
  for (int steps = 0; !ended && keys < kMaxKeysPlayed; ++steps) {
    check(steps < 4 * kMaxKeysPlayed + 100000, "the console never runs out of items");
    if (!console.key_waiting()) continue;
    check(console.read_key() != 0, "the console gave a key word of 0");
    ++keys;
  }
  check(keys <= expected_keys + input_bytes, "the console gave more keys than the script holds");
  if (ended && input_bytes == 0)
    check(keys == expected_keys, "the console ended before the script's last key");
  if (ended) check(keys >= expected_keys, "the console ended before the script's last key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // A script's signal items reach this process: they are noted, never acted on.
  static const bool signals_noted = (platform::install_end_signals([] {}), true);
  (void)signals_noted;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  platform::KeyScript script;
  // Whatever was in the script before is replaced.
  script.items.resize(3);
  std::string error;
  const bool ok = platform::parse_key_script(text, script, error);
  if (!ok) {
    check(script.items.empty(), "a refused script kept items");
    check(error.rfind("key script line ", 0) == 0, "a refusal that names no line");
    const int line = std::atoi(error.c_str() + 16);
    check(line >= 1 && line <= line_count(text), "a refusal naming a line the text does not have");
    return 0;
  }
  check_items(script, text);

  // The same text parses the same way again.
  platform::KeyScript again;
  std::string again_error;
  check(platform::parse_key_script(text, again, again_error), "a script parsed once only");
  check(again.items.size() == script.items.size(), "a script parsed twice differs");
  play(std::move(script));
  return 0;
}
