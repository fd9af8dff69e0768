// evfix_program.h: Evfix, the source-name converter: the shared run for
// "[Event " lines, with the conversion table loaded before the input is
// opened, troubles.txt open while the lines are converted, and the problem
// counts after the summary.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/run/tag_program.h"
#include "evfix/conversion_table.h"
#include "evfix/event_rewrite.h"

namespace velmora {

class EvfixProgram final : public TagProgram {
 public:
  explicit EvfixProgram(IoStatus& status) : problems(status) {}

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
  // Lists a line that begins with the Event prefix but is no tag line;
  // checked like the problems of a rewritten line.
  void NotATagLine(std::string_view line, Run& run) override;
  // Closes troubles.txt, checked.
  void AfterClose(Run& run) override;
  // The counts of unconverted sources and long lines, and the hint.
  void Summary(Run& run) override;

  // The check: every line of evfix.txt judged, none stopping it; the table
  // loaded as a run loads it.
  void CheckBeforeInput(Findings& findings, Run& run) override;
  // Unknown sources, long lines, lines that are no tag (what troubles.txt
  // would list), words a run drops, values converted before.
  void CheckTagLine(const CheckedLine& line, Findings& findings, Run& run) override;
  // The unknown sources by frequency, as lines to complete in evfix.txt.
  void CheckSummary(Findings& findings, Run& run) override;

 private:
  ConversionTable table;
  ProblemLog problems;
  EventWork work;

  // What the check keeps: each unknown source with its count and first line,
  // and the table's full names by their first word.
  struct Unknown {
    std::int64_t count = 0;
    std::int64_t firstLine = 0;
  };
  // Looked up by views, with no string made for each lookup.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, Unknown, TextHash, std::equal_to<>> unknowns;
  std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>>
      fullNamesByFirstWord;
  bool tableRead = false;  // evfix.txt could be read (not UTF-16)
};

}  // namespace velmora
