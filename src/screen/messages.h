#pragma once
// Numbered messages and progress texts on row 24, the fatal stop.
namespace screen {

constexpr int kMessageCount = 43;
// Messages 0..42, each text led by its class digit; null for 8 and 38.
extern const char* const MessageTable[kMessageCount];

// Text of message n with its class digit first; null for 8, 38 and out of range.
const char* message_text(int n);
void show_message(int n);
// Rings the console's bell.
void bell();
void show_progress(const char* text);
void clear_message_line();
[[noreturn]] void fatal_stop(int n);

}  // namespace screen
