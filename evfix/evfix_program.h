// evfix_program.h: Evfix, the source-name converter: the shared run for
// "[Event " lines, with the conversion table loaded before the input is
// opened, troubles.txt open while the lines are converted, and the problem
// counts after the summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/run/tag_program.h"
#include "evfix/conversion_table.h"
#include "evfix/event_rewrite.h"
#include "evfix/problem_log.h"

namespace velmora {

class EvfixProgram final : public TagProgram {
 public:
  explicit EvfixProgram(IoStatus& status) : troubles(status), problems(troubles) {}

  [[nodiscard]] const ProgramText& Text() const override;
  [[nodiscard]] std::string_view TagPrefix() const override { return "[Event "; }

  // Loads evfix.txt from the current directory and reports its entry count,
  // or stops the run with the file's message.
  void BeforeInput(Run& run) override;
  // Creates troubles.txt in the current directory.
  void AfterOutput(Run& run) override;
  // Rewrites one Event line; a problem line that could not be handed over
  // ends the run with the error report.
  void Rewrite(std::string& line, Run& run) override;
  std::size_t RewriteUsual(std::string_view line, char* out, Run& run) override;
  // Lists a line that begins with the Event prefix but is no tag line;
  // checked like the problems of a rewritten line.
  void NotATagLine(std::string_view line, Run& run) override;
  // Closes troubles.txt, checked.
  void AfterClose(Run& run) override;
  // The counts of unconverted sources and long lines, and the hint.
  void Summary(Run& run) override;

  // What the check reads and steers of the run's state.
  // Opens evfix.txt of the current directory into `reader`, or stops the run
  // with the message of a run; gives whether the file is UTF-16.
  [[nodiscard]] bool OpenTable(LineReader& reader, Run& run);
  // Loads the lines of evfix.txt, opened, into the table.
  ConversionLoadResult LoadTable(LineReader& reader, ConversionLineObserver* observer) {
    return ReadConversionLines(reader, table, observer);
  }
  [[nodiscard]] const ConversionTable& Table() const { return table; }
  // From now on each rewrite keeps the words of its value for LastParts; a
  // run's short path keeps none.
  void KeepLastParts() { work.keepParts = true; }
  // The words of the Event value rewritten last, after KeepLastParts.
  [[nodiscard]] const EventParts& LastParts() const { return work.parts; }
  // From now on the problem lines go to `sink` instead of troubles.txt.
  void SendProblemsTo(ProblemSink& sink) { problems.SendTo(sink); }

 private:
  ConversionTable table;
  ProblemFile troubles;
  ProblemLog problems;
  EventWork work;
};

}  // namespace velmora
