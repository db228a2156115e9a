// The calculator run on screen 7 of form 0 with queued keys.
#include "editor/calculator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/definitions/page.h"
#include "forms/records.h"
#include "input/line_editor.h"
#include "screen/keyboard.h"
#include "support/screen_test.h"

namespace editor {
namespace {

using namespace screen_test;
using enum screen::KeyCode;
using namespace forms;

constexpr int kMemoryRow = 10, kAccumulatorRow = 12, kEntryRow = 14, kColumn = 30;

// A console whose Num Lock follows the keypad switch, as the terminal's does.
class NumLockConsole : public FakeConsole {
 public:
  void set_numeric_keypad(bool on) override {
    ++switches;
    shift = static_cast<uint16_t>(on ? shift | 0x20 : shift & ~0x20);
  }
  int switches = 0;
};

class Calculator : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto machine = std::make_unique<platform::Machine>();
    auto fake = std::make_unique<NumLockConsole>();
    console = numlock = fake.get();
    machine->console = std::move(fake);
    platform::install_machine(std::move(machine));
    screen::init_video();

    build_screens({{0, 2, 2, false, 0, "help frame"},
                   {1, 1, 30, false, 0, "header"},
                   {7, 9, 30, false, 1, "Calculator"}});
    auto& entry = forms::form_table_state().entries[0];
    FieldDescriptor* f = forms::definition_state().screen_fields;
    const struct {
      int row, column;
      uint8_t type;
      int width;
    } fields[] = {{kMemoryRow, kColumn, kTypeZ | kFieldProtected, 10},
                  {kAccumulatorRow, kColumn, kTypeZ | kFieldProtected, 10},
                  {kEntryRow, kColumn, kTypeA, 10},
                  {kEntryRow, 42, kTypeB | kFieldProtected, 1}};
    for (int p = 0; p <= 7; ++p) entry.page_first_field[p] = 0;
    for (int i = 0; i < 4; ++i) {
      f[i].row = static_cast<uint8_t>(fields[i].row);
      f[i].column = static_cast<uint8_t>(fields[i].column);
      f[i].type = fields[i].type;
      f[i].width = static_cast<uint8_t>(fields[i].width);
    }
    for (int p = 8; p < kPageSlots; ++p) entry.page_first_field[p] = 4;
    entry.last_field = 3;
  }

  // Queues the keys of a text: characters, with "\n" for Enter.
  void keys(const std::string& text) {
    for (char c : text) console->keys.push_back(c == '\n' ? key(kKeyEnter) : ch(c));
  }
  // Runs `look` when the keys have run out, then gives the next keys (Save R).
  void then_look(std::function<void()> look, std::vector<uint16_t> next = {key(kKeyF9)}) {
    console->idle_actions.push_back([this, look, next] {
      look();
      console->keys.insert(console->keys.end(), next.begin(), next.end());
    });
  }
  CalculatorResult run(const std::string& text, uint16_t last = key(kKeyF9)) {
    keys(text);
    console->keys.push_back(last);
    return run_calculator();
  }

  NumLockConsole* numlock = nullptr;
};

TEST_F(Calculator, AddsAndTransfersTheResult) {
  std::string shown;
  keys("12.5+7.25\n");
  then_look([&] { shown = row_text(kAccumulatorRow, kColumn, kColumn + 9); });
  const CalculatorResult r = run_calculator();
  EXPECT_EQ(shown, "     19.75");
  EXPECT_EQ(r.transfer, 1);
  EXPECT_EQ(r.result, 1975);
}

TEST_F(Calculator, TheTransferIsRoundedOnlyAfterLeaving) {
  config::options_state().options.RoundWholeDollars = 'Y';
  char inside = 0;
  keys("12.5+7.25\n");
  then_look([&] { inside = config::options_state().options.RoundWholeDollars; });
  const CalculatorResult r = run_calculator();
  EXPECT_EQ(inside, 'N');
  EXPECT_EQ(r.result, 2000);
  EXPECT_EQ(config::options_state().options.RoundWholeDollars, 'Y');
}

TEST_F(Calculator, Sequences) {
  const struct {
    const char* keys;
    int32_t result;
  } cases[] = {
      {"10/3\n", 333},     // 3.33
      {"2/3\n", 67},       // 0.67: a half cent rounds up
      {"5\n/0\n", 500},    // division by zero is ignored
      {"3*2.5\n", 750},    //
      {"3*2.5=", 750},     // "=" is Enter
      {"20-7.5\n", 1250},  //
      {"-5\n", -500},      // negative results to the nearest cent too
      {"-10/3\n", -333},   //
      {"-2/3\n", -67},     //
      // Half a cent goes up, for negative results too (plus one half, then the
      // whole cents at or below).
      {"0.05*0.5\n", 3},     // 2.5 hundredths
      {"-0.05*0.5\n", -2},   // -2.5
      {"-0.05*0.7\n", -3},   // -3.5
      {"-0.05*0.9\n", -4},   // -4.5
      {"-0.05*0.3\n", -1},   // -1.5
      {"-0.05*0.62\n", -3},  // -3.1
      {"1+2+3\n", 600},      // each operator applies the one pending
      {"1+2+", 300},         // the transfer is the result after the last operator
      {"", 0},               // Save R before any operator
      {"   4\n", 400},       // blanks before the number
      {"4x\n", 400},         // the number stops at a character that is none
      {"abc\n", 0},          // no number: 0
      {"1e2\n", 10000},      // the standard conversion reads an exponent
  };
  for (const auto& c : cases) {
    const CalculatorResult r = run(c.keys);
    EXPECT_EQ(r.transfer, 1) << c.keys;
    EXPECT_EQ(r.result, c.result) << c.keys;
  }
}

TEST_F(Calculator, AResultBeyondTheLimitsIsRefused) {
  std::string message, shown;
  keys("999999+1\n");
  then_look([&] {
    message = row_text(24, 3, 41);
    shown = row_text(kAccumulatorRow, kColumn, kColumn + 9);
  });
  const CalculatorResult r = run_calculator();
  EXPECT_EQ(message, "Calculator result exceeds Quorva limits");
  EXPECT_EQ(shown, " 999999.00");
  EXPECT_EQ(r.result, 99999900);

  EXPECT_EQ(run("-99999.99\n").result, -9999999);  // the lowest value allowed
  EXPECT_EQ(run("-100000\n").result, 0);           // refused: stays 0
  EXPECT_EQ(run("99999999*99999999\n").result, 0);
  EXPECT_EQ(run("1e308*1e308\n").result, 0);
  EXPECT_EQ(run("nan\n").result, 0);
}

TEST_F(Calculator, MemoryKeys) {
  std::string memory, entry, cleared;
  // 5 into the memory (F5 empties the accumulator), recalled into the entry and added.
  keys("5\n");
  console->keys.push_back(key(kKeyF5));
  console->keys.push_back(key(kKeyF7));
  then_look(
      [&] {
        memory = row_text(kMemoryRow, kColumn, kColumn + 9);
        entry = row_text(kEntryRow, kColumn, kColumn + 9);
      },
      {ch('+'), key(kKeyF9)});
  EXPECT_EQ(run_calculator().result, 500);
  EXPECT_EQ(memory, "      5.00");
  EXPECT_EQ(entry, "      5.00");

  // F6 subtracts the accumulator; a negative memory is recalled with its sign; F3
  // clears the memory.
  keys("2\n");
  console->keys.push_back(key(kKeyF6));
  console->keys.push_back(key(kKeyF7));
  then_look(
      [&] {
        memory = row_text(kMemoryRow, kColumn, kColumn + 9);
        entry = row_text(kEntryRow, kColumn, kColumn + 9);
      },
      {ch('+'), key(kKeyF3)});  // F3
  then_look([&] { cleared = row_text(kMemoryRow, kColumn, kColumn + 9); });
  EXPECT_EQ(run_calculator().result, -200);
  EXPECT_EQ(memory, "     -2.00");
  EXPECT_EQ(entry, "     -2.00");
  EXPECT_EQ(cleared, "      0.00");
}

TEST_F(Calculator, MemoryStartsAtZeroEachTime) {
  keys("7\n");
  console->keys.push_back(key(kKeyF5));
  run("", key(kKeyF10));
  std::string memory;
  then_look([&] { memory = row_text(kMemoryRow, kColumn, kColumn + 9); });
  run_calculator();
  EXPECT_EQ(memory, "      0.00");
}

TEST_F(Calculator, ClearKeysLeaveTheTransferAlone) {
  // F4 clears the accumulator without changing what Save R transfers.
  keys("5\n");
  console->keys.push_back(key(kKeyF4));
  EXPECT_EQ(run("").result, 500);
  // F2 clears the entry before it is used.
  keys("12");
  console->keys.push_back(key(kKeyF2));  // F2
  EXPECT_EQ(run("\n").result, 0);
}

TEST_F(Calculator, NoSaveAndEscTransferNothing) {
  CalculatorResult r = run("12\n", key(kKeyF10));
  EXPECT_EQ(r.transfer, 0);
  EXPECT_EQ(r.result, 0);
  r = run("12\n", key(kKeyEsc));
  EXPECT_EQ(r.transfer, 0);
  // F8 has no label: the editor rings the bell and the calculator goes on.
  console->keys.push_back(key(kKeyF8));
  r = run("3\n");
  EXPECT_EQ(r.result, 300);
  EXPECT_EQ(console->bells, 1);
}

TEST_F(Calculator, NumLockIsOnInsideAndBackAfterwards) {
  uint16_t inside = 0;
  then_look([&] { inside = console->shift; });
  run_calculator();
  EXPECT_EQ(inside & 0x20, 0x20);
  EXPECT_EQ(console->shift & 0x20, 0);
  EXPECT_EQ(numlock->switches, 2);

  // Already on: left alone.
  console->shift = 0x20;
  run("", key(kKeyEsc));
  EXPECT_EQ(console->shift & 0x20, 0x20);
  EXPECT_EQ(numlock->switches, 2);
}

TEST_F(Calculator, ScreenKeysAndBox) {
  auto& a = screen::screen_state().attrs;
  a.HighlightTextAttr = 0x47;
  screen::screen_state().CurrentAttr = 0x70;
  screen::put_repeated(8, 1, 'x', 80);
  screen::put_repeated(20, 1, 'x', 80);
  screen::screen_state().keys.page_keys = true;
  screen::screen_state().keys.finish_key = 13;
  std::string bar, top, bottom, op;
  then_look([&] {
    bar = row_text(25);
    top = row_text(8, 26, 52);
    bottom = row_text(20, 26, 52);
    op = row_text(kEntryRow, 42, 42);
  });
  run_calculator();
  EXPECT_EQ(bar,
            "F1 Help F2C Ent.F3C Mem F4C All F5Mem + F6Mem - F7R Mem F8      F9Save RF0NoSave");
  EXPECT_EQ(top, "x" + std::string(25, ' ') + "x");
  EXPECT_EQ(bottom, "x" + std::string(25, ' ') + "x");
  EXPECT_EQ(attr_at(8, 27), 0x47);
  EXPECT_EQ(op, "+");
  // The dialog settings of the caller are as they were, the fields unbound again.
  EXPECT_TRUE(screen::screen_state().keys.page_keys);
  EXPECT_EQ(screen::screen_state().keys.finish_key, 13);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(forms::definition_state().screen_fields[i].storage, nullptr);
}

TEST_F(Calculator, PendingOperatorIsShown) {
  std::string op;
  keys("6*");
  then_look([&] { op = row_text(kEntryRow, 42, 42); });
  EXPECT_EQ(run_calculator().result, 600);
  EXPECT_EQ(op, "*");
}

TEST_F(Calculator, HelpRedrawsAndGoesOn) {
  std::string help;
  keys("4+");
  console->keys.push_back(key(kKeyF1));
  // Any key closes the help; the calculator goes on where it was.
  then_look([&] { help = row_text(3, 17, 48); },
            {key(kKeyEnter), ch('1'), key(kKeyEnter), key(kKeyF9)});
  EXPECT_EQ(run_calculator().result, 500);
  EXPECT_EQ(help, "Display function key HELP screen");
  EXPECT_EQ(row_text(9, 30, 39), "Calculator");
}

// The help screen goes away again: the page under the calculator and outside its box
// is back as it was, with the calculator drawn over it.
TEST_F(Calculator, HelpLeavesNothingBehind) {
  screen::screen_state().CurrentAttr = 0x17;
  for (int row = 2; row <= 23; ++row) screen::put_repeated(row, 1, 'x', 80);
  std::string in_help, beside_box, box;
  console->keys.push_back(key(kKeyF1));
  then_look([&] { in_help = row_text(3, 17, 48); }, {key(kKeyEnter)});  // the help closes
  then_look([&] {
    beside_box = row_text(2, 1, 80) + row_text(5, 1, 80) + row_text(12, 1, 26) + row_text(23);
    box = row_text(9, 30, 39);
  });
  EXPECT_EQ(run_calculator().transfer, 1);
  EXPECT_EQ(in_help, "Display function key HELP screen");
  EXPECT_EQ(beside_box, std::string(80 + 80 + 26 + 80, 'x'));
  EXPECT_EQ(box, "Calculator");
}

TEST_F(Calculator, AScreenWithoutTheFieldsDoesNotCrash) {
  auto& entry = forms::form_table_state().entries[0];
  for (int p = 0; p < kPageSlots; ++p) entry.page_first_field[p] = 0;
  entry.last_field = 0xFF;
  // Nothing to type into: the editor ends at once, as Esc.
  EXPECT_EQ(run_calculator().transfer, 0);
}

}  // namespace
}  // namespace editor
