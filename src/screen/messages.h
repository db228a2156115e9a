#pragma once
// Numbered messages and progress texts on row 24, the yes/no question, the fatal stop.
namespace screen {

constexpr int kMessageCount = 43;
// Messages 0..42, each text led by its class digit; null for 8 and 38.
extern const char* const MessageTable[kMessageCount];

// Text of message n with its class digit first; null for 8, 38 and out of range.
const char* message_text(int n);
void show_message(int n);
void show_progress(const char* text);
void clear_message_line();
// Asks on screen 6 of form 0: 1 for yes (Y, y, F9), 0 for anything else.
int ask_yes_no(const char* question);
// Shows message n and ends the run with status 8; once the terminal is given back, the
// data files that could not be read (the disk's record) are named on standard error.
[[noreturn]] void fatal_stop(int n);

}  // namespace screen
