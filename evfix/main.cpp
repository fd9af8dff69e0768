// main.cpp: Evfix, the source-name converter: the shared driver configured
// for "[Event " lines, with the conversion table loaded at the start and the
// problem file troubles.txt open while the lines are converted.
#include <string>
#include <string_view>

#include "conversion_table.h"
#include "event_rewrite.h"
#include "line_file.h"
#include "run_end.h"
#include "run_rewrite.h"
#include "version.h"

namespace {

struct EvfixProgram {
  ConversionTable table;
  LineWriter problemFile;
  EventRewriter rewriter;
};

EvfixProgram& Program() {
  static EvfixProgram program;
  return program;
}

// The start of a run: loads evfix.txt from the current directory and reports
// the entry count, or stops the run with the file's message.
void LoadConversionTable(ConversionTable& table) {
  LineReader reader;
  reader.Open("evfix.txt");
  if (TakeIoError() != 0) FatalStop("Error reading evfix.txt. Does it exist?");

  const ConversionLoadResult result = ReadConversionLines(reader, table);
  if (result.outcome == ConversionLoad::kBadLine) {
    FatalStop("Bad file evfix.txt, line: " + std::to_string(result.lineNumber));
  }
  if (result.outcome == ConversionLoad::kTooManyEntries) {
    FatalStop("Bad file evfix.txt, more than 4000 entries");
  }
  if (TakeIoError() != 0) FatalStop("Error reading conversion file");

  // Neither this line nor the close is checked: an error they leave is met
  // when the driver opens the input database.
  LineWriter& console = Console();
  console.Write("The conversion file evfix.txt read, ");
  console.WriteInteger(table.entryCount());
  console.Write(" lines.");
  console.EndLine();
  reader.Close();
}

void OpenProblemLog() {
  Program().problemFile.Create("troubles.txt");
  if (TakeIoError() != 0) FatalStop("Cannot create troubles.txt.");
}

void CloseProblemLog() {
  Program().problemFile.Close();
  CheckIo();
}

void PrintCount(std::string_view label, std::int64_t count) {
  LineWriter& console = Console();
  console.Write(label);
  console.WriteInteger(count);
  console.EndLine();
  CheckIo();
}

void PrintProblemSummary() {
  const ProblemLog& problems = Program().rewriter.problems;
  PrintCount("Not converted sources: ", problems.unknownCount);
  PrintCount("Long sources: ", problems.longCount);
  if (problems.unknownCount > 0 || problems.longCount > 0) {
    ConsoleLine("There are some problems, read the troubles.txt file.");
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartRun(argc, argv);
  EvfixProgram& program = Program();
  program.rewriter.table = &program.table;
  program.rewriter.problems.file = &program.problemFile;

  static constexpr std::string_view kUsage[] = {
      "using: Evfix <input PGN name>",
      "       output is new.pgn",
      "       and troubles.txt is created with problems description",
  };
  RewriteConfig config;
  config.titleLine = "Evfix " VELMORA_VERSION " - Velmora source name converter";
  config.descriptionLine = "Conversion of Velmora sources into the full source names";
  config.usageLines = kUsage;
  config.tagPrefix = "[Event ";
  config.rewriteLine = [](std::string& line) { RewriteEventLine(line, Program().rewriter); };
  config.onStart = [] { LoadConversionTable(Program().table); };
  config.onOpen = OpenProblemLog;
  config.onClose = CloseProblemLog;
  config.onSummary = PrintProblemSummary;
  RunRewrite(config);
}
