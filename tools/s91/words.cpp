#include "s91/words.h"

#include "forms/definitions/word_table.h"

namespace s91 {

namespace {

// The program's own word table is the one source: the compiler packs with exactly the
// words the page drawing expands. Codes A9h and AAh stand for themselves.
std::string_view table_word(size_t index) {
  const unsigned char code = static_cast<unsigned char>(kFirstWordCode + index);
  if (code == 0xA9 || code == 0xAA) return {};
  return forms::WordTable[index];
}

constexpr size_t kWordCount = forms::kWordCount;

constexpr int kRepeatMinimum = 4;    // "<", count, byte pays off from four bytes on
constexpr int kRepeatMaximum = 254;  // a count byte is never FFh

}  // namespace

std::string_view word_of(unsigned char code) {
  if (code < kFirstWordCode || code > kLastWordCode) return {};
  return table_word(code - kFirstWordCode);
}

int code_of_word(std::string_view word) {
  if (word.empty()) return -1;
  for (size_t i = 0; i < kWordCount; ++i)
    if (table_word(i) == word) return static_cast<int>(kFirstWordCode + i);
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
      for (size_t k = 0; k < kWordCount; ++k) {
        std::string_view w = table_word(k);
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
