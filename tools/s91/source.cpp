/*
 * Parses the text source of form and screen definitions into Definition objects, one line at a
 * time. Directives and picture rows fill the current page; labels are stored at once, while fields
 * wait until the page ends, when each unplaced one takes its position and width from the picture
 * placeholder with the same tag. Opening a page or definition therefore closes the one before it,
 * and the end of the text closes the last. An overlay line recolours labels of the picture row
 * just read. Errors are recorded and parsing goes on, so one run can report many.
 */
#include "s91/source.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "common/source_text.h"
#include "s91/cp437.h"
#include "s91/field_names.h"
#include "s91/words.h"

namespace s91 {

namespace {

// A piece of label text: plain characters (converted, checked and packed) or bytes
// written out exactly ({word}, {N*c}, \xNN).
struct Piece {
  // Holds the text when is_exact is false; otherwise "exact" does. Exact bytes skip the character
  // checks and the packing.
  std::u32string plain;
  std::string exact;
  bool is_exact = false;
};

// A field's place in the picture. The column is that of the first cell inside the bracket, and the
// width counts the cells of the segment, tag included. "used" is set when a field claims it at the
// end of the page.
struct Placeholder {
  std::string tag;
  int row, column, width, line;
  bool used = false;
};

// A field line waiting for the end of its page, because the picture may come after it. The tag is
// its number as written unless tag= replaces it.
struct PendingField {
  Field field;
  int index = 0;
  std::string tag;
  bool placed = false;  // "at" given
};

// The labels a picture row produced, for its overlay line.
struct RowLabels {
  // True while the next line may be an overlay for this row.
  bool valid = false;
  size_t bar = 0;                                 // code-point index of the bar
  // Source indexes are kept, not screen columns, because escapes make the two differ and an
  // overlay digit is aligned by eye in the source.
  std::vector<std::pair<size_t, size_t>> starts;  // (source index after the bar, label index)
};

using tools::hex_value;
using tools::parse_int;

// "R,C" or "T,L,B,R".
bool parse_numbers(std::string_view s, int count, int* out) {
  // Each number but the last must end at a comma; the last takes all the text that remains. On
  // failure "out" may already hold the earlier numbers.
  for (int k = 0; k < count; ++k) {
    size_t comma = s.find(',');
    std::string_view part = k + 1 < count ? s.substr(0, comma) : s;
    if ((k + 1 < count && comma == std::string_view::npos) || !parse_int(part, out[k]))
      return false;
    if (k + 1 < count) s.remove_prefix(comma + 1);
  }
  return true;
}

bool is_quoted(const std::string& t) {
  // The length test keeps a single quote mark from serving as both the opening and the closing
  // one.
  return t.size() >= 2 && t.front() == '"' && t.back() == '"';
}

// Holds the state of one source text. def_ and page_ point into the vectors being filled, so they
// are cleared before an element is added that could move what they point to.
class Parser {
 public:
  // The three arguments are kept as references and have to outlive the parser.
  Parser(const std::string& file, std::vector<Definition>& out, Diagnostics& diags)
      : file_(file), out_(out), diags_(diags) {}

  void run(std::string_view text) {
    for (std::string_view line : tools::source_lines(text)) {
      // Counted before the line is handled, so messages number lines from 1.
      ++line_;
      handle_line(line);
    }
    // Without this the fields of the last page would stay in pending_ and never reach the
    // definition.
    end_definition();
  }

 private:
  void error(const std::string& message) { diags_.error(file_, line_, message); }
  void error_at(int line, const std::string& message) { diags_.error(file_, line, message); }

  // Picture rows and overlays are recognised before the line is split into tokens, since blanks in
  // them are columns. The remaining lines are directives, checked in an order that lets each one
  // rely on def_ and page_ being set.
  void handle_line(std::string_view raw) {
    std::u32string cps;
    if (!decode_utf8(raw, cps)) {
      error("the line is not valid UTF-8");
      return;
    }
    size_t i = 0;
    while (i < cps.size() && cps[i] == U' ') ++i;
    if (i >= cps.size()) {
      // A blank line also parts a picture row from an overlay.
      last_row_.valid = false;
      return;
    }
    // Picture row: row number and bar.
    size_t j = i;
    while (j < cps.size() && cps[j] >= U'0' && cps[j] <= U'9') ++j;
    // Digits alone do not make a picture row; the bar must follow them directly.
    if (j > i && j < cps.size() && cps[j] == U'|') {
      int row = 0;
      for (size_t k = i; k < j; ++k) row = row * 10 + static_cast<int>(cps[k] - U'0');
      picture_row(row, cps, j);
      return;
    }
    if (cps[i] == U':') {
      overlay(cps, i);
      // A row takes one overlay line; a second one would find no valid row.
      last_row_.valid = false;
      return;
    }
    last_row_.valid = false;
    // A "#" starts a comment only as the first character that is not a blank.
    if (cps[i] == U'#') return;
    std::vector<std::string> toks;
    std::string why;
    if (!tools::tokenize(raw, toks, why, " \t")) {
      error(why);
      return;
    }
    if (toks.empty()) return;
    const std::string& kw = toks[0];
    if (kw == "screens" || kw == "form") {
      header(toks);
    } else if (!def_) {
      error("expected \"screens NAME\" or \"form N\" before \"" + kw + "\"");
    } else if (kw == "pack") {
      if (toks.size() == 2 && (toks[1] == "on" || toks[1] == "off"))
        pack_ = toks[1] == "on";
      else
        error("write \"pack on\" or \"pack off\"");
    } else if (kw == "page") {
      page(toks);
    } else if (!page_) {
      error("\"" + kw + "\" before the first \"page\" line");
    } else if (kw == "box") {
      box(toks);
    } else if (kw == "label") {
      label(toks);
    } else if (kw == "field") {
      field(toks);
    } else {
      error("unknown directive \"" + kw + "\"");
    }
  }

  // ----- definitions and pages

  void header(const std::vector<std::string>& toks) {
    // The old definition is closed before the new line is checked. After a refused header def_
    // stays null, so the directives below it are not added to the previous definition.
    end_definition();
    // The third token is accepted for "form" alone; "screens" takes exactly one name.
    bool named = toks.size() == 3 && toks[0] == "form" && toks[2].rfind("name=", 0) == 0;
    if (toks.size() != 2 && !named) {
      error("write \"" + toks[0] + (toks[0] == "form" ? " N [name=NAME]\"" : " NAME\""));
      return;
    }
    Definition d;
    d.file = file_;
    d.line = line_;
    if (toks[0] == "form") {
      int n;
      if (!parse_int(toks[1], n) || n < 1 || n > 11) {
        error("tax form number \"" + toks[1] + "\" is not 1 to 11");
        return;
      }
      d.form = n;
      if (named) {
        d.name = toks[2].substr(5);
        if (!is_cap_word(d.name)) {
          error("form name \"" + d.name +
                "\" is not a capital letter followed by letters and digits");
          return;
        }
      }
    } else {
      std::string name = toks[1];
      // One to eight characters, letters, digits or "_". Small letters are accepted and stored as
      // capitals: "pascrn1" becomes "PASCRN1".
      bool ok = !name.empty() && name.size() <= 8;
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_') ok = false;
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      }
      if (!ok) {
        error("screen file name \"" + toks[1] +
              "\" is not a DOS base name of up to 8 letters "
              "and digits");
        return;
      }
      d.form = 0;
      d.screen_file = name;
    }
    out_.push_back(d);
    // Stays valid until the next header, the one place that adds to out_.
    def_ = &out_.back();
    pack_ = true;
    next_field_ = 0;
    // One below the first allowed page, so that page 0 passes the test for increasing order.
    last_page_ = -1;
  }

  void end_definition() {
    // The page has to be finished first, while its own pointer is still set.
    end_page();
    def_ = nullptr;
  }

  void page(const std::vector<std::string>& toks) {
    // A refused page line leaves page_ null, so later labels and fields cannot land on the page
    // before.
    end_page();
    int n;
    if (toks.size() < 2 || !parse_int(toks[1], n)) {
      error("write \"page N [name=NAME]\" with N from 0 to 25");
      return;
    }
    if (n > kLastPage) {
      error("page number " + std::to_string(n) + " is outside 0 to 25");
      return;
    }
    if (n <= last_page_) {
      error(n == last_page_
                ? "page " + std::to_string(n) + " is repeated"
                : "page " + std::to_string(n) + " comes after page " + std::to_string(last_page_) +
                      "; pages must come in increasing order");
      return;
    }
    std::string name;
    if (toks.size() >= 3 && toks[2].rfind("name=", 0) == 0) {
      name = toks[2].substr(5);
      if (def_->form != 0) {
        error("only the pages of a screen file take a name");
        return;
      }
      if (!is_cap_word(name)) {
        error("page name \"" + name + "\" is not a capital letter followed by letters and digits");
        return;
      }
    }
    // Set after the checks on the name, so a page refused for its name does not use up its number.
    last_page_ = n;
    // Screens number their fields per screen (the program binds field k of a screen);
    // a tax form's fields count through all its pages (field n is field n of the record).
    if (def_->form == 0) next_field_ = 0;
    Page p;
    p.number = n;
    p.name = name;
    p.line = line_;
    def_->pages.push_back(p);
    page_ = &def_->pages.back();
  }

  // Joins the waiting fields to the placeholders and moves them into the page. Does nothing when
  // no page is open, so the callers need not ask.
  void end_page() {
    if (!page_) return;
    for (PendingField& pf : pending_) {
      // A field given with "at" has its position and width already and never looks for a
      // placeholder.
      if (pf.placed) continue;
      Placeholder* match = nullptr;
      for (Placeholder& ph : placeholders_)
        if (ph.tag == pf.tag) match = &ph;
      if (!match) {
        error_at(pf.field.line, "field " + std::to_string(pf.index) + ": no placeholder [" +
                                    pf.tag +
                                    "] in the page's picture "
                                    "(or give \"at R,C width W\")");
        // The field is still added to the page below, without a position, but the recorded error
        // makes parse_source return false.
        continue;
      }
      match->used = true;
      pf.field.row = match->row;
      pf.field.column = match->column;
      pf.field.width = match->width;
    }
    // The reverse check: a placeholder that no field claimed is reported at its picture row.
    for (const Placeholder& ph : placeholders_)
      if (!ph.used)
        error_at(ph.line, "placeholder [" + ph.tag + "] has no \"field\" line on this page");
    // Added in source order. A Field does not store its number; its position in the list is the
    // number, which is why field() insists on consecutive ones.
    for (PendingField& pf : pending_) page_->fields.push_back(pf.field);
    pending_.clear();
    placeholders_.clear();
    page_ = nullptr;
    // The recorded label indexes belong to this page and would point at wrong labels on the next.
    last_row_.valid = false;
  }

  // ----- label texts

  // Converts plain characters to code page 437 and checks what a label may hold.
  bool convert_plain(const std::u32string& plain, std::string& out, int line) {
    // Stops at the first refused character, and "out" then holds the bytes before it. Callers
    // discard it.
    for (char32_t c : plain) {
      int b = to_cp437(c);
      if (b < 0) {
        char buf[16];
        snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
        error_at(line,
                 std::string("character ") + buf + " (" + utf8_of(c) + ") is not in code page 437");
        return false;
      }
      // FFh marks the end of a stored text, so it would cut the label short.
      if (b == 0x00 || b == kTextEnd) {
        error_at(line, "a label cannot hold the byte 00h or FFh");
        return false;
      }
      if (b == '<') {
        error_at(line,
                 "a label cannot show \"<\" (it starts a repeat); write {N*c} for a "
                 "repeat");
        return false;
      }
      // Such a byte can be stored on purpose through {word} or \xNN, which do not pass through
      // here.
      if (is_word_code(static_cast<unsigned char>(b))) {
        error_at(line, "character " + utf8_of(c) + " (byte " + std::to_string(b) +
                           ") would be shown as the word \"" +
                           std::string(word_of(static_cast<unsigned char>(b))) + "\"");
        return false;
      }
      out += static_cast<char>(b);
    }
    return true;
  }

  // The stored bytes of a label's text.
  bool build_text(const std::vector<Piece>& pieces, bool item, std::string& out, int line) {
    out.clear();
    // Each plain piece is packed by itself, so packing does not reach across the exact bytes
    // between two pieces.
    for (const Piece& p : pieces) {
      if (p.is_exact) {
        out += p.exact;
        continue;
      }
      std::string bytes;
      if (!convert_plain(p.plain, bytes, line)) return false;
      // Items stay as written: the menu bar writes their bytes one by one.
      out += (item || !pack_) ? bytes : pack_text(bytes, true, true);
    }
    return true;
  }

  // A quoted label text: escapes, {word} and {N*c}.
  bool parse_quoted(const std::string& tok, std::vector<Piece>& pieces, bool item) {
    // Expects a token that is_quoted has accepted, as the first and last characters are cut off
    // unseen.
    std::u32string cps;
    if (!decode_utf8(std::string_view(tok).substr(1, tok.size() - 2), cps)) {
      error("the text is not valid UTF-8");
      return false;
    }
    pieces.clear();
    // Consecutive characters join one plain piece, escaped ones included, so that a run is later
    // packed as a whole.
    auto plain = [&pieces]() -> std::u32string& {
      if (pieces.empty() || pieces.back().is_exact) pieces.push_back(Piece{});
      return pieces.back().plain;
    };
    auto exact = [&pieces](const std::string& b) {
      Piece p;
      p.is_exact = true;
      p.exact = b;
      pieces.push_back(p);
    };
    for (size_t i = 0; i < cps.size(); ++i) {
      char32_t c = cps[i];
      // Apart from \x, a backslash gives the next character literally. It remains plain text and
      // is checked as such: "\{" yields a brace, but "\<" is still refused.
      if (c == U'\\') {
        if (i + 1 >= cps.size()) {
          error("a backslash ends the text");
          return false;
        }
        char32_t n = cps[++i];
        if (n == U'x') {
          // The limit of 128 comes before the narrowing to char. Without it U+0141 would lose its
          // high bits and pass as the "A" of 41h.
          int hi = i + 1 < cps.size() && cps[i + 1] < 128 ? hex_value(static_cast<char>(cps[i + 1]))
                                                          : -1;
          int lo = i + 2 < cps.size() && cps[i + 2] < 128 ? hex_value(static_cast<char>(cps[i + 2]))
                                                          : -1;
          if (hi < 0 || lo < 0) {
            error("\\x needs two hex digits");
            return false;
          }
          int b = hi * 16 + lo;
          if (b == 0x00 || b == kTextEnd) {
            error("a label cannot hold the byte 00h or FFh");
            return false;
          }
          exact(std::string(1, static_cast<char>(b)));
          // Skips the first digit onto the second; the loop's own step then leaves the escape.
          i += 2;
          continue;
        }
        plain() += n;
        continue;
      }
      if (c == U'{') {
        size_t close = cps.find(U'}', i + 1);
        if (close == std::u32string::npos) {
          error("\"{\" without \"}\" (write \\{ for a brace)");
          return false;
        }
        std::u32string inner = cps.substr(i + 1, close - i - 1);
        i = close;
        size_t star = inner.find(U'*');
        // Exactly one character after the star. In {12*-} the star is at 2 and the text is 4 long,
        // so the bytes are "<", 0Ch and "-".
        if (star != std::u32string::npos && star > 0 && star + 2 == inner.size()) {
          std::string digits;
          // A character outside ASCII becomes "?", so that narrowing cannot turn it into a digit.
          for (size_t k = 0; k < star; ++k)
            digits += inner[k] < 128 ? static_cast<char>(inner[k]) : '?';
          int n;
          if (!parse_int(digits, n) || n < 1 || n > 80) {
            error("a repeat {N*c} needs a count from 1 to 80");
            return false;
          }
          std::string ch;
          // The repeated character meets the same checks as plain text, so it cannot be "<" or a
          // word code.
          if (!convert_plain(std::u32string(1, inner[star + 1]), ch, line_)) return false;
          exact(std::string("<") + static_cast<char>(n) + ch);
          continue;
        }
        // The same repeat with its character as a hex byte. In {12*\xC4} the star is at 2 and the
        // text is 7 long; the result is "<", 0Ch and C4h. The byte is taken as given, without the
        // word code check.
        if (star != std::u32string::npos && star > 0 && star + 5 == inner.size() &&
            inner[star + 1] == U'\\' && inner[star + 2] == U'x') {
          std::string digits;
          for (size_t k = 0; k < star; ++k)
            digits += inner[k] < 128 ? static_cast<char>(inner[k]) : '?';
          int n;
          int hi = inner[star + 3] < 128 ? hex_value(static_cast<char>(inner[star + 3])) : -1;
          int lo = inner[star + 4] < 128 ? hex_value(static_cast<char>(inner[star + 4])) : -1;
          if (!parse_int(digits, n) || n < 1 || n > 80 || hi < 0 || lo < 0 || hi * 16 + lo == 0 ||
              hi * 16 + lo == kTextEnd) {
            error("a repeat {N*\\xHH} needs a count from 1 to 80 and a byte other than 00h, FFh");
            return false;
          }
          exact(std::string("<") + static_cast<char>(n) + static_cast<char>(hi * 16 + lo));
          continue;
        }
        std::string word;
        for (char32_t w : inner) word += utf8_of(w);
        int code = code_of_word(word);
        if (code < 0) {
          error("{" + word + "} is not a word of the word table (nor a repeat {N*c})");
          return false;
        }
        if (item) {
          error(
              "a selectable item cannot hold a word code (the menu bar writes items byte by "
              "byte)");
          return false;
        }
        exact(std::string(1, static_cast<char>(code)));
        continue;
      }
      plain() += c;
    }
    return true;
  }

  void add_label(int row, int column, int cls, bool item, const std::string& text, int line) {
    Label l;
    l.row = row;
    l.column = column;
    l.colour_class = cls;
    l.selectable = item;
    l.text = text;
    l.line = line;
    // Appended at the end, so a caller can take the size of the list beforehand as the new label's
    // index.
    page_->labels.push_back(l);
  }

  // ----- directives inside a page

  bool option_class(const std::vector<std::string>& toks, size_t& i, int& cls) {
    // Takes "class N" or "class=N" and leaves i on the last token used. A bad number is reported
    // here, yet the result is true, so the caller does not report the token again. False means it
    // was no class option.
    std::string value;
    if (toks[i] == "class" && i + 1 < toks.size())
      value = toks[++i];
    else if (toks[i].rfind("class=", 0) == 0)
      value = toks[i].substr(6);
    else
      return false;
    if (!parse_int(value, cls) || cls > 3) {
      error("colour class \"" + value + "\" is not 0 to 3");
      cls = 0;
    }
    return true;
  }

  void box(const std::vector<std::string>& toks) {
    if (!page_->labels.empty()) {
      error("the box must be the page's first label");
      return;
    }
    int v[4];
    if (toks.size() < 2 || !parse_numbers(toks[1], 4, v)) {
      error("write \"box TOP,LEFT,BOTTOM,RIGHT\"");
      return;
    }
    // Unless "at" says otherwise, the title starts in the top row, two columns right of the left
    // edge: a box 3,5,10,70 has it at 3,7.
    int at[2] = {v[0], v[1] + 2}, cls = 0;
    std::vector<Piece> title;
    for (size_t i = 2; i < toks.size(); ++i) {
      if (toks[i] == "at" && i + 1 < toks.size() && parse_numbers(toks[i + 1], 2, at)) {
        ++i;
      } else if (option_class(toks, i, cls)) {
      } else if (is_quoted(toks[i]) && i + 1 == toks.size()) {
        if (!parse_quoted(toks[i], title, false)) return;
      } else {
        error("unexpected \"" + toks[i] + "\" in a box line");
        return;
      }
    }
    // "%02d" would write three digits for 100 and break the fixed layout of the directive, which
    // is 13 characters long: "@ 03,05,10,70".
    for (int k = 0; k < 4; ++k)
      if (v[k] > 99) {
        error("box numbers have two digits");
        return;
      }
    char directive[16];
    snprintf(directive, sizeof directive, "@ %02d,%02d,%02d,%02d", v[0], v[1], v[2], v[3]);
    for (const Piece& p : title)
      if (!p.is_exact)
        for (char32_t c : p.plain)
          if (c == U'@') {
            error("an \"@\" in the box title would start another box directive");
            return;
          }
    std::string text;
    if (!build_text(title, false, text, line_)) return;
    // The directive is put in front after the title is built, so it is never packed or checked as
    // label text.
    add_label(at[0], at[1], cls, false, directive + text, line_);
  }

  void label(const std::vector<std::string>& toks) {
    int pos[2];
    if (toks.size() < 3 || !parse_numbers(toks[1], 2, pos) || !is_quoted(toks.back())) {
      error("write label ROW,COL [class N] [item] \"text\"");
      return;
    }
    int cls = 0;
    bool item = false;
    // Stops before the text. Whether the label is an item must be known first, as it decides both
    // what the text may hold and whether it is packed.
    for (size_t i = 2; i + 1 < toks.size(); ++i) {
      if (toks[i] == "item")
        item = true;
      else if (!option_class(toks, i, cls)) {
        error("unexpected \"" + toks[i] + "\" in a label line");
        return;
      }
    }
    std::vector<Piece> pieces;
    if (!parse_quoted(toks.back(), pieces, item)) return;
    std::string text;
    if (!build_text(pieces, item, text, line_)) return;
    add_label(pos[0], pos[1], cls, item, text, line_);
  }

  void field(const std::vector<std::string>& toks) {
    if (toks.size() < 3) {
      error("write \"field N TYPE [options]\"");
      return;
    }
    int index;
    if (!parse_int(toks[1], index)) {
      error("field number \"" + toks[1] + "\" is not a number");
      return;
    }
    // Reported without returning, and the count goes on from the number written. If 4 is due and 5
    // is given there is one message, and 6 is expected next.
    if (index != next_field_)
      error("field " + std::to_string(index) + " is out of order: the next field is number " +
            std::to_string(next_field_));
    // Updated before the other checks, so a field refused for another reason does not put the
    // following numbers out of order.
    next_field_ = index + 1;
    PendingField pf;
    pf.field.line = line_;
    pf.index = index;
    pf.tag = toks[1];
    if (toks[2].size() != 1 || type_of_letter(toks[2][0]) < 0) {
      error("type \"" + toks[2] + "\" is not one of A B Y I N $ % Z @ X");
      return;
    }
    pf.field.type = type_of_letter(toks[2][0]);
    int at[2] = {0, 0}, width = -1;
    bool have_at = false;
    // Optional, to tell an option that was not given from one given with an empty value.
    std::optional<std::string> line_label, rule;
    for (size_t i = 3; i < toks.size(); ++i) {
      const std::string& t = toks[i];
      // Returns what follows "key=", which may be empty, or nothing when the token is another
      // option.
      auto value = [&t](const char* key) -> std::optional<std::string> {
        std::string k = std::string(key) + "=";
        if (t.rfind(k, 0) == 0) return t.substr(k.size());
        return std::nullopt;
      };
      if (t == "protected" || t == "computed") {
        pf.field.is_protected = true;
      } else if (t == "alt") {
        pf.field.alternate = true;
      } else if (t == "at" && i + 1 < toks.size()) {
        if (!parse_numbers(toks[++i], 2, at)) {
          error("write \"at ROW,COL\"");
          return;
        }
        have_at = true;
      } else if (t == "width" && i + 1 < toks.size()) {
        if (!parse_int(toks[++i], width)) {
          error("width \"" + toks[i] + "\" is not a number");
          return;
        }
      } else if (auto v = value("width")) {
        if (!parse_int(*v, width)) {
          error("width \"" + *v + "\" is not a number");
          return;
        }
      } else if (auto v = value("tag")) {
        // Needed where the number does not fit the blank: a field 45 that is one column wide can
        // be drawn as [a] with tag=a.
        pf.tag = *v;
      } else if (auto v = value("support")) {
        int s;
        if (!parse_int(*v, s) || s > 11) {
          error("supporting form \"" + *v + "\" is not a form (0 to 11)");
          return;
        }
        pf.field.support = s;
      } else if (auto v = value("line")) {
        std::string bytes;
        if (!decode_line_label(*v, bytes)) return;
        // A stored rule is nothing but its code in the line label, so an ordinary label with the
        // same bytes would be taken for the rule.
        if (is_rule_code(bytes)) {
          error("line label \"" + bytes + "\" is the rule code " + bytes + "; write rule=" + bytes +
                " to mean the rule");
          return;
        }
        line_label = bytes;
      } else if (auto v = value("name")) {
        if (def_->form == 0) {
          error("only the fields of a tax form take a name");
          return;
        }
        if (!is_cap_word(*v)) {
          error("field name \"" + *v + "\" is not a capital letter followed by letters and digits");
          return;
        }
        pf.field.name = *v;
      } else if (auto v = value("rule")) {
        if (!is_rule_code(*v)) {
          error("unknown rule code \"" + *v + "\" (rules: EE mm dd MDY X T P4 DT1 DT2 F1 METH)");
          return;
        }
        rule = *v;
      } else {
        error("unexpected \"" + t + "\" in a field line");
        return;
      }
    }
    if (line_label && rule) {
      error("a field has one line label: give line= or rule=, not both");
      return;
    }
    if (line_label || rule) {
      // Set for an empty line= as well. The record then has a line label without bytes, which
      // has_field_string treats as none.
      pf.field.has_line_label = true;
      pf.field.line_label = line_label ? *line_label : *rule;
      // The label's bytes follow the support byte, so that byte must be there; 0 is stored when
      // support= is not given.
      if (pf.field.support < 0) pf.field.support = 0;
    } else if (pf.field.support >= 0) {
      pf.field.has_line_label = false;
    }
    if (have_at) {
      if (width < 0) {
        error("a field placed with \"at\" needs \"width W\"");
        return;
      }
      pf.field.row = at[0];
      pf.field.column = at[1];
      pf.field.width = width;
      pf.placed = true;
    } else if (width >= 0) {
      // Two sources for one width could disagree, so the placeholder's is the one that counts.
      error("the width of a field comes from its placeholder; \"width\" goes with \"at\"");
      return;
    }
    // Tags must be unique among the fields that look for a placeholder; those placed with "at" are
    // left out of the comparison on both sides.
    for (size_t k = 0; k < pending_.size(); ++k)
      if (!pending_[k].placed && !pf.placed && pending_[k].tag == pf.tag) {
        error("tag \"" + pf.tag + "\" is used by field " + std::to_string(pending_[k].index) +
              " too");
        return;
      }
    pending_.push_back(pf);
  }

  // Turns the value into one byte per character. Unlike label text it has no {word} or repeat
  // forms and is not packed; the quotes around it are optional.
  bool decode_line_label(const std::string& value, std::string& bytes) {
    std::string raw = value;
    std::u32string cps;
    if (is_quoted(raw)) raw = raw.substr(1, raw.size() - 2);
    if (!decode_utf8(raw, cps)) {
      error("the line label is not valid UTF-8");
      return false;
    }
    bytes.clear();
    for (size_t i = 0; i < cps.size(); ++i) {
      char32_t c = cps[i];
      int b;
      // A backslash at the very end has nothing to escape and stands for itself.
      if (c == U'\\' && i + 1 < cps.size()) {
        c = cps[++i];
        if (c == U'x' && i + 2 < cps.size() && cps[i + 1] < 128 && cps[i + 2] < 128 &&
            hex_value(static_cast<char>(cps[i + 1])) >= 0 &&
            hex_value(static_cast<char>(cps[i + 2])) >= 0) {
          // Two digits make one byte: \x80 is 8 * 16 + 0 = 128.
          b = hex_value(static_cast<char>(cps[i + 1])) * 16 +
              hex_value(static_cast<char>(cps[i + 2]));
          i += 2;
        } else {
          b = to_cp437(c);
        }
      } else {
        b = to_cp437(c);
      }
      if (b < 0) {
        error("character " + utf8_of(c) + " of the line label is not in code page 437");
        return false;
      }
      if (b == 0x00 || b == kTextEnd) {
        error("a line label cannot hold the byte 00h or FFh");
        return false;
      }
      bytes += static_cast<char>(b);
    }
    return true;
  }

  // ----- pictures

  void picture_row(int row, const std::u32string& cps, size_t bar) {
    if (!page_) {
      error("a picture row before the first \"page\" line");
      return;
    }
    if (row < 1 || row > 25) {
      error("picture row " + std::to_string(row) + " is outside 1 to 25");
      return;
    }
    RowLabels rl;
    rl.valid = true;
    rl.bar = bar;
    std::u32string text;  // the label being collected
    int text_col = 0;     // its screen column
    size_t text_src = 0;  // its source index after the bar
    int blanks = 0;
    auto flush = [&]() {
      if (text.empty()) return;
      std::vector<Piece> pieces(1);
      pieces[0].plain = text;
      std::string bytes;
      if (build_text(pieces, false, bytes, line_)) {
        // Recorded before the label is added, while the size of the list is still its index.
        rl.starts.emplace_back(text_src, page_->labels.size());
        add_label(row, text_col, 0, false, bytes, line_);
      }
      text.clear();
    };
    size_t i = bar + 1;
    // The first character after the bar is screen column 1.
    int col = 1;
    while (i < cps.size()) {
      char32_t c = cps[i];
      if (c == U'\t') {
        error("a tab in a picture row (columns would be ambiguous); use blanks");
        return;
      }
      if (c == U' ') {
        // Blanks are just counted until the next character shows whether they belong to a label.
        // Those at the start or end of the row are therefore not stored.
        ++blanks;
        ++i;
        ++col;
        continue;
      }
      if (c == U'[') {
        flush();
        blanks = 0;
        size_t j = i + 1;
        // The bracket fills a cell of its own, so the field starts one column further on.
        int seg_col = col + 1;
        std::u32string seg;
        bool closed = false;
        while (j < cps.size()) {
          char32_t d = cps[j];
          // A bar inside the brackets ends one field and starts the next. With "[12__|13_]" at
          // column 10, field 12 gets column 11 and width 4, and field 13 gets column 16 and width
          // 3.
          if (d == U']' || d == U'|') {
            add_placeholder(seg, row, seg_col);
            seg_col += static_cast<int>(seg.size()) + 1;
            seg.clear();
            ++j;
            if (d == U']') {
              closed = true;
              break;
            }
            continue;
          }
          seg += d;
          ++j;
        }
        if (!closed) {
          error("\"[\" without \"]\" in a picture row");
          return;
        }
        // Counts both brackets, the bars and the padding, which brings column 10 in that example
        // to 20.
        col += static_cast<int>(j - i);
        i = j;
        continue;
      }
      if (c == U'{') {
        flush();
        blanks = 0;
        std::u32string item;
        size_t j = i + 1;
        // Cells the item fills on the screen; an escaped character counts once.
        int shown = 0;
        bool closed = false;
        while (j < cps.size()) {
          char32_t d = cps[j];
          if (d == U'\\' && j + 1 < cps.size()) {
            item += cps[j + 1];
            j += 2;
            ++shown;
            continue;
          }
          if (d == U'}') {
            closed = true;
            break;
          }
          item += d;
          ++j;
          ++shown;
        }
        if (!closed) {
          error("\"{\" without \"}\" in a picture row");
          return;
        }
        // Reported without leaving the row: the item is dropped and the rest is still scanned.
        if (item.empty() || item[0] == U' ') {
          error("an item's text begins with its hot key, not a blank");
        } else {
          std::vector<Piece> pieces(1);
          pieces[0].plain = item;
          std::string bytes;
          if (build_text(pieces, true, bytes, line_)) {
            // The class digit may stand under the brace or under the hot key.
            rl.starts.emplace_back(i - (bar + 1), page_->labels.size());
            rl.starts.emplace_back(i + 1 - (bar + 1), page_->labels.size());
            add_label(row, col + 1, 0, true, bytes, line_);
          }
        }
        // Adds the two braces. For "{a\}b}" at column 4 three characters are shown, the text
        // starts at 5 and scanning resumes at column 9.
        col += shown + 2;
        i = j + 1;
        continue;
      }
      if (c == U']' || c == U'}' || c == U'|') {
        error(std::string("a lone \"") + static_cast<char>(c) + "\" in a picture row (write \\" +
              static_cast<char>(c) + " for the character)");
        return;
      }
      // Taken before the backslash is skipped, so the overlay digit for a label that begins with
      // an escape stands under the backslash.
      size_t src = i - (bar + 1);
      if (c == U'\\' && i + 1 < cps.size()) {
        c = cps[++i];
      }
      if (text.empty()) {
        text_col = col;
        text_src = src;
      } else if (blanks >= 2) {
        flush();
        text_col = col;
        text_src = src;
      } else if (blanks == 1) {
        text += U' ';
      }
      blanks = 0;
      text += c;
      ++i;
      ++col;
    }
    // The last label has no blanks or bracket after it to end it.
    flush();
    last_row_ = rl;
  }

  // Reads the tag out of one segment. Blanks and "_" may stand before or after it but not inside,
  // so "[1 2]" is refused. The width is that of the whole segment, padding included.
  void add_placeholder(const std::u32string& seg, int row, int column) {
    std::string tag;
    bool ok = true, after = false;
    for (char32_t c : seg) {
      if (c == U' ' || c == U'_') {
        if (!tag.empty()) after = true;
        continue;
      }
      if (after || c >= 128 || !isalnum(static_cast<int>(c))) ok = false;
      tag += c < 128 ? static_cast<char>(c) : '?';
    }
    if (!ok || tag.empty()) {
      error("a field placeholder holds its tag (letters and digits) and then blanks or \"_\"");
      return;
    }
    // end_page finds a placeholder by its tag alone, so the tag has to be unique on the page.
    for (const Placeholder& ph : placeholders_)
      if (ph.tag == tag) {
        error("placeholder [" + tag + "] appears twice on this page");
        return;
      }
    placeholders_.push_back({tag, row, column, static_cast<int>(seg.size()), line_});
  }

  void overlay(const std::u32string& cps, size_t colon) {
    if (!last_row_.valid) {
      error("an overlay line (\":\") must follow a picture row");
      return;
    }
    // With colon and bar at the same index, equal distances from them mean the same source column.
    if (colon != last_row_.bar) {
      error("the overlay's colon must stand under the picture row's bar");
      return;
    }
    for (size_t k = colon + 1; k < cps.size(); ++k) {
      char32_t c = cps[k];
      if (c == U' ') continue;
      size_t src = k - (colon + 1);
      if (c < U'0' || c > U'3') {
        error("an overlay holds colour classes 0 to 3 under the first characters of labels");
        return;
      }
      bool found = false;
      // An item has two start entries, under the brace and under the hot key, and both lead to the
      // same label. Should digits stand under both, the right one wins.
      for (const auto& [start, index] : last_row_.starts)
        if (start == src) {
          page_->labels[index].colour_class = static_cast<int>(c - U'0');
          found = true;
        }
      if (!found) {
        error("colour class " + std::string(1, static_cast<char>(c)) +
              " does not stand under the first character of a label or item");
        return;
      }
    }
  }

  const std::string& file_;
  std::vector<Definition>& out_;
  Diagnostics& diags_;
  // Number of the line being handled; error() reports it, while end_page uses the lines stored
  // with fields and placeholders.
  int line_ = 0;
  Definition* def_ = nullptr;
  Page* page_ = nullptr;
  bool pack_ = true;
  // The number the next field line must carry.
  int next_field_ = 0;
  int last_page_ = -1;
  // Fields and placeholders of the open page; both lists are emptied when it ends.
  std::vector<PendingField> pending_;
  std::vector<Placeholder> placeholders_;
  RowLabels last_row_;
};

}  // namespace

bool parse_source(const std::string& file, std::string_view text, std::vector<Definition>& out,
                  Diagnostics& diags) {
  // The caller may pass diagnostics that already hold errors from other sources. Comparing the
  // counts makes the result speak for this text alone.
  size_t before = diags.size();
  std::vector<Definition> defs;
  Parser parser(file, defs, diags);
  parser.run(text);
  // What was parsed is handed over even after errors, so "out" may hold incomplete definitions
  // when the result is false.
  for (Definition& d : defs) out.push_back(std::move(d));
  return diags.size() == before;
}

}  // namespace s91
