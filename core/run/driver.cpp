// driver.cpp: the run driver. The command line is read once, banner first;
// a run is then paths, the program's start, opening, the line loop, closing
// and summary.
#include "core/run/driver.h"

#include <cstring>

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
  std::int64_t studyCount = 0;
  std::string line;
  std::string tail;
  char rewritten[kUsualLineRoom + 2];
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
      // and the usual tag line after a run is rewritten from the buffer.
      const PlainRun plain = input.ReadPlainRun(tagPrefix, output.BufferSize(), true);
      if (!plain.bytes.empty()) addPlain(plain.bytes, plain.hasLoneLf);
      const std::string_view tagLine = plain.tagLine;
      const std::size_t quote = tagPrefix.size();
      // `prefix"value"]` with nothing after its bracket; any other shape
      // takes the general steps.
      if (tagLine.size() >= quote + 3 && tagLine[quote] == '"' && tagLine.back() == ']' &&
          tagLine[tagLine.size() - 2] == '"') {
        CountTagLine(studyCount, run);
        const std::size_t length = program.RewriteUsual(tagLine, rewritten, run);
        if (length != kNotUsual) {
          const std::string_view whole = input.TakeTagLine();
          // (A tag line that takes this path is ten bytes or more.)
          if (length == tagLine.size() && SameBytes(rewritten, tagLine.data(), length)) {
            // Unchanged: it stays among the plain lines.
            const bool loneLf = whole.size() == tagLine.size() + 1;
            addPlain(whole, loneLf || (pendingAddsCr && !pending.empty()));
            continue;
          }
          writePending();
          rewritten[length] = kCr;
          rewritten[length + 1] = kLf;
          output.Write(std::string_view(rewritten, length + 2));
          run.StopOnIoError("Cannot write to output database");
          continue;
        }
        // Not the short path's: the general steps take it below.
        counted = true;
      } else if (!plain.bytes.empty()) {
        continue;
      }
    }
    writePending();
    const LineTaken taken = ReadOneLine(input, run, line);
    if (BeginsWithTagPrefix(line, tagPrefix)) {
      if (!counted) CountTagLine(studyCount, run);
      (void)RewriteTagLine(program, tagPrefix.size(), run, line, tail);
    }
    if (taken.marked) output.Write(kByteOrderMark);
    output.WriteLine(line);
    run.StopOnIoError("Cannot write to output database");
  }
  return studyCount;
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
