/*
 * Turns field values into text and draws the pages of the loaded definitions on the screen. A
 * field's bytes pass from its bound storage through format_descriptor, which picks a formatter by
 * type code, into a caller's buffer. Labels go through one layout routine that takes a painter, so
 * the same walk either draws or finds the character at a cell. The page index gives the first
 * label and first field of a page, and the next page's entry ends the range. Forms 1..11 share one
 * set of tables, so a form's definition must stand there before its page is drawn.
 */
#include "forms/definitions/page.h"

#include <cstring>

#include "forms/definitions/definition_state.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/records_state.h"
#include "pages/screen_pages.h"
#include "screen/video.h"

namespace forms {

namespace {

constexpr int kPageLimit = 25;  // pages 0..25; element p + 1 of the page index is read

using screen::attrs;

// Turns the number of the last entry into a count. The sum is cut to a byte on purpose: 9 gives
// 10, while 255, the mark of an empty table, wraps to 0. The capacity bound keeps the callers'
// indexes inside the table.
int table_count(uint8_t last, int capacity) {
  const int count = static_cast<uint8_t>(last + 1);
  return count < capacity ? count : capacity;
}

// Leaves one byte of a kFieldBufferSize buffer for the ending NUL, so padding to the returned
// width cannot pass its end.
int clamp_width(int width) {
  if (width < 0) return 0;
  return width < kFieldBufferSize - 1 ? width : kFieldBufferSize - 1;
}

// Copies length characters into buffer, padded on the left with blanks to width; a
// longer text is kept whole.
char* right_align(const char* from, int length, char* buffer, int width) {
  width = clamp_width(width);
  const int pad = width > length ? width - length : 0;
  std::memset(buffer, ' ', static_cast<size_t>(pad));
  std::memcpy(buffer + pad, from, static_cast<size_t>(length));
  buffer[pad + length] = '\0';
  return buffer;
}

// Zero amounts come out as this blank run, which keeps the field's width so that drawing it covers
// what stood there before.
char* blanks(char* buffer, int width) {
  width = clamp_width(width);
  std::memset(buffer, ' ', static_cast<size_t>(width));
  buffer[width] = '\0';
  return buffer;
}

// Works from the end and stops at the first other character, so inner blanks stay: "AB C  "
// becomes "AB C__". A text of blanks alone becomes all underscores.
void trailing_blanks_to_underscores(char* text) {
  for (size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n) text[n - 1] = '_';
}

// The copies list of the main screen file shows its text fields with their blanks.
bool keeps_blanks(int form, int page) {
  return form == kScreens && page == pages::kCopiesPage &&
         std::strcmp(forms::definition_state().ScreenFile, "PASCRN1.S91") == 0;
}

// An unbound field gives an empty text. The result is always in `buffer`, which the caller owns
// and which the next call with the same buffer overwrites.
char* format_descriptor(const FieldDescriptor& field, bool keep_blanks, char* buffer) {
  buffer[0] = '\0';
  const uint8_t* v = field.storage;
  if (v == nullptr) return buffer;
  const int width = field.width;
  // A value its storage has no room for is shown as nothing; a text ends at its room.
  const int t = field.type & 0x0F;
  const int wanted = t == kTypeB || t == kTypeY ? 1 : t == kTypeI ? 2 : 4;
  // The numeric getters read a fixed 2 or 4 bytes, so a money field bound to 2 bytes must stop
  // here or it would read past its room. Text is exempt because its loop checks the room at each
  // character. A room of 0 passes, as room_for then grants the full size.
  if (t != kTypeA && room_for(field, wanted) < wanted) return buffer;
  switch (field.type & 0x0F) {
    case kTypeA: {
      int n = 0;
      while (n < width && n < room_for(field, width) && v[n] != 0) {
        buffer[n] = static_cast<char>(v[n]);
        ++n;
      }
      buffer[n] = '\0';
      if (!keep_blanks) trailing_blanks_to_underscores(buffer);
      return buffer;
    }
    case kTypeB:
    case kTypeY:
      buffer[0] = static_cast<char>(v[0]);
      buffer[1] = '\0';
      return buffer;
    case kTypeI:
      // A nonzero number is right-aligned and has no trailing blanks, so the underscores appear
      // only for zero, where format_integer returns blanks.
      format_integer(get_i16(v), buffer, width);
      trailing_blanks_to_underscores(buffer);
      return buffer;
    case kTypeN:
      return format_amount(get_i32(v), buffer, width, 0);
    case kTypeMoney:
    case kTypePercent:
      return format_amount(get_i32(v), buffer, width, 2);
    case kTypeZ:
    case kTypeAt: {
      const int32_t value = get_i32(v);
      if (value != 0) return format_amount(value, buffer, width, 2);
      return right_align("0.00", 4, buffer, width);
    }
    // Takes kTypeX and also the codes 10 to 15, which have no name in FieldType.
    default:
      return format_whole_dollars(get_i32(v), buffer, width);
  }
}

// The page of field i of the form, by its page index; -1 when it is on none.
int page_of_field(const FormEntry& entry, int field) {
  // The loop includes `last`, and the limit of 25 keeps p + 1 at 26, the final element of the
  // 27-element index. An empty page has equal bounds and so matches no field.
  const int last = entry.page_count < kPageLimit ? entry.page_count : kPageLimit;
  for (int p = 0; p <= last; ++p)
    if (field >= entry.page_first_field[p] && field < entry.page_first_field[p + 1]) return p;
  return -1;
}

}  // namespace

const char* expand_word(uint8_t code) {
  if (code < kFirstWordCode || code >= kFirstWordCode + kWordCount) return "";
  return WordTable[code - kFirstWordCode];
}

// Builds the digits from the right end of `scratch` and drops in the point once `decimals` digits
// are out. With 2 decimals 12345 gives "123.45", 45 gives ".45" and 5 gives ".05". With 0 decimals
// no point is written, since `digits` is already 1 at the first test.
char* format_amount(int32_t value, char* buffer, int width, int decimals) {
  if (value == 0) return blanks(buffer, width);
  char scratch[24];
  int at = sizeof scratch;
  // Negating in unsigned arithmetic keeps the lowest 32-bit value correct, whose positive
  // counterpart does not fit in int32_t.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int digits = 0;
  while (magnitude != 0) {
    scratch[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    if (++digits == decimals) scratch[--at] = '.';
  }
  if (decimals > 0 && digits < decimals) {
    // Fewer digits than decimals: zeros up to the point, and never a zero before it.
    while (digits++ < decimals) scratch[--at] = '0';
    scratch[--at] = '.';
  }
  if (value < 0) scratch[--at] = '-';
  return right_align(scratch + at, static_cast<int>(sizeof scratch) - at, buffer, width);
}

// Drops the hundredths without rounding and ends with a point: 12399 gives "123.". The do loop
// writes at least one digit, so 50 gives "0." and -50 gives "-0."; only an exact zero is blank.
char* format_whole_dollars(int32_t value, char* buffer, int width) {
  if (value == 0) return blanks(buffer, width);
  char scratch[16];
  int at = sizeof scratch;
  uint32_t dollars =
      (value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value)) / 100;
  scratch[--at] = '.';
  do {
    scratch[--at] = static_cast<char>('0' + dollars % 10);
    dollars /= 10;
  } while (dollars != 0);
  if (value < 0) scratch[--at] = '-';
  return right_align(scratch + at, static_cast<int>(sizeof scratch) - at, buffer, width);
}

char* format_integer(int16_t value, char* buffer, int width) {
  if (value == 0) return blanks(buffer, width);
  char scratch[8];
  int at = sizeof scratch;
  // Widened to int before negating, so -32768 has a valid magnitude; its six characters fit
  // `scratch`.
  int magnitude = value < 0 ? -static_cast<int>(value) : value;
  while (magnitude != 0) {
    scratch[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (value < 0) scratch[--at] = '-';
  return right_align(scratch + at, static_cast<int>(sizeof scratch) - at, buffer, width);
}

// Reads the current form's fields from the records state, not from a form number passed in. With
// no current fields, or a number outside the table, the buffer holds an empty text.
char* format_field(int field, char* buffer) {
  buffer[0] = '\0';
  const auto& records = forms::records_state();
  const int form = records.current_form;
  if (records.current_fields == nullptr || form > 11) return buffer;
  const FormEntry& entry = form_entry(form);
  const int capacity = form == kScreens ? kScreenFields : kFormFields;
  if (field < 0 || field >= table_count(entry.last_field, capacity)) return buffer;
  return format_descriptor(records.current_fields[field],
                           keeps_blanks(form, page_of_field(entry, field)), buffer);
}

namespace {

// Draws on the screen what the label layout below asks for.
struct ScreenPainter {
  uint8_t current = 0;
  void attr(uint8_t a) { current = a; }
  void put(int row, int col, uint8_t byte, int count) {
    screen::put_repeated(row, col, byte, count, current);
  }
  void text(int row, int col, const char* text) { screen::put_text(row, col, text, current); }
  void clear(int top, int left, int bottom, int right) {
    screen::clear_window(top, left, bottom, right, current);
  }
};

// Draws nothing: keeps the last character the layout puts at one cell.
struct CellFinder {
  // Later writes replace `found`, just as later drawing covers earlier drawing on the screen, so
  // overlapping labels and boxes give the character that would be visible.
  int row, col;
  uint8_t found = ' ';
  void attr(uint8_t) {}
  void put(int r, int c, uint8_t byte, int count) {
    if (r == row && col >= c && col < c + count) found = byte;
  }
  void text(int r, int c, const char* text) {
    const auto length = static_cast<int>(std::strlen(text));
    if (r == row && col >= c && col < c + length) found = static_cast<uint8_t>(text[col - c]);
  }
  void clear(int top, int left, int bottom, int right) {
    if (row >= top && row <= bottom && col >= left && col <= right) found = ' ';
  }
};

template <typename Painter>
void double_box(Painter& paint, int top, int left, int bottom, int right) {
  // A frame that does not lie on the screen is not drawn.
  if (top < 1 || left < 1 || bottom > 25 || right > 80 || top > bottom || left > right) return;
  paint.attr(attrs().HighlightTextAttr);
  paint.clear(top, left, bottom, right);
  paint.attr(attrs().HighlightAccentAttr);
  // The run stops one column short of `right`; the corners are put afterwards and overwrite its
  // first cell and fill the last. The side loop likewise reaches the bottom row, which the bottom
  // edge and corners then cover.
  paint.put(top, left, 0xCD, right - left);
  paint.put(top, left, 0xC9, 1);
  paint.put(top, right, 0xBB, 1);
  for (int row = top + 1; row <= bottom; ++row) {
    paint.put(row, left, 0xBA, 1);
    paint.put(row, right, 0xBA, 1);
  }
  paint.put(bottom, left, 0xCD, right - left);
  paint.put(bottom, left, 0xC8, 1);
  paint.put(bottom, right, 0xBC, 1);
}

// The labels of a page as `paint` is told them: texts with their words expanded,
// repeats and the box of the page's first label.
template <typename Painter>
void lay_out_labels(Painter& paint, int form, int page) {
  if (form < 0 || form > 11 || page < 0 || page > kPageLimit) return;
  const FormEntry& entry = form_entry(form);
  auto& defs = forms::definition_state();
  const LabelDescriptor* labels = form == kScreens ? defs.screen_labels : defs.form_labels;
  const int count = table_count(entry.last_label, form == kScreens ? kScreenLabels : kFormLabels);
  const int first = entry.page_first_label[page];
  const int end =
      entry.page_first_label[page + 1] < count ? entry.page_first_label[page + 1] : count;

  for (int i = first; i < end; ++i) {
    const LabelDescriptor& label = labels[i];
    if (label.text == nullptr) continue;
    const int row = label.position & kLabelRowBits;
    const int colour_class = label.position >> 6;
    const bool selectable = (label.position & 0x20) != 0;
    int c = label.column;
    // Clears columns 20 to 60 of the top row before the label is laid out, so a shorter text
    // leaves nothing of a longer one. A second label on row 1 also wipes that stretch of the
    // first.
    if (row == 1) {
      paint.attr(attrs().ClearAttr);
      paint.clear(1, 20, 1, 60);
    }
    const uint8_t class_attrs[4] = {attrs().PlainTextAttr, attrs().BrightTextAttr,
                                    attrs().HighlightTextAttr, attrs().HighlightBrightAttr};
    paint.attr(class_attrs[colour_class]);

    const auto* text = reinterpret_cast<const uint8_t*>(label.text);
    for (int k = 0; text[k] != 0;) {
      const uint8_t byte = text[k];
      // Only the page's first label can carry a box. "@ 05,10,20,70" frames rows 5 to 20 and
      // columns 10 to 70. The length test keeps the digit reads inside the text; with fewer than
      // 13 characters left, "@" is drawn as itself. `c` does not move, so text after the box
      // starts at the label's own column.
      if (byte == '@' && i == first && std::strlen(label.text + k) >= 13) {
        // "@", one unused character, then top, left, bottom and right as two digits
        // each with a separator after all but the last.
        auto number = [&](int at) {
          auto digit = [](uint8_t d) { return d >= '0' && d <= '9' ? d - '0' : 0; };
          return digit(text[k + at]) * 10 + digit(text[k + at + 1]);
        };
        double_box(paint, number(2), number(5), number(8), number(11));
        paint.attr(attrs().HighlightAccentAttr);
        k += 13;
        continue;
      }
      // A repeat is "<", a count held as a raw byte value, not as digits, and the character: a
      // count byte of 10 followed by "-" fills ten cells and moves `c` by ten. Both following
      // bytes must be nonzero, or skipping three would step over the ending NUL.
      if (byte == '<' && text[k + 1] != 0 && text[k + 2] != 0) {
        const int n = text[k + 1];
        paint.put(row, c, text[k + 2], n);
        c += n;
        k += 3;
        continue;
      }
      if (byte >= kFirstWordCode && byte < kFirstWordCode + kWordCount) {
        const char* word = expand_word(byte);
        paint.text(row, c, word);
        c += static_cast<int>(std::strlen(word));
        ++k;
        continue;
      }
      // The first character of a selectable label stands out and the rest takes the highlight
      // colour in place of the class colour. This holds only when the text opens with a plain
      // character; one opening with a box, repeat or word code keeps the colours already set.
      if (k == 0 && selectable && page != pages::kFormsMenuPage) {
        paint.attr(attrs().HighlightBrightAttr);
        paint.put(row, c, byte, 1);
        paint.attr(attrs().HighlightTextAttr);
      } else {
        paint.put(row, c, byte, 1);
      }
      ++c;
      ++k;
    }
  }
}

}  // namespace

void draw_double_box(int top, int left, int bottom, int right) {
  ScreenPainter paint;
  double_box(paint, top, left, bottom, right);
}

void draw_labels(int form, int page) {
  ScreenPainter paint;
  lay_out_labels(paint, form, page);
}

// Runs the whole layout without touching the screen, so it answers for a page that is not shown. A
// cell no label reaches gives a blank; field values are not considered.
uint8_t label_char_at(int form, int page, int row, int col) {
  CellFinder finder{row, col};
  lay_out_labels(finder, form, page);
  return finder.found;
}

int field_page(int form, int field) {
  if (form < 0 || form > 11) return -1;
  return page_of_field(form_entry(form), field);
}

// Labels are drawn first because boxes and row clearing would otherwise wipe the field values.
void draw_page(int form, int page, int with_labels) {
  if (form < 0 || form > 11 || page < 0 || page > kPageLimit) return;
  if (with_labels == 1) draw_labels(form, page);
  const FormEntry& entry = form_entry(form);
  auto& defs = forms::definition_state();
  const FieldDescriptor* fields = form == kScreens ? defs.screen_fields : defs.form_fields;
  const int count = table_count(entry.last_field, form == kScreens ? kScreenFields : kFormFields);
  const int first = entry.page_first_field[page];
  const int end =
      entry.page_first_field[page + 1] < count ? entry.page_first_field[page + 1] : count;
  const uint8_t* links = forms::records_state().current_link_bytes;
  const bool keep_blanks = keeps_blanks(form, page);
  char buffer[kFieldBufferSize];

  for (int i = first; i < end; ++i) {
    const FieldDescriptor& field = fields[i];
    // The mark goes three columns left of the field and comes before the storage test, so an
    // unbound field still shows it.
    if (links != nullptr && links[i] != 0)
      screen::put_char(field.row, field.column - 3, links[i] < 0x80 ? '*' : 'O',
                       attrs().BrightTextAttr);
    const uint8_t attr =
        (field.type & kFieldAlternate) ? attrs().HighlightBrightAttr : attrs().FieldAttr;
    if (field.storage == nullptr) continue;
    const int type = field.type & 0x0F;
    // Single characters go out straight from storage, so even a zero byte is put in the cell,
    // where the text path would draw nothing.
    if (type == kTypeB || type == kTypeY) {
      screen::put_char(field.row, field.column, field.storage[0], attr);
    } else {
      screen::put_text(field.row, field.column, format_descriptor(field, keep_blanks, buffer),
                       attr);
    }
  }
}

}  // namespace forms
