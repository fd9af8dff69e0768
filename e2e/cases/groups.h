// groups.h: the groups of the case table, one file of cases each; each adds
// its rows to the table.
#pragma once

#include <vector>

#include "e2e/e2e_case.h"

namespace velmora {

void AddWhfixRuns(std::vector<Case>& cases);
void AddEvfixRuns(std::vector<Case>& cases);
void AddCommandLine(std::vector<Case>& cases);
void AddOpening(std::vector<Case>& cases);
void AddReading(std::vector<Case>& cases);
void AddWriting(std::vector<Case>& cases);
void AddProblemFile(std::vector<Case>& cases);
void AddConsole(std::vector<Case>& cases);
void AddMemory(std::vector<Case>& cases);
void AddNotRegularFiles(std::vector<Case>& cases);
void AddRealWorld(std::vector<Case>& cases);
void AddTagShapes(std::vector<Case>& cases);

}  // namespace velmora
