// evfix_program.cpp: the steps that Evfix adds to the shared run.
#include "evfix/evfix_program.h"

#include "core/io/line_reader.h"
#include "core/version.h"

namespace velmora {
namespace {

constexpr std::string_view kUsage[] = {
    "using: Evfix <input PGN name>",
    "       output is new.pgn",
    "       and troubles.txt is created with problems description",
    "       Evfix -o <output PGN name> <input PGN name>",
    "       writes the output there instead of new.pgn",
    "       Evfix --check <input PGN name>",
    "       reports what a conversion would do, writes no file",
};

const ProgramText kText = {
    .titleLine = "Evfix " VELMORA_VERSION " - Velmora source name converter",
    .descriptionLine = "Conversion of Velmora sources into the full source names",
    .usageLines = kUsage,
};

// The status is checked after each count, so a console error stops the run at the line that met
// it.
void PrintCount(Run& run, std::string_view label, std::int64_t count) {
  LineWriter& console = run.Console();
  console.Write(label);
  console.WriteInteger(count);
  console.EndLine();
  run.CheckIo();
}

}  // namespace

const ProgramText& EvfixProgram::Text() const {
  return kText;
}

// Each step is followed by its own StopOnIoError, so a missing file stops the run with the "Does
// it exist?" message before the UTF-16 test reads anything. The test's answer goes back to the
// caller, which decides what a UTF-16 file means.
bool EvfixProgram::OpenTable(LineReader& reader, Run& run) {
  reader.OpenAllowingDevices("evfix.txt");
  run.StopOnIoError("Error reading evfix.txt. Does it exist?");
  const bool utf16 = reader.BeginsAsUtf16();
  run.StopOnIoError("Error reading conversion file");
  return utf16;
}

void EvfixProgram::BeforeInput(Run& run) {
  LineReader reader(run.Status());
  // A UTF-16 table is refused before any line of it is loaded.
  if (OpenTable(reader, run)) run.FatalStop("evfix.txt is UTF-16, save it as UTF-8");

  // No observer is passed, so the lines are loaded without being reported line by line.
  const ConversionLoadResult result = LoadTable(reader, nullptr);
  run.StopOnIoError("Error reading conversion file");
  // A bad line stops the run with the line number the loader gives back.
  if (result.outcome == ConversionLoad::kBadLine) {
    run.FatalStop("Bad file evfix.txt, line: " + std::to_string(result.lineNumber));
  }
  if (result.outcome == ConversionLoad::kTooManyEntries) {
    run.FatalStop("Bad file evfix.txt, more than 4000 entries");
  }

  // Neither this line nor the close is checked: an error they leave is met
  // when the driver opens the input database.
  LineWriter& console = run.Console();
  console.Write("The conversion file evfix.txt read, ");
  console.WriteInteger(table.EntryCount());
  console.Write(" lines.");
  console.EndLine();
  reader.Close();
}

void EvfixProgram::AfterOutput(Run& run) {
  troubles.Create("troubles.txt");
  run.StopOnIoError("Cannot create troubles.txt.");
}

void EvfixProgram::Rewrite(std::string& line, Run& run) {
  RewriteEventLine(line, table, problems, work);
  run.CheckIo();
}

std::size_t EvfixProgram::RewriteUsual(std::string_view line, char* out, Run& run) {
  const std::size_t length =
      RewriteUsualEventLine(line, TagPrefix().size(), out, table, problems, work);
  // The status is checked only when the short path took the line; a kNotUsual result is handed
  // back to the caller without a check.
  if (length != kNotUsual) run.CheckIo();
  return length;
}

void EvfixProgram::NotATagLine(std::string_view line, Run& run) {
  (void)problems.NotATag(line);
  run.CheckIo();
}

void EvfixProgram::AfterClose(Run& run) {
  troubles.Close();
  run.CheckIo();
}

void EvfixProgram::Summary(Run& run) {
  PrintCount(run, "Not converted sources: ", problems.UnknownCount());
  PrintCount(run, "Long sources: ", problems.LongCount());
  // The hint is printed only when either count is above zero.
  if (problems.UnknownCount() > 0 || problems.LongCount() > 0) {
    run.ConsoleLine("There are some problems, read the troubles.txt file.");
  }
}

}  // namespace velmora
