#pragma once
// How printing a copy, or a whole run, ended.

namespace print {

enum class RunResult {
  printed,  // every page went out
  stopped,  // the user pressed Esc, or left the forms choice
  failed,   // a print file was missing, or the output could not be created or written
};

}  // namespace print
