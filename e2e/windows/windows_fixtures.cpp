// windows_fixtures.cpp: the helpers that several files of windows/ share.
#include "e2e/windows/windows_fixtures.h"

#include "test_support/test_files.h"

namespace velmora {

std::string In(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

std::string WindowsProgramBytes(Program program) {
  return ReadBytes(ProgramPath(program, WinePlatform()));
}

}  // namespace velmora
