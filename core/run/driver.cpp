// driver.cpp: the run driver. The command line is read once, banner first;
// a run is then paths, the program's start, opening, the line loop, closing
// and summary.
#include "core/run/driver.h"

#include "core/io/line_reader.h"
#include "core/io/line_writer.h"
#include "core/io/plain_run.h"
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

// The line loop: copies every line of `input` to `output`, the lines that
// begin with the program's tag prefix counted, shown in the progress and
// rewritten. Gives how many there were. May end the process.
// Flattened: every call in it that can be inlined is, whatever the inliner's
// budgets, so that code added elsewhere in a program (a second caller of a
// step, the check) cannot slow the run down; bench/instructions.sh guards it.
[[gnu::flatten]] std::int64_t ConvertLines(LineReader& input, LineWriter& output,
                                           TagProgram& program, Run& run) {
  const std::string_view tagPrefix = program.TagPrefix();
  LineWriter& console = run.Console();
  std::int64_t studyCount = 0;
  std::string line;
  std::string tail;
  while (!input.AtEnd()) {
    // Runs of lines that are not rewritten go over in one piece.
    if (CopyPlainRun(input, output, tagPrefix)) {
      run.StopOnIoError("Cannot write to output database");
      continue;
    }
    const LineTaken taken = ReadOneLine(input, run, line);
    if (BeginsWithTagPrefix(line, tagPrefix)) {
      ++studyCount;
      if (studyCount % kProgressStep == 0) {
        console.WriteInteger(studyCount);
        console.EndLine();
        run.CheckIo();
      }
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
