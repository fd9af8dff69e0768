// driver.cpp: the run driver. A run is banner, argument, paths, the
// program's start, opening, the line loop, closing and summary.
#include "core/run/driver.h"

#include "core/io/line_reader.h"
#include "core/io/line_scan.h"
#include "core/io/line_writer.h"
#include "core/io/plain_run.h"
#include "core/platform/platform.h"
#include "core/text/tag_line.h"

namespace velmora {
namespace {

constexpr std::int64_t kProgressStep = 1000;

bool BeginsWith(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && HasPrefix(line.data(), prefix);
}

// Rewrites a tag line; blanks after its tail `"]` are set aside meanwhile and
// written back after the rebuilt line, so that they never become part of the
// value.
void RewriteKeepingBlanks(TagProgram& program, Run& run, std::string& line, std::string& blanks) {
  const std::size_t count = BlanksAfterTail(line);
  if (count == 0) {
    program.Rewrite(line, run);
    return;
  }
  blanks.assign(line, line.size() - count, count);
  line.resize(line.size() - count);
  program.Rewrite(line, run);
  line += blanks;
}

void PrintUsage(const ProgramText& text, Run& run) {
  for (const std::string_view usage : text.usageLines) run.ConsoleLine(usage);
}

// The line loop: copies every line of `input` to `output`, the lines that
// begin with the program's tag prefix counted, shown in the progress and
// rewritten. Gives how many there were. May end the process.
std::int64_t ConvertLines(LineReader& input, LineWriter& output, TagProgram& program, Run& run) {
  const std::string_view tagPrefix = program.TagPrefix();
  IoStatus& status = run.Status();
  LineWriter& console = run.Console();
  std::int64_t studyCount = 0;
  std::string line;
  std::string blanks;
  while (!input.AtEnd()) {
    // Runs of lines that are not rewritten go over in one piece.
    if (CopyPlainRun(input, output, tagPrefix)) {
      if (status.TakeIoError() != 0) run.FatalStop("Cannot write to output database");
      continue;
    }
    input.ReadLine(line);
    if (status.TakeIoError() != 0) run.FatalStop("Cannot read input database");
    if (BeginsWith(line, tagPrefix)) {
      ++studyCount;
      if (studyCount % kProgressStep == 0) {
        console.WriteInteger(studyCount);
        console.EndLine();
        run.CheckIo();
      }
      RewriteKeepingBlanks(program, run, line, blanks);
    }
    output.WriteLine(line);
    if (status.TakeIoError() != 0) run.FatalStop("Cannot write to output database");
  }
  return studyCount;
}

}  // namespace

std::string OutputPath(std::string_view inputPath) {
  std::string path(inputPath.substr(0, platform::DirectoryPartLength(inputPath)));
  path += "new.pgn";
  return path;
}

void RunRewrite(TagProgram& program, Run& run) {
  const ProgramText& text = program.Text();
  IoStatus& status = run.Status();
  LineWriter& console = run.Console();
  std::string inputPath;
  const bool hasArgument = platform::FirstArgument(inputPath);
  // A user's first tries: neither reads, creates nor changes a file. A file
  // really named so is reached as ./--help.
  if (hasArgument && inputPath == "--version") {
    run.ConsoleLine(text.titleLine);
    run.End(0);
  }
  run.ConsoleLine(text.titleLine);
  run.ConsoleLine(text.descriptionLine);
  run.ConsoleLine("");
  if (!hasArgument || inputPath == "--help") {
    PrintUsage(text, run);
    run.End(0);
  }
  const std::string outputPath = OutputPath(inputPath);

  program.BeforeInput(run);

  LineReader input(status);
  input.Open(inputPath);
  if (status.TakeIoError() != 0) run.FatalStop("Input PGN database not found");
  LineWriter output(status);
  output.Create(outputPath);
  if (status.TakeIoError() != 0) run.FatalStop("Cannot create new.pgn.");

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

  program.Summary(run);
  run.End(0);
}

}  // namespace velmora
