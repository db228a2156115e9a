/*
 * Gives the date and time as eight-character texts, taken from the host's local time or from two
 * stored texts. Both readers fall back to the stored text when the clock is fixed or the local
 * time cannot be had. Setting either text fixes the whole clock, so the other one then stands
 * still at its stored value too.
 */
#include "platform/clock.h"

#include <cstring>
#include <ctime>

namespace platform {

namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// "dd?dd?dd" with the given separator.
bool well_formed(const std::string& text, char separator) {
  // The length is tested first, so the indexes stay in range. Only the shape counts: "99/99/99"
  // passes.
  return text.size() == 8 && digit(text[0]) && digit(text[1]) && text[2] == separator &&
         digit(text[3]) && digit(text[4]) && text[5] == separator && digit(text[6]) &&
         digit(text[7]);
}

bool now(struct tm& local) {
  const time_t t = std::time(nullptr);
  return localtime_r(&t, &local) != nullptr;
}

void put_two_digits(char* out, int value) {
  const int v = value < 0 ? 0 : value % 100;
  out[0] = static_cast<char>('0' + v / 10);
  out[1] = static_cast<char>('0' + v % 10);
}

void two_digit_fields(char out[9], int a, int b, int c, char separator) {
  put_two_digits(out, a);
  out[2] = separator;
  put_two_digits(out + 3, b);
  out[5] = separator;
  put_two_digits(out + 6, c);
  out[8] = '\0';
}

}  // namespace

void Clock::date_text(char out[9]) const {
  struct tm local {};
  if (fixed_ || !now(local)) {
    std::memcpy(out, date_, 9);
    return;
  }
  // tm_mon counts from 0 and tm_year from 1900, so January 2024 (0 and 124) gives "01" and "24".
  two_digit_fields(out, local.tm_mon + 1, local.tm_mday, local.tm_year % 100, '/');
}

void Clock::time_text(char out[9]) const {
  struct tm local {};
  if (fixed_ || !now(local)) {
    std::memcpy(out, time_, 9);
    return;
  }
  two_digit_fields(out, local.tm_hour, local.tm_min, local.tm_sec, ':');
}

bool Clock::set_date(const std::string& mm_dd_yy) {
  if (!well_formed(mm_dd_yy, '/')) return false;
  // Nine bytes take the closing zero along with the eight characters.
  std::memcpy(date_, mm_dd_yy.c_str(), 9);
  fixed_ = true;
  return true;
}

bool Clock::set_time(const std::string& hh_mm_ss) {
  if (!well_formed(hh_mm_ss, ':')) return false;
  std::memcpy(time_, hh_mm_ss.c_str(), 9);
  fixed_ = true;
  return true;
}

}  // namespace platform
