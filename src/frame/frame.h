#pragma once
// The program frame: start-up in its fixed order, the main menu and the return menu,
// shutdown and the closing banner.
namespace frame {

// The whole run after the machine is installed: start-up, main menu, shutdown and
// banner. `program_path` is the program's own DOS path (argument 0), `start_arg`
// the first command-line argument or null. Does not return.
[[noreturn]] void run_program(const char* program_path, const char* start_arg);

void start_up(const char* program_path);
void main_menu(char start_key);
void return_menu();
void shut_down();
void write_closing_banner();

}  // namespace frame
