// main.cpp: Evfix, the source-name converter: the shared driver configured
// for "[Event " lines, with the conversion table loaded at the start and the
// problem file troubles.txt open while the lines are converted.
#include <string_view>

#include "conversion_table.h"
#include "event_rewrite.h"
#include "line_file.h"
#include "run_rewrite.h"
#include "version.h"

namespace {

struct EvfixProgram {
  ConversionTable table;
  LineWriter problemLog;
  EventRewriter rewriter;
};

EvfixProgram& Program() {
  static EvfixProgram program;
  return program;
}

void OpenProblemLog() {
  Program().problemLog.Create("troubles.txt");
  if (TakeIoError() != 0) FatalStop("Cannot create troubles.txt.");
}

void CloseProblemLog() {
  Program().problemLog.Close();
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
  const EventRewriter& rewriter = Program().rewriter;
  PrintCount("Not converted sources: ", rewriter.unknownCount);
  PrintCount("Long sources: ", rewriter.longCount);
  if (rewriter.unknownCount > 0 || rewriter.longCount > 0) {
    ConsoleLine("There are some problems, read the troubles.txt file.");
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartRun(argc, argv);
  EvfixProgram& program = Program();
  program.rewriter.table = &program.table;
  program.rewriter.problemLog = &program.problemLog;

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
