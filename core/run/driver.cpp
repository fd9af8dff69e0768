// driver.cpp: the run driver. The command line is read once, banner first;
// a run is then paths, the program's start, opening, the line loop, closing
// and summary.
#include "core/run/driver.h"

#include "core/base/bytes.h"
#include "core/io/line_reader.h"
#include "core/io/line_writer.h"
#include "core/run/line_step.h"
#include "core/platform/platform.h"
#include "core/text/tag_line.h"

namespace velmora {
namespace {

constexpr std::int64_t kProgressStep = 1000;

// --help, and the habits of other systems for it: -h, and /? on Windows.
bool IsHelpRequest(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

bool IsOutputOption(std::string_view argument) {
  return argument == "-o" || argument == "--output";
}

void PrintUsage(const ProgramText& text, Run& run) {
  for (const std::string_view usage : text.usageLines) run.ConsoleLine(usage);
}

// Counts a line that begins with the tag prefix and shows the progress.
[[gnu::always_inline]] inline void CountTagLine(std::int64_t& studyCount, Run& run) {
  ++studyCount;
  if (studyCount % kProgressStep == 0) {
    LineWriter& console = run.Console();
    console.WriteInteger(studyCount);
    console.EndLine();
    run.CheckIo();
  }
}

// What became of a tag line from the read buffer (UsualTagLines::Take).
enum class TagOutcome {
  kOtherShape,  // not `prefix"value"]` alone: neither counted nor rewritten
  kGeneral,     // counted; the program's general steps rewrite it
  kChanged,     // counted and rewritten (UsualTagLines::Rewritten)
  kUnchanged,   // counted; it goes out as it stands
};

// The usual tag lines of the read buffer, each counted, shown in the
// progress and rewritten on the program's short path as a run comes to it;
// one that stays as it stands stays in the run.
class UsualTagLines final : public TagLineJudge {
 public:
  UsualTagLines(TagProgram& program, Run& run)
      : program(program), run(run), quote(program.TagPrefix().size()) {}

  // Takes `line`, which begins with the tag prefix.
  TagOutcome Take(std::string_view line) {
    // `prefix"value"]` with nothing after its bracket; any other shape
    // takes the general steps.
    if (line.size() < quote + 3 || line[quote] != '"' || line.back() != ']' ||
        line[line.size() - 2] != '"') {
      return last = TagOutcome::kOtherShape;
    }
    CountTagLine(studyCount, run);
    length = program.RewriteUsual(line, rewritten, run);
    if (length == kNotUsual) return last = TagOutcome::kGeneral;
    if (length == kUsualUnchanged) return last = TagOutcome::kUnchanged;
    // (A tag line that takes this path is ten bytes or more.)
    if (length == line.size() && SameBytes(rewritten, line.data(), length)) {
      return last = TagOutcome::kUnchanged;
    }
    return last = TagOutcome::kChanged;
  }
  bool Keeps(std::string_view line) override { return Take(line) == TagOutcome::kUnchanged; }
  // Counts a tag line that the general steps take.
  void Count() { CountTagLine(studyCount, run); }
  // The tag lines counted so far.
  [[nodiscard]] std::int64_t StudyCount() const { return studyCount; }
  // What became of the line taken last.
  [[nodiscard]] TagOutcome Last() const { return last; }
  // The rewritten line taken last (kChanged), with CR LF after it.
  [[nodiscard]] std::string_view Rewritten() {
    rewritten[length] = kCr;
    rewritten[length + 1] = kLf;
    return std::string_view(rewritten, length + 2);
  }

 private:
  TagProgram& program;
  Run& run;
  std::int64_t studyCount = 0;
  const std::size_t quote;  // where the value's quote stands: right after the prefix
  TagOutcome last = TagOutcome::kOtherShape;
  std::size_t length = 0;
  char rewritten[kUsualLineRoom + 2];
};

// The line loop: copies every line of `input` to `output`, the lines that
// begin with the program's tag prefix counted, shown in the progress and
// rewritten. Gives how many there were. May end the process.
// Flattened: every call in it that can be inlined is, whatever the inliner's
// budgets, so that code added elsewhere in a program (a second caller of a
// step, the check) cannot slow the run down; bench/instructions.sh guards it.
[[gnu::flatten]] std::int64_t ConvertLines(LineReader& input, LineWriter& output,
                                           TagProgram& program, Run& run) {
  const std::string_view tagPrefix = program.TagPrefix();
  // A writer that hands over every line (a console or other device) takes
  // every line on its own.
  const bool inRuns = !output.HandsOverEachLine();
  std::string line;
  std::string tail;
  UsualTagLines usual(program, run);
  // Whole lines of the read buffer that go out as they are, not written yet:
  // plain runs and the unchanged tag lines between them go out in one
  // write. They wait only while writing them cannot fill the buffer, so
  // every hand-over, and the stop after a failing one, comes after the same
  // line as when each run is written at once.
  std::string_view pending;
  bool pendingAddsCr = false;  // some of them end in a lone LF
  const auto writePending = [&] {
    if (pending.empty()) return;
    if (pendingAddsCr) {
      output.WriteEndingInCrLf(pending);
    } else {
      output.Write(pending);
    }
    pending = {};
    run.StopOnIoError("Cannot write to output database");
  };
  // Adds the lines `bytes`, which follow the last ones read, to the pending.
  const auto addPlain = [&](std::string_view bytes, bool addsCr) {
    if (!pending.empty() &&
        (pending.data() + pending.size() != bytes.data() || pendingAddsCr != addsCr)) {
      writePending();
    }
    pending =
        pending.empty() ? bytes : std::string_view(pending.data(), pending.size() + bytes.size());
    pendingAddsCr = addsCr;
    // With their CRs added they take at most twice their bytes.
    if ((addsCr ? 2 : 1) * pending.size() >= output.Room()) writePending();
  };
  for (;;) {
    if (!input.HasBufferedBytes()) {
      writePending();  // the views end with the buffer's next refill
      if (input.AtEnd()) break;
    }
    bool counted = false;  // the next line, counted already
    if (inRuns) {
      // The lines of the read buffer that are no tag lines go over in runs,
      // with the usual tag lines that stay as they stand; the run stops
      // before any other tag line, which is rewritten from the buffer.
      // Together with the pending lines, a run that takes tag lines hands
      // nothing over.
      const std::size_t pendingOut = 2 * pending.size();
      const std::size_t keepRoom = output.Room() > pendingOut ? output.Room() - pendingOut : 0;
      const PlainRun plain =
          input.ReadPlainRun(tagPrefix, output.BufferSize(), true, &usual, keepRoom);
      if (!plain.bytes.empty()) addPlain(plain.bytes, plain.hasLoneLf);
      const std::string_view tagLine = plain.tagLine;
      if (tagLine.empty()) {
        if (!plain.bytes.empty()) continue;
      } else {
        const TagOutcome outcome = plain.tagLineJudged ? usual.Last() : usual.Take(tagLine);
        if (outcome == TagOutcome::kUnchanged) {
          const std::string_view whole = input.TakeTagLine();
          const bool loneLf = whole.size() == tagLine.size() + 1;
          addPlain(whole, loneLf || (pendingAddsCr && !pending.empty()));
          continue;
        }
        if (outcome == TagOutcome::kChanged) {
          (void)input.TakeTagLine();
          writePending();
          output.Write(usual.Rewritten());
          run.StopOnIoError("Cannot write to output database");
          continue;
        }
        // Another shape or value: the general steps take it, after the run.
        counted = outcome == TagOutcome::kGeneral;
      }
    }
    writePending();
    const LineTaken taken = ReadOneLine(input, run, line);
    if (BeginsWithTagPrefix(line, tagPrefix)) {
      if (!counted) usual.Count();
      (void)RewriteTagLine(program, tagPrefix.size(), run, line, tail);
    }
    if (taken.marked) output.Write(kByteOrderMark);
    output.WriteLine(line);
    run.StopOnIoError("Cannot write to output database");
  }
  return usual.StudyCount();
}

}  // namespace

std::string OutputPath(std::string_view inputPath) {
  std::string path(inputPath.substr(0, platform::DirectoryPartLength(inputPath)));
  path += "new.pgn";
  return path;
}

Command ReadCommand(const ProgramText& text, Run& run) {
  Command command;
  const bool hasArgument = platform::Argument(1, command.path);
  // A user's first tries: neither reads, creates nor changes a file. A file
  // really named so is reached as ./--help.
  if (hasArgument && command.path == "--version") {
    run.ConsoleLine(text.titleLine);
    run.End(0);
  }
  run.ConsoleLine(text.titleLine);
  run.ConsoleLine(text.descriptionLine);
  run.ConsoleLine("");
  // Asked for, the usage is an answer; shown for want of an argument, it
  // ends a run that converted nothing, which a script must see.
  if (hasArgument && IsHelpRequest(command.path)) {
    PrintUsage(text, run);
    run.End(0);
  }
  if (!hasArgument) {
    PrintUsage(text, run);
    run.End(1);
  }
  // The database follows the option, if any: --check, or -o FILE. A check
  // writes no file, so -o with it is a mistake in the command.
  std::size_t next = 2;
  if (command.path == "--check") {
    command.check = true;
    if (!platform::Argument(next++, command.path) || IsOutputOption(command.path)) {
      PrintUsage(text, run);
      run.End(1);
    }
  } else if (IsOutputOption(command.path)) {
    if (!platform::Argument(next++, command.output) || command.output.empty() ||
        !platform::Argument(next++, command.path) || command.path == "--check") {
      PrintUsage(text, run);
      run.End(1);
    }
  }
  // One database a run: what follows it (`evfix *.pgn`) is named, not
  // passed over in silence.
  std::string ignored;
  std::string argument;
  for (std::size_t n = next; platform::Argument(n, argument); ++n) {
    ignored += ignored.empty() ? "Ignored: " : " ";
    ignored += argument;
  }
  if (!ignored.empty()) run.ConsoleLine(ignored);
  return command;
}

void RunRewrite(TagProgram& program, Run& run, const std::string& inputPath,
                const std::string& namedOutput) {
  IoStatus& status = run.Status();
  LineWriter& console = run.Console();
  const std::string outputPath = namedOutput.empty() ? OutputPath(inputPath) : namedOutput;
  // The message names the file as the user knows it: new.pgn, or FILE as
  // given.
  const std::string cannotCreate =
      "Cannot create " + (namedOutput.empty() ? std::string("new.pgn") : namedOutput) + ".";

  program.BeforeInput(run);

  LineReader input(status);
  input.Open(inputPath);
  run.StopOnIoError("Input PGN database not found");
  // A UTF-16 database would be read as bytes and written back corrupted:
  // refused before new.pgn of an earlier run is replaced.
  if (input.BeginsAsUtf16()) run.FatalStop("Input PGN database is UTF-16, save it as UTF-8");
  // A first read that fails ends the run as the end-of-input test would
  // have met it, but before new.pgn is created.
  run.CheckIo();
  input.SplitJoinedFiles();
  LineWriter output(status);
  // The database itself (by any name or link) is refused here, before a
  // byte of it is lost: it is open for reading.
  output.Create(outputPath);
  run.StopOnIoError(cannotCreate);

  program.AfterOutput(run);

  // A byte order mark goes over as it is; the first line is judged after it.
  if (input.TakeByteOrderMark()) output.Write(kByteOrderMark);

  const std::int64_t studyCount = ConvertLines(input, output, program, run);
  input.Close();
  run.CheckIo();
  output.Close();
  run.CheckIo();

  program.AfterClose(run);

  console.Write("Database converted ");
  console.WriteInteger(studyCount);
  console.Write(" studies.");
  console.EndLine();
  run.CheckIo();
  if (!namedOutput.empty()) {
    console.Write("Written to ");
    console.Write(namedOutput);
    console.EndLine();
    run.CheckIo();
  }

  program.Summary(run);
  run.End(0);
}

}  // namespace velmora
