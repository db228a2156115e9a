/*
 * Turns driver source text into a checked Driver, writes a Driver as .DRV bytes, and reads such
 * bytes back into source text. One Compiler serves one compile call: it takes the source line by
 * line, stores a code or number list once its whole line has been accepted, collects refusals
 * instead of stopping at the first, and ends with the checks that need the complete driver. The
 * writer adds no checks or escapes of its own, so it relies on compile having refused the bytes
 * that would break a line. The dump shares the byte names and the number parser with the compiler.
 */
#include "drv/drv.h"

#include <cctype>
#include <cstdint>
#include <set>
#include <sstream>

namespace drv {

namespace {

struct ByteName {
  const char* name;
  int value;
};
// Control characters by their ASCII names; NUL, LF and CR are known so that their
// refusal can say why.
constexpr ByteName kNames[] = {
    {"NUL", 0},  {"SOH", 1},  {"STX", 2},  {"ETX", 3},  {"EOT", 4},  {"ENQ", 5},   {"ACK", 6},
    {"BEL", 7},  {"BS", 8},   {"HT", 9},   {"LF", 10},  {"VT", 11},  {"FF", 12},   {"CR", 13},
    {"SO", 14},  {"SI", 15},  {"DLE", 16}, {"DC1", 17}, {"DC2", 18}, {"DC3", 19},  {"DC4", 20},
    {"NAK", 21}, {"SYN", 22}, {"ETB", 23}, {"CAN", 24}, {"EM", 25},  {"SUB", 26},  {"ESC", 27},
    {"FS", 28},  {"GS", 29},  {"RS", 30},  {"US", 31},  {"SP", 32},  {"DEL", 127},
};

// The reverse of the lookup in items. A space is left out on purpose, so that a dump shows it as
// 32, while SP is still accepted in a source.
const char* name_of(int value) {
  for (const ByteName& n : kNames)
    if (n.value == value && value != 32) return n.name;
  return nullptr;
}

// Why the program could not hold this byte in a code, or null when it can.
const char* forbidden(int byte) {
  switch (byte) {
    case 0:
      return "a zero byte ends a code when the program reads it";
    case 10:
      return "a line feed ends the driver line";
    case 13:
      return "the driver reader drops carriage returns";
    // write_driver puts each code between double quotes without any escape, so a quote inside the
    // code would cut it short.
    case '"':
      return "a double quote ends a code when the program reads it";
    default:
      return nullptr;
  }
}

// Text made of blanks only gives an empty string, because the first loop runs up to b. The casts
// are needed: isspace is undefined for a negative char.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// The line without its comment ("#" outside a quoted text); false when a quote is
// left open.
bool strip_comment(const std::string& line, std::string& out) {
  // The state flips at every double quote; there is no escape for one. In A = "#" 27 # note, the
  // first # is kept as text and the second starts the comment.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) {
      out = line.substr(0, i);
      return true;
    }
  }
  out = line;
  return !quoted;
}

// Accepts an optional sign followed by decimal digits and nothing else. On failure value is left
// untouched, so callers must test the result before using it.
bool parse_int(const std::string& text, long& value) {
  if (text.empty()) return false;
  size_t i = 0;
  if (text[0] == '-' || text[0] == '+') i = 1;
  if (i >= text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  // Seven characters, sign included, always fit in a long, so stol below cannot throw for
  // overflow. Leading zeros count too: 00000012 is refused.
  if (text.size() > 7) return false;
  value = std::stol(text);
  return true;
}

// Writes straight into the caller's Driver, so after an error that object is partly filled. It
// must start out empty, because its given flags and lists are also what detects duplicates.
class Compiler {
 public:
  explicit Compiler(Driver& out) : d_(out) {}

  std::vector<Error> run(const std::string& source) {
    std::istringstream in(source);
    std::string raw;
    int line_no = 0;
    bool named = false;
    while (std::getline(in, raw)) {
      ++line_no;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      std::string line;
      if (!strip_comment(raw, line)) {
        error(line_no, "a quoted text is not closed");
        continue;
      }
      line = trim(line);
      if (line.empty()) continue;
      std::istringstream words(line);
      std::string first;
      words >> first;
      if (first == "driver") {
        if (named) {
          error(line_no, "a second driver line");
          continue;
        }
        // Set before the name is checked, so a bad name does not also cause the complaint about a
        // missing driver line further down.
        named = true;
        std::string name, mark, extra;
        // A missing word leaves its string empty, which is how an absent mark or absent extra text
        // is recognised below.
        words >> name >> mark >> extra;
        if (name.empty() || name.size() > 8)
          error(line_no, "the driver needs a name of 1 to 8 characters");
        for (char c : name)
          if (!std::isupper(static_cast<unsigned char>(c)) &&
              !std::isdigit(static_cast<unsigned char>(c)))
            error(line_no, "a driver name holds upper-case letters and digits only");
        if (!mark.empty() && mark != "laser")
          error(line_no, "unknown mark \"" + mark + "\" (only \"laser\")");
        if (!extra.empty()) error(line_no, "text after the driver line");
        d_.name = name;
        d_.laser = mark == "laser";
        continue;
      }
      // The line is still parsed after this error, so its own mistakes are reported in the same
      // run.
      if (!named) {
        error(line_no, "the source must begin with \"driver NAME\"");
        named = true;  // one complaint is enough
      }
      if (first == "numbers") {
        // The line is trimmed and its first word is exactly "numbers", so find returns 0 and the
        // key starts after those seven letters.
        numbers_line(line_no, line.substr(line.find("numbers") + 7));
        continue;
      }
      code_line(line_no, line);
    }
    // Reached when no line got as far as the test above, for example with an empty source or one
    // holding only comments.
    if (!named) error(0, "the source must begin with \"driver NAME\"");
    // Runs even after line errors. A refused line for a required code therefore yields a second
    // message here, since that code was not stored.
    finish();
    return errors_;
  }

 private:
  void error(int line, const std::string& message) { errors_.push_back({line, message}); }

  // X = items, X a letter A to O.
  void code_line(int line_no, const std::string& line) {
    // The first equals sign splits the line, so one inside a quoted text, as in A = "=", stays
    // part of the items.
    const size_t eq = line.find('=');
    const std::string key = trim(line.substr(0, eq == std::string::npos ? line.size() : eq));
    if (eq == std::string::npos || key.size() != 1 || key[0] < 'A' || key[0] > 'O') {
      error(line_no, "expected \"driver\", \"numbers\" or a code line \"A = ...\" (codes A to O)");
      return;
    }
    const int index = key[0] - 'A';
    if (d_.given[index]) {
      error(line_no, std::string("code ") + key + " is given twice");
      return;
    }
    std::string bytes;
    // A refused line leaves the given flag unset. The code then does not count towards the pool,
    // and a later line for the same letter is not called a duplicate.
    if (!items(line_no, line.substr(eq + 1), bytes)) return;
    d_.given[index] = true;
    d_.codes[index] = bytes;
  }

  // The one place where bytes enter a code, so names, numbers and quoted characters all meet the
  // same refusals. Callers pass 0 to 255.
  bool add_byte(int line_no, int value, std::string& bytes) {
    if (const char* why = forbidden(value)) {
      error(line_no, "byte " + std::to_string(value) + " cannot be in a code: " + why +
                         " (use the printer's ASCII-digit form of the parameter)");
      return false;
    }
    bytes.push_back(static_cast<char>(value));
    return true;
  }

  // Names, decimal byte values and quoted texts, separated by blanks.
  bool items(int line_no, const std::string& text, std::string& bytes) {
    size_t i = 0;
    // Errors clear this flag but parsing goes on, so one line can report several bad items. An
    // open quote ends it at once, as the rest cannot be split.
    bool ok = true;
    while (i < text.size()) {
      const char c = text[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      if (c == '"') {
        const size_t end = text.find('"', i + 1);
        if (end == std::string::npos) {
          error(line_no, "a quoted text is not closed");
          return false;
        }
        for (size_t k = i + 1; k < end; ++k) {
          const auto b = static_cast<unsigned char>(text[k]);
          if (b < 32 || b > 126) {
            error(line_no,
                  "a quoted text holds printable ASCII only; write other bytes by name or number");
            ok = false;
            continue;
          }
          // The call stands before "&& ok" so that it still runs after an earlier failure; the
          // other way round, later bad bytes would go unreported.
          ok = add_byte(line_no, b, bytes) && ok;
        }
        i = end + 1;
        continue;
      }
      size_t end = i;
      // A quote also ends a word, so ESC"E" without a blank gives the bytes 27 and 69.
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
             text[end] != '"')
        ++end;
      const std::string word = text.substr(i, end - i);
      i = end;
      long value = 0;
      // The word has at least one character, since blanks and quotes were handled above. Zero
      // passes this range test and is refused by add_byte, which gives the reason.
      if (std::isdigit(static_cast<unsigned char>(word[0]))) {
        if (!parse_int(word, value) || value > 255) {
          error(line_no, "\"" + word + "\" is not a byte value 1 to 255");
          ok = false;
          continue;
        }
        ok = add_byte(line_no, static_cast<int>(value), bytes) && ok;
        continue;
      }
      bool known = false;
      for (const ByteName& n : kNames) {
        if (word == n.name) {
          known = true;
          ok = add_byte(line_no, n.value, bytes) && ok;
        }
      }
      if (!known) {
        error(line_no, "unknown byte name \"" + word + "\"");
        ok = false;
      }
    }
    return ok;
  }

  // numbers K = n, n, ... with K one character, written in quotes when it is "#".
  void numbers_line(int line_no, const std::string& rest_in) {
    const std::string rest = trim(rest_in);
    size_t at = 0;
    char key = 0;
    // The quotes let # be a key: unquoted, strip_comment would already have cut the line there.
    if (rest.size() >= 3 && rest[0] == '"' && rest[2] == '"') {
      key = rest[1];
      at = 3;
    } else if (!rest.empty()) {
      key = rest[0];
      at = 1;
    }
    // A to O are excluded because a .DRV line starting with one of these letters is read as a
    // code.
    if (key == 0 || key == '"' || key == '=' || key == ' ' || (key >= 'A' && key <= 'O') ||
        static_cast<unsigned char>(key) < 33 || static_cast<unsigned char>(key) > 126) {
      error(line_no, "a number list needs a key character other than A to O, \"=\" and blanks");
      return;
    }
    std::string tail = trim(rest.substr(at));
    if (tail.empty() || tail[0] != '=') {
      error(line_no, "expected \"numbers K = n, n, ...\"");
      return;
    }
    for (const NumberList& l : d_.lists) {
      if (l.key == key) {
        error(line_no, std::string("the number list ") + key + " is given twice");
        return;
      }
    }
    NumberList list;
    list.key = key;
    tail = trim(tail.substr(1));
    std::istringstream parts(tail);
    std::string part;
    bool ok = true;
    // A trailing comma is harmless: "1, 2," gives two parts. In "1,,2" the empty middle part is
    // refused by parse_int. Nothing after the equals sign gives an empty list, which is accepted.
    while (!tail.empty() && std::getline(parts, part, ',')) {
      part = trim(part);
      long value = 0;
      if (!parse_int(part, value) || value < -32768 || value > 32767) {
        error(line_no, "\"" + part + "\" is not a number from -32768 to 32767");
        ok = false;
        continue;
      }
      if (value == kListEnd) {
        error(line_no, "9999 closes a list; it cannot be one of its numbers");
        ok = false;
        continue;
      }
      list.numbers.push_back(static_cast<int>(value));
    }
    if (ok) d_.lists.push_back(list);
  }

  void finish() {
    // The printer reset sends A, M, D, F, J and K: together they make the normal state.
    for (char c : {'A', 'M', 'D', 'F', 'J', 'K'}) {
      const int i = c - 'A';
      // Both an absent code and one written as "" are refused.
      if (!d_.given[i] || d_.codes[i].empty())
        error(0, std::string("code ") + c + " is part of the printer reset and must not be empty");
    }
    // The literal is split because a hex escape takes every hex digit that follows: "\x1bE" would
    // be read as one escape, not as ESC and E.
    if (d_.laser && d_.codes[0].find("\x1b"
                                     "E") != std::string::npos)
      error(0,
            "code A is sent after the user's set-up string at every page start: it must not "
            "reset the printer (ESC E)");
    const int pool = pool_bytes(d_);
    if (pool > kPoolSize)
      error(0, "the codes take " + std::to_string(pool) + " bytes of the " +
                   std::to_string(kPoolSize) + "-byte pool");
    int numbers = 0;
    // The extra 1 is the closing 9999, so lists of 3 and 4 numbers take 4 + 5 = 9.
    for (const NumberList& l : d_.lists) numbers += static_cast<int>(l.numbers.size()) + 1;
    if (numbers > kNumberCount)
      error(0, "the number lists take " + std::to_string(numbers) + " of the " +
                   std::to_string(kNumberCount) + " numbers (each list's 9999 included)");
  }

  Driver& d_;
  std::vector<Error> errors_;
};

// The items of a source for these bytes: printable runs quoted, the rest by name or
// number.
std::string source_items(const std::string& bytes) {
  std::string out, run;
  // Closes the current printable run. It must come before a named or numbered byte is added, or
  // the order would change: 27 69 32 65 becomes ESC "E" 32 "A".
  auto flush = [&] {
    if (run.empty()) return;
    if (!out.empty()) out += ' ';
    out += '"' + run + '"';
    run.clear();
  };
  for (unsigned char b : bytes) {
    if (b > 32 && b < 127 && b != '"') {
      run.push_back(static_cast<char>(b));
      continue;
    }
    flush();
    if (!out.empty()) out += ' ';
    const char* name = name_of(b);
    out += name != nullptr ? name : std::to_string(b);
  }
  flush();
  // An empty code is written as a pair of quotes, which items reads back as no bytes.
  return out.empty() ? "\"\"" : out;
}

}  // namespace

std::vector<Error> compile(const std::string& source, Driver& out) {
  // Clears anything a reused object still holds; old given flags would make new codes look like
  // duplicates.
  out = Driver{};
  return Compiler(out).run(source);
}

int pool_bytes(const Driver& driver) {
  int total = 0;
  for (int i = 0; i < kCodeCount; ++i) {
    if (!driver.given[i]) continue;
    const int n = static_cast<int>(driver.codes[i].size());
    // A 2-byte code is charged 5 + 1 = 6 and a 12-byte code 12 + 1 = 13. Codes that are not given
    // cost nothing here.
    total += (n < kMinimumRoom ? kMinimumRoom : n) + 1;
  }
  return total;
}

std::string write_driver(const Driver& driver) {
  std::string out;
  for (int i = 0; i < kCodeCount; ++i) {
    if (!driver.given[i]) continue;
    out += static_cast<char>('A' + i);
    out += "=\"" + driver.codes[i] + "\"\r\n";
  }
  for (const NumberList& l : driver.lists) {
    out += l.key;
    out += '=';
    // The comma after the last number matters, because a number is taken when its comma is met: 1
    // and 2 are written as "1,2,".
    for (int n : l.numbers) out += std::to_string(n) + ",";
    out += "\r\n";
  }
  return out;
}

std::string dump(const std::string& name, const std::string& drv_bytes, bool laser) {
  std::string out = "driver " + name + (laser ? " laser" : "") + "\n";
  std::istringstream in(drv_bytes);
  std::string line;
  while (std::getline(in, line)) {
    std::string clean;
    for (char c : line)
      if (c != '\r') clean.push_back(c);
    if (clean.empty()) continue;
    const char key = clean[0];
    // Start of the value: after the equals sign, blanks and one opening quote, or the line's first
    // character when there is no equals sign.
    size_t at = 0;
    const size_t eq = clean.find('=');
    if (eq != std::string::npos) {
      at = eq + 1;
      while (at < clean.size() && clean[at] == ' ') ++at;
    }
    if (at < clean.size() && clean[at] == '"') ++at;
    if (key >= 'A' && key <= 'O') {
      size_t end = clean.find('"', at);
      if (end == std::string::npos) end = clean.size();
      std::string bytes = clean.substr(at, end - at);
      // The code ends at a zero byte even when the closing quote comes later.
      const size_t nul = bytes.find('\0');
      if (nul != std::string::npos) bytes.resize(nul);
      out += std::string(1, key) + " = " + source_items(bytes) + "\n";
      continue;
    }
    out += "numbers ";
    out += key == '#' ? std::string("\"#\"") : std::string(1, key);
    out += " =";
    std::string text;
    bool first = true;
    // Text after the last comma is dropped: "1,2,3" yields 1 and 2. A part that does not parse
    // counts as 0.
    for (size_t i = at; i < clean.size(); ++i) {
      if (clean[i] != ',') {
        text.push_back(clean[i]);
        continue;
      }
      long value = 0;
      out += first ? " " : ", ";
      first = false;
      out += std::to_string(parse_int(trim(text), value) ? value : 0);
      text.clear();
    }
    out += "\n";
  }
  return out;
}

}  // namespace drv
