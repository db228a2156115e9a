#pragma once
// The four-function calculator over the current page (screen 7 of form 0).
#include <cstdint>

namespace editor {

struct CalculatorResult {
  int transfer = 0;    // 1: the user chose Save R (F9); 0: NoSave or Esc
  int32_t result = 0;  // hundredths, passed through round_to_whole_dollars; 0 unless transfer
};

// Runs the calculator until Save R, NoSave or Esc. Form 0 is left selected: the caller
// selects its own form again before storing the result. The Num Lock state,
// RoundWholeDollars, the page-key flag and finish_key are as they were before.
CalculatorResult run_calculator();

}  // namespace editor
