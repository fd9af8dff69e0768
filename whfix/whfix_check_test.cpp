// whfix_check_test.cpp: the check's report does not depend on where the
// database's reads fall: Ctrl-Z runs, line ends and long lines met at every
// offset of reads of 1, 2, 3 and 7 bytes and of the programs' own size give
// the report of a read of the whole file at once.
#include <gtest/gtest.h>

#include <string>

#include "core/check/check.h"
#include "core/run/run.h"
#include "test_support/test_files.h"
#include "whfix/whfix_check.h"
#include "whfix/whfix_program.h"

namespace velmora {
namespace {

Run& TheRun() {
  static char name[] = "whfix_check_test";
  static char* argv[] = {name, nullptr};
  static Run run(1, argv);
  return run;
}

// The check's report of the file at `path`, read `readSize` bytes at a time.
std::string Report(const std::string& path, std::size_t readSize) {
  Run& run = TheRun();
  std::string report;
  Findings findings(run, &report);
  WhfixProgram program;
  WhfixCheck check;
  const int status = CheckFiles(program, check, run, path, findings, readSize);
  EXPECT_EQ(run.Status().TakeIoError(), 0);
  return std::to_string(status) + "\n" + report;
}

TEST(WhfixCheck, ReportIsTheSameWhereverTheReadsFall) {
  // Ctrl-Z runs after a line end, between two lines (ending the first),
  // before a CR LF and at the end; a tag line and a look-alike around them.
  const std::string body =
      "[White \"Ab, C. DeF\"]\r\n\x1A\x1A\x1A"
      "after\r\n"
      "one\x1A\x1Atwo\r\n"
      "[white \"Ab, C.\"]\x1A\r\n"
      "[White \"Havel, J. Kovacs\"]\r\n\x1A";
  const TempDir dir;
  const std::string path = (dir.path() / "in.pgn").string();
  for (std::size_t pad = 0; pad < 12; ++pad) {
    WriteBytes(path, std::string(pad, 'x') + "\r\n" + body);
    const std::string whole = Report(path, kReadBufferSize);
    ASSERT_NE(whole.find("Ctrl-Z bytes end this line"), std::string::npos) << whole;
    ASSERT_NE(whole.find("Ctrl-Z bytes in or before this line"), std::string::npos) << whole;
    for (const std::size_t readSize : {1, 2, 3, 7}) {
      EXPECT_EQ(Report(path, readSize), whole) << "pad " << pad << ", reads of " << readSize;
    }
  }
}

TEST(WhfixCheck, CtrlZRunEndingAtTheEndOfARead) {
  // The run of three Ctrl-Z bytes after a line end ends exactly where the
  // first read of the programs' size ends, then one byte later.
  const TempDir dir;
  const std::string path = (dir.path() / "in.pgn").string();
  for (const std::size_t end : {kReadBufferSize, kReadBufferSize + 1}) {
    WriteBytes(path, std::string(end - 5, 'x') + "\r\n\x1A\x1A\x1A" + "after\r\n");
    const std::string report = Report(path, kReadBufferSize);
    EXPECT_NE(report.find(":2: Ctrl-Z bytes in or before this line"), std::string::npos)
        << "run ending at " << end << ":\n"
        << report;
  }
}

}  // namespace
}  // namespace velmora
