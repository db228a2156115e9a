/*
 * Turns the open return into a JSON document or a readable listing, and builds an open return back
 * from such JSON. Going out, each copy in turn is made current, because the field table describes
 * just the current copy, and its non-empty fields are read from storage. Coming in, the JSON first
 * becomes a return file in memory with copies and results but no values; the ordinary loader opens
 * it, and the values are then typed into the fields so that the entry checks apply. Text is
 * converted between code page 437 and UTF-8 both ways.
 */
#include "commands/return_json.h"

#include <cstdint>
#include <cstring>

#include "commands/field_names.h"
#include "commands/return_files.h"
#include "compute/result_line.h"
#include "compute/results_table.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "input/line_editor.h"
#include "platform/cp437.h"
#include "returns/return_reader.h"
#include "returns/return_writer.h"

namespace commands {

namespace {

constexpr const char* kFormat = "pa91-return";
constexpr int kVersion = 1;

// Bytes of a form text as UTF-8: printable ASCII as it is, NUL as U+0000 and every
// other byte as the glyph code page 437 shows for it.
std::string utf8_of(const uint8_t* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = bytes[i];
    if (c == 0)
      out += '\0';
    else if (c >= 0x20 && c < 0x7F)
      out += static_cast<char>(c);
    else
      platform::append_cp437_utf8(out, c);
  }
  return out;
}

// The reverse: false when a character is no byte of code page 437.
bool bytes_of(const std::string& utf8, std::string& out) {
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    // The lead byte tells how many bytes follow it. The text is taken to be well-formed UTF-8, as
    // read_json demands; only a sequence cut off by the end of the string is caught here.
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (i + static_cast<size_t>(extra) >= utf8.size()) return false;
    // The mask leaves the lead byte's payload, and each further byte adds six bits: C3 A9 gives 3,
    // then 3 << 6 | 0x29 = 0xE9, which code page 437 holds as byte 0x82.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    if (cp == 0 || (cp >= 0x20 && cp < 0x7F)) {
      out += static_cast<char>(cp);
      continue;
    }
    const int b = platform::unicode_to_cp437(cp);
    if (b < 0) return false;
    out += static_cast<char>(b);
  }
  return true;
}

// The types whose 32-bit value counts hundredths. kTypeX and every type number above it fall in,
// so a new type placed there is written with two decimals.
bool is_amount_type(int t) {
  return t == forms::kTypeMoney || t == forms::kTypePercent || t == forms::kTypeZ ||
         t == forms::kTypeAt || t >= forms::kTypeX;
}

std::string hundredths_text(int32_t v) {
  // Widened before the sign is dropped, since the lowest 32-bit value has no positive counterpart.
  // The sign is written apart: -5 gives 0 whole and 5 hundredths, hence "-0.05"; -1205 gives
  // "-12.05".
  const int64_t wide = v;
  const int64_t magnitude = wide < 0 ? -wide : wide;
  std::string cents = std::to_string(magnitude % 100);
  if (cents.size() < 2) cents = "0" + cents;
  return (wide < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

// The stored value of a field of the current form as the JSON gives it; empty when
// the field is empty (as the writer counts it).
std::string stored_text(const forms::FieldDescriptor& f) {
  const uint8_t* v = f.storage;
  if (v == nullptr) return "";
  const int t = f.type & 0x0F;
  switch (t) {
    case forms::kTypeA: {
      // One byte of the room is kept for the ending NUL, so at most room - 1 characters are read
      // even if no NUL is found. Trailing blanks are dropped, so an all-blank text counts as
      // empty.
      const int room = forms::room_for(f, f.width + 1);
      size_t n = 0;
      while (static_cast<int>(n) + 1 < room && v[n] != 0) ++n;
      while (n > 0 && v[n - 1] == ' ') --n;
      return utf8_of(v, n);
    }
    case forms::kTypeB:
      return v[0] == ' ' || v[0] == 0 ? "" : utf8_of(v, 1);
    case forms::kTypeY:
      return v[0] == '_' || v[0] == ' ' || v[0] == 0 ? "" : utf8_of(v, 1);
    case forms::kTypeI:
      // Storage too small for the number reads as empty, and so does zero: a zero cannot be told
      // from a field never filled in, here or in the JSON.
      if (forms::room_for(f, 2) < 2) return "";
      return forms::get_i16(v) == 0 ? "" : std::to_string(forms::get_i16(v));
    default:
      if (forms::room_for(f, 4) < 4 || forms::get_i32(v) == 0) return "";
      return is_amount_type(t) ? hundredths_text(forms::get_i32(v))
                               : std::to_string(forms::get_i32(v));
  }
}

// The tax-form tables (one for forms 1 to 11), which hold the copy made current.
const forms::FieldDescriptor* current_fields() {
  return forms::field_table(forms::kPA40);
}

std::string field_key(int form, int field) {
  // A field without a name gets its index, as in "Field12". fill_copy checks names with
  // field_of_name but looks values up by this key, so the two must agree on each field.
  const std::string name = field_name(form, field);
  return name.empty() ? "Field" + std::to_string(field) : name;
}

// The caption of field `field` of the current copy of `form`: the label text of its
// page on its row to its left, other fields' cells left out, up to the first dot
// leader, blanks trimmed and runs of them made one; a leading line number the field
// already shows is dropped. Empty when the row holds no label text there.
std::string field_caption(int form, int field) {
  const forms::FieldDescriptor* fields = current_fields();
  const forms::FieldDescriptor& f = fields[field];
  const int page = forms::field_page(form, field);
  if (page < 0 || f.row < 1 || f.row > 25) return "";
  // Screen positions count from 1. The end column is exclusive and capped at 81, so col - 1 stays
  // within the 80 cells.
  const int end = f.column <= 81 ? f.column : 81;
  uint8_t cells[80] = {};
  for (int col = 1; col < end; ++col) {
    const uint8_t c = forms::label_char_at(form, page, f.row, col);
    // Box lines are no words.
    cells[col - 1] = c < 0x20 || (c >= 0xB0 && c <= 0xDF) ? ' ' : c;
  }
  const int count = forms::loaded_field_count(form);
  for (int j = 0; j < count; ++j) {
    const forms::FieldDescriptor& other = fields[j];
    if (j == field || other.row != f.row || forms::field_page(form, j) != page) continue;
    // Cells belonging to other fields on the row are blanked, whatever the label layer has there:
    // a field at column 10 of width 3 clears cells 9 to 11.
    for (int col = other.column; col < other.column + other.width && col < end; ++col)
      if (col >= 1) cells[col - 1] = ' ';
  }
  std::string text;
  for (int col = 1; col < end; ++col) {
    const uint8_t c = cells[col - 1];
    // Two dots in a row start a leader; a single one, as in "No. of", stays in the caption.
    if (c == '.' && col + 1 < end && cells[col] == '.') break;  // the dot leader
    if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
    text += utf8_of(&c, 1);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Cut only when a blank follows the number: "1a Wages" with label "1a" becomes "Wages", while
  // "10 Total" with label "1" is left whole.
  const std::string number = f.line_label != nullptr ? f.line_label : "";
  if (!number.empty() && text.size() > number.size() &&
      text.compare(0, number.size(), number) == 0 && text[number.size()] == ' ')
    text.erase(0, number.size() + 1);
  return text;
}

std::string copy_name(int copy) {
  const forms::CopyRecord& r = forms::copy_entry(copy);
  const char* name = form_name(r.form);
  return std::string(name != nullptr ? name : "form " + std::to_string(r.form)) + " copy " +
         std::to_string(r.ordinal);
}

std::string text_of(const char* bytes, size_t room) {
  size_t n = 0;
  while (n < room && bytes[n] != 0) ++n;
  return utf8_of(reinterpret_cast<const uint8_t*>(bytes), n);
}

}  // namespace

// Walks the CopyTable in order, making each copy current before reading its fields, so the copy
// that was current before is not kept. A copy that cannot be made current is still listed, with
// empty "fields" and "links", which keeps the positions in the list equal to the CopyTable indexes
// that links refer to.
JsonValue return_json() {
  JsonValue doc = JsonValue::object();
  doc.add("format", JsonValue::string_of(kFormat));
  doc.add("version", JsonValue::number_of(kVersion));
  const char* taxpayer = forms::taxpayer_name();
  std::string name = text_of(taxpayer, 25);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  doc.add("taxpayer", JsonValue::string_of(name));
  JsonValue& copies = doc.add("copies", JsonValue::array());
  for (int c = 0; c <= forms::last_copy_index(); ++c) {
    const forms::CopyRecord r = forms::copy_entry(c);
    JsonValue copy = JsonValue::object();
    copy.add("form", JsonValue::string_of(form_name(r.form) != nullptr ? form_name(r.form) : ""));
    copy.add("ordinal", JsonValue::number_of(r.ordinal));
    copy.add("parent_form", JsonValue::number_of(r.parent_form));
    copy.add("parent_ordinal", JsonValue::number_of(r.parent_ordinal));
    copy.add("parent_field", JsonValue::number_of(r.parent_field));
    copy.add("parent_field2", JsonValue::number_of(r.parent_field2));
    copy.add("line_label", JsonValue::string_of(text_of(r.line_label, 3)));
    copy.add("next_copy", JsonValue::number_of(r.next_copy));
    copy.add("depth", JsonValue::number_of(r.depth));
    copy.add("description", JsonValue::string_of(text_of(r.description, 20)));
    JsonValue& values = copy.add("fields", JsonValue::object());
    JsonValue& links = copy.add("links", JsonValue::object());
    if (make_copy_current(c)) {
      const uint8_t* link_bytes = forms::form_link_bytes(r.form);
      const int count = forms::loaded_field_count(r.form);
      for (int j = 0; j < count; ++j) {
        const std::string value = stored_text(current_fields()[j]);
        if (!value.empty()) values.add(field_key(r.form, j), JsonValue::string_of(value));
        if (link_bytes[j] != 0)
          links.add(field_key(r.form, j), JsonValue::number_of(link_bytes[j]));
      }
    }
    copies.items.push_back(std::move(copy));
  }
  JsonValue& results = doc.add("results", JsonValue::array());
  const compute::Money* table = compute::results_table();
  for (int i = 0; i < compute::kResultSlots; ++i)
    results.items.push_back(JsonValue::number_of(table[i]));
  make_copy_current(0);
  return doc;
}

// Shows the same non-empty fields as return_json, chosen by stored_text, but prints each value as
// format_field gives it. A copy that cannot be made current gets a line saying so and the listing
// goes on.
std::string return_text() {
  std::string out;
  const char* taxpayer = forms::taxpayer_name();
  std::string name = text_of(taxpayer, 25);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  out += "Taxpayer: " + name + "\n";
  for (int c = 0; c <= forms::last_copy_index(); ++c) {
    const forms::CopyRecord r = forms::copy_entry(c);
    const forms::FormEntry& entry = forms::form_entry(r.form);
    out += "\n" + copy_name(c);
    if (entry.title != nullptr) out += ": " + std::string(entry.title);
    out += "\n";
    if (!make_copy_current(c)) {
      out += "  (this copy cannot be read)\n";
      continue;
    }
    const int count = forms::loaded_field_count(r.form);
    for (int j = 0; j < count; ++j) {
      const forms::FieldDescriptor& f = current_fields()[j];
      if (stored_text(f).empty()) continue;
      char shown[forms::kFieldBufferSize];
      forms::format_field(j, shown);
      std::string value = utf8_of(reinterpret_cast<const uint8_t*>(shown), std::strlen(shown));
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // The page fills a text's empty columns with underscores.
      while (!value.empty() && (value.back() == ' ' || value.back() == '_')) value.pop_back();
      // A label is the form's line number when it starts with a digit; the others
      // name the field's entry checks.
      std::string label =
          f.line_label != nullptr && f.line_label[0] >= '0' && f.line_label[0] <= '9' ? f.line_label
                                                                                      : "";
      // The label column is exactly 6 wide and would cut a longer label. The caption column is at
      // least 50, and a caption of 55 characters takes 57 so that the value stays apart from it.
      label.resize(6, ' ');
      std::string caption = field_caption(r.form, j);
      if (caption.empty()) caption = field_key(r.form, j);
      caption.resize(caption.size() < 50 ? 50 : caption.size() + 2, ' ');
      out += "  " + label + caption + value + "\n";
    }
  }
  make_copy_current(0);
  return out;
}

std::string result_line_of_return() {
  const compute::ResultLineText line = compute::result_line_text(forms::pa40_record());
  std::string tax = line.tax, balance = line.balance;
  return "\nTAX = " + tax + line.balance_label + balance + "\n";
}

namespace {

// Takes only a plain whole number from `low` to `high`; a fraction or exponent such as "1.0" or
// "1e3" is refused, as is a missing member. `out` is written only on success.
bool number_in(const JsonValue* v, long long low, long long high, long long& out) {
  if (v == nullptr || v->kind != JsonValue::Kind::number || v->text.empty()) return false;
  const std::string& s = v->text;
  long long n = 0;
  size_t i = s[0] == '-' ? 1 : 0;
  // Twelve characters hold any 32-bit value with its sign ("-2147483648" has 11) and keep the sum
  // below far from overflowing a long long.
  if (i == s.size() || s.size() > 12) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + (s[i] - '0');
  }
  if (s[0] == '-') n = -n;
  if (n < low || n > high) return false;
  out = n;
  return true;
}

std::string le16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The return file that holds the JSON's copies without their values, its taxpayer
// and its results.
bool skeleton_file(const JsonValue& json, std::string& file, std::string& why) {
  const JsonValue* format = json.find("format");
  long long version = 0;
  if (json.kind != JsonValue::Kind::object || format == nullptr ||
      format->kind != JsonValue::Kind::string || format->text != kFormat) {
    why = "it is no pa91 return (\"format\" is not \"pa91-return\")";
    return false;
  }
  if (!number_in(json.find("version"), kVersion, kVersion, version)) {
    why = "\"version\" is not 1";
    return false;
  }
  std::string taxpayer;
  // An absent taxpayer is accepted and becomes 25 blanks. The length is counted after conversion,
  // so an accented letter is one character, not two bytes.
  if (const JsonValue* t = json.find("taxpayer"); t != nullptr) {
    if (t->kind != JsonValue::Kind::string || !bytes_of(t->text, taxpayer) ||
        taxpayer.size() > 25) {
      why = "\"taxpayer\" is no text of at most 25 characters";
      return false;
    }
  }
  taxpayer.resize(25, ' ');
  const JsonValue* copies = json.find("copies");
  if (copies == nullptr || copies->kind != JsonValue::Kind::array || copies->items.empty() ||
      copies->items.size() > static_cast<size_t>(forms::kMaxCopies)) {
    why = "\"copies\" is no list of 1 to " + std::to_string(forms::kMaxCopies) + " copies";
    return false;
  }
  // After the two length bytes come the letter, 13 blanks and the 25 characters of the name, 39
  // bytes in all; the name has to be padded already.
  file = le16(returns::kHeaderLength) + "H" + std::string(13, ' ') + taxpayer;
  for (size_t i = 0; i < copies->items.size(); ++i) {
    const JsonValue& c = copies->items[i];
    const std::string where = "copy " + std::to_string(i + 1) + " of the list";
    const JsonValue* form = c.find("form");
    forms::CopyRecord r;
    r.form = static_cast<uint8_t>(
        form != nullptr && form->kind == JsonValue::Kind::string ? form_of_name(form->text) : 0);
    if (r.form == 0) {
      why = where + ": \"form\" names no form";
      return false;
    }
    struct Member {
      const char* name;
      uint8_t* to;
    };
    // Each of these is one byte in the copy record, hence 0 to 255, and each is required:
    // number_in refuses a missing member.
    const Member numbers[] = {{"ordinal", &r.ordinal},
                              {"parent_form", &r.parent_form},
                              {"parent_ordinal", &r.parent_ordinal},
                              {"parent_field", &r.parent_field},
                              {"parent_field2", &r.parent_field2},
                              {"next_copy", &r.next_copy},
                              {"depth", &r.depth}};
    for (const Member& m : numbers) {
      long long n = 0;
      if (!number_in(c.find(m.name), 0, 255, n)) {
        why = where + ": \"" + m.name + "\" is no number 0 to 255";
        return false;
      }
      *m.to = static_cast<uint8_t>(n);
    }
    std::string label, description;
    const JsonValue* l = c.find("line_label");
    const JsonValue* d = c.find("description");
    if (l == nullptr || l->kind != JsonValue::Kind::string || !bytes_of(l->text, label) ||
        label.size() > 3) {
      why = where + ": \"line_label\" is no text of at most 3 characters";
      return false;
    }
    if (d == nullptr || d->kind != JsonValue::Kind::string || !bytes_of(d->text, description) ||
        description.size() > 20) {
      why = where + ": \"description\" is no text of at most 20 characters";
      return false;
    }
    // Three characters at most leave a NUL at the end of the 4-byte label. A description of 20
    // fills its field with no NUL, which text_of allows for by stopping at the field's size.
    label.resize(4, '\0');
    description.resize(20, '\0');
    std::memcpy(r.line_label, label.data(), 4);
    std::memcpy(r.description, description.data(), 20);
    r.work_position = -1;
    uint8_t bytes[forms::kCopyRecordSize];
    returns::encode_copy_record(r, bytes);
    file += le16(returns::kCopyLength) + "F" +
            std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  file += le16(returns::kEndLength) + "S";
  const JsonValue* results = json.find("results");
  if (results != nullptr && (results->kind != JsonValue::Kind::array ||
                             results->items.size() > static_cast<size_t>(compute::kResultSlots))) {
    why = "\"results\" is no list of at most " + std::to_string(compute::kResultSlots) + " numbers";
    return false;
  }
  for (int i = 0; i < compute::kResultSlots; ++i) {
    long long n = 0;
    if (results != nullptr && static_cast<size_t>(i) < results->items.size() &&
        !number_in(&results->items[i], INT32_MIN, INT32_MAX, n)) {
      why = "\"results\" item " + std::to_string(i + 1) + " is no 32-bit whole number";
      return false;
    }
    // Low byte first, negatives as two's complement: -2 is written FE FF FF FF. A slot the list
    // does not reach is written as 0.
    for (int b = 0; b < 4; ++b)
      file += static_cast<char>((static_cast<uint32_t>(n) >> (8 * b)) & 0xFF);
  }
  return true;
}

// The phrase completes fill_copy's message after the word "is"; `stored` is no refusal and yields
// an empty string.
const char* refusal(input::TypedValue v) {
  switch (v) {
    case input::TypedValue::refused_character:
      return "a character the field does not take";
    case input::TypedValue::too_wide:
      return "wider than the field";
    case input::TypedValue::too_large:
      return "too large for the field";
    case input::TypedValue::refused_by_check:
      return "refused by the field's check";
    case input::TypedValue::stored:
      break;
  }
  return "";
}

// The values and links of the JSON copy into CopyTable entry `copy`, current.
bool fill_copy(const JsonValue& c, int copy, std::string& why) {
  const int form = forms::copy_entry(copy).form;
  const std::string where = copy_name(copy);
  const JsonValue* values = c.find("fields");
  const JsonValue* links = c.find("links");
  if ((values != nullptr && values->kind != JsonValue::Kind::object) ||
      (links != nullptr && links->kind != JsonValue::Kind::object)) {
    why = where + ": \"fields\" and \"links\" are objects";
    return false;
  }
  const JsonValue empty = JsonValue::object();
  if (values == nullptr) values = &empty;
  if (links == nullptr) links = &empty;
  const int count = forms::loaded_field_count(form);
  // Names are checked before anything is stored: an unknown one refuses the copy, and the later
  // field_of_name call can index link_bytes without testing again.
  for (const JsonValue* group : {values, links})
    for (const auto& [name, value] : group->members) {
      const int j = field_of_name(form, name);
      if (j < 0 || j >= count) {
        why = where + ": there is no field " + name;
        return false;
      }
    }
  uint8_t* link_bytes = forms::form_link_bytes(form);
  for (const auto& [name, value] : links->members) {
    long long n = 0;
    // The low seven bits are the copy index, which has to exist: with a last index of 2, links 2
    // and 130 (130 & 0x7F = 2) pass, and 3 and 131 do not.
    if (!number_in(&value, 1, 255, n) || (n & 0x7F) > forms::last_copy_index()) {
      why = where + " field " + name + ": the link names no copy of the return";
      return false;
    }
    link_bytes[field_of_name(form, name)] = static_cast<uint8_t>(n);
  }
  // In the form's order, as typing down the form goes: a check may read a field
  // before it.
  for (int j = 0; j < count; ++j) {
    const JsonValue* value = values->find(field_key(form, j));
    if (value == nullptr) continue;
    std::string text;
    // An embedded NUL is refused because the text goes on as a C string, which would end there.
    if (value->kind != JsonValue::Kind::string || !bytes_of(value->text, text) ||
        text.find('\0') != std::string::npos) {
      why = where + " field " + field_key(form, j) +
            ": the value is no text of the form's characters";
      return false;
    }
    const forms::FieldDescriptor& f = current_fields()[j];
    const uint8_t link = link_bytes[j];
    // Links are stored before this loop because they decide it: a protected field or one with a
    // link of 1 to 127 is typed as computed, while a link of 128 or more does not make it so.
    const bool computed = (f.type & forms::kFieldProtected) != 0 || (link >= 1 && link <= 127);
    const input::TypedValue typed = input::type_field_value(form, j, text.c_str(), computed);
    if (typed != input::TypedValue::stored) {
      why =
          where + " field " + field_key(form, j) + ": \"" + value->text + "\" is " + refusal(typed);
      return false;
    }
  }
  return true;
}

}  // namespace

// Opens the return in two stages, since values are typed into a copy that is already loaded and
// current. Once skeleton_file has passed, "copies" is known to be a non-empty list, so its lookup
// further down needs no test.
bool open_return_json(const JsonValue& json, std::string& why) {
  std::string file;
  // However it is refused, no return is left open: neither the one before nor a part.
  if (!skeleton_file(json, file, why)) {
    returns::discard_return();
    return false;
  }
  if (!open_return_bytes(file, why)) {
    returns::discard_return();
    why = "the copies do not make a return: " + why;
    return false;
  }
  const JsonValue* copies = json.find("copies");
  for (int c = 0; c <= forms::last_copy_index(); ++c) {
    // List item c must belong to CopyTable entry c; skeleton_file wrote the records in list order.
    // The first value refused ends the load and drops the copies already filled.
    if (!make_copy_current(c) || !fill_copy(copies->items[static_cast<size_t>(c)], c, why)) {
      // make_copy_current gives no reason of its own, so one is supplied when `why` is still
      // empty; this relies on the caller passing it empty.
      if (why.empty()) why = copy_name(c) + " cannot be made current";
      returns::discard_return();
      return false;
    }
  }
  make_copy_current(0);
  return true;
}

}  // namespace commands
