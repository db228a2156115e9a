// The record of data files (screens, tax forms, the catalogue) the program could not
// use, and the line that names them on standard error after a fatal stop.
#include "platform/disk.h"

namespace platform {

std::string describe_data_file_problem(const DataFileProblem& problem) {
  const char* why = "it cannot be read";
  switch (problem.error) {
    case 0:
      why = "it is damaged";
      break;
    case kErrFileNotFound:
      why = "it is missing";
      break;
    case kErrPathNotFound:
    case kErrInvalidDrive:
      why = "its folder is missing";
      break;
    case kErrAccessDenied:
      why = "it may not be read (permissions)";
      break;
    case kErrCritical:
      why = "the disk reported an error";
      break;
    default:
      break;
  }
  std::string line = "pa91: cannot read the data file " + problem.dos_path;
  if (!problem.host_path.empty()) line += " (" + problem.host_path + ")";
  return line + ": " + why;
}

void Disk::note_data_file_problem(const char* path, int error) {
  DataFileProblem problem;
  problem.error = error < 0 ? -error : error;
  if (!host_path(path, problem.host_path)) problem.host_path.clear();
  if (problem.host_path.empty() || !dos_path(problem.host_path, problem.dos_path))
    problem.dos_path = path;
  for (const DataFileProblem& p : problems_)
    if (p.dos_path == problem.dos_path && p.error == problem.error) return;
  constexpr size_t kKept = 4;
  if (problems_.size() == kKept) problems_.erase(problems_.begin());
  problems_.push_back(std::move(problem));
}

void Disk::note_data_file_read() {
  problems_.clear();
}

}  // namespace platform
