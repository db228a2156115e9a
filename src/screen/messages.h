#pragma once
// Numbered messages and progress texts on row 24, the yes/no question, the fatal stop.
namespace screen {

// Text of message n with its class digit first; null for 8, 38 and out of range.
const char* message_text(int n);
void show_message(int n);
void show_progress(const char* text);
void clear_message_line();
int ask_yes_no(const char* question);
[[noreturn]] void fatal_stop(int n);

}  // namespace screen
