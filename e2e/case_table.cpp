// case_table.cpp: the end-to-end cases of every program, one row each, in
// groups of one file each (cases/), which register themselves (groups.h).
// Rows run against the Linux programs and, under Wine and qemu, against the
// Windows and aarch64 ones, unless they are marked so. Faults come from the
// machine itself where it can make them (locks held by another process,
// descriptor, file size and memory limits, /dev/full, pipes) and otherwise
// from a preloaded library that fails read, write, close, flock or open on
// one named file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e/cases/groups.h"
#include "e2e/e2e_case.h"

namespace velmora {

namespace {

// The registered groups, by name and rows. A function's own static, so that
// it is there before the first group file's constant registers into it.
std::vector<std::pair<std::string_view, GroupRows>>& Registered() {
  static std::vector<std::pair<std::string_view, GroupRows>> groups;
  return groups;
}

}  // namespace

RegisteredGroup::RegisteredGroup(std::string_view name, GroupRows rows) {
  Registered().emplace_back(name, rows);
}

const std::vector<Case>& CaseTable() {
  static const std::vector<Case> cases = [] {
    // In the order of the groups' names, whatever order the files were linked in.
    std::vector<std::pair<std::string_view, GroupRows>> groups = Registered();
    std::sort(groups.begin(), groups.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Case> all;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (i > 0 && groups[i].first == groups[i - 1].first) {
        std::fprintf(stderr, "two groups named %s\n", std::string(groups[i].first).c_str());
        std::exit(2);
      }
      groups[i].second(Group(all, groups[i].first));
    }
    return all;
  }();
  return cases;
}

}  // namespace velmora
