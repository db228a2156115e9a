#include "compute/prime.h"

#include <cstring>
#include <vector>

#include "compute/arithmetic.h"
#include "compute/recalculate.h"
#include "compute/record_fields.h"
#include "config/options_state.h"
#include "forms/copies.h"
#include "forms/copies_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/record_layouts.h"
#include "forms/records.h"
#include "forms/records_state.h"
#include "forms/work_file_state.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/screen_state.h"
#include "screen/text.h"
#include "screens/return_list.h"
#include "screens/return_list_state.h"

namespace compute {

using forms::kPA40;
using forms::kScheduleA;
using forms::kScheduleB;
using forms::kScheduleUE;
using forms::kScheduleUE2;
using P = PrimeAction;

// Federal forms 1 and 37 carry the names, the home address and the filing status
// (and form 1 the other income lines), 2 the expense categories, 3 and 38 the
// interest and dividend payers, 15 and 20 the employee business expenses, 43 the
// wage statements, 44 and 45 further statements of tax withheld.
const PrimeRow PrimeMap[kPrimeRows + 1] = {
    {1, 0, P::text, kPA40, 0},
    {1, 1, P::text, kPA40, 1},
    {1, 2, P::text, kPA40, 2},
    {1, 3, P::text, kPA40, 3},
    {1, 4, P::text, kPA40, 4},
    {1, 5, P::text, kPA40, 5},
    {1, 6, P::text, kPA40, 6},
    {1, 7, P::text, kPA40, 7},
    {1, 8, P::text, kPA40, 9},
    {1, 9, P::text, kPA40, 10},
    {1, 10, P::text, kPA40, 11},
    {1, 11, P::text, kPA40, 12},
    {1, 16, P::character, kPA40, 16},
    {1, 18, P::text, kPA40, 17},
    {1, 88, P::business, kPA40, 0},
    {1, 89, P::amount, kPA40, 38},
    {1, 90, P::amount, kPA40, 38},
    {1, 92, P::amount, kPA40, 38},
    {1, 97, P::amount, kPA40, 41},
    {1, 98, P::amount, kPA40, 43},
    {1, 100, P::business, kPA40, 0},
    {1, 107, P::amount, kPA40, 44},
    {2, 28, P::category_name, kPA40, 0},
    {2, 29, P::category_amount, kPA40, 0},
    {2, 31, P::category_name, kPA40, 0},
    {2, 32, P::category_amount, kPA40, 0},
    {2, 33, P::category_name, kPA40, 0},
    {2, 34, P::category_amount, kPA40, 0},
    {3, 0, P::amount, kScheduleA, 1},
    {3, 1, P::description, kScheduleA, 0},
    {3, 2, P::description, kScheduleA, 2},
    {3, 3, P::amount, kScheduleA, 3},
    {3, 4, P::description, kScheduleA, 4},
    {3, 5, P::amount, kScheduleA, 5},
    {3, 6, P::description, kScheduleA, 6},
    {3, 7, P::amount, kScheduleA, 7},
    {3, 8, P::description, kScheduleA, 8},
    {3, 9, P::amount, kScheduleA, 9},
    {3, 10, P::description, kScheduleA, 10},
    {3, 11, P::amount, kScheduleA, 11},
    {3, 12, P::description, kScheduleA, 12},
    {3, 13, P::amount, kScheduleA, 13},
    {3, 22, P::description, kScheduleB, 0},
    {3, 23, P::amount, kScheduleB, 1},
    {3, 24, P::description, kScheduleB, 2},
    {3, 25, P::amount, kScheduleB, 3},
    {3, 26, P::description, kScheduleB, 4},
    {3, 27, P::amount, kScheduleB, 5},
    {3, 28, P::description, kScheduleB, 6},
    {3, 29, P::amount, kScheduleB, 7},
    {3, 30, P::description, kScheduleB, 8},
    {3, 31, P::amount, kScheduleB, 9},
    {3, 32, P::description, kScheduleB, 10},
    {3, 33, P::amount, kScheduleB, 11},
    {3, 34, P::description, kScheduleB, 12},
    {3, 35, P::amount, kScheduleB, 13},
    {3, 36, P::description, kScheduleB, 14},
    {3, 37, P::amount, kScheduleB, 15},
    {3, 38, P::description, kScheduleB, 16},
    {3, 39, P::amount, kScheduleB, 17},
    {3, 40, P::description, kScheduleB, 18},
    {3, 41, P::amount, kScheduleB, 19},
    {15, 0, P::character, kScheduleUE, 0},
    {15, 1, P::text, kScheduleUE, 4},
    {15, 2, P::amount, kScheduleUE, 11},
    {15, 3, P::amount, kScheduleUE, 11},
    {15, 4, P::amount, kScheduleUE, 11},
    {15, 6, P::amount, kScheduleUE, 11},
    {20, 0, P::number, kScheduleUE, 36},
    {20, 1, P::number, kScheduleUE, 37},
    {20, 4, P::amount, kScheduleUE, 39},
    {20, 5, P::amount, kScheduleUE, 40},
    {20, 6, P::amount, kScheduleUE, 40},
    {37, 0, P::text, kPA40, 0},
    {37, 1, P::text, kPA40, 1},
    {37, 2, P::text, kPA40, 2},
    {37, 3, P::text, kPA40, 3},
    {37, 4, P::text, kPA40, 4},
    {37, 5, P::text, kPA40, 5},
    {37, 6, P::text, kPA40, 6},
    {37, 7, P::text, kPA40, 7},
    {37, 8, P::text, kPA40, 9},
    {37, 9, P::text, kPA40, 10},
    {37, 10, P::text, kPA40, 11},
    {37, 11, P::text, kPA40, 12},
    {37, 14, P::character, kPA40, 16},
    {37, 16, P::text, kPA40, 17},
    {38, 0, P::description, kScheduleA, 0},
    {38, 1, P::amount, kScheduleA, 1},
    {38, 2, P::description, kScheduleA, 2},
    {38, 3, P::amount, kScheduleA, 3},
    {38, 4, P::description, kScheduleA, 4},
    {38, 5, P::amount, kScheduleA, 5},
    {38, 6, P::description, kScheduleA, 6},
    {38, 7, P::amount, kScheduleA, 7},
    {38, 8, P::description, kScheduleA, 8},
    {38, 9, P::amount, kScheduleA, 9},
    {38, 10, P::description, kScheduleA, 10},
    {38, 11, P::amount, kScheduleA, 11},
    {38, 18, P::description, kScheduleB, 0},
    {38, 19, P::amount, kScheduleB, 1},
    {38, 20, P::description, kScheduleB, 2},
    {38, 21, P::amount, kScheduleB, 3},
    {38, 22, P::description, kScheduleB, 4},
    {38, 23, P::amount, kScheduleB, 5},
    {38, 24, P::description, kScheduleB, 6},
    {38, 25, P::amount, kScheduleB, 7},
    {38, 26, P::description, kScheduleB, 8},
    {38, 27, P::amount, kScheduleB, 9},
    {38, 28, P::description, kScheduleB, 10},
    {38, 29, P::amount, kScheduleB, 11},
    {38, 30, P::description, kScheduleB, 12},
    {38, 31, P::amount, kScheduleB, 13},
    {38, 32, P::description, kScheduleB, 14},
    {38, 33, P::amount, kScheduleB, 15},
    {38, 34, P::description, kScheduleB, 16},
    {38, 35, P::amount, kScheduleB, 17},
    {38, 36, P::description, kScheduleB, 18},
    {38, 37, P::amount, kScheduleB, 19},
    {43, 12, P::state_code, kPA40, 0},
    {43, 13, P::wages, kPA40, 0},
    {43, 14, P::withheld, kPA40, 0},
    {43, 15, P::state_code, kPA40, 0},
    {43, 16, P::wages, kPA40, 0},
    {43, 17, P::withheld, kPA40, 0},
    {44, 6, P::state_code, kPA40, 0},
    {44, 7, P::withheld, kPA40, 0},
    {45, 16, P::state_code, kPA40, 0},
    {45, 18, P::withheld, kPA40, 0},
    {99, 0, P::text, kPA40, 0},
};

namespace {

// Record framing: a length word counting the whole record, 3 to 258 bytes.
constexpr int kShortestRecord = 3;
constexpr int kLongestRecord = 258;
constexpr int kHeaderPayload = 38;  // date (8), time (5), taxpayer name (25)
constexpr int kNameAt = 13;
constexpr int kNameLength = 25;
constexpr int kCopyPayload = 2;   // federal form, copy number
constexpr int kFieldPayload = 4;  // field index (2), type byte, link byte
// Blocks that follow an "S" record, and an "I" or "B" record, outside its length.
constexpr size_t kEndBlock = 4770;
constexpr size_t kSkippedBlock = 3960;
// A federal return is some tens of kilobytes; anything far larger is not one, and is
// not read into memory whole.
constexpr size_t kLargestFile = 8u << 20;
constexpr int kDescriptionBytes = 30;
constexpr int kEndForm = 99;

// One federal field record that writes into the return, as the check found it.
struct PrimeStep {
  int16_t row = 0;
  int16_t copy = 1;       // the state copy it goes to (1 = first); 1 for the PA-40
  bool adds = false;      // adds to what the run before it stored in the same field
  uint32_t value_at = 0;  // the value's offset in the file's bytes
  uint16_t value_length = 0;
};

// Everything the file asks for, gathered before anything is changed.
struct FederalReturn {
  bool has_name = false;
  char taxpayer[kNameLength + 1] = {};
  PrimeTotals totals;
  std::vector<PrimeStep> steps;
};

char upper(uint8_t c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

bool starts_with_ignoring_case(const char* text, const char* word) {
  for (; *word != '\0'; ++text, ++word)
    if (upper(static_cast<uint8_t>(*text)) != *word) return false;
  return true;
}

// "PA" and "XX" (any case) are Pennsylvania's wages and tax.
bool pennsylvania_code(const char code[2]) {
  const char a = upper(static_cast<uint8_t>(code[0])), b = upper(static_cast<uint8_t>(code[1]));
  return (a == 'P' && b == 'A') || (a == 'X' && b == 'X');
}

// The run rule: a row adds when the row before it in the map writes the same field.
bool continues_run(int row) {
  if (row <= 0) return false;
  const PrimeRow& r = PrimeMap[row];
  const PrimeRow& before = PrimeMap[row - 1];
  return (r.action == P::amount || r.action == P::number) && before.state_form == r.state_form &&
         before.state_field == r.state_field;
}

// Bytes of the value an action takes, at least; the texts take what there is.
int value_needed(PrimeAction action) {
  switch (action) {
    case P::number:
      return 2;
    case P::amount:
    case P::business:
    case P::category_amount:
    case P::wages:
    case P::withheld:
      return 4;
    default:
      return 0;
  }
}

bool writes_return(PrimeAction action) {
  switch (action) {
    case P::text:
    case P::character:
    case P::amount:
    case P::number:
    case P::description:
      return true;
    default:
      return false;
  }
}

// The category totals, in the order the category words are tried.
struct Category {
  const char* word;
  Money PrimeTotals::*total;
};
constexpr Category kCategories[] = {
    {"UNION DUE", &PrimeTotals::union_dues}, {"WORK CLOTHES", &PrimeTotals::work_clothes},
    {"TOOLS", &PrimeTotals::tools},          {"LICENSE", &PrimeTotals::license},
    {"INSURANCE", &PrimeTotals::insurance},  {"TUITION", &PrimeTotals::tuition},
    {"BOOKS", &PrimeTotals::books},
};

bool any_category(const PrimeTotals& t) {
  for (const Category& c : kCategories)
    if (t.*c.total != 0) return true;
  return false;
}

// Reads the whole file's records. Returns 0, or 28 for a malformed file: a length
// outside 3 to 258, a record or a following block that the file ends inside, a
// record too short for what its type takes from it, a field record before the first
// copy record, a number shorter than its action reads.
int read_federal_return(const uint8_t* bytes, size_t size, FederalReturn& out) {
  size_t at = 0;
  bool in_copy = false;
  int federal_form = 0, federal_copy = 0;
  char state_code[2] = {};
  char category[kNameLength + 1] = {};
  int last_form = -1, last_field = -1;  // the field the copy's last step wrote

  while (size - at >= 2) {
    const int length = bytes[at] | bytes[at + 1] << 8;
    if (length < kShortestRecord || length > kLongestRecord ||
        size - at < static_cast<size_t>(length))
      return screen::kMsgLoadError;
    const uint8_t type = bytes[at + 2];
    const uint8_t* payload = bytes + at + 3;
    const int payload_length = length - 3;
    const size_t payload_at = at + 3;
    at += static_cast<size_t>(length);

    switch (type) {
      case 'H':
        if (payload_length < kHeaderPayload) return screen::kMsgLoadError;
        screen::copy_text(out.taxpayer, reinterpret_cast<const char*>(payload + kNameAt),
                          kNameLength);
        out.has_name = true;
        break;
      case 'S':
        if (size - at < kEndBlock) return screen::kMsgLoadError;
        at += kEndBlock;
        break;
      case 'I':
      case 'B':
        if (size - at < kSkippedBlock) return screen::kMsgLoadError;
        at += kSkippedBlock;
        break;
      case 'F':
        if (payload_length < kCopyPayload) return screen::kMsgLoadError;
        federal_form = static_cast<int8_t>(payload[0]);
        federal_copy = static_cast<int8_t>(payload[1]);
        in_copy = true;
        // A copy's wages and tax belong to the state it names itself, never to the
        // state of the statement before it.
        state_code[0] = state_code[1] = 0;
        last_form = last_field = -1;
        break;
      default: {
        if (payload_length < kFieldPayload || !in_copy) return screen::kMsgLoadError;
        const int row = find_prime_row(federal_form, payload[0] | payload[1] << 8);
        if (row < 0) break;
        const PrimeRow& r = PrimeMap[row];
        const uint8_t* value = payload + kFieldPayload;
        const int value_length = payload_length - kFieldPayload;
        if (value_length < value_needed(r.action)) return screen::kMsgLoadError;
        PrimeTotals& t = out.totals;
        switch (r.action) {
          case P::business:
            t.business_income = money_sum(t.business_income, forms::get_i32(value));
            break;
          case P::category_name:
            screen::copy_text(category, reinterpret_cast<const char*>(value),
                              value_length < kNameLength ? value_length : kNameLength);
            break;
          case P::category_amount:
            for (const Category& c : kCategories) {
              if (starts_with_ignoring_case(category, c.word)) {
                t.*c.total = forms::get_i32(value);
                break;
              }
            }
            break;
          case P::state_code:
            state_code[0] = value_length > 0 ? static_cast<char>(value[0]) : 0;
            state_code[1] = value_length > 1 && value[0] != 0 ? static_cast<char>(value[1]) : 0;
            break;
          case P::wages:
            if (pennsylvania_code(state_code))
              t.pa_wages = money_sum(t.pa_wages, forms::get_i32(value));
            else
              t.other_wages = money_sum(t.other_wages, forms::get_i32(value));
            break;
          case P::withheld:
            if (pennsylvania_code(state_code))
              t.pa_withheld = money_sum(t.pa_withheld, forms::get_i32(value));
            break;
          default: {
            // An empty text or character (a field that only carries a link) has no
            // value to give: the state field keeps its own.
            if (!writes_return(r.action) || value_length == 0) break;
            PrimeStep step;
            step.row = static_cast<int16_t>(row);
            if (r.state_form != kPA40)
              step.copy = static_cast<int16_t>(federal_copy < 1 ? 1 : federal_copy);
            // The first field of a run that the file holds stores, even when the
            // run's first field is missing: priming twice never doubles a sum.
            step.adds =
                continues_run(row) && last_form == r.state_form && last_field == r.state_field;
            step.value_at = static_cast<uint32_t>(payload_at + kFieldPayload);
            step.value_length = static_cast<uint16_t>(value_length);
            out.steps.push_back(step);
            last_form = r.state_form;
            last_field = r.state_field;
            break;
          }
        }
        break;
      }
    }
  }
  return 0;
}

int copy_limit(int form) {
  const int limit = forms::form_entry(form).max_copies;
  return limit < 1 ? 1 : limit;
}

// Whether the return can take every copy the file and the expense categories ask
// for. Returns 0, or the message: 22 a form would need more copies than it may have,
// 16 the CopyTable would overflow, or why a form cannot attach.
int check_copies(const FederalReturn& f) {
  int count[forms::kFormCount] = {};
  for (int form = 1; form < forms::kFormCount; ++form)
    count[form] = forms::form_entry(form).copy_count;
  int added = 0;
  auto add = [&](int form) {
    if (count[form] >= copy_limit(form)) return screen::kMsgMaxCopies;
    if (const int refusal = forms::can_attach(form)) return refusal;
    ++count[form];
    ++added;
    return 0;
  };
  for (const PrimeStep& step : f.steps) {
    const int form = PrimeMap[step.row].state_form;
    if (form == kPA40 || count[form] >= step.copy) continue;
    if (const int refusal = add(form)) return refusal;
  }
  const PrimeTotals& t = f.totals;
  if (any_category(t)) {
    if (count[kScheduleUE] > 0 || t.tuition > 0 || t.books > 0) {
      if (count[kScheduleUE] == 0)
        if (const int refusal = add(kScheduleUE)) return refusal;
    } else if (count[kScheduleUE2] == 0) {
      if (const int refusal = add(kScheduleUE2)) return refusal;
    }
  }
  if (forms::copies_state().last_copy_index + added >= forms::kMaxCopies)
    return screen::kMsgNoMoreForms;
  return 0;
}

// The width a text written into field `field` of the loaded form may take: the
// field's own width when it is a text bound to its room, else its room less the
// terminator.
int text_width(int form, int field, const forms::FieldLayout& layout) {
  const int limit = layout.room - 1;
  const auto& records = forms::records_state();
  if (field < forms::loaded_field_count(form) && records.current_fields != nullptr) {
    const forms::FieldDescriptor& d = records.current_fields[field];
    if ((d.type & 0x0F) == forms::kTypeA && d.storage == records.current_record + layout.offset &&
        d.width <= limit)
      return d.width;
  }
  return limit;
}

// A text up to its first zero byte and at most `length` bytes, cut to `width` and
// blank-padded to it, then its terminator.
void put_field_text(uint8_t* at, int width, const uint8_t* text, int length) {
  if (width < 0) return;
  int i = 0;
  for (; i < length && i < width && text[i] != 0; ++i) at[i] = text[i];
  for (; i < width; ++i) at[i] = ' ';
  at[i] = 0;
}

void apply_step(const PrimeStep& step, const uint8_t* bytes, uint8_t* record) {
  const PrimeRow& r = PrimeMap[step.row];
  const forms::RecordLayout* layout = forms::record_layout(r.state_form);
  if (layout == nullptr || r.state_field >= layout->field_count) return;
  const forms::FieldLayout& field = layout->fields[r.state_field];
  uint8_t* at = record + field.offset;
  const uint8_t* value = bytes + step.value_at;
  const int length = step.value_length;
  switch (r.action) {
    case P::text:
      put_field_text(at, text_width(r.state_form, r.state_field, field), value, length);
      break;
    case P::description:
      put_field_text(at, text_width(r.state_form, r.state_field, field), value,
                     length < kDescriptionBytes ? length : kDescriptionBytes);
      break;
    case P::character:
      if (field.room >= 1) *at = value[0];
      break;
    case P::amount:
      if (field.room >= 4) {
        const Money v = forms::get_i32(value);
        forms::put_i32(at, step.adds ? money_sum(forms::get_i32(at), v) : v);
      }
      break;
    case P::number:
      if (field.room >= 2) {
        const int16_t v = forms::get_i16(value);
        forms::put_i16(at,
                       static_cast<int16_t>(step.adds ? static_cast<uint16_t>(forms::get_i16(at)) +
                                                            static_cast<uint16_t>(v)
                                                      : v));
      }
      break;
    default:
      break;
  }
}

// Makes copy `n` (1 = first) of the step's form current, adding a copy when the form
// has fewer than n. False when that failed (its message has been shown).
bool select_step_copy(const PrimeRow& r, int n) {
  const int form = r.state_form;
  if (form != kPA40 && forms::form_entry(form).copy_count < n && forms::add_form(form) == 0)
    return false;
  if (forms::load_definition(form) != 1) {
    screen::show_message(screen::kMsgLoadError);
    return false;
  }
  if (form == kPA40) return true;
  forms::FormEntry& entry = forms::form_entry(form);
  const int copy = forms::nth_copy(form, n < entry.copy_count ? n : entry.copy_count);
  if (entry.current_copy != copy && forms::switch_copy(form, copy) != 1) return false;
  forms::make_resident(form);
  return true;
}

// Makes the form's first copy current and resident. False when that failed (the
// message has been shown).
bool make_first_copy_current(int form) {
  if (forms::load_definition(form) != 1) {
    screen::show_message(screen::kMsgLoadError);
    return false;
  }
  forms::FormEntry& entry = forms::form_entry(form);
  if (entry.current_copy != entry.first_copy && forms::switch_copy(form, entry.first_copy) != 1)
    return false;
  forms::make_resident(form);
  return true;
}

// Lines whose amount priming floors: a negative amount becomes 0 and its marker
// "LOSS"; a positive amount never keeps a marker of an earlier priming.
void mark_loss(const RecordFields& p, int amount, int marker) {
  if (p.money(amount) < 0) {
    p.set_money(amount, 0);
    p.set_text(marker, "LOSS");
  } else if (p.money(amount) > 0) {
    p.set_text(marker, "    ");
  }
}

void finish_pa40(const PrimeTotals& t) {
  const RecordFields p(kPA40, forms::records_state().pa40_record);
  if (p.ch(16) == '4' || p.ch(16) == '5') p.set_ch(16, '1');
  p.set_money(47, t.pa_withheld);
  const uint8_t* state = p.at(11);
  if (upper(state[0]) == 'P' && upper(state[1]) == 'A') {
    p.set_ch(19, 'X');
    p.set_ch(20, ' ');
    p.set_ch(23, ' ');
    p.set_money(26, money_sum(t.other_wages, t.pa_wages));
  } else {
    p.set_ch(19, ' ');
    p.set_ch(20, ' ');
    p.set_ch(23, 'X');
    p.set_money(26, t.pa_wages);
  }
  p.set_money(36, t.business_income);
  if (t.business_income < 0) {
    p.set_money(36, 0);
    p.set_text(35, "LOSS");
  } else {
    p.set_text(35, "    ");
  }
  mark_loss(p, 38, 37);
  mark_loss(p, 41, 40);
  mark_loss(p, 43, 42);
}

// The form current before priming, and every form's current copy: priming visits and
// adds copies, and the editor goes on with the copy it showed.
struct Remembered {
  int form = 0;
  uint8_t current_copy[forms::kFormCount] = {};
};

Remembered remember() {
  Remembered r;
  r.form = forms::records_state().current_form;
  for (int f = 1; f < forms::kFormCount; ++f) r.current_copy[f] = forms::form_entry(f).current_copy;
  return r;
}

void restore(const Remembered& r) {
  for (int f = 2; f < forms::kFormCount; ++f) {
    const int copy = r.current_copy[f];
    if (copy == 0 || f == r.form || forms::form_entry(f).current_copy == copy) continue;
    if (forms::load_definition(f) == 1) forms::switch_copy(f, copy);
  }
  forms::load_definition(r.form);
  if (r.form >= 1 && r.current_copy[r.form] != 0)
    forms::switch_copy(r.form, r.current_copy[r.form]);
}

// Writes the file's fields into the return, then the totals. False when a
// definition or a copy could not be had (the message has been shown).
bool apply_federal_return(const FederalReturn& f, const uint8_t* bytes) {
  if (f.has_name) screen::copy_text(forms::work_file_state().TaxpayerName, f.taxpayer, kNameLength);
  for (const PrimeStep& step : f.steps) {
    if (!select_step_copy(PrimeMap[step.row], step.copy)) return false;
    apply_step(step, bytes, forms::records_state().current_record);
  }
  finish_pa40(f.totals);
  return place_expense_categories(f.totals) == 1;
}

void redraw_editor_key_bar() {
  // Help Save Prime Recalc Menu Supp Print Forms Ovride Return.
  static constexpr uint8_t kEditorLabels[10] = {1, 5, 22, 8, 9, 7, 21, 6, 10, 4};
  screen::set_key_bar(kEditorLabels);
  screen::draw_key_bar();
}

int prime_federal_file(bool& changed) {
  changed = false;
  char path[96];
  screen::join_path(path, config::options_state().options.FederalDataDir,
                    forms::work_file_state().ReturnName, ".R91");
  auto& disk = platform::machine().disk;
  const int handle = disk.open(path, platform::OpenMode::read);
  if (handle < 0) {
    screen::show_message(screen::kMsgDiskError);
    return 0;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  int got;
  while ((got = disk.read(handle, buffer, sizeof buffer)) > 0 && bytes.size() <= kLargestFile)
    bytes.insert(bytes.end(), buffer, buffer + got);
  disk.close(handle);
  if (got < 0) {
    screen::show_message(screen::kMsgDiskError);
    return 0;
  }
  if (bytes.size() > kLargestFile) {
    screen::show_message(screen::kMsgLoadError);
    return 0;
  }
  return prime_records(bytes.data(), bytes.size(), changed);
}

}  // namespace

int find_prime_row(int federal_form, int federal_field) {
  for (int row = 0; PrimeMap[row].federal_form < kEndForm; ++row) {
    const PrimeRow& r = PrimeMap[row];
    if (r.federal_form > federal_form) return -1;
    if (r.federal_form == federal_form && r.federal_field == federal_field) return row;
  }
  return -1;
}

int prime_records(const uint8_t* bytes, size_t size, bool& changed) {
  changed = false;
  if (forms::copies_state().CopyTable[0].form != kPA40) {
    screen::show_message(screen::kMsgNoReturn);
    return 0;
  }
  FederalReturn federal;
  int refusal =
      size > kLargestFile ? screen::kMsgLoadError : read_federal_return(bytes, size, federal);
  if (refusal == 0) refusal = check_copies(federal);
  if (refusal != 0) {
    screen::show_message(refusal);
    return 0;
  }

  const Remembered before = remember();
  changed = true;
  forms::records_state().ReturnSaved = 0;
  const bool primed = apply_federal_return(federal, bytes);
  if (primed) recalculate_return();
  restore(before);
  return primed ? 1 : 0;
}

int prime_from_federal() {
  bool changed = false;
  return prime_federal_file(changed);
}

int prime_command() {
  auto& list = returns::return_list_state();
  auto& frame = forms::work_file_state();
  list.ReturnListStale = true;
  char previous_name[sizeof frame.ReturnName];
  std::memcpy(previous_name, frame.ReturnName, sizeof previous_name);

  int result = 27;
  if (returns::choose_returns(config::options_state().options.FederalDataDir, ".R91", 'M',
                              list.Marks) == 1) {
    int entry = -1;
    for (int i = 0; i < list.ReturnListCount && i < returns::kMaxListed; ++i) {
      if (list.Marks[i] == '+') {
        entry = i;
        break;
      }
    }
    if (entry >= 0) {
      screen::copy_text(frame.ReturnName, list.ReturnList[entry].name, 8);
      for (int n = static_cast<int>(std::strlen(frame.ReturnName)); n < 8; ++n)
        frame.ReturnName[n] = ' ';
      frame.ReturnName[8] = 0;
      bool changed = false;
      if (prime_federal_file(changed) == 1) result = 1;
      // A refused file changed nothing, so the return keeps its own name too.
      if (result != 1 && !changed)
        std::memcpy(frame.ReturnName, previous_name, sizeof previous_name);
    }
  }
  redraw_editor_key_bar();
  return result;
}

int place_expense_categories(const PrimeTotals& t) {
  if (!any_category(t)) return 1;
  const Money insurance_and_license = money_sum(t.insurance, t.license);
  const bool has_ue = forms::form_entry(kScheduleUE).copy_count > 0;
  if (has_ue || t.tuition > 0 || t.books > 0) {
    if (!has_ue && forms::add_form(kScheduleUE) == 0) return 0;
    if (!make_first_copy_current(kScheduleUE)) return 0;
    const RecordFields ue(kScheduleUE, forms::records_state().FormRecordBuffer);
    ue.set_money(6, t.union_dues);
    ue.set_money(7, t.work_clothes);
    ue.set_money(8, t.tools);
    ue.set_money(9, insurance_and_license);
    ue.set_ch(42, 'Y');
    ue.set_ch(43, 'N');
    ue.set_ch(44, 'N');
    ue.set_money(47, t.tuition);
    ue.set_money(48, t.books);
    return 1;
  }
  // The categories a Schedule UE2 already holds are the user's: they stay.
  if (forms::form_entry(kScheduleUE2).copy_count > 0) return 1;
  if (forms::add_form(kScheduleUE2) == 0) return 0;
  if (!make_first_copy_current(kScheduleUE2)) return 0;
  const RecordFields ue2(kScheduleUE2, forms::records_state().FormRecordBuffer);
  ue2.set_ch(0, '1');
  ue2.set_money(6, t.union_dues);
  ue2.set_money(7, t.work_clothes);
  ue2.set_money(8, t.tools);
  ue2.set_money(9, insurance_and_license);
  // The lists show the new copy under the taxpayer's name.
  forms::CopyRecord& copy =
      forms::copies_state().CopyTable[forms::form_entry(kScheduleUE2).first_copy];
  const uint8_t* name = RecordFields(kPA40, forms::records_state().pa40_record).at(0);
  int i = 0;
  for (; i < 20 && name[i] != 0; ++i) copy.description[i] = static_cast<char>(name[i]);
  for (; i < 20; ++i) copy.description[i] = ' ';
  copy.description[20] = 0;
  return 1;
}

}  // namespace compute
