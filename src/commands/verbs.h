#pragma once
// The command-line verbs: pa91 show, check, recalc, print, export and import act on
// return files without a terminal and write to standard output.
namespace commands {

// Whether the argument is one of the verbs.
bool is_verb(const char* arg);

// Runs the verb argv[1] with the rest of the command line; returns the exit status:
// 0 when all went well, 1 when check found problems, 2 for a command line that is
// wrong or a machine that cannot be set up, 3 when a file could not be read or is no
// return (the others were done), 4 when an output could not be written.
int run_verb(int argc, char** argv);

}  // namespace commands
