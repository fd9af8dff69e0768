// check_fuzz.cpp: the check (--check) of either program on any database and,
// for evfix, any conversion file: it must end with status 0 and "Nothing to
// report." (and perhaps notes on line ends, "Note: ..."), or with status 2
// and well-formed finding lines ("FILE:LINE: text", FILE one of the two
// files, LINE from 1 to the file's LF bytes and one more, no line end
// inside, each file's in file order, none longer than kLongestFinding
// whatever the lines), then the summary, whose counts are at least the lines
// reported.
//
// The first byte's low bit chooses the program (1: evfix); for evfix the
// second byte is the length of evfix.txt, which the next bytes fill; the rest
// is the database.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/check/check.h"
#include "core/run/run.h"
#include "evfix/evfix_check.h"
#include "evfix/evfix_program.h"
#include "fuzz_support.h"
#include "test_support/test_files.h"
#include "whfix/whfix_check.h"
#include "whfix/whfix_program.h"

namespace velmora {
namespace {

// A finding names at most a few words and shows a line by its start.
constexpr std::size_t kLongestFinding = 8192;

Run& TheRun() {
  static char name[] = "check_fuzz";
  static char* argv[] = {name, nullptr};
  static Run run(1, argv);
  return run;
}

// Whether `line` is "FILE:LINE: text" for one of the two files, whose
// contents are `database` and `table`, LINE a line an editor shows there.
bool IsFindingLine(std::string_view line, std::string_view database, std::string_view table) {
  for (const std::string_view file :
       {std::string_view("in.pgn:"), std::string_view("evfix.txt:")}) {
    if (!line.starts_with(file)) continue;
    const std::string_view bytes = file == "in.pgn:" ? database : table;
    std::size_t at = file.size();
    if (at >= line.size() || line[at] < '1' || line[at] > '9') return false;
    std::size_t number = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
      number = number * 10 + static_cast<std::size_t>(line[at++] - '0');
      if (number > bytes.size() + 1) return false;
    }
    if (number > static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1) {
      return false;
    }
    return line.substr(at).starts_with(": ") && line.size() > at + 2;
  }
  return false;
}

// Whether every line of `text` is a note on line ends.
bool OnlyNotes(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || !text.starts_with("Note: ")) return false;
    text.remove_prefix(end + 1);
  }
  return true;
}

int TestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool evfix = (data[0] & 1) != 0;
  std::size_t at = 1;
  std::string table;
  if (evfix && size > 1) {
    const std::size_t length = std::min<std::size_t>(data[1], size - 2);
    table = bytes.substr(2, length);
    at = 2 + length;
  }
  // evfix reads the evfix.txt of the current directory: the scratch one
  // while the input is checked, the fuzzer's own again after it (its corpus
  // paths may be relative).
  static const std::filesystem::path scratch =
      std::filesystem::path(ScratchFile("in.pgn")).parent_path();
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(scratch);
  WriteBytes("evfix.txt", table);
  const std::string database = bytes.substr(std::min(at, size));
  WriteBytes("in.pgn", database);
  struct Back {
    const std::filesystem::path& home;
    ~Back() { std::filesystem::current_path(home); }
  } back{home};

  Run& run = TheRun();
  std::string report;
  Findings findings(run, &report);
  int status = 0;
  if (evfix) {
    EvfixProgram program(run.Status());
    EvfixCheck check(program);
    status = CheckFiles(program, check, run, "in.pgn", findings);
  } else {
    WhfixProgram program;
    WhfixCheck check;
    status = CheckFiles(program, check, run, "in.pgn", findings);
  }
  FUZZ_CHECK(run.Status().TakeIoError() == 0);
  if (status == 0) {
    constexpr std::string_view kNothing = "Nothing to report.\n";
    FUZZ_CHECK(report.starts_with(kNothing));
    FUZZ_CHECK(OnlyNotes(std::string_view(report).substr(kNothing.size())));
    return 0;
  }
  FUZZ_CHECK(status == 2);
  const std::size_t summary = report.find("\nFound:\n");
  FUZZ_CHECK(summary != std::string::npos);
  std::int64_t reported = 0;
  std::size_t from = 0;
  std::string_view lastFile;
  std::int64_t lastLine = 0;
  while (from < summary) {
    const std::size_t end = report.find('\n', from);
    const std::string_view line(report.data() + from, end - from);
    FUZZ_CHECK(IsFindingLine(line, database, table));
    FUZZ_CHECK(line.find('\r') == std::string_view::npos);
    FUZZ_CHECK(line.size() <= kLongestFinding);
    const std::size_t colon = line.find(':');
    const std::string_view file = line.substr(0, colon);
    const std::int64_t number = std::stoll(std::string(line.substr(colon + 1)));
    FUZZ_CHECK(file != lastFile || number >= lastLine);
    lastFile = file;
    lastLine = number;
    ++reported;
    from = end + 1;
  }
  FUZZ_CHECK(reported > 0);
  // "  N kind" lines, their counts together at least the lines reported.
  std::int64_t counted = 0;
  for (from = summary + 8; from < report.size();) {
    const std::size_t end = report.find('\n', from);
    const std::string_view line(report.data() + from, end - from);
    from = end + 1;
    if (!line.starts_with("  ")) break;
    counted += std::stoll(std::string(line.substr(2)));
  }
  FUZZ_CHECK(counted >= reported);
  return 0;
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::TestOneInput(data, size);
}
