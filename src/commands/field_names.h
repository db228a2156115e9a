#pragma once
// The generated names of the tax forms and their fields (fields/*.h), by number.
#include <string>

namespace commands {

// "Pa40", "ScheduleA" ... for forms 1 to 11; null for any other number.
const char* form_name(int form);
// The form of that name, or 0.
int form_of_name(const std::string& name);
// The name of field `field` of `form` ("" past its fields or for a field without one).
const char* field_name(int form, int field);
// The field of `form` with that name, or -1.
int field_of_name(int form, const std::string& name);

}  // namespace commands
