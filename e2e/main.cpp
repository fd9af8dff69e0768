// main.cpp: registers every row of the case table as a test of its own,
// named Platform/Group.row, so that ctest lists each and runs one by name.
// The rows run against the Linux programs, under Wine against the Windows
// programs when VELMORA_WINDOWS_PROGRAMS names their folder, and under qemu
// against the 64-bit ARM Linux programs when VELMORA_AARCH64_PROGRAMS does.
#include <gtest/gtest.h>

#include <signal.h>

#include <set>
#include <string>

#include "e2e_case.h"

namespace velmora {
namespace {

class CaseTest : public testing::Test {
 public:
  CaseTest(const Case& c, Platform platform) : c(c), platform(std::move(platform)) {}
  void TestBody() override { RunCase(c, platform); }

 private:
  const Case& c;
  const Platform platform;
};

// Why a row cannot run on `platform`; empty: it runs there.
std::string_view WhyNotOn(const Case& c, const Platform& platform) {
  if (platform.windows && !c.linuxOnly.empty()) return c.linuxOnly;
  if (c.fault && !platform.preloadReachesProgram) return kByFaultLibrary;
  return {};
}

void Register(const std::vector<Case>& cases, const Platform& platform, bool windowsOnly) {
  std::set<std::string> names;
  for (const Case& c : cases) {
    if (!WhyNotOn(c, platform).empty()) continue;
    const std::string suite = std::string(platform.name) + "/" + std::string(c.group);
    const std::string name(c.name);
    // Two rows of one name would hide each other in ctest.
    if (!names.insert(suite + "." + name).second) {
      std::fprintf(stderr, "two rows named %s.%s\n", suite.c_str(), name.c_str());
      std::exit(2);
    }
    // A row that needs what only Linux has must say so, so that Wine skips it.
    const bool needsLinux = c.fault || !c.holds.empty() || c.limits.openFiles != 0 ||
                            c.limits.fileSize != 0 || static_cast<bool>(c.alongside) ||
                            c.umask >= 0;
    if (needsLinux && c.linuxOnly.empty() && !windowsOnly) {
      std::fprintf(stderr, "%s.%s needs Linux but is not marked so\n", suite.c_str(), name.c_str());
      std::exit(2);
    }
    testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [&c, platform]() -> testing::Test* { return new CaseTest(c, platform); });
  }
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  using namespace velmora;
  testing::InitGoogleTest(&argc, argv);
  // A pipe's writer beside a run outlives the program that reads it; the
  // write that finds the reader gone must fail, not end the tests.
  ::signal(SIGPIPE, SIG_IGN);
  Register(CaseTable(), {.name = "Linux"}, false);
  if (WindowsPrograms()) {
    const Platform wine = WinePlatform();
    Register(CaseTable(), wine, false);
    Register(WindowsOnlyCases(), wine, true);
    RegisterWindowsChecks(wine);
  }
  if (Aarch64Programs()) Register(CaseTable(), Aarch64Platform(), false);
  return RUN_ALL_TESTS();
}
