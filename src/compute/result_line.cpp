/*
 * Draws the tax and then either the overpayment or the balance due on row 24, taking the PA-40
 * record as it stands, so the amounts are only as current as its last computation.
 */
#include "compute/result_line.h"

#include "compute/pa40.h"
#include "forms/definitions/page.h"
#include "forms/records_state.h"
#include "screen/screen_state.h"
#include "screen/video.h"

namespace compute {

void show_result_line() {
  const uint8_t* pa40 = forms::records_state().pa40_record;
  screen::screen_state().CurrentAttr = screen::screen_state().attrs.MessageAttr;
  screen::clear_window(24, 1, 24, 53);
  char amount[forms::kFieldBufferSize];
  screen::put_text(24, 4, "TAX = ");
  screen::put_text(24, 15, forms::format_amount(pa40_summary_value(pa40, 7), amount, 10, 2));
  // An overpayment of zero takes the balance due branch. Each amount starts where its label ends:
  // 25 + 13 = 38 here, 25 + 16 = 41 below.
  Money overpaid = pa40_summary_value(pa40, 3);
  if (overpaid > 0) {
    screen::put_text(24, 25, "  OVERPAID = ");
    screen::put_text(24, 38, forms::format_amount(overpaid, amount, 10, 2));
  } else {
    screen::put_text(24, 25, "  BALANCE DUE = ");
    screen::put_text(24, 41, forms::format_amount(pa40_summary_value(pa40, 1), amount, 10, 2));
  }
}

}  // namespace compute
