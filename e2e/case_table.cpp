// case_table.cpp: the end-to-end cases of both programs, one row each, in
// groups of one file each (cases/). Rows run against the Linux programs and,
// under Wine and qemu, against the Windows and aarch64 ones, unless they are
// marked so. Faults come from the machine itself where it can make them
// (locks held by another process, descriptor, file size and memory limits,
// /dev/full, pipes) and otherwise from a preloaded library that fails read,
// write, close, flock or open on one named file.
#include <vector>

#include "e2e/cases/groups.h"
#include "e2e/e2e_case.h"

namespace velmora {

const std::vector<Case>& CaseTable() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> all;
    AddWhfixRuns(all);
    AddEvfixRuns(all);
    AddCommandLine(all);
    AddOpening(all);
    AddReading(all);
    AddWriting(all);
    AddProblemFile(all);
    AddConsole(all);
    AddMemory(all);
    AddNotRegularFiles(all);
    AddRealWorld(all);
    AddTagShapes(all);
    return all;
  }();
  return cases;
}

}  // namespace velmora
