#pragma once
// Starting another program in place of this one.
namespace platform {

enum class ExecError { none, not_found, not_a_program, no_memory, other };

// Replaces this process with the program at the host path, argument 0 being
// `argv0`, same environment. Returns only on failure, telling why. The caller gives
// the terminal back first (Console::release).
ExecError exec_program(const char* host_path, const char* argv0);

// How a host errno from starting a program is told: ENOENT/ENOTDIR not found,
// ENOEXEC/EACCES not a program, ENOMEM/E2BIG no memory, anything else other.
ExecError exec_error_of(int host_errno);

}  // namespace platform
