#include "s91/words.h"

#include <array>

namespace s91 {

namespace {

constexpr std::array<std::string_view, 49> kWords{{
    "==>",
    "line",
    "from",
    "the",
    "tax",
    "Form",
    "you",
    "able",
    "Add",
    "income",
    "amount",
    "instruction",
    "tion",
    "in",
    "Subtract",
    "Total",
    "nter",
    "loss",
    "redit",
    "pouse",
    "employ",
    "child",
    "Amount",
    "ent",
    "Schedule",
    "heck",
    "en",
    "ed",
    "Orlith Software",
    "are",
    "all",
    "total",
    "er",
    "on",
    "or",
    "of",
    "is",
    "and",
    "re",
    "PART",
    "es",
    "through",
    "",
    "",
    "ate",
    "age",
    "to",
    "ecurity",
    "with",
}};

constexpr int kRepeatMinimum = 4;    // "<", count, byte pays off from four bytes on
constexpr int kRepeatMaximum = 254;  // a count byte is never FFh

}  // namespace

std::string_view word_of(unsigned char code) {
  if (code < kFirstWordCode || code > kLastWordCode) return {};
  return kWords[code - kFirstWordCode];
}

int code_of_word(std::string_view word) {
  if (word.empty()) return -1;
  for (size_t i = 0; i < kWords.size(); ++i)
    if (kWords[i] == word) return static_cast<int>(kFirstWordCode + i);
  return -1;
}

bool is_word_code(unsigned char byte) {
  return !word_of(byte).empty();
}

std::string pack_text(std::string_view plain, bool repeats, bool words) {
  std::string out;
  size_t i = 0;
  while (i < plain.size()) {
    if (repeats) {
      size_t run = 1;
      while (i + run < plain.size() && plain[i + run] == plain[i] && run < kRepeatMaximum) ++run;
      if (run >= kRepeatMinimum) {
        out += '<';
        out += static_cast<char>(run);
        out += plain[i];
        i += run;
        continue;
      }
    }
    if (words) {
      size_t best = 0;
      int best_code = -1;
      for (size_t k = 0; k < kWords.size(); ++k) {
        std::string_view w = kWords[k];
        if (!w.empty() && w.size() > best && plain.substr(i, w.size()) == w) {
          best = w.size();
          best_code = static_cast<int>(kFirstWordCode + k);
        }
      }
      if (best_code >= 0) {
        out += static_cast<char>(best_code);
        i += best;
        continue;
      }
    }
    out += plain[i++];
  }
  return out;
}

}  // namespace s91
