#pragma once
// Numbered messages and progress texts on row 24, the fatal stop.
namespace screen {

// The numbered messages of MessageTable by name (8 and 38 have no text).
constexpr int kMsgProgramDisk = 0;
constexpr int kMsgInvalidTempDrive = 1;
constexpr int kMsgInvalidValue = 2;
constexpr int kMsgNoTempSpace = 3;
constexpr int kMsgNoMemory = 4;
constexpr int kMsgDiskFull = 5;
constexpr int kMsgInvalidFilename = 6;
constexpr int kMsgTempDriveNotReady = 7;
constexpr int kMsgCantDeleteMainForm = 9;
constexpr int kMsgDiskError = 10;
constexpr int kMsgCannotWrite = 11;
constexpr int kMsgNoReturn = 12;
constexpr int kMsgNoReturns = 13;
constexpr int kMsgPrinterNotReady = 14;
constexpr int kMsgNoSupport = 15;
constexpr int kMsgNoMoreForms = 16;
constexpr int kMsgNoFederalProgram = 17;
constexpr int kMsgHpControlCodes = 18;
constexpr int kMsgTempStorage = 19;
constexpr int kMsgTooDeep = 20;
constexpr int kMsgNotJoint = 21;
constexpr int kMsgMaxCopies = 22;
constexpr int kMsgStartNewReturn = 23;
constexpr int kMsgBadPath = 24;
constexpr int kMsgUseF6 = 25;
constexpr int kMsgMaxListed = 26;
constexpr int kMsgCannotAttach = 27;
constexpr int kMsgLoadError = 28;
constexpr int kMsgSupportPresent = 29;
constexpr int kMsgNotAvailable = 30;
constexpr int kMsgBadDate = 31;
constexpr int kMsgNoPrintDriver = 32;
constexpr int kMsgNoConvertMemory = 33;
constexpr int kMsgNoConversionProgram = 34;
constexpr int kMsgBefore91 = 35;
constexpr int kMsgBefore92 = 36;
constexpr int kMsgCantOpen = 37;
constexpr int kMsgCantCreate = 39;
constexpr int kMsgNoPrintFile = 40;
constexpr int kMsgNoLaserForms = 41;
constexpr int kMsgCalculatorLimits = 42;

constexpr int kMessageCount = 43;
// No message: a result that needs none to be shown (message 0 has a text).
constexpr int kNoMessage = -1;
// Messages 0..42, each text led by its class digit; null for 8 and 38.
extern const char* const MessageTable[kMessageCount];

// Text of message n with its class digit first; null for 8, 38 and out of range.
const char* message_text(int n);
void show_message(int n);
// Rings the console's bell.
void bell();
void show_progress(const char* text);
// A text of the program's own on row 24 (columns 3 to 53), shown as a message is:
// it stays until the next key.
void show_note(const char* text);
// Whether a message or note stands on row 24 until the next key.
bool message_shown();
// Row 24 is no message's any more (the screen is drawn anew over it): the next key
// leaves it as it is.
void forget_message();
// What stands on row 24 (a message put back after a redraw) is a message again: the
// next key clears it.
void keep_message_until_key();
void clear_message_line();
// "Re-calculating..." over columns 1 to 54 of row 24 in the message colour made
// bright, while the whole return is computed; clear_recalculating blanks those
// columns again.
void show_recalculating();
void clear_recalculating();
// Shows message n and ends the run with status 8; once the terminal is given back, the
// data files that could not be read (the disk's record) are named on standard error.
[[noreturn]] void fatal_stop(int n);

}  // namespace screen
