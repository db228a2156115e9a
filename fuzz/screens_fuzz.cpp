// Screen files as the program uses them. The input's first byte chooses the file it
// replaces (even: PASCRN1.S91, odd: PASCRN3.S91), the rest is that file's bytes; the
// other screen files are the shipped ones. A screen file the program would refuse
// (the fatal stop) ends the input there. Otherwise the program starts up on it (field
// 0 bound to the blank of unbound fields), and the main menu, F1 help, the save dialog
// and the setup pages (directories, colours, texts) are played with long texts typed
// into every field: nothing may be read or written outside a field's storage.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/options_state.h"
#include "dialogs/page_menus.h"
#include "dialogs/save_dialog.h"
#include "dialogs/setup.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "frame/frame.h"
#include "program_data.h"
#include "program_drive.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/video.h"

namespace {

using fuzz_program::play;

std::string shipped(const char* name) {
  std::string out;
  auto& disk = platform::machine().disk;
  const std::string path = std::string("C:\\PA91\\") + name;
  const int handle = disk.open(path.c_str(), platform::OpenMode::read);
  if (handle < 0) std::abort();
  char buffer[4096];
  for (int n; (n = disk.read(handle, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  disk.close(handle);
  return out;
}

// Whether the program would take the screen file: read as start-up reads it.
bool usable(const char* name) {
  reset_program_data();
  screen::init_video();
  config::options_state().StartDrive = 2;
  std::strcpy(config::options_state().ProgramDir, "C:\\PA91");
  forms::read_form_catalogue();
  forms::set_up_far_memory();
  std::strcpy(forms::definition_state().ScreenFile, name);
  forms::form_entry(0).copy_count = 0;
  return forms::load_definition(0) == 1 && forms::screens_complete();
}

const std::string kLong(60, 'W');

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  fuzz_program::set_up_program_drive();
  static const std::string pascrn1 = shipped("PASCRN1.S91");
  static const std::string pascrn3 = shipped("PASCRN3.S91");
  if (size == 0) return 0;
  const bool third = (bytes[0] & 1) != 0;
  const std::string input(reinterpret_cast<const char*>(bytes + 1), size - 1);
  fuzz_program::put("C:\\PA91\\PASCRN1.S91", third ? pascrn1 : input);
  fuzz_program::put("C:\\PA91\\PASCRN3.S91", third ? input : pascrn3);
  if (!usable("PASCRN1.S91")) return 0;
  const bool setup_usable = usable("PASCRN3.S91");

  reset_program_data();
  play("", [] { frame::start_up("C:\\PA91\\PA91"); });
  const std::string typed = "type " + kLong + "\n";
  play("key F1\nkey Esc\nkey Down x3\nkey Up\ntype 1\n" + typed + "key Esc\nkey Esc\ntype Q\n",
       [] { frame::main_menu(' '); });
  play("key Esc\n", [] { dialogs::show_key_help(); });
  play("key Ctrl-End\n" + typed + "key Tab\n" + typed + "key Shift-Tab\n" + typed + "key F1\n" +
           "key Esc\nkey Esc\n",
       [] { dialogs::save_return_dialog(); });
  if (setup_usable) {
    std::string keys = "type 1\n";
    for (int i = 0; i < 8; ++i) keys += "key Ctrl-End\n" + typed + "key Tab\n";
    keys += "key Esc\ntype 2\n";
    for (int i = 0; i < 11; ++i) keys += "key Ctrl-End\ntype 9" + std::to_string(i) + "\nkey Tab\n";
    keys += "key F1\nkey Esc\nkey Esc\ntype 3\n";
    for (int i = 0; i < 12; ++i) keys += typed + "key Tab\n";
    keys += "key Esc\nkey Esc\n";
    play(keys, [] { dialogs::setup_menu(); });
  }
  return 0;
}
