// windows_groups.cpp: gathers the groups that exist on Windows alone
// (windows_groups.h), each registered by a file of windows/.
#include "e2e/windows/windows_groups.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/e2e_case.h"

namespace velmora {

namespace {

struct Registration {
  int place;
  std::string_view name;
  GroupRows rows;
};

// The registered groups. A function's own static, so that it is there
// before the first group file's constant registers into it.
std::vector<Registration>& Registered() {
  static std::vector<Registration> groups;
  return groups;
}

}  // namespace

WindowsGroup::WindowsGroup(int place, std::string_view name, GroupRows rows) {
  Registered().push_back({place, name, rows});
}

const std::vector<Case>& WindowsOnlyCases() {
  static const std::vector<Case> cases = [] {
    // In the order of the groups' places, whatever order the files were linked in.
    std::vector<Registration> groups = Registered();
    std::sort(groups.begin(), groups.end(),
              [](const Registration& a, const Registration& b) { return a.place < b.place; });
    for (std::size_t i = 0; i < groups.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (groups[j].name == groups[i].name) {
          std::fprintf(stderr, "two Windows groups named %s\n",
                       std::string(groups[i].name).c_str());
          std::exit(2);
        }
        if (groups[j].place == groups[i].place) {
          std::fprintf(stderr, "Windows groups %s and %s both at place %d\n",
                       std::string(groups[j].name).c_str(), std::string(groups[i].name).c_str(),
                       groups[i].place);
          std::exit(2);
        }
      }
    }
    std::vector<Case> all;
    for (const Registration& group : groups) group.rows(Group(all, group.name));
    return all;
  }();
  return cases;
}

}  // namespace velmora
