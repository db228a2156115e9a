/*
 * Shows compiled definitions to a person in two ways. dump_source writes them as source text, with
 * a picture of each page in comment lines; render_page paints that picture on a 25 by 80 grid, and
 * the quoting helpers spell label bytes so that the text can carry every one of them. dump_records
 * works below that, on raw bytes, and lists one record after another with its offset, so it can
 * also describe a file that breaks off early.
 */
#include "s91/dump.h"

#include <cctype>
#include <cstdio>

#include "s91/binary.h"
#include "s91/checks.h"
#include "s91/cp437.h"
#include "s91/words.h"

namespace s91 {

namespace {

std::string hex_byte(unsigned char b) {
  char buf[8];
  snprintf(buf, sizeof buf, "\\x%02X", b);
  return buf;
}

// '<' is left out because it starts a repeat: one that belongs to no repeat is written as \x3C.
bool shows_as_itself(unsigned char b) {
  return (b >= 0x20 && b < 0x7F && b != '<') || b == 0xA9 || b == 0xAA || b >= 0xB0;
}

// One byte as a character of a quoted text.
std::string quoted_char(unsigned char b) {
  if (b == '"') return "\\\"";
  if (b == '\\') return "\\\\";
  if (b == '{') return "\\{";
  if (b == '}') return "\\}";
  // FFh passes shows_as_itself, being above B0h, so it needs its own test to come out as hex.
  if (b == 0xFF || !shows_as_itself(b)) return hex_byte(b);
  return cp437_to_utf8(std::string(1, static_cast<char>(b)));
}

// A label text as a quoted source text with {word} and {N*c}; exact.
std::string quote_label(std::string_view t, bool item) {
  std::string out = "\"";
  for (size_t i = 0; i < t.size(); ++i) {
    auto b = static_cast<unsigned char>(t[i]);
    // A repeat is three bytes: '<', the count, the character. 3C 05 2D becomes {5*-}. With a count
    // outside 1 to 80 the bytes are written singly instead.
    if (b == '<' && i + 2 < t.size()) {
      auto n = static_cast<unsigned char>(t[i + 1]);
      auto c = static_cast<unsigned char>(t[i + 2]);
      if (n >= 1 && n <= 80) {
        out += "{" + std::to_string(n) + "*";
        // A closing brace as the repeated character goes out as \x7D, so the only '}' written is
        // the one that ends the repeat.
        out += (c == '}' || c == '\\' || !shows_as_itself(c)) ? hex_byte(c) : quoted_char(c);
        out += "}";
        i += 2;
        continue;
      }
    }
    if (is_word_code(b)) {
      // Selectable labels do not expand word codes, as in render_page, so there the code is kept
      // as a plain byte.
      out += item ? hex_byte(b) : "{" + std::string(word_of(b)) + "}";
      continue;
    }
    out += quoted_char(b);
  }
  return out + "\"";
}

// Line labels have no {word} or {N*c} forms, so braces and '<' need no escape here.
std::string quote_line_label(std::string_view t) {
  std::string out = "\"";
  for (char c : t) {
    auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\')
      out += std::string("\\") + c;
    else if (b < 0x20 || b == 0x7F || b == 0xFF)
      out += hex_byte(b);
    else
      out += cp437_to_utf8(std::string(1, c));
  }
  return out + "\"";
}

// True when the first label is the canonical box directive "@ TT,LL,BB,RR".
bool canonical_box(const std::string& t) {
  // The directive takes 13 characters: digit pairs at 2, 5, 8 and 11, with commas at 4, 7 and 10.
  if (t.size() < 13 || t[0] != '@' || t[1] != ' ') return false;
  for (int k = 0; k < 4; ++k) {
    size_t at = 2 + 3 * static_cast<size_t>(k);
    if (!isdigit(static_cast<unsigned char>(t[at])) ||
        !isdigit(static_cast<unsigned char>(t[at + 1])))
      return false;
    if (k < 3 && t[at + 2] != ',') return false;
  }
  // render_page can draw a box at any '@' of the first label, but a box line holds just one; a
  // text with a second '@' is therefore written as an ordinary label.
  for (size_t i = 13; i < t.size(); ++i)
    if (t[i] == '@') return false;
  return true;
}

// Rows and columns count from 1. Cells off the screen are dropped, and the drawing loops rely on
// this instead of clipping for themselves.
void put_cell(std::vector<std::u32string>& grid, int row, int col, char32_t c) {
  if (row >= 1 && row <= 25 && col >= 1 && col <= 80)
    grid[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] = c;
}

}  // namespace

// Later labels paint over earlier ones, and fields over all labels. Trailing blanks are cut, so an
// unused row comes back as an empty string.
std::vector<std::string> render_page(const Page& page, int first_field) {
  std::vector<std::u32string> grid(25, std::u32string(80, U' '));
  for (size_t li = 0; li < page.labels.size(); ++li) {
    const Label& l = page.labels[li];
    const std::string& t = l.text;
    int c = l.column;
    for (size_t i = 0; i < t.size(); ++i) {
      auto b = static_cast<unsigned char>(t[i]);
      // Only the first label can hold a box. The length test covers the last digit read, at i +
      // 12; if a digit is missing, the '@' is drawn as a plain character.
      if (b == '@' && li == 0 && i + 13 <= t.size()) {
        int v[4];
        bool ok = true;
        for (int k = 0; k < 4; ++k) {
          size_t at = i + 2 + 3 * static_cast<size_t>(k);
          if (!isdigit(static_cast<unsigned char>(t[at])) ||
              !isdigit(static_cast<unsigned char>(t[at + 1])))
            ok = false;
          else
            v[k] = (t[at] - '0') * 10 + (t[at + 1] - '0');
        }
        if (ok) {
          // For "@ 02,05,10,40" this blanks rows 2 to 10, columns 5 to 40. The frame must come
          // after the blanking, and the corners last, since the horizontal edges run through them.
          for (int r = v[0]; r <= v[2]; ++r)
            for (int k = v[1]; k <= v[3]; ++k) put_cell(grid, r, k, U' ');
          for (int k = v[1]; k <= v[3]; ++k) {
            put_cell(grid, v[0], k, cp437_glyph(0xCD));
            put_cell(grid, v[2], k, cp437_glyph(0xCD));
          }
          for (int r = v[0] + 1; r < v[2]; ++r) {
            put_cell(grid, r, v[1], cp437_glyph(0xBA));
            put_cell(grid, r, v[3], cp437_glyph(0xBA));
          }
          put_cell(grid, v[0], v[1], cp437_glyph(0xC9));
          put_cell(grid, v[0], v[3], cp437_glyph(0xBB));
          put_cell(grid, v[2], v[1], cp437_glyph(0xC8));
          put_cell(grid, v[2], v[3], cp437_glyph(0xBC));
          // With the loop's own step this passes 13 characters. The column c has not moved, so
          // text after the directive starts at the label's own column.
          i += 12;
          continue;
        }
      }
      if (b == '<' && i + 2 < t.size()) {
        int n = static_cast<unsigned char>(t[i + 1]);
        // The count is not limited to 80 here: 0 draws nothing, and what runs past column 80 is
        // dropped.
        for (int k = 0; k < n; ++k)
          put_cell(grid, l.row, c++, cp437_glyph(static_cast<unsigned char>(t[i + 2])));
        i += 2;
        continue;
      }
      std::string_view w = word_of(b);
      if (!w.empty() && !l.selectable) {
        for (char wc : w) put_cell(grid, l.row, c++, static_cast<unsigned char>(wc));
        continue;
      }
      put_cell(grid, l.row, c++, cp437_glyph(b));
    }
  }
  int index = first_field;
  for (const Field& f : page.fields) {
    std::string tag = std::to_string(index++);
    // Field 12 with width 5 shows as "12___"; a number longer than the field is cut to its width.
    for (int k = 0; k < f.width; ++k)
      put_cell(grid, f.row, f.column + k, k < static_cast<int>(tag.size()) ? tag[k] : U'_');
  }
  std::vector<std::string> out;
  for (const auto& row : grid) {
    std::string line;
    for (char32_t c : row) line += utf8_of(c);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string dump_source(const std::vector<Definition>& defs) {
  std::string out;
  for (const Definition& def : defs) {
    if (def.form == 0)
      out +=
          "screens " + (def.screen_file.empty() ? std::string("SCREENS") : def.screen_file) + "\n";
    else
      out += "form " + std::to_string(def.form) + "\n";
    out += "pack off\n";
    int index = 0;
    for (const Page& page : def.pages) {
      // Screens number their fields from 0 on each page, while a tax form counts on: after a first
      // page with 10 fields, the second starts at 10.
      if (def.form == 0) index = 0;
      out += "\npage " + std::to_string(page.number) + "\n";
      // Must run before the field loop below advances index, so that the numbers in the picture
      // match the field lines.
      std::vector<std::string> picture = render_page(page, index);
      for (size_t r = 0; r < picture.size(); ++r)
        if (!picture[r].empty()) {
          char buf[32];
          snprintf(buf, sizeof buf, "# %2d|", static_cast<int>(r + 1));
          out += buf + picture[r] + "\n";
        }
      for (size_t li = 0; li < page.labels.size(); ++li) {
        const Label& l = page.labels[li];
        std::string pos = std::to_string(l.row) + "," + std::to_string(l.column);
        std::string cls = l.colour_class ? " class " + std::to_string(l.colour_class) : "";
        // "@ 02,05,10,40Title" is written as box 02,05,10,40 followed by the quoted text "Title";
        // other first labels go through quote_label whole.
        if (li == 0 && !l.selectable && canonical_box(l.text)) {
          out += "box " + l.text.substr(2, 11) + " at " + pos + cls;
          if (l.text.size() > 13)
            out += " " + quote_label(std::string_view(l.text).substr(13), false);
          out += "\n";
          continue;
        }
        out += "label " + pos + cls + (l.selectable ? " item " : " ") +
               quote_label(l.text, l.selectable) + "\n";
      }
      for (const Field& f : page.fields) {
        // A type outside 0 to 9 prints as '?' and never indexes the letter table.
        out += "field " + std::to_string(index++) + " " +
               std::string(1, f.type >= 0 && f.type <= 9 ? kTypeLetters[f.type] : '?') + " at " +
               std::to_string(f.row) + "," + std::to_string(f.column) + " width " +
               std::to_string(f.width);
        if (f.is_protected) out += " protected";
        if (f.alternate) out += " alt";
        // Support 0 is left out when a rule or line label follows, and spelled out when there is
        // none; a negative value is never written.
        if (f.support >= 0 && (f.support != 0 || !has_field_string(f)))
          out += " support=" + std::to_string(f.support);
        if (has_field_string(f)) {
          if (is_rule_code(f.line_label))
            out += " rule=" + f.line_label;
          else
            out += " line=" + quote_line_label(f.line_label);
        }
        out += "\n";
      }
    }
    out += "\n";
  }
  return out;
}

// The first byte picks the record: end, page, or else the row of a label or field, so a row can
// never equal either marker. A record that is cut short is not printed in part; a closing line
// gives its offset instead.
std::string dump_records(std::string_view bytes, size_t offset) {
  std::string out;
  char buf[96];
  auto byte = [&bytes](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  auto hex = [](std::string_view t) {
    std::string h;
    char b[4];
    for (char c : t) {
      snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
      h += b;
    }
    // Puts back the terminator that the text helper consumed, so the line shows the bytes as
    // stored.
    return h + "FF";
  };
  // The bytes from `at` up to FFh; false when the file ends first.
  auto text = [&](size_t& at, std::string& t) {
    t.clear();
    while (at < bytes.size() && byte(at) != kTextEnd) t += bytes[at++];
    if (at >= bytes.size()) return false;
    // Steps over the FFh, leaving the caller's offset on the next record.
    ++at;
    return true;
  };
  size_t i = offset;
  while (i < bytes.size()) {
    size_t start = i;
    unsigned char first = byte(i);
    bool whole = true;
    if (first == kEndRecord) {
      snprintf(buf, sizeof buf, "%06zX  end\n", start);
      return out + buf;
    }
    if (first == kPageRecord) {
      whole = i + 1 < bytes.size();
      if (whole) {
        snprintf(buf, sizeof buf, "%06zX  page %d\n", start, byte(i + 1));
        out += buf;
        i += 2;
      }
    } else if (i + 2 < bytes.size()) {
      // The low four bits tell labels from fields; the printed type keeps the whole byte.
      int row = first, col = byte(i + 1), type = byte(i + 2), low = type & 0x0F;
      i += 3;
      std::string t;
      if (low == kPlainLabel || low == kItemLabel) {
        whole = text(i, t);
        snprintf(buf, sizeof buf, "%06zX  label row %d col %d type %02X  ", start, row, col, type);
        if (whole) out += buf + hex(t) + "\n";
      } else if (i + 1 < bytes.size()) {
        int width = byte(i), support = byte(i + 1);
        i += 2;
        snprintf(buf, sizeof buf, "%06zX  field row %d col %d type %02X width %02X support %02X",
                 start, row, col, type, width, support);
        std::string line = buf;
        // Text follows the width and support bytes only when support is not kNoSupport; reading it
        // regardless would swallow the next records.
        if (support != kNoSupport) {
          whole = text(i, t);
          line += "  line label " + hex(t);
        }
        if (whole) out += line + "\n";
      } else {
        whole = false;
      }
    } else {
      whole = false;
    }
    if (!whole) {
      snprintf(buf, sizeof buf, "%06zX  the file ends inside this record\n", start);
      return out + buf;
    }
  }
  // Reached when the bytes stop on a record boundary without an end record, or when offset is
  // already at or past the end.
  snprintf(buf, sizeof buf, "%06zX  end of file\n", bytes.size());
  return out + buf;
}

}  // namespace s91
