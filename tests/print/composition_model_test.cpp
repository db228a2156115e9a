// Draft printing checked against a model of its own: random print files of texts,
// words, columns, repeats, field values, carriage returns, inserted codes and line
// ends, each printed by the program and by a plain reading of the format's rules.
#include <random>

#include "forms/definitions/page.h"
#include "print/print_fixture.h"

namespace print_test {
namespace {

// The format's rules for Draft lines, over a 199-position line.
class DraftModel {
 public:
  DraftModel() { clear(); }
  // A byte past the last position is dropped and the column stays at 199, so the bytes after it
  // are dropped too.
  void literal(char c) {
    if (column_ < 199) line_[column_] = c;
    if (column_ < 199) ++column_;
  }
  void text(const std::string& t) {
    for (size_t i = 0; i < t.size(); ++i)
      if (column_ + i < 199) line_[column_ + i] = t[i];
    column_ = std::min<size_t>(column_ + t.size(), 199);
  }
  // Columns count from 1 and leave out inserted code bytes: with 3 inserted, column 5 is index 7.
  // Column 0 with none inserted gives -1 and is held at 0.
  void go_to(int n) {
    const int c = static_cast<int>(inserted_) + n - 1;
    column_ = static_cast<size_t>(std::clamp(c, 0, 199));
  }
  // Code bytes push the rest of the line right instead of overwriting it, and the resize cuts off
  // what passes the end. They are counted in inserted_ so that go_to and line_end can allow for
  // them.
  void code(const std::string& bytes) {
    for (char b : bytes) {
      if (column_ >= 199) continue;
      line_.insert(line_.begin() + static_cast<std::ptrdiff_t>(column_), b);
      line_.resize(199);
      ++column_;
      ++inserted_;
    }
  }
  void line_end() {
    out_ += line_.substr(0, std::min<size_t>(80 + inserted_, 199)) + "\r\n";
    clear();
  }
  // Goes to index 0 even after codes were inserted, unlike go_to(1), which skips as many positions
  // as were inserted.
  void carriage_return() { column_ = 0; }
  const std::string& out() const { return out_; }

 private:
  void clear() {
    line_.assign(199, ' ');
    column_ = 0;
    inserted_ = 0;
  }
  std::string line_, out_;
  size_t column_ = 0, inserted_ = 0;
};

TEST_F(PrintTest, DraftLinesFollowTheFormatsRules) {
  const std::string code =
      "\x1B"
      "E!";
  set_code(11, code);  // opcode 229
  const int text_fields[] = {0, 1, 2, 10};
  const char* texts[] = {"JOHN", "SMITH", "123-45-6789", "HARRISBURG"};
  std::string values[4];
  // Stored as the editor stores them: blank-padded to the field's width.
  for (int i = 0; i < 4; ++i) {
    values[i] = texts[i];
    values[i].resize(forms::records_state().current_fields[text_fields[i]].width, ' ');
    set_pa40_text(text_fields[i], values[i].c_str());
  }
  // The fixed seed gives the same 200 files on each run, so a failing round can be repeated.
  std::mt19937 random(1991);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  for (int round = 0; round < 200; ++round) {
    PrintFile file;
    DraftModel model;
    file.section('1');
    const int steps = 10 + pick(60);
    for (int s = 0; s < steps; ++s) {
      switch (pick(9)) {
        case 0:
        case 1: {
          std::string t;
          for (int k = pick(12); k >= 0; --k) {
            char c = static_cast<char>(32 + pick(95));
            // A slash can begin an opcode, depending on the byte after it, so it cannot stand in
            // random literal text.
            if (c == '/') c = '|';
            t += c;
          }
          file.text(t);
          for (char c : t) model.literal(c);
          break;
        }
        case 2: {
          const uint8_t w = static_cast<uint8_t>(forms::kFirstWordCode + pick(forms::kWordCount));
          file.byte(w);
          model.text(forms::expand_word(w));
          break;
        }
        case 3: {
          const int n = pick(230);
          file.column(n);
          model.go_to(n);
          break;
        }
        case 4: {
          const char c = static_cast<char>('A' + pick(26));
          const int n = pick(40);
          file.repeat(c, n);
          // The count stands for one character more than its value, hence the <=.
          for (int k = 0; k <= n; ++k) model.literal(c);
          break;
        }
        case 5: {
          const int f = pick(4);
          file.field(text_fields[f]);
          model.text(values[f]);
          break;
        }
        case 6:
          file.op(229);
          model.code(code);
          break;
        case 7:
          file.op(220);
          model.carriage_return();
          break;
        default:
          file.line_end();
          model.line_end();
          break;
      }
    }
    put_print_file("PA40", file);
    // Text after the last line end is expected in neither output: the model adds a line only when
    // it is ended.
    ASSERT_EQ(print_copy(0), model.out()) << "round " << round;
  }
}

}  // namespace
}  // namespace print_test
