// windows_groups.h: the groups of rows that exist on Windows alone, run
// against the Windows programs under Wine. Each group is a file of windows/,
// written as the groups of the case table are (cases/groups.h), and
// registers itself under the group's name and its place among the others:
//
//   void AddPaths(const Group& add) {
//     add({.name = "relative_path_with_backslash", .program = wh, ...});
//   }
//   const WindowsGroup kGroup(1, "Paths", AddPaths);
//
// WindowsOnlyCases() (windows_groups.cpp) gathers every registered group in
// the order of their places. The group's name is the test suite of its rows
// (Wine/Paths.relative_path_with_backslash); a name that the case table
// also has (CommandLine) puts the rows beside the table's under Wine.
#pragma once

#include <string_view>

#include "e2e/cases/groups.h"

namespace velmora {

// Registers a group that exists on Windows alone; made once, as a constant
// of the group's file. `place` orders the groups, and so their suites in the
// list of tests; a new group takes the next free place.
class WindowsGroup {
 public:
  WindowsGroup(int place, std::string_view name, GroupRows rows);
};

}  // namespace velmora
