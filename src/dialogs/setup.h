#pragma once
// The setup menu: the working directories and preferences, the screen colours and the
// free texts of the options, on the pages of PASCRN3.S91; and moving the work file
// into a new temporary directory.
#include <array>
#include <cstdint>
#include <vector>

#include "config/options.h"
#include "forms/definitions/descriptors.h"

namespace dialogs {

// Runs the setup menu until the user leaves it; afterwards PASCRN1.S91 is the screen
// file again and form 0 has been reloaded from it. Leaves form 0 current and the
// exit keys and function-key bar reset: a caller redraws and sets its own keys.
void setup_menu();
// The directories and preferences page (3): the three directories are kept in upper
// case, the return list is to be read again, the work file follows a new TempDir and
// WorkFileMode is derived again.
void setup_directories();
// After ReturnDir or TempDir changed: WorkFileMode is derived again and the held work
// file closed and, when the mode keeps it open, opened again.
void work_file_follows_directories();
// The colours page (4); the new colours take effect at the next redraw.
void setup_colours();
// The free texts page (5).
void setup_texts();
// Moves the work file (when this run has one) into the directory TempDir names and
// makes WorkFilePath name it there; the new file's handle becomes WorkFileHandle.
// Returns 1, or 0 when the new file could not be made or filled: message 19 has then
// been shown and the old work file and WorkFilePath stay in use, so no copy is lost.
int move_work_file();

// Makes `name` the screen file and loads form 0 from it afresh. Returns 1, or 0 when
// it could not be read or lacks screens the code needs (PASCRN1.S91 without them is a
// fatal stop).
int load_screen_file(const char* name);

// One option a field of a setup page edits: a NUL-ended text of `size` bytes with
// its NUL, or (size 1) a single flag character.
struct OptionSlot {
  char* target;
  int size;
};
// The slot of one setting of the options, by name: the config room's edit path for
// the setup pages.
inline OptionSlot setting_slot(config::Setting setting) {
  const config::SettingStorage storage = config::setting_storage(setting);
  return {storage.text, storage.size};
}

// Binds the fields of page `page` of the loaded form 0, in order, to the options in
// `slots`, for as long as it lives. The fields edit copies big enough for any field
// the screen file may define, so a screen field wider than its option can never
// write past it; store() puts the edited values into the options, cut to their room.
// Fields of the page beyond the slots edit scratch copies. The destructor gives
// every field back the storage it had before.
class PageBinding {
 public:
  PageBinding(int page, const OptionSlot* slots, int count);
  ~PageBinding();
  PageBinding(const PageBinding&) = delete;
  PageBinding& operator=(const PageBinding&) = delete;
  void store() const;

 private:
  struct Bound {
    int field;
    forms::Binding previous;
    OptionSlot slot;  // target null for a field beyond the slots
  };
  std::vector<Bound> bound_;
  // A field is at most 127 characters wide; its value and NUL always fit.
  std::vector<std::array<uint8_t, 256>> copies_;
};

}  // namespace dialogs
