#pragma once
// The names a tax form's source gives the form and its fields ("form 1 name=Pa40",
// "field 45 $ name=TotalTaxableIncome"), and the C++ header of field numbers the
// build makes of them for the computations. The names are not stored in the .S91
// files.
#include <string>
#include <vector>

#include "s91/diagnostics.h"
#include "s91/model.h"

namespace s91 {

// A capital letter, then letters and digits: "TotalTaxableIncome", "Line1a".
bool is_cap_word(const std::string& name);

// Refuses a field name given twice within a form, named fields in a form without a
// name, two forms whose names give the same header file, and two fields of
// different forms with the same constant ("ScheduleD" + "ContinuationGain1" and
// "ScheduleDContinuation" + "Gain1").
void check_field_names(const std::vector<const Definition*>& defs, Diagnostics& diags);

// The header's file name: the form's name in lower case with "_" between words,
// "Pa40" -> "pa40.h", "ScheduleUe2" -> "schedule_ue2.h", "SPWorksheet" ->
// "sp_worksheet.h".
std::string field_header_file(const Definition& def);

// "inline constexpr int kPa40TotalTaxableIncome = 45;" for every named field, in
// namespace fields.
std::string field_header(const Definition& def);

// The names the screen files give their screens ("page 8 name=ReturnList"), and the
// one C++ header of page numbers the build makes of them for the program: the names
// are not stored in the .S91 files either. A screen several files hold (the key help,
// the yes/no question) has one name and the same number in each.

// Refuses a name given to two screens of one file, and a name that two files give to
// different page numbers.
void check_page_names(const std::vector<const Definition*>& defs, Diagnostics& diags);

// "inline constexpr int kReturnListPage = 8;" for every named screen, in namespace
// pages, with the files that hold it (none when no screen is named).
std::string page_header(const std::vector<const Definition*>& defs);

}  // namespace s91
