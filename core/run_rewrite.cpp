// run_rewrite.cpp: the run driver. A run is banner, argument, paths, start
// hook, opening, the line loop, closing and summary.
#include "run_rewrite.h"

#include "line_file.h"
#include "line_scan.h"
#include "platform.h"
#include "run_end.h"
#include "tag_line.h"

namespace {

constexpr std::int64_t kProgressStep = 1000;

void RunHookIfAny(const RunHook& hook) {
  if (hook) hook();
}

bool BeginsWith(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && HasPrefix(line.data(), prefix);
}

// Rewrites a tag line; blanks after its tail `"]` are set aside meanwhile and
// written back after the rebuilt line, so that they never become part of the
// value.
void RewriteKeepingBlanks(const TagRewriter& rewrite, std::string& line, std::string& blanks) {
  const std::size_t count = BlanksAfterTail(line);
  if (count == 0) {
    rewrite(line);
    return;
  }
  blanks.assign(line, line.size() - count, count);
  line.resize(line.size() - count);
  rewrite(line);
  line += blanks;
}

}  // namespace

std::string OutputPath(std::string_view inputPath) {
  std::string path(inputPath.substr(0, platform::DirectoryPartLength(inputPath)));
  path += "new.pgn";
  return path;
}

void RunRewrite(const RewriteConfig& config) {
  std::string inputPath;
  const bool hasArgument = platform::FirstArgument(inputPath);
  // A user's first tries: neither reads, creates nor changes a file. A file
  // really named so is reached as ./--help.
  if (hasArgument && inputPath == "--version") {
    ConsoleLine(config.titleLine);
    EndRun(0);
  }
  ConsoleLine(config.titleLine);
  ConsoleLine(config.descriptionLine);
  ConsoleLine("");
  if (!hasArgument || inputPath == "--help") {
    for (const std::string_view usage : config.usageLines) ConsoleLine(usage);
    EndRun(0);
  }
  const std::string outputPath = OutputPath(inputPath);

  RunHookIfAny(config.onStart);

  LineReader input;
  input.Open(inputPath);
  if (TakeIoError() != 0) FatalStop("Input PGN database not found");
  LineWriter output;
  output.Create(outputPath);
  if (TakeIoError() != 0) FatalStop("Cannot create new.pgn.");

  RunHookIfAny(config.onOpen);

  // A byte order mark goes over as it is; the first line is judged after it.
  if (input.TakeByteOrderMark()) output.Write(kByteOrderMark);

  std::int64_t studyCount = 0;
  std::string line;
  std::string blanks;
  while (!input.AtEnd()) {
    // Runs of lines that are not rewritten go over in one piece.
    if (CopyPlainRun(input, output, config.tagPrefix)) {
      if (TakeIoError() != 0) FatalStop("Cannot write to output database");
      continue;
    }
    input.ReadLine(line);
    if (TakeIoError() != 0) FatalStop("Cannot read input database");
    if (BeginsWith(line, config.tagPrefix)) {
      ++studyCount;
      if (studyCount % kProgressStep == 0) {
        Console().WriteInteger(studyCount);
        Console().EndLine();
        CheckIo();
      }
      RewriteKeepingBlanks(config.rewriteLine, line, blanks);
    }
    output.WriteLine(line);
    if (TakeIoError() != 0) FatalStop("Cannot write to output database");
  }
  input.Close();
  CheckIo();
  output.Close();
  CheckIo();

  RunHookIfAny(config.onClose);

  Console().Write("Database converted ");
  Console().WriteInteger(studyCount);
  Console().Write(" studies.");
  Console().EndLine();
  CheckIo();

  RunHookIfAny(config.onSummary);
  EndRun(0);
}
