#pragma once
// What the screens show while the whole return is recalculated.
#include "compute/recalculate.h"

namespace dialogs {

// "Re-calculating..." on row 24 while it runs, then the message of what it could not
// do (a worksheet that could not be added), if any.
compute::RecalculationNotice recalculation_notice();

}  // namespace dialogs
