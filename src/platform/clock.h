#pragma once
// Date and time of day as the program shows them.
#include <string>

namespace platform {

class Clock {
 public:
  // "MM/DD/YY" and "HH:MM:SS". A fixed clock (headless runs) returns what was set.
  void date_text(char out[9]) const;
  void time_text(char out[9]) const;

  void set_fixed(bool fixed) { fixed_ = fixed; }
  bool fixed() const { return fixed_; }
  // Both take the texts in the formats above (two digits, separator, two digits,
  // separator, two digits) and make the clock fixed; false, with nothing changed,
  // for any other text.
  bool set_date(const std::string& mm_dd_yy);
  bool set_time(const std::string& hh_mm_ss);

 private:
  bool fixed_ = false;
  char date_[9] = "01/02/92";
  char time_[9] = "09:30:00";
};

}  // namespace platform
