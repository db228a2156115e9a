/*
 * Checks print files against the forms they print. form_set condenses the definitions into field
 * types and widths, printed_forms maps a file name to form numbers, and check_print_file walks the
 * items in order while tracking the section, the current form and the page length. Field numbers
 * mean something only relative to the current form, so that state must be right before a field is
 * judged. check_print_set looks at the names of the whole set instead. Problems go into the
 * caller's diagnostics, and both checks succeed when they added none.
 */
#include "p91/checks.h"

#include <set>

#include "p91/source.h"

namespace p91 {

namespace {

constexpr const char* kCombinedABDG = "PAABDG";
constexpr const char* kCombinedUE2SP = "PAUE2SP";

// The title is added only when the number is a valid catalogue index.
std::string form_label(int form, const FormSet& forms) {
  if (form >= 0 && form < static_cast<int>(forms.catalogue.size()))
    return "form " + std::to_string(form) + " (" + forms.catalogue[form].title + ")";
  return "form " + std::to_string(form);
}

// The name= of a field in its form's source, where the sources have field names.
template <typename F>
std::string source_field_name(const F& f) {
  if constexpr (requires { f.name; })
    return f.name;
  else
    return {};
}

}  // namespace

FormSet form_set(const std::vector<s91::Definition>& defs,
                 const std::vector<s91::CatalogueEntry>& catalogue) {
  FormSet s;
  s.catalogue = catalogue;
  for (const s91::Definition& d : defs) {
    if (d.form < 1 || d.form > 11) continue;
    std::vector<FormField>& f = s.fields[d.form];
    // Fields are appended page after page, so an index in this vector is the field's number across
    // the whole form: with 20 fields on the first page, the second page starts at field 20.
    for (const s91::Page& p : d.pages)
      for (const s91::Field& fd : p.fields) f.push_back({s91::kTypeLetters[fd.type], fd.width});
  }
  auto it = s.fields.find(1);
  // Index 12 is the highest read below, so at least 13 fields are needed. With fewer, or without
  // form 1, the name widths keep their defaults.
  if (it != s.fields.end() && it->second.size() > 12) {
    const std::vector<FormField>& f = it->second;
    s.names.first = f[0].width;
    s.names.last = f[1].width;
    s.names.ssn = f[2].width;
    s.names.spouse_first = f[4].width;
    s.names.spouse_last = f[5].width;
    s.names.spouse_ssn = f[6].width;
    s.names.city = f[10].width;
    s.names.state = f[11].width;
    s.names.zip = f[12].width;
  }
  return s;
}

// The full name is tried before the DOT prefix is removed, so a catalogue form whose own name
// begins with DOT is found as itself and is not taken for a graphic variant. The flag is set only
// when the rest of the name is known too.
std::vector<int> printed_forms(const std::string& name, const FormSet& forms, bool& graphic) {
  graphic = false;
  auto plain = [&](const std::string& n) -> std::vector<int> {
    if (n == kCombinedABDG) return {2, 3, 4, 5};
    if (n == kCombinedUE2SP) return {6, 8};
    // Starts at 1, so entry 0 of the catalogue does not match any name.
    for (size_t k = 1; k < forms.catalogue.size(); ++k)
      if (forms.catalogue[k].name == n) return {static_cast<int>(k)};
    return {};
  };
  std::vector<int> f = plain(name);
  if (!f.empty()) return f;
  if (name.size() > 3 && name.compare(0, 3, "DOT") == 0) {
    f = plain(name.substr(3));
    graphic = !f.empty();
  }
  return f;
}

bool check_print_file(PrintFile& pf, const FormSet& forms, s91::Diagnostics& diags) {
  // Success is judged by growth from this count, so diagnostics from files checked earlier do not
  // make this one fail.
  const size_t before = diags.size();
  const std::string& file = pf.file;
  bool graphic = false;
  std::vector<int> printed = printed_forms(pf.name, forms, graphic);
  if (printed.empty()) {
    diags.error(file, pf.line,
                "no form prints through \"" + pf.name +
                    "\": a print file is named after a form of the catalogue, PAABDG or "
                    "PAUE2SP, or one of these with the prefix DOT");
    return false;
  }
  // With one form, fields can be checked from the start. PAABDG gives four forms, so home is 0 and
  // a symbol must choose the form first.
  const int home = printed.size() == 1 ? printed[0] : 0;  // 0: several forms print here
  int section = 0, current = 0, lines = 0;
  bool in_page = false;
  auto err = [&](const Item& it, const std::string& m) { diags.error(file, it.line, m); };
  bool named = false;
  for (Item& it : pf.items) {
    if (it.kind == Kind::Section) {
      section = it.a;
      // A section starts afresh: a form selected by a symbol in the section before does not carry
      // over.
      current = home;
      in_page = false;
      bool ok = graphic ? section == '4' : (section == '1' || section == '2');
      if (!ok)
        err(it, graphic ? "a graphic print file (DOT...) is run in section 4 only"
                        : "this print file is run in sections 1 and 2 only (section 4 is read "
                          "from the DOT file)");
      continue;
    }
    if (section == 0) {
      err(it, "bytes before the first section marker");
      return false;
    }
    const bool direct = section == '4';
    auto placed_column = [&](const Item& p) {
      if (section == '2' && p.column > 0 && p.column < kFirstDataColumn)
        err(p, "a Data Only placement starts in column " + std::to_string(kFirstDataColumn) +
                   " or later (Laser mode prints two columns further left)");
    };
    switch (it.kind) {
      case Kind::PageStart:
        in_page = true;
        // The first line exists before any line end, so a page with 65 line ends counts as 66
        // lines.
        lines = 1;
        if (section == '2') current = home;  // the printed form is selected again
        break;
      case Kind::Opcode:
        if (it.op == kLineEnd && in_page) ++lines;
        if (it.op == kPageEnd) {
          // Section 4 has its own limit, counted in steps rather than lines.
          int limit = direct ? kPageSteps : kPageLines;
          if (in_page && lines > limit)
            err(it, "the page has " + std::to_string(lines) + (direct ? " steps" : " lines") +
                        "; a page holds " + std::to_string(limit));
          in_page = false;
        }
        break;
      case Kind::Field:
      case Kind::Check: {
        placed_column(it);
        if (current == 0) {
          err(it, "field " + std::to_string(it.a) +
                      " is placed before a symbol names its form (several forms print "
                      "through this file)");
          break;
        }
        // Names are resolved before the tests below, which work on the number. The item itself is
        // changed, so the file can be written afterwards without names.
        if (!it.field_name.empty()) {
          auto names = forms.field_names.find(current);
          auto n = names == forms.field_names.end() ? std::map<std::string, int>::const_iterator()
                                                    : names->second.find(it.field_name);
          if (names == forms.field_names.end() || n == names->second.end()) {
            err(it, "no field is named \"" + it.field_name + "\" on " + form_label(current, forms));
            break;
          }
          it.a = n->second;
          it.field_name.clear();
          // Remembers that an item changed, which decides whether the read-back check runs at the
          // end.
          named = true;
        }
        auto f = forms.fields.find(current);
        if (f == forms.fields.end()) {
          err(it, "no definition of " + form_label(current, forms) + " to check field " +
                      std::to_string(it.a) + " against");
          break;
        }
        if (it.a >= static_cast<int>(f->second.size())) {
          err(it, "field " + std::to_string(it.a) + " does not exist on " +
                      form_label(current, forms) + " (fields 0 to " +
                      std::to_string(f->second.size() - 1) + ")");
          break;
        }
        // Checks are tested for existence only. A field with no positive span has no stated room
        // to compare with.
        if (it.kind == Kind::Field && it.span > 0) {
          const FormField& ff = f->second[static_cast<size_t>(it.a)];
          int need = printed_width(ff.type, ff.width);
          if (it.span < need)
            err(it, "field " + std::to_string(it.a) + " of " + form_label(current, forms) +
                        " (type " + std::string(1, ff.type) + ", width " +
                        std::to_string(ff.width) + ") prints up to " + std::to_string(need) +
                        " characters; its placement has " + std::to_string(it.span));
        }
        break;
      }
      case Kind::Symbol: {
        int width = symbol_width(it.bytes, forms.names);
        if (width < 0) {
          err(it, "unknown symbol \"" + it.bytes + "\"");
          break;
        }
        // A form switch applies to the fields that follow, until another switch or a reset to
        // home. It leaves before the placement tests because those concern printed text.
        int sw = switch_form(it.bytes);
        if (sw != 0) {
          current = sw;
          break;
        }
        placed_column(it);
        // A negative span is refused for a symbol that prints text, zero skips the width test, and
        // a positive span must hold the full width unless the placement reaches the line end.
        if (it.span < 0)
          err(it, "the symbol " + it.bytes + " prints text; place it with [$" + it.bytes + "]");
        else if (it.span > 0 && it.span < width && !it.at_end)
          err(it, "the symbol " + it.bytes + " prints up to " + std::to_string(width) +
                      " characters; its placement has " + std::to_string(it.span) +
                      " (only a placement that reaches column 80 may be cut by the line end)");
        break;
      }
      case Kind::Image:
        if (it.bytes.empty() || it.bytes.size() > 8)
          err(it, "a laser form image name has 1 to 8 characters (NAME.HP)");
        if (section != '2') err(it, "laser form images belong to section 2");
        break;
      default:
        break;
    }
  }
  if (in_page) diags.error(file, 0, "the last page has no \"end page\"");
  // A section that is not run is read byte by byte, operands and names included: two
  // "/" in a row anywhere but at a section marker would start a section there.
  std::string all;
  std::vector<size_t> owner;  // item index of every byte
  std::set<size_t> markers;
  for (size_t i = 0; i < pf.items.size(); ++i) {
    // Records the offset where the marker will begin, so it has to be taken before the item's
    // bytes are appended.
    if (pf.items[i].kind == Kind::Section) markers.insert(all.size());
    // Each item is written on its own, so that its bytes can be traced back to it through owner.
    std::string bytes = write_print_file({"", {pf.items[i]}, "", 0});
    all += bytes;
    owner.insert(owner.end(), bytes.size(), i);
  }
  // Joining the items also finds a pair split between two of them, such as a text ending in "/"
  // before an operand "/". The line reported is that of the second slash, and only the first pair
  // is reported.
  for (size_t k = 0; k + 1 < all.size(); ++k)
    if (all[k] == '/' && all[k + 1] == '/' && !markers.count(k)) {
      diags.error(file, pf.items[owner[k + 1]].line,
                  "two \"/\" in a row here (in an operand or a text) would be read as a section "
                  "marker while another section is printed");
      break;
    }
  // Runs only if a field name was replaced and nothing was reported so far. Its own findings still
  // count, since the size is compared again below.
  if (named && diags.size() == before) verify_print_file(pf, diags);
  return diags.size() == before;
}

bool check_print_set(const std::vector<std::string>& names, const FormSet& forms,
                     s91::Diagnostics& diags, const std::string& where) {
  const size_t before = diags.size();
  std::set<std::string> have(names.begin(), names.end());
  // With catalogue entries 0 to 11 this makes 2 + 11 = 13 names, or 26 files with their DOT
  // variants. Names outside this list are ignored.
  std::vector<std::string> wanted = {kCombinedABDG, kCombinedUE2SP};
  for (size_t k = 1; k < forms.catalogue.size(); ++k) wanted.push_back(forms.catalogue[k].name);
  for (const std::string& w : wanted)
    for (const std::string& n : {w, "DOT" + w})
      if (!have.count(n)) diags.error(where, 0, "the print file " + n + " is missing");
  // The program opens NAME.P91 cut to a DOS name: two names may not meet there.
  std::map<std::string, std::string> dos;
  for (const std::string& w : wanted)
    for (const std::string& n : {w, "DOT" + w}) {
      std::string d = dos_base(n);
      // emplace keeps the first name stored for a DOS name and returns it, so the message can show
      // both. Comparing with n lets the same name occur twice without a false clash.
      auto [it, fresh] = dos.emplace(d, n);
      if (!fresh && it->second != n)
        diags.error(where, 0,
                    "the print files " + it->second + " and " + n + " are the same DOS file " + d +
                        ".P91; give the form another catalogue name");
    }
  return diags.size() == before;
}

}  // namespace p91
