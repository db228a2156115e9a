#pragma once
// The command-line verbs: pa91 show, check, recalc, print, export and import act on
// return files without a terminal and write to standard output.
namespace commands {

// Where the verb stands on the command line: the first argument that is no option of
// the machine (--drive=, --lpt=, --lpt-timeout=, --paper=, --mono), when it is one of
// the verbs; 0 when there is none (the full-screen program, or its options).
int verb_position(int argc, const char* const* argv);

// Runs the verb of the command line with the rest of it; returns the exit status:
// 0 when all went well, 1 when check found problems, 2 for a command line that is
// wrong or a machine that cannot be set up, 3 when a file could not be read or is no
// return (the others were done), 4 when an output could not be written, 5 when a
// signal (SIGTERM, SIGHUP, SIGINT) ended it before all its files were done.
int run_verb(int argc, char** argv);

}  // namespace commands
