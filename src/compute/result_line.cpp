/*
 * Reads the overpayment once, so that the label and the amount beside it follow the same test;
 * exactly 0 takes the balance due side.
 */
#include "compute/result_line.h"

#include "compute/pa40.h"
#include "forms/definitions/page.h"

namespace compute {

ResultLineText result_line_text(const uint8_t* pa40) {
  ResultLineText line;
  forms::format_amount(pa40_summary_value(pa40, 7), line.tax, 10, 2);
  const Money overpaid = pa40_summary_value(pa40, 3);
  line.balance_label = overpaid > 0 ? "  OVERPAID = " : "  BALANCE DUE = ";
  forms::format_amount(overpaid > 0 ? overpaid : pa40_summary_value(pa40, 1), line.balance, 10, 2);
  return line;
}

}  // namespace compute
