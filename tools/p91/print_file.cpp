/*
 * Converts between a list of items and the bytes of a print file. The reader cuts the bytes into
 * sections, text and opcodes with their operands, and the writer joins the items again in list
 * order. The reader keeps each input byte in some item, even when the file ends inside an opcode,
 * so writing what was read gives the same bytes.
 */
#include "p91/print_file.h"

#include "p91/format.h"

namespace p91 {

namespace {

// Keeps the low eight bits: a value of 300 would be written as 44.
void put(std::string& out, int b) {
  out.push_back(static_cast<char>(static_cast<unsigned char>(b)));
}

}  // namespace

std::string write_print_file(const PrintFile& pf) {
  std::string out;
  for (const Item& it : pf.items) {
    switch (it.kind) {
      case Kind::Section:
        out += "//";
        put(out, it.a);
        break;
      case Kind::Text:
      case Kind::Raw:
        // Text and raw bytes are copied without escaping, so two slashes in a row in them read
        // back as a section marker.
        out += it.bytes;
        break;
      case Kind::Opcode:
        put(out, it.op);
        break;
      case Kind::Goto:
        put(out, kGoto);
        put(out, it.a);
        break;
      case Kind::Field:
        // Any op other than kFieldAlt is written as kField, so an item need not set it for an
        // ordinary field.
        put(out, it.op == kFieldAlt ? kFieldAlt : kField);
        put(out, it.a);
        break;
      case Kind::Check:
        put(out, kCheck);
        put(out, it.a);
        put(out, it.b);
        put(out, it.c);
        break;
      case Kind::Symbol:
        put(out, kSymbol);
        // The name must not contain the end character, since the reader ends a name at the first
        // one.
        out += it.bytes;
        put(out, kNameEnd);
        break;
      case Kind::PageStart:
        put(out, kPageStart);
        put(out, it.a);
        break;
      case Kind::Repeat:
        put(out, kRepeat);
        put(out, it.a);
        put(out, it.b);
        break;
      case Kind::Image:
        put(out, kImage);
        out += it.bytes;
        put(out, kNameEnd);
        break;
    }
  }
  return out;
}

std::vector<Item> read_print_file(std::string_view in) {
  std::vector<Item> items;
  const size_t n = in.size();
  size_t i = 0;
  // Made unsigned because a plain char may be signed, and bytes from 128 up would then fail the
  // opcode comparisons.
  auto byte = [&](size_t at) { return static_cast<unsigned char>(in[at]); };
  auto text = [&]() -> std::string& {
    if (items.empty() || items.back().kind != Kind::Text) items.push_back({Kind::Text});
    return items.back().bytes;
  };
  // Takes the whole rest of the input into one item; the callers leave the loop right after it.
  auto raw = [&](size_t from) {
    Item it{Kind::Raw};
    it.bytes = std::string(in.substr(from));
    items.push_back(it);
  };
  while (i < n) {
    unsigned char b = byte(i);
    if (b == kSlash) {
      if (i + 1 < n && byte(i + 1) == kSlash) {
        if (i + 2 >= n) {
          raw(i);
          break;
        }
        Item it{Kind::Section};
        it.a = byte(i + 2);
        items.push_back(it);
        i += 3;
        continue;
      }
      text().push_back('/');  // the byte after it is read normally
      ++i;
      continue;
    }
    if (b < kFirstOpcode) {
      // Word codes stay in the text as they are, not expanded.
      text().push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // Opcodes.
    const size_t start = i;
    // With n = 5 and start = 1, need(3) holds, as the operands are bytes 2 to 4; need(4) does not.
    auto need = [&](size_t count) { return start + count < n; };  // count operand bytes
    Item it;
    it.op = b;
    if (b == kGoto || b == kField || b == kFieldAlt || b == kPageStart) {
      if (!need(1)) {
        raw(start);
        break;
      }
      it.kind = b == kGoto ? Kind::Goto : b == kPageStart ? Kind::PageStart : Kind::Field;
      // Operands are taken whatever their value, so one equal to a slash or an opcode does not
      // start a new item.
      it.a = byte(i + 1);
      i += 2;
    } else if (b == kCheck) {
      if (!need(3)) {
        raw(start);
        break;
      }
      it.kind = Kind::Check;
      it.a = byte(i + 1);
      it.b = byte(i + 2);
      it.c = byte(i + 3);
      i += 4;
    } else if (b == kRepeat) {
      if (!need(2)) {
        raw(start);
        break;
      }
      it.kind = Kind::Repeat;
      it.a = byte(i + 1);
      it.b = byte(i + 2);
      i += 3;
    } else if (b == kSymbol || b == kImage) {
      size_t end = in.find(static_cast<char>(kNameEnd), i + 1);
      if (end == std::string_view::npos) {
        raw(start);
        break;
      }
      it.kind = b == kSymbol ? Kind::Symbol : Kind::Image;
      it.bytes = std::string(in.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      // The remaining values from 220 up have no operands and become one item each.
      it.kind = Kind::Opcode;
      ++i;
    }
    items.push_back(it);
  }
  return items;
}

}  // namespace p91
