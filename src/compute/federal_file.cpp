#include "compute/federal_file.h"

#include "compute/arithmetic.h"
#include "compute/results_state.h"
#include "config/options.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "screen/text.h"

namespace compute {

using forms::kPA40;
using forms::kScheduleUE;
using forms::kScheduleUE2;
using P = PrimeAction;

namespace {

// Record framing: a length word counting the whole record, 3 to 258 bytes.
constexpr int kShortestRecord = 3;
constexpr int kLongestRecord = 258;
constexpr int kHeaderPayload = 38;  // date (8), time (5), taxpayer name (25)
constexpr int kNameAt = 13;
constexpr int kCopyPayload = 2;   // federal form, copy number
constexpr int kFieldPayload = 4;  // field index (2), type byte, link byte
// Blocks that follow an "S" record, and an "I" or "B" record, outside its length.
constexpr size_t kEndBlock = 4770;
constexpr size_t kSkippedBlock = 3960;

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

// Adds `v` to `total`; false when the sum is beyond what a 32-bit amount holds.
bool add_amount(Money& total, int64_t v) {
  const int64_t sum = total + v;
  if (sum < INT32_MIN || sum > INT32_MAX) return false;
  total = static_cast<Money>(sum);
  return true;
}

int copy_limit(int form) {
  const int limit = forms::form_entry(form).max_copies;
  return limit < 1 ? 1 : limit;
}

}  // namespace

bool any_expense_category(const PrimeTotals& t) {
  for (const Category& c : kCategories)
    if (t.*c.total != 0) return true;
  return false;
}

FederalStatus read_federal_return(const uint8_t* bytes, size_t size, FederalReturn& out) {
  size_t at = 0;
  bool in_copy = false;
  int federal_form = 0, federal_copy = 0;
  char state_code[2] = {};
  char category[kFederalNameLength + 1] = {};
  int last_form = -1, last_field = -1;  // the field the copy's last step wrote
  Money run_total = 0;                  // what that field holds after the step

  while (size - at >= 2) {
    const int length = bytes[at] | bytes[at + 1] << 8;
    if (length < kShortestRecord || length > kLongestRecord ||
        size - at < static_cast<size_t>(length))
      return FederalStatus::malformed;
    const uint8_t type = bytes[at + 2];
    const uint8_t* payload = bytes + at + 3;
    const int payload_length = length - 3;
    const size_t payload_at = at + 3;
    at += static_cast<size_t>(length);

    switch (type) {
      case 'H':
        if (payload_length < kHeaderPayload) return FederalStatus::malformed;
        screen::copy_text(out.taxpayer, reinterpret_cast<const char*>(payload + kNameAt),
                          kFederalNameLength);
        out.has_name = true;
        break;
      case 'S':
        if (size - at < kEndBlock) return FederalStatus::malformed;
        at += kEndBlock;
        break;
      case 'I':
      case 'B':
        if (size - at < kSkippedBlock) return FederalStatus::malformed;
        at += kSkippedBlock;
        break;
      case 'F':
        if (payload_length < kCopyPayload) return FederalStatus::malformed;
        federal_form = static_cast<int8_t>(payload[0]);
        federal_copy = static_cast<int8_t>(payload[1]);
        in_copy = true;
        // A copy's wages and tax belong to the state it names itself, never to the
        // state of the statement before it.
        state_code[0] = state_code[1] = 0;
        last_form = last_field = -1;
        break;
      default: {
        if (payload_length < kFieldPayload || !in_copy) return FederalStatus::malformed;
        const int row = find_prime_row(federal_form, payload[0] | payload[1] << 8);
        if (row < 0) break;
        const PrimeRow& r = PrimeMap[row];
        const uint8_t* value = payload + kFieldPayload;
        const int value_length = payload_length - kFieldPayload;
        if (value_length < value_needed(r.action)) return FederalStatus::malformed;
        PrimeTotals& t = out.totals;
        switch (r.action) {
          case P::business:
            if (!add_amount(t.business_income, forms::get_i32(value)))
              return FederalStatus::malformed;
            break;
          case P::category_name:
            screen::copy_text(
                category, reinterpret_cast<const char*>(value),
                value_length < kFederalNameLength ? value_length : kFederalNameLength);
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
            if (!add_amount(pennsylvania_code(state_code) ? t.pa_wages : t.other_wages,
                            forms::get_i32(value)))
              return FederalStatus::malformed;
            // The PA-40 may take both together.
            if (Money both = t.pa_wages; !add_amount(both, t.other_wages))
              return FederalStatus::malformed;
            break;
          case P::withheld:
            if (pennsylvania_code(state_code) && !add_amount(t.pa_withheld, forms::get_i32(value)))
              return FederalStatus::malformed;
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
            // A sum its field cannot hold is refused, never wrapped into another number.
            if (r.action == P::amount || r.action == P::number) {
              const Money v = r.action == P::amount ? forms::get_i32(value) : forms::get_i16(value);
              if (!step.adds) run_total = 0;
              if (!add_amount(run_total, v)) return FederalStatus::malformed;
              if (r.action == P::number && (run_total < INT16_MIN || run_total > INT16_MAX))
                return FederalStatus::malformed;
            }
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
  if (Money both = out.totals.insurance; !add_amount(both, out.totals.license))
    return FederalStatus::malformed;
  return FederalStatus::ok;
}

FederalStatus check_federal_copies(FederalReturn& f) {
  int count[forms::kFormCount] = {};
  for (int form = 1; form < forms::kFormCount; ++form)
    count[form] = forms::form_entry(form).copy_count;
  int added = 0;
  auto add = [&](int form) {
    FederalStatus status = FederalStatus::ok;
    if (count[form] >= copy_limit(form))
      status = FederalStatus::form_full;
    else if (forms::can_attach(form) != 0)
      status = FederalStatus::cannot_attach;
    if (status != FederalStatus::ok) {
      f.refused_form = form;
      return status;
    }
    ++count[form];
    ++added;
    return status;
  };
  std::vector<PrimeStep> kept;
  int highest_skipped[forms::kFormCount] = {};
  for (const PrimeStep& step : f.steps) {
    const int form = PrimeMap[step.row].state_form;
    if (form != kPA40 && count[form] < step.copy) {
      if (count[form] >= copy_limit(form)) {
        // The form holds no more copies: this one is left out.
        if (step.copy > highest_skipped[form]) highest_skipped[form] = step.copy;
        continue;
      }
      if (const FederalStatus refusal = add(form); refusal != FederalStatus::ok) return refusal;
    }
    kept.push_back(step);
  }
  f.steps.swap(kept);
  for (int form = 1; form < forms::kFormCount; ++form)
    f.skipped_copies[form] =
        highest_skipped[form] > count[form] ? highest_skipped[form] - count[form] : 0;
  const PrimeTotals& t = f.totals;
  if (any_expense_category(t)) {
    if (count[kScheduleUE] > 0 || t.tuition > 0 || t.books > 0) {
      if (count[kScheduleUE] == 0)
        if (const FederalStatus refusal = add(kScheduleUE); refusal != FederalStatus::ok)
          return refusal;
    } else if (count[kScheduleUE2] == 0) {
      if (const FederalStatus refusal = add(kScheduleUE2); refusal != FederalStatus::ok)
        return refusal;
    }
  }
  if (forms::last_copy_index() + added >= forms::kMaxCopies) return FederalStatus::copy_table_full;
  return FederalStatus::ok;
}

FederalStatus load_federal_file(std::vector<uint8_t>& bytes) {
  bytes.clear();
  char path[96];
  screen::join_path(path, config::federal_data_dir(), forms::return_name(), ".R91");
  auto& disk = platform::machine().disk;
  const int handle = disk.open(path, platform::OpenMode::read);
  if (handle < 0) return FederalStatus::unreadable;
  uint8_t buffer[4096];
  int got;
  while ((got = disk.read(handle, buffer, sizeof buffer)) > 0 &&
         bytes.size() <= kLargestFederalFile)
    bytes.insert(bytes.end(), buffer, buffer + got);
  disk.close(handle);
  if (got < 0) return FederalStatus::unreadable;
  if (bytes.size() > kLargestFederalFile) return FederalStatus::too_large;
  return FederalStatus::ok;
}

}  // namespace compute
