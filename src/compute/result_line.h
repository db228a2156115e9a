#pragma once
// The texts of the result line under every page of the form editor, from the PA-40's
// summary values; the editor draws them on row 24.
#include <cstdint>

#include "forms/definitions/page.h"

namespace compute {

struct ResultLineText {
  // The tax, 10 characters as the form shows an amount.
  char tax[forms::kFieldBufferSize] = {};
  // "  OVERPAID = " when there is an overpayment, else "  BALANCE DUE = ".
  const char* balance_label = "";
  // The overpayment or the balance due, 10 characters.
  char balance[forms::kFieldBufferSize] = {};
};

// The result line of the PA-40 record `pa40`: the tax (summary value 7), then the
// overpayment (3) when it is above 0, else the balance due (1).
ResultLineText result_line_text(const uint8_t* pa40);

}  // namespace compute
