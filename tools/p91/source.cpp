/*
 * Compiles the text form of a print file into a list of items and checks that list against its own
 * bytes. Source lines are handled in one pass: outside a page a directive appends its item
 * straight to the output, while inside one the rows and statements wait in source order until the
 * page closes, since the tag a row uses may be defined further down. Closing the page works out
 * the line ends, column moves and repeats its rows need. Unless raw bytes or field names still to
 * be resolved are present, the finished items are then written, read back and compared.
 */
#include "p91/source.h"

#include <cctype>
#include <map>
#include <vector>

#include "common/source_text.h"
#include "p91/format.h"
#include "p91/row.h"
#include "s91/cp437.h"
#include "s91/words.h"

namespace p91 {

namespace {

using tools::hex_value;
using tools::parse_int;

// A character operand: one character (code page 437) or \xNN.
bool char_operand(std::string_view s, int& b) {
  // Tried before the one-character test, which would refuse these four characters. \x41 gives 4 *
  // 16 + 1 = 65.
  if (s.size() == 4 && s[0] == '\\' && s[1] == 'x' && hex_value(s[2]) >= 0 &&
      hex_value(s[3]) >= 0) {
    b = hex_value(s[2]) * 16 + hex_value(s[3]);
    return true;
  }
  std::u32string u;
  if (!s91::decode_utf8(s, u) || u.size() != 1) return false;
  b = s91::to_cp437(u[0]);
  // A character without a code leaves b negative, so b is usable only when this returns true.
  return b >= 0;
}

// A name operand (symbol, image): a bare word or a quoted text, without "*".
bool name_operand(std::string_view s, std::string& name, std::string& why) {
  // Escapes and {word} work only in the quoted form; a bare word is taken byte for byte.
  if (!s.empty() && s.front() == '"') {
    if (!unquote(s, name, why)) return false;
  } else {
    name = std::string(s);
  }
  // Tested after unquoting, so an escape that yields the end character is caught too. Inside a
  // name it would cut the name short when read back.
  if (name.find(static_cast<char>(kNameEnd)) != std::string::npos) {
    why = "a name cannot hold \"*\" (it ends the name)";
    return false;
  }
  return true;
}

// Packs words of the word table into their codes, longest word first.
std::string pack_words(const std::string& plain) {
  return s91::pack_text(plain, false, true);
}

// True for an empty string as well; the caller tests the first character before it asks.
bool is_name(const std::string& s) {
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Decides how a row crosses blank columns: Line moves over wide gaps with a goto, Direct fills
// gaps with blanks, and Data does not count on knowing the column at the start of a line.
enum class Style { Line, Data, Direct };

// Holds the state of one source, so each source needs a fresh Parser. The output and the
// diagnostics are held by reference and must outlive it.
class Parser {
 public:
  Parser(const std::string& file, PrintFile& out, s91::Diagnostics& diags)
      : file_(file), out_(out), diags_(diags) {}

  void run(std::string_view text) {
    for (std::string_view line : tools::source_lines(text)) {
      ++line_;
      handle(line);
    }
    // A page still open at the end of the source is compiled here, without a page-end code;
    // otherwise its waiting rows would be lost.
    close_page(false);
    if (!seen_print_) error("the source has no \"print NAME\" line");
  }
  bool wrote_raw() const { return raw_; }

 private:
  struct PendingRow {
    int number = 0;
    std::vector<RowToken> tokens;
    int line = 0;
  };
  struct PendingStatement {
    std::vector<Item> items;
    int line = 0;
    int eols = 0;  // explicit line ends it holds
  };
  struct Pending {  // a row or statement of the open page, in source order
    bool is_row = false;
    PendingRow row;
    PendingStatement st;
  };
  // The operand of a "place" line, kept as text until a row uses its tag. The line number serves
  // the report of a tag that no row uses.
  struct Place {
    std::string what;
    int line = 0;
  };

  // Without a line the error goes to the line being read. Rows are compiled only when their page
  // closes, so errors found then must pass the row's own line.
  void error(const std::string& m, int line = -1) {
    diags_.error(file_, line < 0 ? line_ : line, m);
  }

  void handle(std::string_view line) {
    int number = 0;
    std::string_view rest;
    // Picture rows are recognised before tokenizing, because a "#" or a quote in a row is a
    // printed character and not source syntax.
    if (tools::picture_row(line, number, rest)) {
      row(number, rest);
      return;
    }
    size_t p = 0;
    while (p < line.size() && line[p] == ' ') ++p;
    if (p >= line.size() || line[p] == '#') return;
    std::vector<std::string> t;
    std::string why;
    if (!tools::tokenize(line.substr(p), t, why, " ")) {
      error(why);
      return;
    }
    // Starts at 1 because a line that begins with "#" has already been skipped. A quoted operand
    // still has its opening quote, so a "#" inside it does not start a comment.
    for (size_t k = 1; k < t.size(); ++k)
      if (t[k][0] == '#') {
        t.resize(k);  // a comment to the end of the line
        break;
      }
    directive(t);
  }

  void row(int number, std::string_view text) {
    if (!in_page_) {
      error("a picture row outside a page (write \"page N\" first)");
      return;
    }
    Pending pd;
    pd.is_row = true;
    pd.row.number = number;
    pd.row.line = line_;
    std::string why;
    // Malformed rows are reported at once; what the placements mean and where the columns fall is
    // settled in compile_row() when the page closes.
    if (!parse_row(text, pd.row.tokens, why)) {
      error(why);
      return;
    }
    page_.push_back(pd);
  }

  bool need_section() {
    if (!seen_section_) {
      error("a print file begins with a section (\"section 1\", \"2\" or \"4\")");
      return false;
    }
    return true;
  }

  void emit(Item it) {
    it.line = line_;
    // Inside a page even a plain statement has to wait, or it would land in the output ahead of
    // the rows written before it.
    if (in_page_) {
      Pending pd;
      pd.st.items.push_back(it);
      pd.st.line = line_;
      pd.st.eols = (it.kind == Kind::Opcode && it.op == kLineEnd) ? 1 : 0;
      page_.push_back(pd);
    } else {
      out_.items.push_back(it);
    }
  }

  void directive(const std::vector<std::string>& t) {
    const std::string& w = t[0];
    auto args = [&](size_t n) {
      if (t.size() != n + 1) {
        error("\"" + w + "\" takes " + std::to_string(n) + " operand" + (n == 1 ? "" : "s"));
        return false;
      }
      return true;
    };
    auto byte_arg = [&](const std::string& s, int& v) {
      if (!parse_int(s, v) || v > 255) {
        error("\"" + s + "\" is not a byte value 0 to 255");
        return false;
      }
      return true;
    };
    if (w == "print") {
      if (!args(1)) return;
      if (seen_print_) {
        error("one print file per source: a second \"print\" line");
        return;
      }
      // Set before the name is checked, so that a bad name gives one error and the lines after it
      // are not refused as well.
      seen_print_ = true;
      out_.name = t[1];
      out_.line = line_;
      bool ok = !t[1].empty();
      for (char c : t[1])
        ok = ok && (std::isupper(static_cast<unsigned char>(c)) ||
                    std::isdigit(static_cast<unsigned char>(c)));
      if (!ok) error("the print file name \"" + t[1] + "\" is not upper-case letters and digits");
      return;
    }
    if (!seen_print_) {
      error("the source begins with \"print NAME\"");
      return;
    }
    if (w == "pack") {
      if (!args(1)) return;
      if (t[1] != "on" && t[1] != "off") error("pack on or pack off");
      pack_ = t[1] == "on";
      return;
    }
    if (w == "section") {
      if (!args(1)) return;
      // Must come before section_ changes: the waiting rows are compiled in the style of the
      // section they were written in.
      close_page(false);
      int mode = 0;
      if (!char_operand(t[1], mode)) {
        error(
            "a section is named by its mode character: 1 (Draft), 2 (Data Only and "
            "Laser) or 4 (Graphic)");
        return;
      }
      section_ = mode;
      seen_section_ = true;
      Item it{Kind::Section};
      it.a = section_;
      emit(it);
      return;
    }
    // "bytes" is the one directive past this point that may stand before the first section.
    if (w != "bytes" && !need_section()) return;
    if (w == "page") {
      if (!args(1)) return;
      // Closing the previous page also clears its tags, so the new page may use the same tags
      // again.
      close_page(false);
      std::string bytes;
      int b = 0;
      if (!char_operand(t[1], b)) {
        error("\"page\" takes its page character (\"page 1\")");
        return;
      }
      Item it{Kind::PageStart};
      it.op = kPageStart;
      it.a = b;
      // Emitted while in_page_ is still false, so the page start goes straight to the output and
      // not among the page's waiting statements.
      emit(it);
      in_page_ = true;
      page_line_ = line_;
      return;
    }
    if (w == "end") {
      if (t.size() != 2 || t[1] != "page") {
        error("\"end page\"");
        return;
      }
      close_page(true);
      return;
    }
    if (w == "place") {
      if (!in_page_) {
        error("\"place\" belongs to a page");
        return;
      }
      if (t.size() != 3) {
        error("place TAG WHAT (a field number, $SYMBOL or N=c)");
        return;
      }
      if (places_.count(t[1])) {
        error("the tag \"" + t[1] + "\" is placed twice on this page");
        return;
      }
      // Only recorded here. The line may stand before or after the row that uses the tag, as long
      // as both are on the same page.
      places_[t[1]] = {t[2], line_};
      return;
    }
    Item it;
    int v = 0;
    std::string why;
    if (w == "text") {
      if (!args(1)) return;
      std::string bytes;
      if (!unquote(t[1], bytes, why)) {
        error(why);
        return;
      }
      // \xNN can produce any byte, so the result is checked after unquoting. Word codes pass,
      // since {word} is meant to write them.
      for (unsigned char b : bytes)
        if (b >= kFirstOpcode) {
          error("byte " + std::to_string(b) + " in a text would be read as an opcode");
          return;
        }
      it.kind = Kind::Text;
      it.bytes = bytes;
    } else if (w == "goto" || w == "field") {
      if (t.size() != 2 && !(w == "field" && t.size() == 3 && t[2] == "alt")) {
        error("\"" + w + " N\"");
        return;
      }
      if (!byte_arg(t[1], v)) return;
      it.kind = w == "goto" ? Kind::Goto : Kind::Field;
      it.op = w == "goto" ? kGoto : (t.size() == 3 ? kFieldAlt : kField);
      it.a = v;
    } else if (w == "symbol" || w == "image") {
      if (!args(1)) return;
      if (!name_operand(t[1], it.bytes, why)) {
        error(why);
        return;
      }
      it.kind = w == "symbol" ? Kind::Symbol : Kind::Image;
    } else if (w == "check") {
      // check N C [skip X]
      if (!(t.size() == 3 || (t.size() == 5 && t[3] == "skip"))) {
        error("check N C [skip X]");
        return;
      }
      if (!byte_arg(t[1], v)) return;
      it.kind = Kind::Check;
      it.a = v;
      if (!char_operand(t[2], it.c)) {
        error("\"" + t[2] + "\" is not one character");
        return;
      }
      // The character used when no skip is given: "check 12 Y" stores a = 12, c = 'Y' and b = 'X'.
      it.b = 'X';
      if (t.size() == 5 && !char_operand(t[4], it.b)) {
        error("\"" + t[4] + "\" is not one character");
        return;
      }
    } else if (w == "repeat") {
      if (!args(2)) return;
      if (!char_operand(t[1], it.a)) {
        error("\"" + t[1] + "\" is not one character");
        return;
      }
      if (!parse_int(t[2], v) || v < 1 || v > 256) {
        error("a repeat prints 1 to 256 characters");
        return;
      }
      it.kind = Kind::Repeat;
      // The count is stored less one so that 1 to 256 fits a byte: "repeat - 80" stores 79.
      it.b = v - 1;
    } else if (w == "code") {
      if (!args(1)) return;
      unsigned char op = code_by_name(t[1]);
      if (op == 0 || op > 237) {
        error("\"" + t[1] + "\" is no control code a print file can send (letters A, B, E, F, G, " +
              "I, J, L, M or their purposes: normal, elite, halfline, /halfline, boxes, bold, "
              "/bold, condensed, /condensed)");
        return;
      }
      it.kind = Kind::Opcode;
      it.op = op;
    } else if (w == "underline") {
      if (!args(1) || (t[1] != "on" && t[1] != "off")) {
        error("underline on or underline off");
        return;
      }
      it.kind = Kind::Opcode;
      it.op = t[1] == "on" ? kUnderlineOn : kUnderlineOff;
    } else if (w == "cr" || w == "eol" || w == "reset") {
      if (!args(0)) return;
      it.kind = Kind::Opcode;
      it.op = w == "cr" ? kCarriageReturn : w == "eol" ? kLineEnd : kReset;
    } else if (w == "byte") {
      if (!args(1) || !byte_arg(t[1], v)) return;
      if (!is_passthrough(static_cast<unsigned char>(v))) {
        error("\"byte\" sends one of the opcodes 222, 224, 245 to 255 (use \"bytes\" otherwise)");
        return;
      }
      it.kind = Kind::Opcode;
      it.op = v;
    } else if (w == "bytes") {
      if (t.size() < 2) {
        error("bytes N...");
        return;
      }
      it.kind = Kind::Raw;
      // One "bytes" line turns off the read-back check for the whole file, not just for this item.
      raw_ = true;
      for (size_t k = 1; k < t.size(); ++k) {
        if (!byte_arg(t[k], v)) return;
        it.bytes.push_back(static_cast<char>(v));
      }
    } else {
      error("unknown directive \"" + w + "\"");
      return;
    }
    emit(it);
  }

  // Compiles the open page's rows and statements.
  void close_page(bool with_end) {
    // Two passes over the source meet here: the waiting entries go to the output in order, with
    // current following the printed line through both rows and explicit line ends. With no page
    // open, "end page" still writes its code.
    if (!in_page_) {
      if (with_end) {
        Item it{Kind::Opcode};
        it.op = kPageEnd;
        emit(it);
      }
      return;
    }
    int current = 1;    // the printed line the composition is on
    bool fresh = true;  // nothing placed on the current line yet (Column is 0)
    std::map<std::string, bool> used;
    for (Pending& pd : page_) {
      if (!pd.is_row) {
        for (Item& it : pd.st.items) {
          out_.items.push_back(it);
          // Explicit line ends count towards the row numbers, so an "eol" after row 1 means row 2
          // adds none of its own. Images and opcodes 229 to 239 leave the line fresh; other
          // statements make the column unknown to the next row.
          if (it.kind == Kind::Opcode && it.op == kLineEnd) {
            ++current;
            fresh = true;
          } else if (it.kind != Kind::Image && it.kind != Kind::PageStart &&
                     !(it.kind == Kind::Opcode && it.op >= 229 && it.op <= 239)) {
            fresh = false;
          }
        }
        continue;
      }
      PendingRow& r = pd.row;
      // An equal number is allowed: a second row 5 goes on the same printed line.
      if (r.number < current) {
        error("row " + std::to_string(r.number) + " comes after row " + std::to_string(current) +
                  " (rows count up within a page)",
              r.line);
        continue;
      }
      // Row 3 after row 1 writes two line ends; row 1 on a new page writes none.
      for (; current < r.number; ++current) {
        Item eol{Kind::Opcode};
        eol.op = kLineEnd;
        eol.line = r.line;
        out_.items.push_back(eol);
        fresh = true;
      }
      compile_row(r, fresh, used);
      fresh = false;
    }
    // Has to wait until the page's rows are compiled, since only they mark tags as used.
    for (auto& [tag, place] : places_)
      if (!used.count(tag)) error("the tag \"" + tag + "\" is placed but not in a row", place.line);
    if (with_end) {
      Item it{Kind::Opcode};
      it.op = kPageEnd;
      it.line = line_;
      // Appended directly: in_page_ is still true, so emit() would put the item in page_, which is
      // cleared just below.
      out_.items.push_back(it);
    }
    page_.clear();
    places_.clear();
    in_page_ = false;
  }

  // section_ holds the character code, hence '2' and '4' and not the numbers. Other modes compile
  // in the Line style.
  Style style() const {
    return section_ == '2' ? Style::Data : section_ == '4' ? Style::Direct : Style::Line;
  }

  // What a placement places: a field number, $SYMBOL, N=c, or a tag of a "place" line.
  bool placement(const RowToken& tok, int line, Item& it, std::map<std::string, bool>& used) {
    std::string what = tok.text;
    // Tags are looked up first, so a tag named "12" wins over field 12. The tag is marked used
    // even if its operand then proves wrong.
    auto p = places_.find(what);
    if (p != places_.end()) {
      used[what] = true;
      what = p->second.what;
    }
    int v = 0;
    std::string why;
    // Tested before "=" so that a symbol name may contain one.
    if (!what.empty() && what[0] == '$') {
      it.kind = Kind::Symbol;
      it.op = kSymbol;
      if (!name_operand(what.substr(1), it.bytes, why)) {
        error(why, line);
        return false;
      }
      return true;
    }
    // Splits at the first "=": "7=Y" is field 7 with character Y, and "7==" is field 7 with the
    // character "=".
    size_t eq = what.find('=');
    if (eq != std::string::npos) {
      if (!parse_int(what.substr(0, eq), v) || v > 255 ||
          !char_operand(what.substr(eq + 1), it.c)) {
        error("a check mark is N=c (field N, character c): \"" + what + "\"", line);
        return false;
      }
      it.kind = Kind::Check;
      it.op = kCheck;
      it.a = v;
      it.b = 'X';
      return true;
    }
    if (parse_int(what, v)) {
      if (v > 255) {
        error("field " + what + " is past the last field a print file can name (255)", line);
        return false;
      }
      it.kind = Kind::Field;
      it.op = kField;
      it.a = v;
      return true;
    }
    if (p != places_.end() && std::isalpha(static_cast<unsigned char>(what[0])) && is_name(what)) {
      // A field by its name in the form's source: a tag of a place line only, so that
      // the placement keeps its width.
      it.kind = Kind::Field;
      it.op = kField;
      // The number stays 0 until the name is resolved. An item with a name makes
      // parse_print_source() put off the read-back check.
      it.field_name = what;
      return true;
    }
    error("\"" + what +
              "\" is neither a field number, a field name, a $SYMBOL, a check mark N=c nor a "
              "tag of a \"place\" line",
          line);
    return false;
  }

  // Walks the tokens, gathering literal bytes in text and flushing them before another item is
  // written, so the output keeps the row's order. An error leaves the row half written, which does
  // no harm because any diagnostic makes the whole parse return false.
  void compile_row(const PendingRow& r, bool fresh, std::map<std::string, bool>& used) {
    const Style st = style();
    // On a fresh line the column is known to be 1, so a row that begins there needs no goto. In
    // the Data style, or on a line already written to, the first token gets one.
    int cur = (fresh && st != Style::Data) ? 1 : 0;  // known next column, 0: not known
    bool underline = false;
    std::string text;  // pending literal bytes
    auto flush = [&]() {
      if (text.empty()) return;
      // Runs of four or more equal characters become repeats; the rest packed words.
      size_t i = 0;
      std::string plain;
      auto flush_plain = [&]() {
        if (plain.empty()) return;
        Item t{Kind::Text};
        t.bytes = pack_ ? pack_words(plain) : plain;
        t.line = r.line;
        out_.items.push_back(t);
        plain.clear();
      };
      while (i < text.size()) {
        size_t run = 1;
        while (i + run < text.size() && text[i + run] == text[i] && run < 256) ++run;
        bool blank = text[i] == ' ';
        // A run stops at 256 because its length less one must fit a byte: 300 dashes become
        // repeats of 256 and 44. Runs of three or fewer stay in the text.
        if (run >= 4 && (!blank || underline || st == Style::Direct)) {
          flush_plain();
          Item rep{Kind::Repeat};
          rep.op = kRepeat;
          rep.a = static_cast<unsigned char>(text[i]);
          rep.b = static_cast<int>(run) - 1;
          rep.line = r.line;
          out_.items.push_back(rep);
          i += run;
          continue;
        }
        plain += text[i++];
      }
      flush_plain();
      text.clear();
    };
    auto position = [&](int column) {
      if (cur == column) return;
      int gap = column - cur;
      // With the next column at 5, a character in column 7 is reached by two blanks and one in
      // column 8 by a goto. Underlined or in the Direct style the gap is filled with blanks
      // whatever its width. An unknown column or a move to the left needs the goto.
      if (cur > 0 && gap > 0 && (gap <= 2 || underline || st == Style::Direct)) {
        text.append(static_cast<size_t>(gap), ' ');
      } else {
        flush();
        Item g{Kind::Goto};
        g.op = kGoto;
        g.a = column;
        g.line = r.line;
        out_.items.push_back(g);
      }
      cur = column;
    };
    int last_column = 0;
    for (const RowToken& tok : r.tokens) {
      if (tok.kind == RowToken::Char) {
        // A blank only leaves a gap, which position() bridges when something follows. Trailing
        // blanks therefore write nothing.
        if (tok.byte == ' ') continue;
        if (tok.byte < 32 || tok.byte == 127) {
          error("control characters are written with opcodes, not in a row", r.line);
          return;
        }
        if (is_word_code(tok.byte)) {
          error("the character " + s91::utf8_of(s91::cp437_glyph(tok.byte)) + " is byte " +
                    std::to_string(tok.byte) + ", which a print file reads as a word code",
                r.line);
          return;
        }
        if (tok.byte >= kFirstOpcode) {
          error("the character " + s91::utf8_of(s91::cp437_glyph(tok.byte)) + " is byte " +
                    std::to_string(tok.byte) + ", which a print file reads as an opcode",
                r.line);
          return;
        }
        // The column test limits this to slashes side by side; with a gap between them a blank or
        // a goto comes first.
        if (tok.byte == '/' && !text.empty() && text.back() == '/' && cur == tok.column) {
          error("\"//\" in a row would be read as a section marker", r.line);
          return;
        }
        position(tok.column);
        text.push_back(static_cast<char>(tok.byte));
        ++cur;
        last_column = tok.column;
        continue;
      }
      if (tok.kind == RowToken::Zero) {
        Item it;
        if (!tok.text.empty() && tok.text[0] == '$') {
          it.kind = Kind::Symbol;
          it.op = kSymbol;
          it.bytes = tok.text.substr(1);
          it.span = -1;  // takes no column: only a symbol that prints nothing
        } else if (tok.text == "reset") {
          it.kind = Kind::Opcode;
          it.op = kReset;
        } else {
          unsigned char op = code_by_name(tok.text);
          if (op == 0) {
            error("unknown markup {" + tok.text + "} (a control code, u, /u, reset or {$SYMBOL})",
                  r.line);
            return;
          }
          it.kind = Kind::Opcode;
          it.op = op;
        }
        // Right after a placement the column is unknown. A zero-width symbol then follows with no
        // goto, while other markup is given one to fix its column.
        if (cur != 0 || it.kind != Kind::Symbol) position(tok.column);
        // Flushed before the underline flag changes, because the flush uses the flag to decide
        // whether runs of blanks become repeats: the text belongs to the state it was written in.
        flush();
        if (it.op == kUnderlineOn) underline = true;
        if (it.op == kUnderlineOff) underline = false;
        it.line = r.line;
        it.column = tok.column;
        out_.items.push_back(it);
        continue;
      }
      // A placement.
      Item it;
      if (!placement(tok, r.line, it, used)) return;
      position(tok.column);
      flush();
      it.line = r.line;
      it.span = tok.span;
      it.column = tok.column;
      // True when the closing bracket stands in the last column of the line. A placement at column
      // 5 with span 4 covers columns 5 to 8, hence the - 1.
      it.at_end = tok.column + tok.span - 1 == kLineColumns;
      out_.items.push_back(it);
      last_column = tok.column + tok.span - 1;
      // How much a placement prints is not known here, so the next character must set its column
      // with a goto even if it touches the bracket.
      cur = 0;
    }
    flush();
    if (last_column > kLineColumns)
      error("row " + std::to_string(r.number) + " is " + std::to_string(last_column) +
                " columns wide; a printed line has " + std::to_string(kLineColumns),
            r.line);
  }

  std::string file_;
  PrintFile& out_;
  s91::Diagnostics& diags_;
  int line_ = 0;
  bool seen_print_ = false;
  bool pack_ = true;
  int section_ = 0;  // the mode byte of the current section (0 to 255)
  bool seen_section_ = false;
  bool raw_ = false;  // raw bytes were written: the author vouches for them
  bool in_page_ = false;
  int page_line_ = 0;
  // Both this list and the tags below belong to the open page and are emptied when it closes.
  std::vector<Pending> page_;
  std::map<std::string, Place> places_;
};

// Items as the reader gives them back: adjacent texts joined, source data dropped.
std::vector<Item> normalised(const std::vector<Item>& items) {
  std::vector<Item> out;
  for (const Item& it : items) {
    if (it.kind == Kind::Text && it.bytes.empty()) continue;
    // Two texts in a row leave no boundary in the bytes, so they must be compared as one. The
    // joined item keeps the first one's line, and an error in it is reported there.
    if (it.kind == Kind::Text && !out.empty() && out.back().kind == Kind::Text) {
      out.back().bytes += it.bytes;
      continue;
    }
    out.push_back(it);
  }
  return out;
}

// Compares only what the bytes carry; line, column, span and the like exist on the source side
// alone.
bool same(const Item& x, const Item& y) {
  if (x.kind != y.kind) return false;
  switch (x.kind) {
    case Kind::Text:
    case Kind::Raw:
    case Kind::Symbol:
    case Kind::Image:
      return x.bytes == y.bytes;
    case Kind::Opcode:
    case Kind::Field:
      return x.op == y.op && x.a == y.a;
    default:
      // op is left out because not all paths fill it in: a "repeat" directive leaves it unset
      // while a repeat made from a row sets it.
      return x.a == y.a && x.b == y.b && x.c == y.c;
  }
}

}  // namespace

// Appends to bytes without clearing it, and a failure leaves what was converted so far, so callers
// pass an empty string and drop it on false.
bool unquote(std::string_view q, std::string& bytes, std::string& why) {
  // The size test keeps a single quote mark from counting as both the opening and the closing one.
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') {
    why = "a text is written in double quotes";
    return false;
  }
  std::string_view s = q.substr(1, q.size() - 2);
  std::u32string u;
  if (!s91::decode_utf8(s, u)) {
    why = "the text is not valid UTF-8";
    return false;
  }
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    if (c == U'\\' && i + 1 < u.size()) {
      char32_t n = u[i + 1];
      // The tests against 128 are needed because the cast keeps only the low byte: U+0141 would
      // otherwise pass as the hex digit "A" (41h).
      if (n == U'x' && i + 3 < u.size() && hex_value(static_cast<char>(u[i + 2])) >= 0 &&
          hex_value(static_cast<char>(u[i + 3])) >= 0 && u[i + 2] < 128 && u[i + 3] < 128) {
        bytes.push_back(static_cast<char>(hex_value(static_cast<char>(u[i + 2])) * 16 +
                                          hex_value(static_cast<char>(u[i + 3]))));
        // Three here and one from the loop step past the four characters of \xNN.
        i += 3;
        continue;
      }
      if (n == U'"' || n == U'\\' || n == U'{' || n == U'}') {
        bytes.push_back(static_cast<char>(n));
        ++i;
        continue;
      }
      why = "unknown escape in a text (\\\" \\\\ \\{ \\} \\xNN)";
      return false;
    }
    if (c == U'{') {
      size_t j = i + 1;
      std::string word;
      while (j < u.size() && u[j] != U'}') word += s91::utf8_of(u[j++]);
      if (j >= u.size()) {
        why = "a {word} is not closed";
        return false;
      }
      int code = s91::code_of_word(word);
      if (code < 0) {
        why = "\"" + word + "\" is not a word of the word table";
        return false;
      }
      bytes.push_back(static_cast<char>(code));
      // Leaves i on the closing brace, which the loop then steps over. Between the braces a
      // backslash is an ordinary character of the word.
      i = j;
      continue;
    }
    int b = s91::to_cp437(c);
    if (b < 0) {
      why = "the character " + s91::utf8_of(c) + " is not in code page 437";
      return false;
    }
    // Such a byte would be read back as a whole word and not as this character. The two escape
    // forms skip this test because they ask for the byte itself.
    if (is_word_code(static_cast<unsigned char>(b))) {
      why = "the character " + s91::utf8_of(c) + " is byte " + std::to_string(b) +
            ", a word code (write {word} or \\xNN)";
      return false;
    }
    bytes.push_back(static_cast<char>(b));
  }
  return true;
}

bool parse_print_source(const std::string& file, std::string_view text, PrintFile& out,
                        s91::Diagnostics& diags) {
  // The diagnostics may already hold errors from other sources, so success means that none were
  // added, not that there are none.
  const size_t before = diags.size();
  out.file = file;
  Parser p(file, out, diags);
  p.run(text);
  if (diags.size() != before) return false;
  if (p.wrote_raw()) return true;
  // The number of a named field is not in the item yet, so its bytes would prove nothing. Whoever
  // resolves the names has to call verify_print_file() afterwards.
  for (const Item& it : out.items)
    if (!it.field_name.empty()) return true;  // verified once the names are resolved
  return verify_print_file(out, diags);
}

bool verify_print_file(const PrintFile& out, s91::Diagnostics& diags) {
  // What is written must read back as the same items.
  std::vector<Item> want = normalised(out.items);
  // The full round trip finds clashes across item borders that checks on a single item cannot see,
  // such as a text ending in "/" before a section marker.
  std::vector<Item> got = read_print_file(write_print_file(out));
  size_t k = 0;
  while (k < want.size() && k < got.size() && same(want[k], got[k])) ++k;
  // Both lists must be used up: one that is merely the beginning of the other is a mismatch too.
  if (k != want.size() || k != got.size()) {
    // If the wanted items all matched but more were read, no item is to blame and the error goes
    // to the "print" line.
    int line = k < want.size() ? want[k].line : out.line;
    diags.error(out.file, line,
                "the bytes here would be read differently (a \"/\" before a section marker "
                "or \"/\", or an operand cut off)");
    return false;
  }
  return true;
}

}  // namespace p91
