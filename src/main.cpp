// pa91: the entry point. Reads the command line, sets up the machine the program
// believes it runs on, and hands over to the program frame.
#include <cstdio>
#include <string>

#include "commands/verbs.h"
#include "config/options.h"
#include "frame/frame.h"
#include "platform/command_line.h"
#include "platform/machine.h"

namespace {

// The printer a "pdf:" port target reads a job as: the options' printer type when the
// job ends ("1" to "6"; any other value is an HP DeskJet, as in printer setup).
std::string printer_of_options() {
  const char type = config::options().PrinterType;
  return std::string(1, type >= '1' && type <= '6' ? type : '6');
}

}  // namespace

int main(int argc, char** argv) {
  // With a verb ("pa91 show FILE.PA1", "pa91 --drive=C:DIR show FILE.PA1") the program
  // acts on files without a terminal.
  if (commands::verb_position(argc, argv) > 0) return commands::run_verb(argc, argv);
  platform::CommandLine command_line;
  std::string error;
  if (!platform::parse_command_line(argc, argv, command_line, error)) {
    std::fprintf(stderr, "pa91: %s\n%s", error.c_str(), platform::usage_text().c_str());
    return 2;
  }
  if (command_line.help) {
    std::fputs(platform::usage_text().c_str(), stdout);
    return 0;
  }
  if (command_line.version) {
    std::fputs(platform::version_text().c_str(), stdout);
    return 0;
  }
  if (!platform::set_up_machine(command_line, error)) {
    // Some messages already name the program ("pa91 needs a terminal of ...").
    const bool named = error.rfind("pa91", 0) == 0;
    std::fprintf(stderr, "%s%s\n", named ? "" : "pa91: ", error.c_str());
    return 2;
  }
  platform::machine().printer.set_pdf_printer_source(printer_of_options);
  std::string own_path = platform::program_dos_path();
  frame::run_program(own_path.c_str(), command_line.has_start_argument
                                           ? command_line.start_argument.c_str()
                                           : nullptr);
}
