/*
 * Turns definitions into .S91 record bytes and back, and packs the tax forms' definitions behind a
 * directory of offsets. Records carry no length, so the writer and the reader must agree on the
 * order of the bytes, and texts run up to an end byte. A record's first byte is the page mark, the
 * end mark or the row of a label or field. The DE91 functions build on the single-definition ones:
 * one notes where each definition starts, the other follows those offsets.
 */
#include "s91/binary.h"

#include <cstdint>

namespace s91 {

// A type's number is its letter's place in kTypeLetters. The loop stops at the closing null, so a
// null letter gives -1 like any other unknown one.
int type_of_letter(char letter) {
  for (int i = 0; kTypeLetters[i]; ++i)
    if (kTypeLetters[i] == letter) return i;
  return -1;
}

bool is_rule_code(const std::string& text) {
  static const char* const kRules[] = {"EE", "mm",  "dd",  "MDY", "X",   "T",
                                       "P4", "DT1", "DT2", "F1",  "METH"};
  for (const char* r : kRules)
    if (text == r) return true;
  return false;
}

std::string write_definition(const Definition& def) {
  std::string out;
  // Keeps only the low eight bits: a row of 300 would be written as 44. Ranges have to be checked
  // before writing.
  auto put = [&out](int b) { out += static_cast<char>(static_cast<unsigned char>(b)); };
  for (const Page& page : def.pages) {
    put(kPageRecord);
    put(page.number);
    for (const Label& l : page.labels) {
      put(l.row);
      put(l.column);
      // Colour class in bits 4 and 5, the kind of label in the low four bits, which is where the
      // reader looks to tell labels from fields.
      put(((l.colour_class & 3) << 4) | (l.selectable ? kItemLabel : kPlainLabel));
      out += l.text;
      put(kTextEnd);
    }
    for (const Field& f : page.fields) {
      put(f.row);
      put(f.column);
      put((f.alternate ? 0x10 : 0x00) | (f.type & 0x0F));
      // Width in seven bits, protection in the top one: a protected field of width 20 is 14h + 80h
      // = 94h.
      put((f.width & 0x7F) | (f.is_protected ? 0x80 : 0));
      // Without a supporting form the record ends at this byte, and a line label would not be
      // written. With one, a text always follows, even an empty one, so it reads back with
      // has_line_label set.
      if (f.support < 0) {
        put(kNoSupport);
        continue;
      }
      put(f.support);
      if (f.has_line_label) out += f.line_label;
      put(kTextEnd);
    }
  }
  put(kEndRecord);
  return out;
}

namespace {

// A cursor over the bytes that moves only in next(). An offset at or past the end is done at once.
class Reader {
 public:
  Reader(std::string_view bytes, size_t at) : bytes_(bytes), at_(at) {}
  bool done() const { return at_ >= bytes_.size(); }
  size_t at() const { return at_; }
  bool next(unsigned char& b) {
    if (at_ >= bytes_.size()) return false;
    b = static_cast<unsigned char>(bytes_[at_++]);
    return true;
  }
  // Bytes up to FFh (consumed, not included).
  bool text(std::string& out) {
    out.clear();
    unsigned char b;
    while (next(b)) {
      if (b == kTextEnd) return true;
      out += static_cast<char>(b);
    }
    return false;
  }

 private:
  std::string_view bytes_;
  size_t at_;
};

std::string at_offset(size_t at) {
  return "record at offset " + std::to_string(at);
}

}  // namespace

bool read_definition(std::string_view bytes, size_t offset, Definition& out, std::string& error) {
  out.pages.clear();
  Reader r(bytes, offset);
  auto current = [&out]() -> Page& {
    if (out.pages.empty()) out.pages.push_back(Page{});  // records before any page record
    return out.pages.back();
  };
  while (!r.done()) {
    // Kept for the messages, which name the record's first byte and not the place where the bytes
    // ran out.
    size_t start = r.at();
    unsigned char first, b;
    r.next(first);
    // Whatever follows the end mark is left unread; in DE91.S91 that is the next form's
    // definition.
    if (first == kEndRecord) return true;
    if (first == kPageRecord) {
      if (!r.next(b)) {
        error = at_offset(start) + ": the file ends inside a page record";
        return false;
      }
      Page p;
      p.number = b;
      out.pages.push_back(p);
      continue;
    }
    unsigned char column, type;
    if (!r.next(column) || !r.next(type)) {
      error = at_offset(start) + ": the file ends inside a record";
      return false;
    }
    int low = type & 0x0F, high = type >> 4;
    if (low == kPlainLabel || low == kItemLabel) {
      Label l;
      l.row = first;
      l.column = column;
      l.selectable = low == kItemLabel;
      // The writer makes only classes 0 to 3; a higher value is read as class 0.
      l.colour_class = high <= 3 ? high : 0;
      if (!r.text(l.text)) {
        error = at_offset(start) + ": the file ends inside a label's text";
        return false;
      }
      current().labels.push_back(l);
      continue;
    }
    Field f;
    f.row = first;
    f.column = column;
    f.type = low >= 12 ? 0 : low;
    f.alternate = high == 1;
    unsigned char width, support;
    if (!r.next(width) || !r.next(support)) {
      error = at_offset(start) + ": the file ends inside a field record";
      return false;
    }
    f.width = width & 0x7F;
    f.is_protected = (width & 0x80) != 0;
    if (support != kNoSupport) {
      f.support = support;
      f.has_line_label = true;
      if (!r.text(f.line_label)) {
        error = at_offset(start) + ": the file ends inside a field's line label";
        return false;
      }
    }
    current().fields.push_back(f);
  }
  // Bytes that run out exactly between two records are accepted as an end without the mark.
  return true;
}

// Entry `index`, counted from 0, low byte first: 30 00 00 00 gives 48. An entry past the end gives
// 0, the same as an absent form, and one with its top bit set comes out negative.
long directory_value(std::string_view bytes, int index) {
  size_t at = static_cast<size_t>(index) * 4;
  if (at + 4 > bytes.size()) return 0;
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
  return static_cast<long>(static_cast<int32_t>(v));
}

std::string assemble_de91(const std::vector<const Definition*>& forms) {
  // The directory is reserved as zeros first, so offsets count from the start of the file and
  // absent forms keep 0. Form k fills entry k - 1: the first form present starts at 48.
  std::string out(kDirectorySize, '\0');
  for (int k = 1; k <= kTaxForms; ++k) {
    if (static_cast<size_t>(k) >= forms.size() || !forms[k]) continue;
    auto offset = static_cast<uint32_t>(out.size());
    for (int b = 0; b < 4; ++b)
      out[4 * (k - 1) + b] = static_cast<char>((offset >> (8 * b)) & 0xFF);
    out += write_definition(*forms[k]);
  }
  return out;
}

bool read_de91(std::string_view bytes, std::vector<Definition>& out, std::string& error) {
  out.clear();
  if (bytes.size() < kDirectorySize) {
    error = "shorter than the 48-byte directory";
    return false;
  }
  for (int k = 1; k <= kTaxForms; ++k) {
    long offset = directory_value(bytes, k - 1);
    if (offset == 0) continue;
    // Refuses offsets into the directory itself and, by the same test, negative ones, before the
    // cast to size_t could turn those into huge numbers.
    if (offset < kDirectorySize || static_cast<size_t>(offset) >= bytes.size()) {
      error = "form " + std::to_string(k) + ": directory offset " + std::to_string(offset) +
              " lies outside the file";
      return false;
    }
    Definition def;
    def.form = k;
    std::string why;
    if (!read_definition(bytes, static_cast<size_t>(offset), def, why)) {
      error = "form " + std::to_string(k) + ": " + why;
      return false;
    }
    out.push_back(std::move(def));
  }
  return true;
}

}  // namespace s91
