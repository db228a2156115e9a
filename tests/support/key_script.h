#pragma once
// The end-to-end tests' key-script builder and the readers of what the program wrote:
// its screens, columns of a screen row and attribute dumps.
#include <string>
#include <vector>

#include "support/test_support.h"

namespace e2e {

// A key script built item by item (README "Key scripts").
struct Script {
  std::string text;
  Script& type(const std::string& t) {
    text += "type " + t + "\n";
    return *this;
  }
  Script& key(const std::string& name, int times = 1) {
    text += "key " + name + (times > 1 ? " x" + std::to_string(times) : "") + "\n";
    return *this;
  }
  Script& screen() {
    text += "screen\n";
    return *this;
  }
  // Main menu "1", return menu "1": the PA-40 of a new return.
  Script& new_return() { return type("1").type("1"); }
  // Main menu "1", return menu "2", Enter on the first return of the list.
  Script& load_first_return() { return type("1").type("2").key("Enter"); }
  // Leaves the editor with unsaved changes, then the menus, to the closing banner.
  // Leaving the editor ends the return menu: the main menu is next.
  Script& quit_unsaved() { return key("Esc").type("Y").type("Q"); }
  // F2, then in the dialog: the name, the taxpayer, F2 (the directory stays).
  Script& save_as(const std::string& name, const std::string& taxpayer) {
    key("F2").key("Tab").type(name).key("Tab");
    if (!taxpayer.empty()) type(taxpayer);
    return key("F2");
  }
  // Line 1a on page 2 (the first field there).
  Script& wages(const std::string& amount) { return key("PgDn").type(amount).key("Tab"); }
};

// The screens (or attribute dumps) the script wrote, in order.
inline std::vector<std::string> screens_of(const std::string& out) {
  std::vector<std::string> list;
  size_t at = 0;
  for (size_t end; (end = out.find("--\n", at)) != std::string::npos; at = end + 3)
    list.push_back(out.substr(at, end - at));
  return list;
}

// The first screen the script wrote; empty when there is none.
inline std::string first_screen(const std::string& out) {
  const size_t end = out.find("--\n");
  return end == std::string::npos ? "" : out.substr(0, end);
}

// Columns from..from+count-1 (from 1) of a line. Lines are UTF-8 (frames are
// box-drawing characters), so columns are counted in characters.
inline std::string cols(const std::string& line, int from, int count) {
  std::string out;
  int col = 0;
  for (char c : line) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++col;
    if (col >= from && col < from + count) out += c;
  }
  return out;
}
inline std::string cols(const std::string& screen, int row, int from, int count) {
  return cols(test_support::screen_line(screen, row), from, count);
}

// The attribute byte at a row and column of an `attrs` dump.
inline int attr_at(const std::string& dump, int row, int col) {
  const std::string line = test_support::screen_line(dump, row);
  return std::stoi(line.substr(static_cast<size_t>(col - 1) * 2, 2), nullptr, 16);
}

}  // namespace e2e
