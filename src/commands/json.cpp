/*
 * Reads JSON text into a tree of values and writes such a tree back as indented text. Reading is
 * recursive descent over one byte position: each value is chosen by its first character, and
 * containers call back for their members. The first failure is recorded with its position, and
 * false is passed up through every caller. Numbers stay as their source text in both directions,
 * so no digits are lost to conversion.
 */
#include "commands/json.h"

#include <cstdint>
#include <set>

namespace commands {

// A linear search where the first match wins. The pointer refers into this value's members, so
// changing them can leave it dangling.
const JsonValue* JsonValue::find(const std::string& name) const {
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

namespace {

// Borrows the bytes without copying, so they must outlive the reader. One reader serves one
// document, since the position and the error are never reset.
class Reader {
 public:
  Reader(const char* bytes, size_t size) : p_(bytes), size_(size) {}

  bool document(JsonValue& out) {
    if (size_ > kMaxJsonBytes) return fail("the text is larger than 16 MiB");
    // Blanks are skipped on both sides of the value; anything else left over is an error, so "1 2"
    // fails at byte 2.
    skip_blanks();
    if (!value(out, 0)) return false;
    skip_blanks();
    if (at_ < size_) return fail("more after the value");
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what) {
    // Only the first message is kept. The offset is where reading stands at that moment, counted
    // from 0.
    if (error_.empty()) error_ = "byte " + std::to_string(at_) + ": " + what;
    return false;
  }
  bool more() const { return at_ < size_; }
  // Returns a zero byte at the end of the text. It matches none of the characters tested for, so
  // the digit loops and punctuation checks stop there without their own bounds test.
  char peek() const { return more() ? p_[at_] : '\0'; }
  void skip_blanks() {
    while (more() && (p_[at_] == ' ' || p_[at_] == '\t' || p_[at_] == '\n' || p_[at_] == '\r'))
      ++at_;
  }
  bool literal(const char* word) {
    for (size_t i = 0; word[i] != '\0'; ++i, ++at_)
      if (!more() || p_[at_] != word[i]) return fail("not a JSON value");
    return true;
  }

  // Expects blanks to be skipped already and a fresh `out`, because strings, members and items are
  // appended to it. `depth` counts the containers around this value; only objects and arrays raise
  // it, which bounds the recursion.
  bool value(JsonValue& out, int depth) {
    if (!more()) return fail("a value is missing");
    switch (peek()) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"':
        out.kind = JsonValue::Kind::string;
        return string(out.text);
      case 't':
        out.kind = JsonValue::Kind::boolean;
        out.boolean = true;
        return literal("true");
      case 'f':
        out.kind = JsonValue::Kind::boolean;
        out.boolean = false;
        return literal("false");
      case 'n':
        out.kind = JsonValue::Kind::null;
        return literal("null");
      default:
        out.kind = JsonValue::Kind::number;
        return number(out.text);
    }
  }

  bool object(JsonValue& out, int depth) {
    if (depth > kMaxJsonDepth) return fail("nested deeper than 32 levels");
    out.kind = JsonValue::Kind::object;
    ++at_;
    std::set<std::string> names;
    skip_blanks();
    if (peek() == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      skip_blanks();
      if (peek() != '"') return fail("a member name is missing");
      std::string name;
      if (!string(name)) return false;
      if (!names.insert(name).second) return fail("the member \"" + name + "\" is repeated");
      skip_blanks();
      if (peek() != ':') return fail("a colon is missing");
      ++at_;
      skip_blanks();
      JsonValue member;
      if (!value(member, depth)) return false;
      out.members.push_back({std::move(name), std::move(member)});
      skip_blanks();
      if (peek() == ',') {
        ++at_;
        // Goes back to require another name, so a comma just before the closing brace is refused.
        continue;
      }
      if (peek() == '}') {
        ++at_;
        return true;
      }
      return fail("a comma or } is missing");
    }
  }

  bool array(JsonValue& out, int depth) {
    if (depth > kMaxJsonDepth) return fail("nested deeper than 32 levels");
    out.kind = JsonValue::Kind::array;
    ++at_;
    skip_blanks();
    if (peek() == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      skip_blanks();
      JsonValue item;
      if (!value(item, depth)) return false;
      out.items.push_back(std::move(item));
      skip_blanks();
      if (peek() == ',') {
        ++at_;
        // Another value must follow, so "[1,]" fails at the bracket.
        continue;
      }
      if (peek() == ']') {
        ++at_;
        return true;
      }
      return fail("a comma or ] is missing");
    }
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  bool number(std::string& out) {
    const size_t start = at_;
    if (peek() == '-') ++at_;
    // A leading zero stands alone: in "012" the number ends after the 0, and the caller then
    // refuses the 1 as unexpected.
    if (peek() == '0') {
      ++at_;
    } else if (is_digit(peek())) {
      while (is_digit(peek())) ++at_;
    } else {
      return fail("not a JSON value");
    }
    if (peek() == '.') {
      ++at_;
      if (!is_digit(peek())) return fail("a digit is missing after the point");
      while (is_digit(peek())) ++at_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!is_digit(peek())) return fail("a digit is missing in the exponent");
      while (is_digit(peek())) ++at_;
    }
    out.assign(p_ + start, at_ - start);
    return true;
  }

  // Reads four hex digits as a value from 0 to 0xFFFF, which leaves -1 free to mean failure. The
  // position stays on the offending character, so the error points at it.
  int hex4() {
    int v = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      if (!more()) return -1;
      const char c = p_[at_];
      const int d = is_digit(c)            ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  }

  // Encodes in one to four bytes by size. For example 0xE9 becomes C3 A9: 0xC0 | 3, then 0x80 |
  // 0x29. Callers pass no surrogates.
  static void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // One UTF-8 character of the text, checked (no overlong form, no surrogate).
  bool utf8(std::string& out) {
    const auto lead = static_cast<uint8_t>(p_[at_]);
    int extra = 0;
    uint32_t cp = 0, least = 0;
    // Leads 80 to C1 and F5 to FF are refused here, as no valid character starts with them.
    // `least` is the smallest code point that needs this length.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
      return fail("the text is not UTF-8");
    }
    // The bytes left include the lead, so they must exceed `extra` before the loop may look ahead.
    if (size_ - at_ <= static_cast<size_t>(extra)) return fail("the text is not UTF-8");
    for (int i = 1; i <= extra; ++i) {
      const auto b = static_cast<uint8_t>(p_[at_ + static_cast<size_t>(i)]);
      if ((b & 0xC0) != 0x80) return fail("the text is not UTF-8");
      cp = cp << 6 | (b & 0x3F);
    }
    // Catches what the lead alone can't show: E0 80 80 decodes to 0, below 0x800, and ED A0 80
    // decodes to the surrogate 0xD800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return fail("the text is not UTF-8");
    out.append(p_ + at_, static_cast<size_t>(extra) + 1);
    at_ += static_cast<size_t>(extra) + 1;
    return true;
  }

  // Called with the position on the opening quote and leaves it after the closing one. Decoded
  // text is appended to `out`, which may hold a partial string after a failure.
  bool string(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      if (!more()) return fail("a string is not closed");
      const auto c = static_cast<uint8_t>(p_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return fail("a control character in a string");
      if (c >= 0x80) {
        // `utf8` moves past the whole character itself, so the step below must be skipped.
        if (!utf8(out)) return false;
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (!more()) return fail("a string is not closed");
      const char e = p_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          int cp = hex4();
          if (cp < 0) return fail("a \\u escape needs four hex digits");
          // A low half is valid only after a high one, and the branch below consumes it there; one
          // met here has no partner.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("a lone surrogate in a \\u escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (size_ - at_ < 2 || p_[at_] != '\\' || p_[at_ + 1] != 'u')
              return fail("a lone surrogate in a \\u escape");
            at_ += 2;
            const int low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return fail("a lone surrogate in a \\u escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, static_cast<uint32_t>(cp));
          break;
        }
        default:
          return fail("an unknown escape in a string");
      }
    }
  }

  const char* p_;
  size_t size_;
  size_t at_ = 0;
  std::string error_;
};

void write_string(std::string& out, const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : s) {
    // Made unsigned because char may be signed; bytes from 0x80 up would otherwise be negative and
    // be taken for control characters.
    const auto c = static_cast<uint8_t>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      // Bytes of multi-byte characters pass through unchanged, so the output is UTF-8 only if the
      // string was.
      out += ch;
    }
  }
  out += '"';
}

// The caller has already placed the cursor, so nothing is indented before the value itself.
// Contents sit two spaces deeper than the closing bracket: at level 1, four spaces against two.
void write_value(std::string& out, const JsonValue& v, int level) {
  const std::string indent(static_cast<size_t>(2 * (level + 1)), ' ');
  const std::string close(static_cast<size_t>(2 * level), ' ');
  switch (v.kind) {
    case JsonValue::Kind::null:
      out += "null";
      return;
    case JsonValue::Kind::boolean:
      out += v.boolean ? "true" : "false";
      return;
    case JsonValue::Kind::number:
      // Written unquoted and unchecked, so code that builds a number must supply valid JSON number
      // text.
      out += v.text;
      return;
    case JsonValue::Kind::string:
      write_string(out, v.text);
      return;
    case JsonValue::Kind::array:
      if (v.items.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      for (size_t i = 0; i < v.items.size(); ++i) {
        out += indent;
        write_value(out, v.items[i], level + 1);
        out += i + 1 < v.items.size() ? ",\n" : "\n";
      }
      out += close + "]";
      return;
    case JsonValue::Kind::object:
      if (v.members.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      for (size_t i = 0; i < v.members.size(); ++i) {
        out += indent;
        write_string(out, v.members[i].first);
        out += ": ";
        write_value(out, v.members[i].second, level + 1);
        out += i + 1 < v.members.size() ? ",\n" : "\n";
      }
      out += close + "}";
      return;
  }
}

}  // namespace

bool read_json(const char* bytes, size_t size, JsonValue& out, std::string& error) {
  // Cleared first because the reader appends, and again on failure so that no half-read tree
  // reaches the caller. On success `error` is left as it was.
  out = JsonValue{};
  Reader reader(bytes, size);
  if (reader.document(out)) return true;
  error = reader.error();
  out = JsonValue{};
  return false;
}

std::string write_json(const JsonValue& value) {
  std::string out;
  write_value(out, value, 0);
  return out + "\n";
}

}  // namespace commands
