/*
 * Turns the user's forms choice into a printout, walking a fixed form order and sending each
 * wanted copy to the print output. print_open_return is the outer call: it ends earlier output,
 * prepares the set-up bytes, runs print_run and then delivers or drops the result. The chosen
 * marks become CopySelected, while CopyPrinted records what is done, so a copy already put on
 * paper is passed over later. Both tables live in the shared PrintState, so runs cannot overlap.
 */
#include "print/print_run.h"

#include <cstring>

#include "config/options.h"
#include "forms/copies.h"
#include "forms/form_table.h"
#include "forms/work_file.h"
#include "pages/screen_pages.h"
#include "print/composition.h"
#include "print/output.h"
#include "print/print_state.h"
#include "print/statements.h"
#include "print/values.h"
#include "screen/keyboard.h"
#include "screen/text.h"
#include "screen/text_stream.h"

namespace print {

// The walk in print_run stops only at 255, so that value must stay last.
const uint8_t PrintOrder[13] = {1, 6, 8, 2, 3, 4, 5, 7, 254, 9, 11, 10, 255};

namespace {

PrintState& state() {
  return print::print_state();
}

constexpr uint8_t kStatementsEntry = 254;
constexpr uint8_t kEndOfOrder = 255;

// An index outside the table counts as not printed.
bool printed(int copy) {
  return copy >= 0 && copy < kPrintCopies && state().CopyPrinted[copy] == 'Y';
}

// Chooses the forms of the run into ListMarks; false when the user cancelled.
bool choose_forms(const ReturnFormsChoice& choice, int& last) {
  const char form_choice = config::options().FormChoice;
  last = choice.build_list != nullptr ? choice.build_list() : -1;
  // With last at -1 the copy loop in print_run never touches the null arrays; the run goes on with
  // no form selected, and the statements still get their turn.
  if (choice.marks == nullptr || choice.entries == nullptr) {
    last = -1;
    return true;
  }
  // A missing choose hook counts as Esc. Any choice other than "1" or "2" leaves the marks as
  // build_list set them.
  if (form_choice == '2') {
    const int key =
        choice.choose != nullptr ? choice.choose(pages::kPrintChoicePage) : screen::kKeyEsc;
    if (key == screen::kKeyEsc || key == screen::kKeyF10) return false;
  } else if (form_choice == '1') {
    for (int i = 0; i <= last && i < kPrintCopies; ++i) choice.marks[i] = '+';
  }
  return true;
}

}  // namespace

bool form_copy_wanted(int form) {
  PrintState& s = state();
  // FormClass is set even when the answer is false, so this is more than a query: print_run calls
  // it before each print_form_copy.
  s.FormClass = form == forms::kPA40 ? 'X' : form == forms::kStatement ? 'Y' : 'N';
  const forms::FormEntry& entry = forms::form_entry(form);
  switch (form) {
    case forms::kScheduleA:
    case forms::kScheduleB:
    case forms::kScheduleD:
    case forms::kScheduleSP:
      return !printed(entry.first_copy);
    case forms::kScheduleG:
    case forms::kScheduleUE2:
      for (int n = 1; n <= entry.copy_count; ++n)
        if (!printed(forms::nth_copy(form, n))) return true;
      return false;
    default:
      return true;
  }
}

config::PrintSettings settings_for_run() {
  config::PrintSettings settings = config::print_settings();
  if (config::options().DataFileFlag == 'Y') {
    settings.PrintToFile = 'Y';
    settings.PrintMode = '2';
    settings.SubstituteMode = '2';
    settings.UnderlineFlag = 'N';
  }
  return settings;
}

RunResult print_run(const ReturnFormsChoice& choice, const PrintNotice& notice) {
  PrintState& s = state();
  const config::Options& o = config::options();
  s.settings = settings_for_run();
  // A data file is one copy; a count that is no digit 1..9 prints one copy.
  int copies = o.CopyCount >= '1' && o.CopyCount <= '9' ? o.CopyCount - '0' : 1;
  if (o.DataFileFlag == 'Y') copies = 1;
  // With CopyCount "3", "N" walks the whole order three times, while "Y" walks it once and prints
  // each copy three times in a row. Any other CollateCopies value leaves both counts at 1.
  const int set_repetitions = o.CollateCopies == 'N' ? copies : 1;
  const int form_repetitions = o.CollateCopies == 'Y' ? copies : 1;

  int last = -1;
  for (int set = 0; set < set_repetitions; ++set) {
    // The choice is made and the output opened once, so all sets share one output.
    if (set == 0) {
      if (notice.run_started != nullptr) notice.run_started();
      if (!choose_forms(choice, last)) return RunResult::stopped;
      if (open_print_output(s.settings, notice) != 1) return RunResult::failed;
    }
    // Without this reset a second set would find its copies marked "Y" and skip them.
    std::memset(s.CopyPrinted, ' ', sizeof s.CopyPrinted);
    std::memset(s.CopySelected, ' ', sizeof s.CopySelected);
    for (int i = 0; i <= last && i < kPrintCopies; ++i) {
      const int copy = choice.entries[i];
      if (copy < kPrintCopies) s.CopySelected[copy] = choice.marks[i];
    }
    build_name_lines();

    for (const uint8_t* f = PrintOrder; *f != kEndOfOrder; ++f) {
      // Every repetition of a copy (and of the statements) starts from the same
      // printed marks, so the pages a combined page pulls in are the same each time.
      char marks_before[kPrintCopies];
      if (*f == kStatementsEntry) {
        std::memcpy(marks_before, s.CopyPrinted, sizeof marks_before);
        for (int r = 0; r < form_repetitions; ++r) {
          if (r > 0) std::memcpy(s.CopyPrinted, marks_before, sizeof marks_before);
          print_statements();
          // print_statements gives no result here, so a failed output is noticed by asking for it.
          if (print_output_failed()) return RunResult::failed;
        }
        continue;
      }
      const int form = *f;
      const forms::FormEntry& entry = forms::form_entry(form);
      if (form > 200 || entry.copy_count == 0) continue;
      for (int ordinal = 1; ordinal <= entry.copy_count; ++ordinal) {
        const int copy = forms::nth_copy(form, ordinal);
        if (copy < 0 || copy >= kPrintCopies) continue;
        if (s.CopySelected[copy] != '+' || s.CopyPrinted[copy] == 'Y') continue;
        std::memcpy(marks_before, s.CopyPrinted, sizeof marks_before);
        for (int attempt = 0; attempt < form_repetitions; ++attempt) {
          if (attempt > 0) std::memcpy(s.CopyPrinted, marks_before, sizeof marks_before);
          // An unwanted copy prints nothing but is still marked "Y" below: once Schedule A's first
          // copy is printed, a selected second one ends this way.
          if (!form_copy_wanted(form)) continue;
          if (const RunResult r = print_form_copy(copy); r != RunResult::printed) return r;
        }
        // Set after the repetitions, because restoring marks_before would wipe it.
        s.CopyPrinted[copy] = 'Y';
      }
    }
  }
  return RunResult::printed;
}

RunResult print_open_return(const ReturnFormsChoice& choice, const PrintNotice& notice) {
  const char* name = forms::return_name();
  bool blank = true;
  for (int i = 0; i < 8; ++i) blank = blank && name[i] == ' ';
  // Must come before print_run, which builds the .LDT path from the return name.
  if (blank) forms::set_return_name("TAX");
  close_print_output();
  config::reset_run_flag4();
  build_setup_bytes();
  const RunResult result = print_run(choice, notice);
  // A run stopped or failed delivers nothing: the .LDT file stays as it was.
  const bool whole = result == RunResult::printed;
  // Only a whole run can turn into failed here; a stopped run also gets 0 from the close but keeps
  // its own result.
  if (close_print_output(whole) != 1 && whole) return RunResult::failed;
  return result;
}

}  // namespace print
