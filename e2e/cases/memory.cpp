// memory.cpp: memory running out on an endless line, and the report's fixed address.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/cases/fixtures.h"
#include "e2e/cases/groups.h"
#include "test_support/test_files.h"

namespace velmora {

namespace {

// An endless line of NUL bytes from /dev/zero under an address-space limit.
// Wine itself needs more than a gigabyte of address space to start.
constexpr std::uint64_t kProgramMemory = 256ull << 20;
constexpr std::uint64_t kWineMemory = 2560ull << 20;

void AddMemory(const Group& add) {
  add({.name = "whfix_endless_input_line",
       .program = wh,
       .arrange = Symlink("/dev/zero", "in.pgn"),
       .limits = {.addressSpace = kProgramMemory},
       .status = 1,
       .console = OutOfMemoryReport(wh),
       .after = {{"new.pgn", ""}},
       .linuxOnly = kByDeviceDatabase});
  add({.name = "evfix_endless_input_line",
       .program = ev,
       .files = {{"evfix.txt", kTable}, {"troubles.txt", kEarlierTroubles}},
       .arrange = Symlink("/dev/zero", "in.pgn"),
       .limits = {.addressSpace = kProgramMemory},
       .status = 1,
       .console = TableLine(2) + OutOfMemoryReport(ev),
       .after = {{"new.pgn", ""}, {"troubles.txt", ""}},
       .linuxOnly = kByDeviceDatabase});
  add({.name = "evfix_endless_line_in_evfix_txt",
       .program = ev,
       .files = {{"in.pgn", kSmallEvent},
                 {"new.pgn", kEarlierNew},
                 {"troubles.txt", kEarlierTroubles}},
       .arrange = Symlink("/dev/zero", "evfix.txt"),
       .limits = {.addressSpace = kProgramMemory},
       .status = 1,
       .console = OutOfMemoryReport(ev),
       .wineAddressSpace = kWineMemory});
}

const RegisteredGroup kGroup("Memory", AddMemory);

}  // namespace

// The out-of-memory report names one fixed place in the program: the same in
// every run of a build, and inside the program's own image.
TEST(CaseTable, OutOfMemoryReportHasAFixedAddress) {
#ifdef VELMORA_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot work under the sanitizers' shadow memory";
#endif
  const fs::path program = ProgramPath(wh, {.name = "Linux"});
  std::vector<std::string> addresses;
  for (int run = 0; run < 3; ++run) {
    const TempDir dir;
    fs::create_symlink("/dev/zero", dir.path() / "in.pgn");
    const velmora::Outcome result =
        LaunchOn({.name = "Linux"}, program, {"in.pgn"},
                 {.dir = dir.path(), .limits = {.addressSpace = kProgramMemory}});
    ASSERT_EQ(1, result.status);
    const std::size_t at = result.console.find("Exception OutOfMemory in module whfix at ");
    ASSERT_NE(std::string::npos, at) << result.console;
    addresses.push_back(result.console.substr(at + 41, 8));
  }
  EXPECT_EQ(addresses[0], addresses[1]);
  EXPECT_EQ(addresses[0], addresses[2]);
  EXPECT_LT(std::stoul(addresses[0], nullptr, 16), fs::file_size(program));
}

}  // namespace velmora
