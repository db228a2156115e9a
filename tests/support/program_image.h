#pragma once
// A private copy of the drive image (program and data files) in a temporary folder,
// so each end-to-end test runs the real program on files of its own.
#include <string>

#include "support/test_support.h"

namespace e2e {

class ProgramImage {
 public:
  ProgramImage() { test_support::make_drive_image(dir_.path()); }
  const std::string& root() const { return dir_.path(); }     // drive C:
  std::string home() const { return dir_.path() + "/PA91"; }  // C:\PA91
  std::string binary() const { return home() + "/pa91"; }
  test_support::RunResult run(const std::string& script, const std::string& args = "") const {
    return test_support::run_program(binary(), script, args);
  }

 private:
  test_support::TempDir dir_;
};

// Row 25 as the main menu and every menu with only Help and Return draw it.
inline const char* kMenuKeyBar =
    "F1 Help F2      F3      F4      F5      F6      F7      F8      F9      F0Return";

}  // namespace e2e
