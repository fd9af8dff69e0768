// check.h: the check (--check): the program reads what a run reads, by the
// same code, writes no file, and reports on the console what a run would
// stop at, silently change or leave as it is, one finding a line in the
// form editors jump from: "FILE:LINE: text".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/run/run.h"

namespace velmora {

struct CheckedLine;

// The findings of one check: each reported on its own console line and
// counted under its kind, for the summary.
class Findings {
 public:
  // On the console, checked; or, given `capture`, every line appended to it
  // with an LF, and nothing written (for tests).
  explicit Findings(Run& run, std::string* capture = nullptr) : run(run), capture(capture) {}

  // Writes "FILE:LINE: text" (checked: may end the process) and counts it
  // under `kind`.
  void Report(std::string_view file, std::int64_t line, std::string_view kind,
              std::string_view text) {
    Report(file, line, kind, {text});
  }
  // The same with the text in pieces, which are not joined first: a finding
  // that shows a line of many megabytes holds no copy of it.
  void Report(std::string_view file, std::int64_t line, std::string_view kind,
              std::initializer_list<std::string_view> pieces);
  // A finding on a line that a run rewrites: the text in pieces, then
  // ": " and the line read, " becomes " and what a run writes.
  void ReportChange(const CheckedLine& line, std::string_view kind,
                    std::initializer_list<std::string_view> pieces);
  // Counts a finding of `kind` that is not reported on a line of its own.
  void Count(std::string_view kind);

  [[nodiscard]] std::int64_t CountOf(std::string_view kind) const;
  [[nodiscard]] bool Any() const { return !counts.empty(); }
  // One line a kind, "  N kind", in the order the kinds were met.
  void PrintCounts();
  // A line of the summary.
  void Line(std::string_view line);

 private:
  // The line's "FILE:LINE: " in `text`, with room for `pieces` and `more`
  // bytes after it; then, once the text follows, the line written, its room
  // handed back when large, and the finding counted.
  void Begin(std::string_view file, std::int64_t line,
             std::initializer_list<std::string_view> pieces, std::size_t more);
  void Finish(std::string_view kind);

  Run& run;
  std::string* capture;
  std::vector<std::pair<std::string, std::int64_t>> counts;
  std::string text;  // the line being written
};

// A line that begins with the program's tag prefix, as the check hands it to
// the program.
struct CheckedLine {
  std::string_view file;     // as the user named it
  std::int64_t number = 0;   // as a run counts lines, from 1
  std::string_view read;     // the line, without its byte order mark
  std::string_view written;  // what a run writes for it, mark aside
  bool isTag = false;        // a tag line, rewritten; else copied as it is
  std::string_view value;    // of a tag line: what stands between its quotes
};

// `text` in double quotes, as it is: a word or name a finding names.
[[nodiscard]] std::string Quoted(std::string_view text);

// A byte string as a check line shows it: in double quotes, with a quote or
// backslash escaped and every byte below 32 as \xNN, so that blanks and
// control bytes can be seen.
[[nodiscard]] std::string Shown(std::string_view bytes);

}  // namespace velmora
