// check.h: the check (--check), a mode beside the run: it reads what a run
// reads, by the run's own step for each line, writes no file, and reports on
// the console what a run would stop at, silently change or leave as it is,
// one finding a line in the form editors jump from: "FILE:LINE: text". A
// program's own findings come from its ProgramCheck; the run knows nothing
// of either.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/io/line_reader.h"
#include "core/run/run.h"
#include "core/run/tag_program.h"

namespace velmora {

struct CheckedLine;

// The most bytes of one text (a line, a value, a word) that a finding shows
// whole. A longer one is shown by its first bytes, no UTF-8 character cut,
// and "... (N more bytes)": a finding stays a few hundred bytes long
// whatever the line, and a report grows with the lines, not their length.
inline constexpr std::size_t kShownBytes = 300;

// Appends `text` to `out` as a finding shows it (kShownBytes).
void AppendShown(std::string& out, std::string_view text);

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
  // The same with the text in pieces, which are not joined first. A piece
  // that holds text of the files goes through Quoted, Shown or AppendShown.
  void Report(std::string_view file, std::int64_t line, std::string_view kind,
              std::initializer_list<std::string_view> pieces);
  // A finding on a line that a run rewrites: the text in pieces, then
  // ": " and the line read, " becomes " and what a run writes, each shown
  // by AppendShown.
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

// What bytes of 128 or more a text holds: well-formed UTF-8 multi-byte
// sequences, and bytes in none (text of a one-byte code page).
struct HighBytes {
  bool utf8 = false;
  bool notUtf8 = false;
  // UTF-8, or text of another code page; neither when it holds both or no
  // byte of 128 or more.
  [[nodiscard]] bool OnlyUtf8() const { return utf8 && !notUtf8; }
  [[nodiscard]] bool OnlyOther() const { return notUtf8 && !utf8; }
  void Add(HighBytes other) {
    utf8 = utf8 || other.utf8;
    notUtf8 = notUtf8 || other.notUtf8;
  }
};
[[nodiscard]] HighBytes HighBytesOf(std::string_view text);

// What the database holds beyond ASCII, in the whole file: asked where a
// finding on a line depends on lines still to come, so that findings keep
// file order. Each question reads the file once at most (FileHoldsText).
class DatabaseText {
 public:
  explicit DatabaseText(const std::string& path) : path(path) {}
  // UTF-8 text somewhere (no byte order mark counts).
  [[nodiscard]] bool HoldsUtf8() { return Holds(true, utf8); }
  // Text of a one-byte code page somewhere.
  [[nodiscard]] bool HoldsOther() { return Holds(false, other); }

 private:
  bool Holds(bool utf8Text, int& known) {
    if (known < 0) known = FileHoldsText(path, utf8Text) ? 1 : 0;
    return known == 1;
  }
  const std::string& path;
  int utf8 = -1;  // -1 not asked yet
  int other = -1;
};

// A line that begins with the program's tag prefix, as the check hands it to
// the program.
struct CheckedLine {
  std::string_view file;             // as the user named it
  std::int64_t number = 0;           // as an editor shows it (EditorLines)
  std::string_view read;             // the line, without its byte order mark
  std::string_view written;          // what a run writes for it, mark aside
  bool isTag = false;                // a tag line, rewritten; else copied as it is
  std::string_view value;            // of a tag line: what stands between its quotes
  DatabaseText* database = nullptr;  // the whole file's text, on demand
};

// What a program's check adds to the check of the database. The check calls
// these in the order they are declared here, with the findings it reports.
class ProgramCheck {
 public:
  virtual ~ProgramCheck() = default;
  // Reads what the program's BeforeInput reads and reports what a run would
  // stop at or do silently, instead of stopping (evfix: evfix.txt).
  virtual void BeforeInput(Findings&, Run&) {}
  // Right after the database is opened, and found to be no UTF-16: what a
  // run is certain to stop at before it reads a line, told by `input` alone
  // (evfix: the database is troubles.txt).
  virtual void AfterOpen(const LineReader& /*input*/, std::string_view /*file*/, Findings&) {}
  // Right before the run's step on a line that begins with the tag prefix:
  // what the program reports during that step belongs to this line.
  virtual void LineAhead(std::string_view /*file*/, std::int64_t /*number*/) {}
  // Reports what a run does to one line that begins with the tag prefix;
  // called right after the run's step on that line (the program's Rewrite
  // or NotATagLine), whose working state it may read.
  virtual void TagLine(const CheckedLine&, Findings&, Run&) {}
  // The program's part of the summary, after the counts.
  virtual void Summary(Findings&, Run&) {}
};

// The runs of Ctrl-Z bytes a reader takes out, where the lines' bytes place
// them: `at` counts the bytes that ReadLine and ReadPlainRun give before the
// run, line ends and byte order marks included. Watches the reader from
// before its first read.
struct CtrlZRun {
  std::uint64_t at = 0;
  bool endsLine = false;  // it became the LF that ends its line
  // Whether it ended the line whose end, `end`, stands at `endAt`.
  [[nodiscard]] bool Ended(std::uint64_t endAt, LineEnd end) const {
    return endsLine && at == endAt && end == LineEnd::kLf;
  }
};

class CtrlZRuns final : public ReadObserver {
 public:
  void BufferMoved(std::size_t count) override { bufferAt += count; }
  void CtrlZRunTakenOut(std::size_t offset, bool endsLine) override;
  // Whether a run not yet taken lies at or before `at`.
  [[nodiscard]] bool AnyAtOrBefore(std::uint64_t at) const {
    return !runs.empty() && runs.front().at <= at;
  }
  // The next run at or before `at`, in file order; false when there is none.
  bool Take(std::uint64_t at, CtrlZRun& run);
  // Takes the runs at or before `endAt`, where a line that ended in `end`
  // ends, and tells whether one of them ended it: then its LF is no byte of
  // the file, and an editor shows the line and the next as one.
  bool EndedLine(std::uint64_t endAt, LineEnd end);

 private:
  std::uint64_t bufferAt = 0;  // `at` of the reader's first buffer byte
  std::deque<CtrlZRun> runs;
};

// Lines numbered as an editor shows them (and grep -n, sed -n, compilers):
// one more than the LF bytes of the file before the line's first byte. A
// line end that is no LF of the file (a lone CR, a join, a Ctrl-Z run) does
// not count, so both parts of a line that a run splits carry one number.
class EditorLines {
 public:
  [[nodiscard]] std::int64_t Number() const { return lfs + 1; }
  // A line ended in `end`, perhaps by a Ctrl-Z run, is passed.
  void Passed(LineEnd end, bool endedByCtrlZ) {
    if (end == LineEnd::kCrLf || (end == LineEnd::kLf && !endedByCtrlZ)) ++lfs;
  }
  // `count` lines that end in an LF of the file are passed.
  void PassedLfs(std::size_t count) { lfs += static_cast<std::int64_t>(count); }

 private:
  std::int64_t lfs = 0;
};

// The check of the database at `path` with `program`'s steps and `check`'s
// findings: reports them and ends with exit status 0 (nothing to report), 2
// (findings) or 1 (the files could not be read: the run's own messages).
[[noreturn]] void RunCheck(TagProgram& program, ProgramCheck& check, Run& run,
                           const std::string& path);
// The check without its end: gives the exit status, 0 or 2. Stops the run
// only where the files cannot be read. `readSize`: the database's reads, as
// a LineReader's buffer (tests try small ones).
int CheckFiles(TagProgram& program, ProgramCheck& check, Run& run, const std::string& path,
               Findings& findings, std::size_t readSize = kReadBufferSize);

// The finding on a rewritten line whose new value, `value` before the
// string rules, a run writes escaped (a `"` as \", a last backslash as \\).
// Nothing when the rules leave it as it is.
void ReportEscapes(const CheckedLine& line, std::string_view value, Findings& findings);

// Words of one kind that a finding names: the first kNamedWords of them,
// the others counted ("and N more"), so that a value of a million such words
// gives one short finding.
class NamedWords {
 public:
  static constexpr std::size_t kNamedWords = 5;
  // One more word; `show()` gives it as the finding shows it (quoted,
  // perhaps with a note), asked only for the words named.
  template <typename Show>
  void Add(Show&& show) {
    if (count++ >= kNamedWords) return;
    if (count > 1) names += ", ";
    names += show();
  }
  [[nodiscard]] std::size_t Count() const { return count; }
  // The words named, then " and N more" for the others.
  [[nodiscard]] std::string Names() const {
    return count <= kNamedWords ? names
                                : names + " and " + std::to_string(count - kNamedWords) + " more";
  }
  void Clear() {
    names.clear();
    count = 0;
  }

 private:
  std::string names;
  std::size_t count = 0;
};

// `text` in double quotes, as it is (AppendShown): a word or name a finding
// names.
[[nodiscard]] std::string Quoted(std::string_view text);

// A byte string as a check line shows it: in double quotes, with a quote or
// backslash escaped and every byte below 32 and a byte order mark as \xNN,
// so that blanks, control bytes and marks can be seen; a long one clipped as
// AppendShown does.
[[nodiscard]] std::string Shown(std::string_view bytes);

}  // namespace velmora
