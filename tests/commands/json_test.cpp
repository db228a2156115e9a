// The JSON reader and writer of the command-line verbs.
#include "commands/json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using commands::JsonValue;
using commands::read_json;
using commands::write_json;

// A string comes back decoded to UTF-8, while a number keeps its spelling, so -12.50e+3 is
// returned exactly as written. true and null leave the text empty and are told apart by kind. The
// surrogate pair d83d de00 joins into the single code point U+1F600, which is the four bytes f0 9f
// 98 80.
TEST(JsonReader, TakesWhatTheGrammarAllows) {
  struct Case {
    const char* text;
    JsonValue::Kind kind;
    const char* value;  // a string's text or a number as written
  };
  const Case cases[] = {
      {"\"abc\"", JsonValue::Kind::string, "abc"},
      {" \t\r\n\"x\" \n", JsonValue::Kind::string, "x"},
      {"\"a\\\"b\\\\c\\/d\\n\\t\\r\\b\\f\"", JsonValue::Kind::string, "a\"b\\c/d\n\t\r\b\f"},
      {"\"\\u0041\\u00e9\"", JsonValue::Kind::string, "A\xc3\xa9"},
      {"\"\\ud83d\\ude00\"", JsonValue::Kind::string, "\xf0\x9f\x98\x80"},
      {"\"\xe2\x94\x80\"", JsonValue::Kind::string, "\xe2\x94\x80"},
      {"0", JsonValue::Kind::number, "0"},
      {"-12.50e+3", JsonValue::Kind::number, "-12.50e+3"},
      {"true", JsonValue::Kind::boolean, ""},
      {"null", JsonValue::Kind::null, ""},
  };
  for (const Case& c : cases) {
    JsonValue v;
    std::string error;
    ASSERT_TRUE(read_json(c.text, std::strlen(c.text), v, error)) << c.text << ": " << error;
    EXPECT_EQ(v.kind, c.kind) << c.text;
    EXPECT_EQ(v.text, c.value) << c.text;
  }
}

TEST(JsonReader, RefusesWhatTheGrammarDoesNotAllowAndSaysWhere) {
  struct Case {
    // A std::string and not a char pointer, because one case has a zero byte inside its text and
    // must reach the reader at its full five bytes.
    std::string text;
    // Only a fragment of the message. Where a position is given it counts bytes from 0: in [1,]
    // the refused bracket is byte 3.
    const char* error;
  };
  const Case cases[] = {
      {"", "byte 0: a value is missing"},
      {"[1,]", "byte 3: not a JSON value"},
      {"{\"a\":1,}", "byte 7: a member name is missing"},
      {"{\"a\":1,\"a\":2}", "the member \"a\" is repeated"},
      {"{\"a\" 1}", "a colon is missing"},
      {"[1 2]", "a comma or ] is missing"},
      {"01", "more after the value"},
      {"1.", "a digit is missing after the point"},
      {"1e", "a digit is missing in the exponent"},
      {"+1", "not a JSON value"},
      {"tru", "not a JSON value"},
      {"\"abc", "a string is not closed"},
      {"\"a\nb\"", "a control character in a string"},
      {"\"\\x\"", "an unknown escape"},
      {"\"\\u12\"", "four hex digits"},
      {"\"\\ud800\"", "a lone surrogate"},
      {"\"\\udc00\"", "a lone surrogate"},
      {"\"\xc3\x28\"", "not UTF-8"},
      {"\"\xc0\xaf\"", "not UTF-8"},      // an overlong form
      {"\"\xed\xa0\x80\"", "not UTF-8"},  // a surrogate in UTF-8
      {"\"\xe2\x94\"", "not UTF-8"},      // cut short at the end
      {"// no\n1", "not a JSON value"},
      {std::string(33, '[') + std::string(33, ']'), "nested deeper than 32 levels"},
      {std::string("\"a\0b\"", 5), "a control character"},
  };
  for (const Case& c : cases) {
    JsonValue v;
    std::string error;
    EXPECT_FALSE(read_json(c.text.data(), c.text.size(), v, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
  // 32 levels are taken.
  const std::string deep = std::string(32, '[') + std::string(32, ']');
  JsonValue v;
  std::string error;
  EXPECT_TRUE(read_json(deep.data(), deep.size(), v, error)) << error;
}

TEST(JsonReader, ReadsOnlyTheBytesItIsGiven) {
  // The byte after the end would complete each of these; it is not looked at.
  for (const char* text : {"true", "\"ab\"", "[1]", "{\"a\":1}"}) {
    JsonValue v;
    std::string error;
    // One byte short, true becomes tru and the others lose their closing quote, bracket or brace.
    // A reader that ran on to the terminating zero would find them whole and accept them.
    EXPECT_FALSE(read_json(text, std::strlen(text) - 1, v, error)) << text;
  }
  JsonValue v;
  std::string error;
  // A number has no closing mark, so only the given length can end it: one byte of 12 is the
  // number 1.
  ASSERT_TRUE(read_json("12", 1, v, error)) << error;
  EXPECT_EQ(v.text, "1");
}

TEST(JsonWriter, WritesWhatTheReaderReadsBack) {
  JsonValue doc = JsonValue::object();
  // Ten bytes. 01h and 7Fh have no short escape and are written as four hex digits, while the two
  // bytes of the accented letter go out unchanged.
  doc.add("text", JsonValue::string_of(std::string("q\"b\\s\n\x01\x7f\xc3\xa9", 10)));
  doc.add("number", JsonValue::number_of(-42));
  // The items are pushed through the reference add returns, so they land in doc itself.
  JsonValue& list = doc.add("list", JsonValue::array());
  list.items.push_back(JsonValue::object());
  list.items.push_back(JsonValue::array());
  const std::string text = write_json(doc);
  // Pins the layout too: members in the order they were added, two blanks per level, empty
  // containers on one line and a newline at the end.
  EXPECT_EQ(text,
            "{\n  \"text\": \"q\\\"b\\\\s\\n\\u0001\\u007f\xc3\xa9\",\n  \"number\": -42,\n"
            "  \"list\": [\n    {},\n    []\n  ]\n}\n");
  JsonValue back;
  std::string error;
  ASSERT_TRUE(read_json(text.data(), text.size(), back, error)) << error;
  EXPECT_EQ(back.find("text")->text, doc.find("text")->text);
  EXPECT_EQ(back.find("number")->text, "-42");
  EXPECT_EQ(back.find("list")->items.size(), 2u);
}

}  // namespace
