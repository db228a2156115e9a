/*
 * Turns the command line into a CommandLine value, and that value into the Machine the rest of the
 * program runs on, with its drives, printer ports, clock and console. Parsing only fills its two
 * output arguments, while the set-up looks at the host's folders and installs the machine as its
 * last step. Both report failure as false with a message in `error`, which the entry point prints.
 * The program's DOS path is read from the installed machine, so it can be asked for only after a
 * successful set-up.
 */
#include "platform/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/console.h"
#include "platform/disk_names.h"
#include "platform/machine.h"
#include "platform/program_home.h"

namespace platform {

namespace {

// A text shorter than the prefix compares unequal, so no length test is needed first.
bool starts_with(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// "--name" or "--name=value": true when the argument is that option; `value` gets
// what follows "=", `has_value` whether there was one.
bool option(const std::string& arg, const char* name, std::string& value, bool& has_value) {
  // The name must be followed by the end or by "=", so "--lpt-timeout=5" is not taken for "--lpt"
  // and the parser may test the names in any order.
  const std::string flag = std::string("--") + name;
  if (arg == flag) {
    value.clear();
    has_value = false;
    return true;
  }
  if (starts_with(arg, (flag + "=").c_str())) {
    // "--drive=" gives an empty value with `has_value` true; only "--drive" alone leaves it false.
    value = arg.substr(flag.size() + 1);
    has_value = true;
    return true;
  }
  return false;
}

std::string self_executable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// "/opt/pa91" gives "/opt", "/pa91" gives "/" and not an empty text, and a bare "pa91" gives the
// current folder.
std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program's file name as DOS would show it: upper case, cut to 8.3.
std::string dos_program_name(const std::string& host_name) {
  // A name that normalize_component refuses is rebuilt from at most its first eight bytes, with
  // "_" for each byte a DOS name cannot hold. An empty name becomes "PA91".
  std::string name;
  if (normalize_component(host_name, name)) return name;
  for (char c : host_name) {
    if (name.size() == 8) break;
    name += valid_name_byte(static_cast<unsigned char>(c)) ? upper_ascii(c) : '_';
  }
  return name.empty() ? "PA91" : name;
}

// A key script far larger than any session's keys is no key script.
constexpr size_t kLargestScript = 16u << 20;

// The script's text, read piece by piece up to the limit; `error` says why not.
bool read_script(const std::string& path, std::string& out, std::string& error) {
  std::error_code ec;
  // Tested before opening, because Linux lets a folder be opened for reading and only the read
  // then fails. A missing path is no folder here and gets its message from the open below.
  if (std::filesystem::is_directory(path, ec)) {
    error = "the key script " + path + " is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the key script " + path + ": " + std::strerror(errno);
    return false;
  }
  out.clear();
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read normally comes up short and puts the stream in a failed state, yet its bytes
    // count, so they are appended before the loop tests the stream again.
    out.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked after every piece, so an endless source such as a device stops at most one buffer
    // past the limit.
    if (out.size() > kLargestScript) {
      error = "the key script " + path + " is larger than " + std::to_string(kLargestScript >> 20) +
              " MiB";
      return false;
    }
  }
  // Reaching the end sets only the end and fail bits; the bad bit means a real read error.
  if (in.bad()) {
    error = "cannot read the key script " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

// Stops at the first wrong argument, with `out` holding what was read up to there. "--help" does
// not end the loop, so a wrong option after it still gives an error.
bool parse_command_line(int argc, const char* const* argv, CommandLine& out, std::string& error) {
  out = CommandLine{};
  error.clear();
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    // An empty argument and a single "-" count as plain arguments, not options. The first plain
    // argument is the start argument and later ones are ignored.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      if (!out.has_start_argument) {
        out.has_start_argument = true;
        out.start_argument = arg;
      }
      continue;
    }
    if (arg == "--") {
      // What follows "--" is plain even with a dash: "pa91 -- -x" makes "-x" the start argument.
      options_ended = true;
      continue;
    }
    std::string value;
    bool has_value = false;
    if (option(arg, "drive", value, has_value)) {
      // "--drive" without a value leaves `value` empty and fails the length test, so `has_value`
      // need not be looked at. "d:/tax" is stored as drive D with folder "/tax".
      if (value.size() < 3 || value[1] != ':' || upper_ascii(value[0]) < 'A' ||
          upper_ascii(value[0]) > 'Z') {
        error = "--drive needs a drive letter, a colon and a folder (--drive=D:/home/me/taxes)";
        return false;
      }
      out.drives.push_back({upper_ascii(value[0]), value.substr(2)});
    } else if (option(arg, "lpt", value, has_value)) {
      if (value.size() < 3 || value[0] < '1' || value[0] > '4' || value[1] != ':') {
        error =
            "--lpt needs a port 1 to 4, a colon and a target (--lpt=1:/dev/usb/lp0, "
            "--lpt=2:'|lp -o raw')";
        return false;
      }
      std::string printer, destination;
      // A pdf target is checked now, so that a misspelt printer name stops the start and not a
      // later print job. An empty printer name passes: the printer then comes from the options.
      if (Printer::pdf_target(value.substr(2), printer, destination)) {
        if (!printer.empty() && !Printer::pdf_printer_known(printer)) {
          error = "--lpt=" + value + ": no printer " + printer +
                  " (epson9, epson24, ibm9, ibm24, laserjet, deskjet or 1 to 6)";
          return false;
        }
        if (destination.empty()) {
          error = "--lpt=" + value + " needs a file or |command after the colon";
          return false;
        }
      }
      // The port digit becomes a number from 1 to 4: "2:|lp" is stored as port 2 with the target
      // "|lp".
      out.printers.push_back({value[0] - '0', value.substr(2)});
    } else if (option(arg, "lpt-timeout", value, has_value)) {
      // Whole seconds, 0 for no limit; at most a day.
      int seconds = 0;
      // Five digits at most keep the sum below 100000, so it cannot overflow. "120" builds up as
      // 1, 12, 120; one other character clears `digits` for good.
      bool digits = !value.empty() && value.size() <= 5;
      for (char c : value) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) seconds = seconds * 10 + (c - '0');
      }
      if (!digits || seconds > 86400) {
        error = "--lpt-timeout needs whole seconds, 0 to 86400 (--lpt-timeout=120; 0: no limit)";
        return false;
      }
      out.lpt_timeout_seconds = seconds;
    } else if (option(arg, "paper", value, has_value)) {
      // A missing value is empty and so is refused here too.
      if (value != "letter" && value != "a4") {
        error = "--paper takes letter or a4 (--paper=a4)";
        return false;
      }
      out.paper = value;
    } else if (option(arg, "script", value, has_value)) {
      if (value.empty()) {
        error = "--script needs a file (--script=keys.txt)";
        return false;
      }
      out.script = value;
    } else if (option(arg, "mono", value, has_value) || option(arg, "help", value, has_value) ||
               option(arg, "version", value, has_value) ||
               option(arg, "no-mouse", value, has_value)) {
      if (has_value) {
        error = "option " + arg.substr(0, arg.find('=')) + " takes no value";
        return false;
      }
      // With a value ruled out, `arg` is exactly one of the four flags, and comparing it again
      // tells which one matched.
      if (arg == "--mono") out.mono = true;
      if (arg == "--no-mouse") out.no_mouse = true;
      if (arg == "--help") out.help = true;
      if (arg == "--version") out.version = true;
    } else {
      error = "unknown option " + arg + " (pa91 --help lists the options)";
      return false;
    }
  }
  return true;
}

// The option names, port range, printer names and paper sizes repeat by hand what
// parse_command_line accepts, so a change there needs one here. The entry point prints this text
// to standard output for "--help" and after the message of a parse error.
std::string usage_text() {
  return "Usage: pa91 [options] [startkey]\n"
         "       pa91 show [--json] FILE.PA1...   the returns as loaded\n"
         "       pa91 check FILE.PA1...           what to fix before mailing (status 1)\n"
         "       pa91 recalc [--no-backup] FILE.PA1...  recalculate and save\n"
         "       pa91 print [--mode=M] [--printer=P] [--copies=N] [--forms=F,...]\n"
         "                  (--pdf=out.pdf | --out=file) FILE.PA1...\n"
         "       pa91 export FILE.PA1             the return as JSON\n"
         "       pa91 import FILE.json OUT.PA1    a return file from JSON\n"
         "The commands take --drive, --lpt, --lpt-timeout, --paper and --mono before or\n"
         "after the command word (pa91 --drive=C:DIR show FILE.PA1).\n"
         "Prepares a 1991 Pennsylvania PA-40 return in the terminal.\n"
         "\n"
         "  startkey          its first character is taken as the first main-menu key\n"
         "  --drive=L:DIR     make host folder DIR the drive L: (repeatable). Without it\n"
         "                    C: is the folder holding the program's folder, so a program\n"
         "                    at <root>/PA91/pa91 runs in C:\\PA91 and C:\\FED91 is\n"
         "                    <root>/FED91; an installed program's C: is\n"
         "                    $XDG_DATA_HOME/pa91 (~/.local/share/pa91)\n"
         "  --lpt=N:TARGET    send printer port LPTN (1 to 4) to TARGET: a file (appended\n"
         "                    to), a device such as /dev/usb/lp0, or |command such as\n"
         "                    '|lp -o raw'. Default: the file LPTN.PRN in the program's\n"
         "                    folder. pdf:FILE writes each print job as a PDF of the\n"
         "                    printed sheets, for the printer of the options;\n"
         "                    pdf=PRINTER:FILE for epson9, epson24, ibm9, ibm24,\n"
         "                    laserjet or deskjet; pdf:|COMMAND pipes the PDF to COMMAND\n"
         "  --lpt-timeout=S   wait at most S seconds (default 60, 0: no limit) for a\n"
         "                    port's command or the PDF renderer; one that takes longer\n"
         "                    is ended and its job counts as not printed\n"
         "  --paper=SHEET     the sheet the pdf: targets print on: letter (the default)\n"
         "                    or a4, the Letter pages scaled to fit and centred\n"
         "  --mono            monochrome display, whatever the terminal can show\n"
         "  --no-mouse        leave the mouse to the terminal: clicks and the wheel do\n"
         "                    nothing in the program\n"
         "  --script=FILE     run without a terminal, taking keys from the key script FILE\n"
         "                    and writing the screens it asks for to standard output\n"
         "  --help            show this text and exit\n"
         "  --version         show the version and exit\n";
}

std::string version_text() {
  return "pa91 1.0 (tax year 1991)\n";
}

// The machine is built in a local pointer and installed only at the end, so a failing step leaves
// no half-built machine behind. Folders and drives come first, then the printer, then the console,
// which may need the clock and memory.
bool set_up_machine(const CommandLine& command_line, std::string& error) {
  const std::string exe = self_executable();
  if (exe.empty()) {
    error = std::string("cannot find the program's own file: ") + std::strerror(errno);
    return false;
  }
  std::string drive_c_override;
  // When C: is given more than once, the last one counts.
  for (const auto& d : command_line.drives)
    if (d.letter == 'C') drive_c_override = d.host_dir;
  ProgramHome home;
  if (!find_program_home(exe, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), drive_c_override,
                         home, error))
    return false;
  if (home.installed && !refresh_data_files(home.shipped_dir, home.program_dir, error))
    return false;
  // A drive C: that is no folder would only show later as every data file unreadable.
  std::error_code folder_error;
  if (!home.installed && !std::filesystem::is_directory(home.drive_c, folder_error)) {
    error = "--drive=C:" + home.drive_c + ": there is no such folder";
    return false;
  }
  const std::string& program_dir = home.program_dir;

  auto m = std::make_unique<Machine>();
  // Installed, the program is taken to live in its folder on the user's drive.
  m->program_file = home.installed ? program_dir + "/" + base_of(exe) : exe;
  m->disk.mount('C', home.drive_c);
  // C: is skipped because its folder went through find_program_home and is mounted already.
  for (const auto& d : command_line.drives)
    if (d.letter != 'C') m->disk.mount(d.letter, d.host_dir);

  // The host working directory is the current DOS directory where a drive holds it.
  m->disk.set_current_drive(2);
  // If the working directory cannot be read or lies on no mounted drive, C: stays current. This
  // has to follow the mounts, which decide what dos_path can find.
  std::error_code ec;
  const std::string here = std::filesystem::current_path(ec).string();
  std::string dos;
  if (!ec && m->disk.dos_path(here, dos)) {
    // Drives are numbered from A as 0, so "D" gives 3, just as the 2 above is C:.
    m->disk.set_current_drive(dos[0] - 'A');
    m->disk.change_directory(dos.c_str());
  }

  // Every port first gets its default file; the targets from the command line are set after it so
  // that they take its place.
  for (int port = 1; port <= 4; ++port)
    m->printer.set_target(port, program_dir + "/LPT" + std::to_string(port) + ".PRN");
  for (const auto& p : command_line.printers) m->printer.set_target(p.port, p.target);
  // Seconds become milliseconds: 120 gives 120000, and the largest accepted value, 86400, gives
  // 86400000, which still fits an int. 0 stays 0, for no limit.
  m->printer.set_wait_limit(command_line.lpt_timeout_seconds * 1000);
  m->printer.set_pdf_paper(command_line.paper);
  // The renderer of "pdf:" targets lives beside the program's binary (installed too).
  m->printer.set_pdf_renderer(parent_of(exe) + "/pa91-print");

  // parse_command_line does not set `silent`; a caller that wants no screen sets it itself, and it
  // then wins over a script.
  if (command_line.silent) {
    m->console = make_silent_console();
  } else if (!command_line.script.empty()) {
    std::string script;
    if (!read_script(command_line.script, script, error)) return false;
    // Fixed before the console is made, so a script run shows the clock's set date and time and
    // not the host's. The clock and memory passed on belong to the heap-allocated machine, so they
    // keep their addresses when the pointer is moved at the end.
    m->clock.set_fixed(true);
    m->console = make_headless_console(script, m->clock, m->memory, command_line.mono, error);
  } else {
    m->console = make_terminal_console(command_line.mono, error);
  }
  // The console makers report failure with a null pointer; the general text is used only when they
  // left no message.
  if (!m->console) {
    if (error.empty()) error = "no console";
    return false;
  }
  m->mouse_refused = command_line.no_mouse;
  m->console->set_mouse(!command_line.no_mouse);
  // Must stay last: `m` is empty after the move.
  install_machine(std::move(m));
  return true;
}

bool error_output_is_terminal() {
  return isatty(STDERR_FILENO) != 0;
}

std::string program_dos_path() {
  const std::string& exe = machine().program_file;
  const std::string name = dos_program_name(base_of(exe));
  std::string dir;
  // A program folder that no mounted drive holds leaves just the file name, without a path.
  if (exe.empty() || !machine().disk.dos_path(parent_of(exe), dir)) return name;
  // A root such as "C:\" is three characters and ends in its own backslash, giving "C:\PA91"; a
  // longer folder "C:\PA91" needs one added, giving "C:\PA91\PA91".
  return dir.size() > 3 ? dir + "\\" + name : dir + name;
}

}  // namespace platform
