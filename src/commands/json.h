#pragma once
// JSON for the command-line verbs: a value tree, a writer, and a strict reader of
// outside bytes (RFC 8259 only: no comments, no trailing commas, UTF-8 strings, no
// repeated member names), bounded in size and depth.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace commands {

struct JsonMember;

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  // A string's UTF-8 text, or a number kept as written, so that amounts keep their
  // two places exactly and are never rounded through a double.
  std::string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in the order read

  static JsonValue string_of(std::string s);
  static JsonValue number_of(long long n);
  static JsonValue array();
  static JsonValue object();
  // Adds a member; returns its value.
  JsonValue& add(std::string name, JsonValue value);
  // The member named `name`, or null.
  const JsonValue* find(const std::string& name) const;
};

struct JsonMember {
  std::string first;  // the name
  JsonValue second;
};

// Defined here, where a member's type is complete.
inline JsonValue JsonValue::string_of(std::string s) {
  JsonValue v;
  v.kind = Kind::string;
  v.text = std::move(s);
  return v;
}
inline JsonValue JsonValue::number_of(long long n) {
  JsonValue v;
  v.kind = Kind::number;
  v.text = std::to_string(n);
  return v;
}
inline JsonValue JsonValue::array() {
  JsonValue v;
  v.kind = Kind::array;
  return v;
}
inline JsonValue JsonValue::object() {
  JsonValue v;
  v.kind = Kind::object;
  return v;
}
inline JsonValue& JsonValue::add(std::string name, JsonValue value) {
  members.push_back({std::move(name), std::move(value)});
  return members.back().second;
}

// The largest text and the deepest nesting the reader takes.
constexpr size_t kMaxJsonBytes = 16u << 20;
constexpr int kMaxJsonDepth = 32;

// Reads `size` bytes at `bytes` as one JSON value (white space around it allowed).
// False, with `error` naming the byte offset and what is wrong, for anything else.
bool read_json(const char* bytes, size_t size, JsonValue& out, std::string& error);

// The value as JSON text, members indented by two blanks a level, ending in a line
// feed. Strings are written as UTF-8 with the control characters escaped.
std::string write_json(const JsonValue& value);

}  // namespace commands
