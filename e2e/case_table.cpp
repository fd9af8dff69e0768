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
#include <deque>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e/cases/groups.h"
#include "e2e/e2e_case.h"

namespace velmora {

namespace {

// A failed write behind is met at a check after the one that would have met
// it at once; the run must stop all the same as at that one. Each row whose
// fault fails writes runs a second time on a slow disk, so that the checks
// pass every write long before its failure is known. Row names are views:
// these are kept here.
constexpr long long kSlowDiskMicros = 20000;

void AddWrittenLate(std::vector<Case>& all) {
  static std::deque<std::string> names;
  const std::size_t count = all.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Short writes alone fail nothing, and a wait on each would take long.
    if (!all[i].fault || all[i].fault->call != "write" || all[i].fault->chunk > 0) continue;
    Case late = all[i];
    names.push_back(std::string(late.name) + "_written_late");
    late.name = names.back();
    late.fault->writeDelayMicros = kSlowDiskMicros;
    all.push_back(std::move(late));
  }
}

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
    AddWrittenLate(all);
    return all;
  }();
  return cases;
}

}  // namespace velmora
