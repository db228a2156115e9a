#include "forms/definitions/definitions.h"

#include <cstddef>
#include <cstring>

#include "forms/definitions/definition_state.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "pages/screen_pages.h"
#include "platform/machine.h"
#include "screen/messages.h"
#include "screen/text.h"

namespace forms {

namespace {

constexpr const char* kFederalDir = "C:\\FED91";
constexpr const char* kTaxFormFile = "DE91.S91";
constexpr uint32_t kUnit = 16;

// Number of entries behind an 8-bit "last" index: 255 is what an empty table leaves
// (0 - 1), so it counts as none; never more than the working table holds.
int table_count(uint8_t last, int capacity) {
  const int count = static_cast<uint8_t>(last + 1);
  return count < capacity ? count : capacity;
}

// Definitions are read one byte at a time through a buffer over the disk layer.
class ByteReader {
 public:
  explicit ByteReader(int handle) : handle_(handle) {}
  // 0..255; -1 at the end of the file; -2 on a read error.
  int next() {
    if (position_ >= length_) {
      const int got = platform::machine().disk.read(handle_, buffer_, sizeof buffer_);
      if (got < 0) return -2;
      if (got == 0) return -1;
      length_ = got;
      position_ = 0;
    }
    return buffer_[position_++];
  }

 private:
  int handle_;
  uint8_t buffer_[4096];
  int length_ = 0, position_ = 0;
};

// Everything the parser writes into, chosen by the form: the working tables of form 0
// or of the tax forms, and the room for the form's field strings.
struct Target {
  char* strings;
  int strings_capacity;
  LabelDescriptor* labels;
  int labels_capacity;
  FieldDescriptor* fields;
  int fields_capacity;
  char* pool_place;
  int pool_room;
};

// Copies a text up to its FFh into dest (at most room bytes including the NUL). Returns
// the bytes stored with the NUL, -1 when the file ends inside the text, -2 when the
// text does not fit.
int read_text(ByteReader& in, int first, char* dest, int room) {
  int stored = 0;
  for (int byte = first;; byte = in.next()) {
    if (byte < 0) return -1;
    if (byte == 0xFF) break;
    if (stored + 1 >= room) return -2;
    dest[stored++] = static_cast<char>(byte);
  }
  if (room < 1) return -2;
  dest[stored++] = '\0';
  return stored;
}

struct Parsed {
  int label_count = 0, field_count = 0, strings_used = 0, pool_used = 0;
};

// The parse of one definition. Returns 1 when the records were read to "~" or to the
// end of the file; 0 when the file ends inside a record, a read fails, or the
// definition does not fit the tables (nothing is written past any table).
int parse_definition(ByteReader& in, const Target& t, FormEntry& entry, int max_fields,
                     Parsed& out) {
  int& label_count = out.label_count;
  int& field_count = out.field_count;
  int& strings_used = out.strings_used;
  int& pool_used = out.pool_used;
  int page = 0;
  for (;;) {
    const int first = in.next();
    if (first == -1 || first == '~') return 1;
    if (first < 0) return 0;
    if (first == '-') {
      const int p = in.next();
      // Pages come in increasing order and fit the 27-element page index.
      if (p < 0 || p > 25 || p < page) return 0;
      // A skipped page is an empty page: its start is where the previous page ended.
      for (int q = page + 1; q <= p + 1; ++q) {
        entry.page_first_field[q] = static_cast<uint8_t>(field_count);
        entry.page_first_label[q] = static_cast<uint8_t>(label_count);
      }
      entry.page_first_field[p] = static_cast<uint8_t>(field_count);
      entry.page_first_label[p] = static_cast<uint8_t>(label_count);
      entry.page_count = static_cast<uint8_t>(p);
      page = p;
      continue;
    }
    const int column = in.next();
    if (column < 0) return 0;
    const int type = in.next();
    if (type < 0) return 0;
    // Rows and columns are screen positions; the row shares its byte with the label's
    // selectable bit and colour class, so anything else is refused.
    if (first < 1 || first > 25 || column < 1 || column > 80) return 0;
    const int kind = type & 0x0F;
    if (kind == 10 || kind == 11) {
      if (label_count >= t.labels_capacity) return 0;
      const int stored =
          read_text(in, in.next(), t.strings + strings_used, t.strings_capacity - strings_used);
      if (stored < 0) return 0;
      const int colour_class = type >> 4;
      LabelDescriptor& label = t.labels[label_count];
      label.position = static_cast<uint8_t>(first + (kind == 11 ? 0x20 : 0) +
                                            (colour_class <= 3 ? colour_class << 6 : 0));
      label.column = static_cast<uint8_t>(column);
      label.text = t.strings + strings_used;
      strings_used += stored;
      ++label_count;
      entry.page_first_label[page + 1] = static_cast<uint8_t>(label_count);
      continue;
    }
    if (field_count >= max_fields) return 0;
    const int width = in.next();
    if (width < 0) return 0;
    const int support = in.next();
    if (support < 0) return 0;
    // A supporting form is a form number; anything else could not be opened.
    if (support != 0xFF && support > 11) return 0;
    char* line_label = nullptr;
    if (support != 0xFF) {
      const int next = in.next();
      if (next < 0) return 0;
      if (next != 0xFF) {
        const int stored = read_text(in, next, t.pool_place + pool_used, t.pool_room - pool_used);
        if (stored < 0) return 0;
        line_label = t.pool_place + pool_used;
        pool_used += stored;
      }
    }
    // The storage member belongs to the binding and is left as it is.
    FieldDescriptor& field = t.fields[field_count];
    field.row = static_cast<uint8_t>(first);
    field.column = static_cast<uint8_t>(column);
    field.width = static_cast<uint8_t>(width & 0x7F);
    field.type = static_cast<uint8_t>((kind <= 9 ? kind : 0) | ((type >> 4) == 1 ? 0x40 : 0) |
                                      (width & 0x80));
    field.support_form = static_cast<uint8_t>(support == 0xFF ? 0 : support);
    field.line_label = line_label;
    ++field_count;
    entry.page_first_field[page + 1] = static_cast<uint8_t>(field_count);
  }
}

// What a refused definition leaves behind: a form with one empty page, so that nothing
// reaches the half-read tables.
void forget_definition(FormEntry& entry) {
  entry.page_count = 0;
  std::memset(entry.page_first_field, 0, sizeof entry.page_first_field);
  std::memset(entry.page_first_label, 0, sizeof entry.page_first_label);
  entry.last_field = 0xFF;
  entry.last_label = 0xFF;
}

size_t align_up(size_t n, size_t a) {
  return (n + a - 1) / a * a;
}

// Layout of a form's cached copy: string block, label list, field table, one after
// the other (the lists start on their own alignment).
struct CacheLayout {
  size_t labels_at, fields_at, total;
};

CacheLayout cache_layout(size_t strings, int labels, int fields) {
  CacheLayout l;
  l.labels_at = align_up(strings, alignof(LabelDescriptor));
  l.fields_at = align_up(l.labels_at + labels * sizeof(LabelDescriptor), alignof(FieldDescriptor));
  l.total = l.fields_at + fields * sizeof(FieldDescriptor);
  return l;
}

void copy_out(uint8_t* dest, const void* source, size_t n) {
  if (n > 0) std::memcpy(dest, source, n);
}

}  // namespace

namespace {

struct NeededScreen {
  const char* file;  // null: each of the three screen files
  int screen;
  const char* hot_keys;  // menu items that must be there
  int fields;            // exact field count, -1: any
  int labels;            // at least this many labels
};

constexpr NeededScreen kNeededScreens[] = {
    {nullptr, pages::kKeyHelpPage, "", -1, 0},
    {nullptr, pages::kHeaderPage, "", -1, 0},
    {nullptr, pages::kYesNoQuestionPage, "YN", -1, 2},
    {"PASCRN1.S91", pages::kMainMenuPage, "12456", -1, 0},
    {"PASCRN1.S91", pages::kReturnMenuPage, "123", -1, 0},
    {"PASCRN1.S91", pages::kSaveDialogPage, "", 3, 0},
    {"PASCRN1.S91", pages::kReplaceQuestionPage, "123", -1, 0},
    {"PASCRN1.S91", pages::kCalculatorPage, "", 4, 0},
    {"PASCRN1.S91", pages::kReturnListPage, "", 80, 0},
    {"PASCRN1.S91", pages::kReturnFormsPage, "", 71, 0},
    {"PASCRN1.S91", pages::kCopiesPage, "", 14, 0},
    {"PASCRN1.S91", pages::kFileMenuPage, "123", -1, 0},
    {"PASCRN1.S91", pages::kCopyDialogPage, "", 1, 0},
    {"PASCRN1.S91", pages::kEditorMenuPage, "123456789PC", -1, 0},
    {"PASCRN1.S91", pages::kFormsMenuPage, "", -1, 14},
    {"PASCRN2.S91", pages::kPrintMenuPage, "1234", 2, 0},
    {"PASCRN2.S91", pages::kPrinterSetupPage, "1234", 4, 0},
    {"PASCRN2.S91", pages::kPrinterTypePage, "123456", -1, 0},
    {"PASCRN2.S91", pages::kControlCodesPage, "", 55, 0},
    {"PASCRN2.S91", pages::kSetupStringPage, "", 1, 0},
    {"PASCRN2.S91", pages::kPrintOptionsPage, "", 10, 0},
    {"PASCRN2.S91", pages::kPrinterPortPage, "1234", -1, 0},
    {"PASCRN3.S91", pages::kSetupMenuPage, "1234", -1, 0},
    {"PASCRN3.S91", pages::kDirectoriesPage, "", 9, 0},
    {"PASCRN3.S91", pages::kColoursPage, "", 10, 0},
    {"PASCRN3.S91", pages::kFreeTextsPage, "", 11, 0},
    {"PASCRN3.S91", pages::kFederalProgramPage, "", 1, 0},
    {"PASCRN3.S91", pages::kReturnInformationPage, "", 8, 0},
};

bool same_name(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if ((*a >= 'a' && *a <= 'z' ? *a - 32 : *a) != (*b >= 'a' && *b <= 'z' ? *b - 32 : *b))
      return false;
  return *a == *b;
}

bool screens_present() {
  const auto& defs = definition_state();
  const FormEntry& entry = form_entry(kScreens);
  const char* file = defs.ScreenFile;
  const bool program_file = same_name(file, "PASCRN1.S91") || same_name(file, "PASCRN2.S91") ||
                            same_name(file, "PASCRN3.S91");
  const int fields_loaded = loaded_field_count(kScreens);
  const int labels_loaded = entry.last_label < kScreenLabels ? entry.last_label + 1 : 0;
  for (const NeededScreen& n : kNeededScreens) {
    if (n.file != nullptr ? !same_name(file, n.file) : !program_file) continue;
    if (n.screen > entry.page_count) return false;
    auto bounded = [](int v, int limit) { return v < limit ? v : limit; };
    const int first_label = bounded(entry.page_first_label[n.screen], labels_loaded);
    const int end_label = bounded(entry.page_first_label[n.screen + 1], labels_loaded);
    const int first_field = bounded(entry.page_first_field[n.screen], fields_loaded);
    const int end_field = bounded(entry.page_first_field[n.screen + 1], fields_loaded);
    const int labels = end_label - first_label, fields = end_field - first_field;
    if (labels <= 0 && fields <= 0) return false;
    if (n.fields >= 0 && fields != n.fields) return false;
    if (labels < n.labels) return false;
    for (const char* k = n.hot_keys; *k != '\0'; ++k) {
      bool found = false;
      for (int i = first_label; i < end_label && !found; ++i) {
        const LabelDescriptor& l = defs.screen_labels[i];
        found = (l.position & 0x20) != 0 && l.text != nullptr && l.text[0] == *k;
      }
      if (!found) return false;
    }
  }
  return true;
}

}  // namespace

bool screens_complete() {
  if (screens_present()) return true;
  // The read itself went well, so nothing has named the file yet.
  platform::machine().disk.note_data_file_problem(definition_state().ScreenFile, 0);
  return false;
}

namespace {
// Set once by the frame; it belongs to the running program, not to its data.
DefinitionReadNotice g_read_notice;

void read_started() {
  if (g_read_notice.started != nullptr) g_read_notice.started();
}
void read_ended() {
  if (g_read_notice.ended != nullptr) g_read_notice.ended();
}
}  // namespace

void set_definition_read_notice(const DefinitionReadNotice& notice) {
  g_read_notice = notice;
}

int read_definition(int form, const char* path) {
  if (form < 0 || form > 11 || path == nullptr) return 0;
  FormEntry& entry = form_entry(form);
  auto& defs = forms::definition_state();
  // A tax form without a place in DE91.S91 is absent from the product; reading from
  // offset 0 would take the file's directory for records.
  // A tax form that cannot be read keeps no page index of an earlier load: the shared
  // tables may hold another form by now.
  if (is_tax_form(form) && entry.definition_offset <= 0) {
    forget_definition(entry);
    return 0;
  }

  platform::Disk& disk = platform::machine().disk;
  const int handle = disk.open(path, platform::OpenMode::read);
  if (handle < 0) {
    disk.note_data_file_problem(path, handle);
    if (is_tax_form(form)) forget_definition(entry);
    return 0;
  }
  const int32_t offset = form == 0 ? 0 : entry.definition_offset;
  if (disk.seek(handle, offset, 0) != offset) {
    disk.close(handle);
    disk.note_data_file_problem(path, 0);
    if (is_tax_form(form)) forget_definition(entry);
    return 0;
  }
  read_started();
  bind_fields(form);

  const bool first_load = entry.string_pool == nullptr;
  char* pool_start = defs.string_pool_top != nullptr ? defs.string_pool_top : defs.StringPool;
  Target t{};
  if (form == 0) {
    t = {defs.screen_strings,
         kScreenStringBlock,
         defs.screen_labels,
         kScreenLabels,
         defs.screen_fields,
         kScreenFields,
         nullptr,
         0};
  } else {
    t = {defs.form_strings, kFormStringBlock, defs.form_labels, kFormLabels,
         defs.form_fields,  kFormFields,      nullptr,          0};
  }
  if (first_load) {
    t.pool_place = pool_start;
    t.pool_room = static_cast<int>(defs.StringPool + kStringPoolSize - pool_start);
  } else {
    t.pool_place = entry.string_pool;
    t.pool_room = defs.string_pool_room[form];
  }
  int max_fields = t.fields_capacity;
  if (is_tax_form(form)) {
    // More fields than the form's record has places for cannot be bound.
    const RecordLayout* layout = record_layout(form);
    if (layout != nullptr && layout->field_count < max_fields) max_fields = layout->field_count;
  }

  entry.page_count = 0;
  std::memset(entry.page_first_field, 0, sizeof entry.page_first_field);
  std::memset(entry.page_first_label, 0, sizeof entry.page_first_label);
  Parsed parsed;
  int ok = 0;
  {
    ByteReader in(handle);
    ok = parse_definition(in, t, entry, max_fields, parsed);
  }
  // A tax form with nothing to show is no definition: its place lies at or past the
  // end of a file cut short.
  if (ok && is_tax_form(form) && parsed.label_count == 0 && parsed.field_count == 0) ok = 0;
  disk.close(handle);
  (form == 0 ? defs.screen_strings_used : defs.form_strings_used) =
      static_cast<uint16_t>(ok ? parsed.strings_used : 0);
  if (!ok) {
    disk.note_data_file_problem(path, 0);
    forget_definition(entry);
    read_ended();
    return 0;
  }
  disk.note_data_file_read();

  if (first_load) {
    defs.string_pool_top = pool_start + parsed.pool_used;
    entry.string_pool = pool_start;
    defs.string_pool_room[form] = static_cast<uint16_t>(parsed.pool_used);
  }
  entry.last_field = static_cast<uint8_t>(parsed.field_count - 1);
  entry.last_label = static_cast<uint8_t>(parsed.label_count - 1);
  check_field_storage(form);
  read_ended();
  return 1;
}

int load_definition(int form) {
  if (form < 0 || form > 11) return 0;
  auto& defs = forms::definition_state();
  select_form(form);
  char path[80];
  if (form == 0) {
    FormEntry& screens = form_entry(0);
    if (screens.copy_count != 0) return 1;
    if (read_definition(0, defs.ScreenFile)) {
      screens.copy_count = 1;
      return 1;
    }
    screen::join_path(path, kFederalDir, defs.ScreenFile, "");
    const int result = read_definition(0, path);
    defs.FederalDirFirst = true;
    if (result) screens.copy_count = 1;
    return result;
  }

  if (form == kPA40) form_entry(kPA40).copy_count = 1;
  if (defs.WorkingForm == form) return 1;
  if (is_tax_form(defs.WorkingForm)) cache_definition(defs.WorkingForm);
  int result;
  if (form_entry(form).cached_strings != nullptr) {
    restore_definition(form);
    result = 1;
  } else {
    if (defs.FederalDirFirst) {
      screen::join_path(path, kFederalDir, kTaxFormFile, "");
      result = read_definition(form, path);
    } else {
      result = read_definition(form, kTaxFormFile);
    }
    if (!result) {
      // Once the federal directory comes first, the program's own file is the second
      // place to try: a single failed read must not lock the own file out for the
      // rest of the run.
      if (defs.FederalDirFirst) {
        result = read_definition(form, kTaxFormFile);
      } else {
        screen::join_path(path, kFederalDir, kTaxFormFile, "");
        result = read_definition(form, path);
      }
      defs.FederalDirFirst = true;
    }
  }
  defs.WorkingForm = static_cast<uint16_t>(result ? form : 0);
  return result;
}

void cache_definition(int form) {
  if (!is_tax_form(form)) return;
  auto& defs = forms::definition_state();
  FormEntry& entry = form_entry(form);
  const int fields = table_count(entry.last_field, kFormFields);
  const int labels = table_count(entry.last_label, kFormLabels);
  const size_t strings = defs.form_strings_used;
  const CacheLayout layout = cache_layout(strings, labels, fields);
  const uint32_t units = static_cast<uint32_t>((layout.total + kUnit - 1) / kUnit);

  if (entry.cached_strings == nullptr && defs.cache_next != nullptr &&
      units <= defs.cache_free_units) {
    entry.cached_strings = defs.cache_next;
    entry.cached_labels = reinterpret_cast<LabelDescriptor*>(defs.cache_next + layout.labels_at);
    entry.cached_fields = reinterpret_cast<FieldDescriptor*>(defs.cache_next + layout.fields_at);
    defs.cache_units[form] = static_cast<uint16_t>(units);
    defs.cache_next += units * kUnit;
    defs.cache_free_units -= units;
  }
  if (entry.cached_strings == nullptr) return;
  if (units > defs.cache_units[form]) {
    // The same form always has the same definition; should it not, the stale copy
    // must not come back: the form is read from the file next time.
    entry.cached_strings = nullptr;
    entry.cached_labels = nullptr;
    entry.cached_fields = nullptr;
    return;
  }
  // The lists may sit anywhere in the block, so they go in and out as bytes.
  uint8_t* base = entry.cached_strings;
  copy_out(base, defs.form_strings, strings);
  copy_out(base + layout.labels_at, defs.form_labels, labels * sizeof(LabelDescriptor));
  copy_out(base + layout.fields_at, defs.form_fields, fields * sizeof(FieldDescriptor));
  entry.strings_size = static_cast<uint16_t>(strings);
}

void restore_definition(int form) {
  if (!is_tax_form(form)) return;
  auto& defs = forms::definition_state();
  FormEntry& entry = form_entry(form);
  if (entry.cached_strings == nullptr) return;
  const int fields = table_count(entry.last_field, kFormFields);
  const int labels = table_count(entry.last_label, kFormLabels);
  const size_t strings = entry.strings_size <= kFormStringBlock ? entry.strings_size : 0;
  const CacheLayout layout = cache_layout(strings, labels, fields);
  const uint8_t* base = entry.cached_strings;
  if (strings > 0) std::memcpy(defs.form_strings, base, strings);
  if (labels > 0)
    std::memcpy(static_cast<void*>(defs.form_labels), base + layout.labels_at,
                labels * sizeof(LabelDescriptor));
  if (fields > 0)
    std::memcpy(static_cast<void*>(defs.form_fields), base + layout.fields_at,
                fields * sizeof(FieldDescriptor));
  defs.form_strings_used = static_cast<uint16_t>(strings);
}

bool set_up_far_memory() {
  platform::Memory& memory = platform::machine().memory;
  uint32_t sum = 0;
  for (int f = 2; f <= 11; ++f) sum += form_entry(f).record_size;
  const uint32_t home_units = sum / kUnit + 1;
  uint32_t request = home_units;
  if (home_units + kCacheUnits < memory.largest_free_units()) request += kCacheUnits;
  uint8_t* block = memory.allocate_units(request);
  if (block == nullptr) return false;

  uint8_t* home = block;
  for (int f = 2; f <= 11; ++f) {
    form_entry(f).record_home = home;
    home += form_entry(f).record_size;
  }
  auto& defs = forms::definition_state();
  defs.cache_next = block + home_units * kUnit;
  defs.cache_free_units = request - home_units;
  return true;
}

const char* screen_file() {
  return forms::definition_state().ScreenFile;
}

void set_screen_file(const char* name) {
  auto& defs = forms::definition_state();
  std::strncpy(defs.ScreenFile, name, sizeof defs.ScreenFile - 1);
  defs.ScreenFile[sizeof defs.ScreenFile - 1] = '\0';
}

bool is_screen_file(const char* name) {
  return std::strcmp(forms::definition_state().ScreenFile, name) == 0;
}

int working_form() {
  return forms::definition_state().WorkingForm;
}

const FieldDescriptor* field_table(int form) {
  auto& defs = forms::definition_state();
  return is_tax_form(form) ? defs.form_fields : defs.screen_fields;
}

const LabelDescriptor* label_table(int form) {
  auto& defs = forms::definition_state();
  return is_tax_form(form) ? defs.form_labels : defs.screen_labels;
}

namespace {

FieldDescriptor* screen_field_slot(int field) {
  if (field < 0 || field >= kScreenFields) return nullptr;
  return &forms::definition_state().screen_fields[field];
}

}  // namespace

const FieldDescriptor& screen_field(int field) {
  static const FieldDescriptor kNone;
  const FieldDescriptor* slot = screen_field_slot(field);
  return slot != nullptr ? *slot : kNone;
}

Binding bind_screen_field(int field, void* storage, int room) {
  FieldDescriptor* slot = screen_field_slot(field);
  if (slot == nullptr) return {};
  const Binding previous = binding_of(*slot);
  bind_storage(*slot, storage, room);
  return previous;
}

void rebind_screen_field(int field, const Binding& binding) {
  if (FieldDescriptor* slot = screen_field_slot(field)) rebind(*slot, binding);
}

namespace {

LabelDescriptor* screen_label_slot(int label) {
  if (label < 0 || label >= kScreenLabels) return nullptr;
  return &forms::definition_state().screen_labels[label];
}

}  // namespace

void set_screen_label_text(int label, char* text) {
  if (LabelDescriptor* slot = screen_label_slot(label)) slot->text = text;
}

void set_screen_label_look(int label, bool selectable, int colour_class) {
  LabelDescriptor* slot = screen_label_slot(label);
  if (slot == nullptr) return;
  slot->position = static_cast<uint8_t>((slot->position & kLabelRowBits) |
                                        (selectable ? kLabelSelectable : 0) | colour_class << 6);
}

void set_screen_label_column(int label, int column) {
  if (LabelDescriptor* slot = screen_label_slot(label)) slot->column = static_cast<uint8_t>(column);
}

void set_screen_field_protected(int field, bool is_protected) {
  FieldDescriptor* slot = screen_field_slot(field);
  if (slot == nullptr) return;
  slot->type = static_cast<uint8_t>(is_protected ? slot->type | kFieldProtected
                                                 : slot->type & ~kFieldProtected);
}

}  // namespace forms
