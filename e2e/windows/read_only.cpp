// read_only.cpp: an existing new.pgn that Windows would not replace by a
// normal file: read-only, hidden or a system file.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "e2e/cases/fixtures.h"
#include "e2e/windows/windows_groups.h"

namespace velmora {

namespace {

// Each row starts with new.pgn already present beside in.pgn and an attribute set on it before the
// run; whfix must then stop with status 1 and "Cannot create new.pgn." rather than write over it.
void AddReadOnly(const Group& add) {
  const struct {
    std::string_view name;
    std::string attribute;
  } attributes[] = {
      {"new_pgn_read_only_by_attribute", "+r"},
      {"new_pgn_hidden_by_attribute", "+h"},
      {"new_pgn_a_system_file_by_attribute", "+s"},
  };
  for (const auto& a : attributes) {
    add({.name = a.name,
         .program = wh,
         .files = {{"in.pgn", kWhiteGame}, {"new.pgn", kWhiteGame}},
         .arrange =
             [attribute = a.attribute](const fs::path& dir) {
               // The attribute is set through cmd's attrib under Wine, in the case's own
               // directory, with its output sent to the null device.
               const Outcome run =
                   LaunchOn(WinePlatform(), "cmd", {"/c", "attrib", attribute, "new.pgn"},
                            {.dir = dir, .stdoutKind = Stdout::kNullDevice});
               // A failed attrib marks the test as failed, but the row still runs.
               EXPECT_EQ(0, run.status) << "attrib " << attribute;
             },
         .status = 1,
         .console = CrLf("Cannot create new.pgn.\n")});
  }
}

const WindowsGroup kGroup(5, "ReadOnly", AddReadOnly);

}  // namespace

}  // namespace velmora
