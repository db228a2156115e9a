/*
 * Measures definitions and reports each broken rule through Diagnostics; nothing here changes a
 * definition or stops the run. The counting functions feed the limit tests, and one label walker
 * serves both the public column count and the per-page checks. Per-definition checks come first,
 * then those that need the whole set, because line labels of different files share one pool. A
 * definition refused by one check still goes through the next, so each check guards its own
 * indexing and casts. Callers learn the outcome by comparing the number of diagnostics before and
 * after.
 */
#include "s91/checks.h"

#include <algorithm>
#include <cctype>

#include "forms/record_layouts.h"
#include "s91/field_names.h"
#include "s91/words.h"

namespace s91 {

// Form 0 stands for a screen file, any other number for a tax form; the two kinds have different
// table sizes.
TableLimits limits_for(int form) {
  if (form == 0) return {6000, 255, 255};
  return {6500, 200, 200};
}

// Counts stored bytes, not screen columns: a word code or a "<" repeat counts at its encoded size.
// An empty text still costs its NUL, so the texts "AB" and "" take 3 + 1 = 4 bytes.
int string_block_size(const Definition& def) {
  int n = 0;
  for (const Page& p : def.pages)
    for (const Label& l : p.labels) n += static_cast<int>(l.text.size()) + 1;
  return n;
}

// Fields for which has_field_string is false add nothing, not even a NUL. check_string_pool relies
// on this sum for its totals.
int field_strings_size(const Definition& def) {
  int n = 0;
  for (const Page& p : def.pages)
    for (const Field& f : p.fields)
      if (has_field_string(f)) n += static_cast<int>(f.line_label.size()) + 1;
  return n;
}

int label_count(const Definition& def) {
  int n = 0;
  for (const Page& p : def.pages) n += static_cast<int>(p.labels.size());
  return n;
}

int field_count(const Definition& def) {
  int n = 0;
  for (const Page& p : def.pages) n += static_cast<int>(p.fields.size());
  return n;
}

namespace {

std::string name_of(const Definition& def) {
  return def.form == 0 ? def.screen_file : "form " + std::to_string(def.form);
}

// Where a message about an element goes: its source line, or its place in the file.
struct Where {
  const Definition& def;
  Diagnostics& diags;
  void at(int line, const std::string& context, const std::string& message) const {
    if (line > 0)
      diags.error(def.file, line, message);
    else
      diags.error(def.file, 0, name_of(def) + ", " + context + ": " + message);
  }
};

// The length is tested first, so the indexing stays inside the text. `value` is written only on
// success: "07" gives 7, while "7," returns false and leaves it alone.
bool two_digits(const std::string& t, size_t at, int& value) {
  if (at + 2 > t.size() || !isdigit(static_cast<unsigned char>(t[at])) ||
      !isdigit(static_cast<unsigned char>(t[at + 1])))
    return false;
  value = (t[at] - '0') * 10 + (t[at + 1] - '0');
  return true;
}

// "@", a space, four two-digit numbers and the three separators between them: 2 + 8 + 3 = 13
// bytes.
constexpr size_t kBoxLength = 13;

// The four numbers of a box directive at `at`; false when it is not well formed.
bool box_numbers(const std::string& t, size_t at, int v[4]) {
  if (at + kBoxLength > t.size()) return false;
  // The numbers start 3 bytes apart, at offsets 2, 5, 8 and 11 from the "@", in the order top,
  // left, bottom, right.
  for (int k = 0; k < 4; ++k)
    if (!two_digits(t, at + 2 + 3 * static_cast<size_t>(k), v[k])) return false;
  return true;
}

// Walks a label's bytes as the page renderer does; returns the shown length or -1
// with `why` set.
int walk_label(const std::string& t, bool first_label, std::string& why) {
  int length = 0;
  size_t i = 0;
  while (i < t.size()) {
    auto b = static_cast<unsigned char>(t[i]);
    if (b == 0x00 || b == kTextEnd) {
      why = "the text holds a byte 00h or FFh";
      return -1;
    }
    // Only a page's first label can hold box directives. In later labels an "@" falls through to
    // the end of the loop and counts as one ordinary column.
    if (b == '@' && first_label) {
      int v[4];
      if (!box_numbers(t, i, v)) {
        why = "an \"@\" in a page's first label must be a box directive (\"@ TT,LL,BB,RR\")";
        return -1;
      }
      // A frame may be one row high or one column wide, since bottom may equal top and right may
      // equal left. "@ 05,10,20,70" passes; "@ 20,10,05,70" is refused because its bottom row 5
      // lies above row 20.
      if (v[0] < 1 || v[0] > 25 || v[2] < v[0] || v[2] > 25 || v[1] < 1 || v[1] > 80 ||
          v[3] < v[1] || v[3] > 80) {
        why = "the box directive's frame lies outside the screen or is turned inside out";
        return -1;
      }
      // The directive is skipped whole and adds nothing to the length, as it draws a frame rather
      // than text.
      i += kBoxLength;
      continue;
    }
    if (b == '<') {
      if (i + 2 >= t.size()) {
        why = "a \"<\" repeat needs a count and a character";
        return -1;
      }
      auto n = static_cast<unsigned char>(t[i + 1]);
      auto c = static_cast<unsigned char>(t[i + 2]);
      // These two bytes are stepped over together with the "<", so the test at the top of the loop
      // never sees them; they need their own.
      if (n == 0x00 || n == kTextEnd || c == 0x00 || c == kTextEnd) {
        why = "the text holds a byte 00h or FFh";
        return -1;
      }
      // The count is the raw byte value, not digits: a count byte of 05h followed by "-" adds 5
      // columns for 3 stored bytes.
      length += n;
      i += 3;
      continue;
    }
    // A word code is one stored byte that shows as a whole word, so it adds the word's length. An
    // empty result means a plain character, one column wide.
    std::string_view w = word_of(b);
    length += w.empty() ? 1 : static_cast<int>(w.size());
    ++i;
  }
  return length;
}

}  // namespace

int shown_length(const std::string& text, bool first_label) {
  std::string why;
  return walk_label(text, first_label, why);
}

void check_definition(const Definition& def, Diagnostics& diags) {
  Where where{def, diags};
  TableLimits limits = limits_for(def.form);
  // Starts below the lowest page number, so that page 0 can come first.
  int previous = -1;
  for (const Page& page : def.pages) {
    std::string pctx = "page " + std::to_string(page.number);
    if (page.number < 0 || page.number > kLastPage)
      where.at(page.line, pctx,
               "page number " + std::to_string(page.number) + " is outside 0 to 25");
    else if (page.number <= previous)
      where.at(page.line, pctx,
               "page " + std::to_string(page.number) +
                   (page.number == previous ? " is repeated"
                                            : " comes after page " + std::to_string(previous)) +
                   "; pages must come in increasing order");
    // Keeps the highest number so far, not the last one. With pages 1, 5, 3, 4 both 3 and 4 are
    // reported as coming after page 5.
    previous = std::max(previous, page.number);

    for (size_t i = 0; i < page.labels.size(); ++i) {
      const Label& l = page.labels[i];
      std::string ctx = pctx + " label " + std::to_string(i);
      if (l.row < 1 || l.row > 25)
        where.at(l.line, ctx, "row " + std::to_string(l.row) + " is outside 1 to 25");
      if (l.column < 1 || l.column > 80)
        where.at(l.line, ctx, "column " + std::to_string(l.column) + " is outside 1 to 80");
      std::string why;
      int length = walk_label(l.text, i == 0, why);
      if (length < 0) {
        where.at(l.line, ctx, why);
        // Without a valid length the column sum below means nothing, so the remaining tests of
        // this label are skipped.
        continue;
      }
      // The last column used is column + length - 1: 3 columns from column 78 end at 80 and fit, 4
      // end at 81 and don't. A column below 1 was reported above and isn't measured again.
      if (l.column >= 1 && l.column + length - 1 > 80)
        where.at(l.line, ctx,
                 "the text runs past column 80 (" + std::to_string(length) +
                     " columns from column " + std::to_string(l.column) + ")");
      if (l.selectable) {
        if (l.text.empty()) {
          where.at(l.line, ctx,
                   "a selectable item needs a text (its first character is "
                   "the hot key)");
        } else {
          auto hot = static_cast<unsigned char>(l.text[0]);
          // The hot key is the stored first byte, which check_required_screens also compares. A
          // repeat, a word code or a box directive would show something other than that byte.
          if (hot == '<' || is_word_code(hot) || hot == ' ' || hot == '@')
            where.at(l.line, ctx,
                     "a selectable item's first character is its hot key and "
                     "must be a plain character");
        }
      }
    }
    for (const Field& f : page.fields) {
      std::string ctx = pctx + " field";
      if (f.row < 1 || f.row > 25)
        where.at(f.line, ctx, "row " + std::to_string(f.row) + " is outside 1 to 25");
      if (f.column < 1 || f.column > 80)
        where.at(f.line, ctx, "column " + std::to_string(f.column) + " is outside 1 to 80");
      // The right edge is tested only when width and column are themselves valid, so one bad
      // number doesn't bring a second message. A width of 11 at column 70 ends exactly at 80.
      if (f.width < 1 || f.width > kMaxWidth)
        where.at(f.line, ctx, "width " + std::to_string(f.width) + " is outside 1 to 127");
      else if (f.column >= 1 && f.column <= 80 && f.column + f.width - 1 > 80)
        where.at(f.line, ctx, "the field runs past column 80");
      if (f.type < 0 || f.type > 9)
        where.at(f.line, ctx, "type " + std::to_string(f.type) + " is not a field type");
      if (f.support > 11)
        where.at(f.line, ctx,
                 "supporting form " + std::to_string(f.support) + " is not a form (1 to 11)");
      for (char c : f.line_label) {
        auto b = static_cast<unsigned char>(c);
        if (b == 0x00 || b == kTextEnd) {
          where.at(f.line, ctx, "the line label holds a byte 00h or FFh");
          // One message per line label is enough, however many bad bytes it holds.
          break;
        }
      }
      if (f.support >= 1 && static_cast<int>(f.line_label.size()) > kMaxSupportLabel)
        where.at(f.line, ctx,
                 "line label \"" + f.line_label +
                     "\" is longer than 3 characters on a line "
                     "with a supporting form (the copy record keeps 3)");
    }
  }
  // The tables hold the whole definition, so the totals run over all pages and are reported at the
  // definition's own line.
  int labels = label_count(def), fields = field_count(def), block = string_block_size(def);
  if (labels > limits.labels)
    where.at(def.line, "labels",
             std::to_string(labels) + " labels; the tables hold " + std::to_string(limits.labels));
  if (fields > limits.fields)
    where.at(def.line, "fields",
             std::to_string(fields) + " fields; the tables hold " + std::to_string(limits.fields));
  if (block > limits.string_block)
    where.at(def.line, "label texts",
             std::to_string(block) + " bytes of label texts; the string block holds " +
                 std::to_string(limits.string_block));
}

namespace {

struct RequiredScreen {
  const char* file;  // null: each of the program's three screen files
  int screen;
  // Each character is one required item: "12456" asks for five items. An empty string asks for
  // none.
  const char* hot_keys;   // items that must be there
  const char* forbidden;  // items that must not be there
  bool question;          // panel first, question second
  int fields;             // exact field count, -1: any
};

// What the program's code relies on in each screen file: the screens it draws, the hot
// keys it acts on and the fields it binds by position. Later features add theirs.
constexpr RequiredScreen kRequired[] = {
    {nullptr, 0, "", "", false, -1},         {nullptr, 1, "", "", false, -1},
    {nullptr, 6, "YN", "", true, -1},        {"PASCRN1", 2, "12456", "3", false, -1},
    {"PASCRN1", 3, "123", "", false, -1},    {"PASCRN1", 4, "", "", false, 3},
    {"PASCRN1", 5, "123", "", false, -1},    {"PASCRN1", 7, "", "", false, 4},
    {"PASCRN1", 8, "", "", false, 80},       {"PASCRN1", 10, "", "", false, 71},
    {"PASCRN1", 12, "", "", false, 14},      {"PASCRN1", 14, "123", "", false, -1},
    {"PASCRN1", 15, "", "", false, 1},       {"PASCRN1", 16, "123456789PC", "", false, -1},
    {"PASCRN2", 2, "1234", "", false, 2},    {"PASCRN2", 3, "1234", "", false, 4},
    {"PASCRN2", 4, "123456", "", false, -1}, {"PASCRN2", 5, "", "", false, 55},
    {"PASCRN2", 7, "", "", false, 1},        {"PASCRN2", 8, "", "", false, 10},
    {"PASCRN2", 9, "1234", "", false, -1},   {"PASCRN3", 2, "1234", "", false, -1},
    {"PASCRN3", 3, "", "", false, 9},        {"PASCRN3", 4, "", "", false, 10},
    {"PASCRN3", 5, "", "", false, 11},       {"PASCRN3", 7, "", "", false, 1},
    {"PASCRN3", 9, "", "", false, 8},
};

// The forms menu (screen 17) has three fixed labels and one for each tax form.
constexpr int kFormsMenuScreen = 17;
constexpr int kFormsMenuLabels = 3 + 11;

// Returns null when the page is absent. The pointer refers into `def`, so it holds only while the
// page vector is unchanged.
const Page* find_page(const Definition& def, int number) {
  for (const Page& p : def.pages)
    if (p.number == number) return &p;
  return nullptr;
}

}  // namespace

void check_required_screens(const Definition& def, Diagnostics& diags) {
  if (def.form != 0) return;
  if (def.screen_file == "PASCRN1") {
    const Page* p = find_page(def, kFormsMenuScreen);
    if (!p || static_cast<int>(p->labels.size()) < kFormsMenuLabels)
      diags.error(def.file, p ? p->line : def.line,
                  "PASCRN1 screen 17 (the forms menu) needs three fixed labels and one label "
                  "for each of the 11 tax forms");
  }
  bool program_file =
      def.screen_file == "PASCRN1" || def.screen_file == "PASCRN2" || def.screen_file == "PASCRN3";
  for (const RequiredScreen& r : kRequired) {
    // A row with a file name applies to that file alone; a row without one applies to the three
    // program files. Any other screen file matches no row and so has no requirements.
    if (r.file ? def.screen_file != r.file : !program_file) continue;
    std::string what = def.screen_file + " screen " + std::to_string(r.screen);
    const Page* p = find_page(def, r.screen);
    // A page with neither labels nor fields counts as missing. The `continue` matters, because
    // everything below dereferences `p`.
    if (!p || (p->labels.empty() && p->fields.empty())) {
      diags.error(def.file, def.line, what + " is missing; the program needs it");
      continue;
    }
    for (const char* k = r.hot_keys; *k; ++k) {
      bool found = false;
      for (const Label& l : p->labels)
        if (l.selectable && !l.text.empty() && l.text[0] == *k) found = true;
      if (!found)
        diags.error(def.file, p->line,
                    what + " lacks the item with hot key \"" + std::string(1, *k) + "\"");
    }
    for (const char* k = r.forbidden; *k; ++k)
      for (const Label& l : p->labels)
        if (l.selectable && !l.text.empty() && l.text[0] == *k)
          diags.error(def.file, l.line > 0 ? l.line : p->line,
                      what + " must not have an item with hot key \"" + std::string(1, *k) + "\"");
    if (r.question) {
      // The size test comes first so that both indexings are valid. The first label must open with
      // "@", and the second must not be selectable.
      if (p->labels.size() < 2 || p->labels[0].text.empty() || p->labels[0].text[0] != '@' ||
          p->labels[1].selectable)
        diags.error(def.file, p->line,
                    what + " must begin with the panel (a box) and then the question label");
    }
    // An exact count is demanded because the program binds fields by position: one field more or
    // less would shift those after it.
    if (r.fields >= 0 && static_cast<int>(p->fields.size()) != r.fields)
      diags.error(def.file, p->line,
                  what + " has " + std::to_string(p->fields.size()) +
                      " fields; the program "
                      "binds " +
                      std::to_string(r.fields));
  }
}

void check_record_layout(const Definition& def, Diagnostics& diags) {
  if (def.form < 1 || def.form > 11) return;
  const forms::RecordLayout* layout = forms::record_layout(def.form);
  if (!layout) {
    diags.error(def.file, def.line, "form " + std::to_string(def.form) + " has no record layout");
    return;
  }
  int n = field_count(def);
  // A wrong count doesn't end the check; the fields that do have a counterpart in the layout are
  // still compared.
  if (n != layout->field_count)
    diags.error(def.file, def.line,
                "form " + std::to_string(def.form) + " has " + std::to_string(n) +
                    " fields; its record layout has " + std::to_string(layout->field_count));
  // Runs on across pages, as the layout numbers the fields of the whole form and not of each page.
  int index = 0;
  for (const Page& p : def.pages)
    for (const Field& f : p.fields) {
      // Keeps the lookups in bounds and the casts lossless: a width of 300 would become 44 as
      // uint8_t and be judged wrongly. Types and widths outside their range are left to
      // check_definition.
      if (index < layout->field_count && f.type >= 0 && f.type <= 9 && f.width >= 0 &&
          f.width <= kMaxWidth) {
        const forms::FieldLayout& room = layout->fields[index];
        if (const char* why = forms::check_field_fits(static_cast<uint8_t>(f.type),
                                                      static_cast<uint8_t>(f.width), room))
          diags.error(def.file, f.line,
                      "field " + std::to_string(index) + " (" +
                          std::string(1, kTypeLetters[f.type]) + ", width " +
                          std::to_string(f.width) + ") does not fit its room of " +
                          std::to_string(room.room) + " bytes at offset " +
                          std::to_string(room.offset) + ": " + why);
      }
      // Skipped fields are counted too, otherwise each later field would be compared with the
      // wrong room.
      ++index;
    }
}

void check_string_pool(const std::vector<const Definition*>& defs, Diagnostics& diags) {
  int screens = 0, forms_total = 0;
  std::string file;
  // Start-up loads PASCRN1 first; PASCRN2 and PASCRN3 are loaded later into the same
  // place of the StringPool, so their line labels must fit in PASCRN1's.
  const Definition* first = nullptr;
  for (const Definition* d : defs)
    if (d->form == 0 && d->screen_file == "PASCRN1") first = d;
  // Without PASCRN1 in the set there is nothing to compare with, and only the total below is
  // tested.
  if (first)
    for (const Definition* d : defs)
      if (d->form == 0 && d != first && field_strings_size(*d) > field_strings_size(*first))
        diags.error(d->file, d->line,
                    d->screen_file + " has " + std::to_string(field_strings_size(*d)) +
                        " bytes of line labels; it is loaded into the place PASCRN1 took (" +
                        std::to_string(field_strings_size(*first)) + ")");
  for (const Definition* d : defs) {
    if (d->form == 0)
      screens = std::max(screens, field_strings_size(*d));
    else
      forms_total += field_strings_size(*d);
    if (file.empty()) file = d->file;
  }
  if (screens + forms_total > kStringPoolSize)
    diags.error(file, 0,
                "line labels take " + std::to_string(screens + forms_total) +
                    " bytes of the StringPool (largest screen file " + std::to_string(screens) +
                    ", tax forms " + std::to_string(forms_total) + "); it holds " +
                    std::to_string(kStringPoolSize));
}

// No step depends on the success of an earlier one, so a single run reports the problems of every
// check.
void check_all(const std::vector<const Definition*>& defs, Diagnostics& diags) {
  for (const Definition* d : defs) {
    check_definition(*d, diags);
    check_required_screens(*d, diags);
    check_record_layout(*d, diags);
  }
  check_string_pool(defs, diags);
  check_field_names(defs, diags);
  check_page_names(defs, diags);
}

}  // namespace s91
