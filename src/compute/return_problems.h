#pragma once
// The problems of the open return a filer must fix before mailing it: facts of the
// return only (a missing name, a date that is none, a schedule attached with nothing
// on it), never a tax rule the program does not compute. Drawing nothing, it serves
// the command line's check and any screen that lists them.
#include <string>
#include <vector>

namespace compute {

struct ReturnProblem {
  int copy = 0;      // CopyTable index
  int form = 0;      // 1 to 11
  int ordinal = 0;   // the copy's number among its form's copies, from 1
  int field = 0;     // the field to fix
  std::string line;  // the field's line label on the form ("" when it has none)
  std::string text;  // what is wrong, one line
};

// Every problem of the open return, copy by copy in CopyTable order; a copy attached
// to a line that carries nothing gives the problem of that line of its parent, after
// its own. Copies are made current on the way; the PA-40 is current
// again afterwards.
std::vector<ReturnProblem> find_return_problems();

}  // namespace compute
