// windows_cases.cpp: cases that exist on Windows alone.
#include "e2e_case.h"

const std::vector<Case>& WindowsOnlyCases() {
  static const std::vector<Case> cases;
  return cases;
}
