/*
 * Replaces the process image through execve and sorts the errno of a failure into the few causes a
 * caller can tell apart.
 */
#include "platform/exec.h"

#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

ExecError exec_error_of(int e) {
  switch (e) {
    case 0:
      return ExecError::none;
    case ENOENT:
    case ENOTDIR:
      return ExecError::not_found;
    case ENOEXEC:
    case EACCES:
      return ExecError::not_a_program;
    case ENOMEM:
    case E2BIG:
      return ExecError::no_memory;
    default:
      return ExecError::other;
  }
}

ExecError exec_program(const char* host_path, const char* argv0) {
  if (!host_path || !*host_path) return ExecError::not_found;
  char* argv[] = {const_cast<char*>(argv0 ? argv0 : host_path), nullptr};
  ::execve(host_path, argv, environ);
  // A successful execve never returns, so errno here belongs to the call just made.
  return exec_error_of(errno);
}

}  // namespace platform
