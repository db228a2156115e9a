/*
 * Bundles screen functions as callbacks for the recalculation during a load.
 */
#include "dialogs/recalculation_notice.h"

#include "screen/messages.h"

namespace dialogs {

compute::RecalculationNotice recalculation_notice() {
  // Filled by position: keep the order RecalculationNotice declares.
  return {screen::show_recalculating, screen::clear_recalculating, screen::show_message};
}

}  // namespace dialogs
