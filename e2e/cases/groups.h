// groups.h: the groups of the case table. Each file of cases/ holds one
// group: a function that adds its rows, registered under the group's name,
//
//   void AddConsole(const Group& add) {
//     add({.name = "pipe_whose_reader_has_gone", .program = wh, ...});
//   }
//   const RegisteredGroup kConsole("Console", AddConsole);
//
// and CaseTable() (case_table.cpp) gathers every registered group, in the
// order of their names. The group's name is the test suite of its rows
// (Linux/Console.pipe_whose_reader_has_gone).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "e2e/e2e_case.h"

namespace velmora {

// Adds rows to the table under one group's name.
class Group {
 public:
  Group(std::vector<Case>& cases, std::string_view name) : cases(cases), name(name) {}

  void operator()(Case c) const {
    c.group = name;
    cases.push_back(std::move(c));
  }

 private:
  std::vector<Case>& cases;
  std::string_view name;
};

using GroupRows = void (*)(const Group& add);

// Registers a group of the table; made once, as a constant of the group's file.
class RegisteredGroup {
 public:
  RegisteredGroup(std::string_view name, GroupRows rows);
};

}  // namespace velmora
