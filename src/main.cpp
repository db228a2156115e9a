// pa91: the entry point. Reads the command line, sets up the machine the program
// believes it runs on, and hands over to the program frame. Here too the printer
// ports meet the renderer of printouts, for targets that turn print jobs into PDFs.
#include <cstdio>
#include <string>

#include "frame/frame.h"
#include "platform/command_line.h"
#include "platform/machine.h"
#include "program_data.h"
#include "render/printer_language.h"
#include "render/printout_writer.h"

namespace {

// A job for a "pdf:" target, read in the language of the printer the target names,
// else of the printer the options choose when the port is closed.
bool finish_pdf(const std::string& bytes, const std::string& printer, std::string& pdf) {
  render::PrinterKind kind = render::printer_of_type(data().options.options.PrinterType);
  if (!printer.empty() && !render::printer_from_name(printer, kind)) return false;
  std::string error;
  return render::write_pdf(render::interpret(bytes, kind), pdf, error);
}

// A printer named in a "pdf=PRINTER:" target must be one the renderer reads.
bool check_pdf_targets(const platform::CommandLine& command_line, std::string& error) {
  for (const auto& p : command_line.printers) {
    std::string printer, destination;
    if (!platform::Printer::pdf_target(p.target, printer, destination)) continue;
    render::PrinterKind kind;
    if (!printer.empty() && !render::printer_from_name(printer, kind)) {
      error = "--lpt=" + std::to_string(p.port) + ":" + p.target + ": no printer " + printer +
              " (epson9, epson24, ibm9, ibm24, laserjet, deskjet or 1 to 6)";
      return false;
    }
    if (destination.empty()) {
      error = "--lpt=" + std::to_string(p.port) + ":" + p.target +
              " needs a file or |command after the colon";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::CommandLine command_line;
  std::string error;
  if (!platform::parse_command_line(argc, argv, command_line, error) ||
      !check_pdf_targets(command_line, error)) {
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
  platform::machine().printer.set_pdf_finisher(finish_pdf);
  std::string own_path = platform::program_dos_path();
  frame::run_program(own_path.c_str(), command_line.has_start_argument
                                           ? command_line.start_argument.c_str()
                                           : nullptr);
}
