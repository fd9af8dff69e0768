// evfix_check.h: evfix's part of the check: the traps of evfix.txt, what
// troubles.txt would list, and what a run does to Event values without a
// word (words dropped, values converted before).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/check/check.h"
#include "core/text/tag_line.h"
#include "evfix/evfix_program.h"

namespace velmora {

class EvfixCheck final : public ProgramCheck, ProblemSink, ConversionLineObserver {
 public:
  explicit EvfixCheck(EvfixProgram& program) : program(program) {}
  // Out of line: with three bases, an inline one gives the MinGW linker two
  // thunks under one section name in every file that holds one.
  ~EvfixCheck() override;

  // Every line of evfix.txt judged, none stopping the check; the table
  // loaded as a run loads it.
  void BeforeInput(Findings& findings, Run& run) override;
  void AfterOpen(const LineReader& input, std::string_view file, Findings& findings) override;
  void LineAhead(std::string_view file, std::int64_t number) override;
  // Words a run drops, values converted before; what troubles.txt would
  // list came as the run's step met it.
  void TagLine(const CheckedLine& line, Findings& findings, Run& run) override;
  // evfix.txt and the database in different encodings, where a run writes a
  // full name of the one into the other.
  // The unknown sources by frequency, as lines to complete in evfix.txt.
  void Summary(Findings& findings, Run& run) override;

 private:
  // The run's problem lines, as findings on the line being checked.
  bool Take(Problem problem, std::string_view text) override;
  // One line of evfix.txt.
  void Seen(const ConversionLineSeen& line) override;
  void ReportDroppedWords(const CheckedLine& line);
  // The new value made again, to see what the string rules escape in it.
  void ReportEscapes(const CheckedLine& line);
  void ReportConvertedBefore(const CheckedLine& line);
  // At the first line where a run writes a full name of 128 or more: the
  // finding when evfix.txt and the database hold different encodings.
  void ReportEncodings(const CheckedLine& line, std::string_view name);
  void ReportTooLong(std::string_view text);

  EvfixProgram& program;
  Findings* findings = nullptr;  // from BeforeInput on
  bool tableRead = false;        // evfix.txt could be read (not UTF-16)
  // Its lines as an editor numbers them.
  CtrlZRuns tableCtrlZRuns;
  EditorLines tableLines;

  // Looked up by views, with no string made for each lookup.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  template <typename Value>
  using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

  // Of evfix.txt: the first entry of each abbreviation, the table's full
  // names by their first word, and whether the table was found full.
  struct FirstEntry {
    std::int64_t line = 0;
    bool hasFullName = false;
  };
  TextMap<FirstEntry> firstEntries;
  TextMap<std::vector<std::string>> fullNamesByFirstWord;
  bool tableFull = false;
  HighBytes tableHigh;         // of the whole file
  bool highFullNames = false;  // a full name holds a byte of 128 or more

  // Whether a run has written such a full name yet: at the first, the
  // encodings of the two files are compared.
  bool highNameSeen = false;

  // The line whose problems the run's step hands over. A value without a
  // source is reported with what a run writes for it, once the step is
  // done; a "to long: " of that line waits behind it.
  std::string_view lineFile;
  std::int64_t lineNumber = 0;
  bool noSource = false;
  bool tooLongWaits = false;
  std::string tooLongText;

  // Each unknown source with its count and first line.
  struct Unknown {
    std::int64_t count = 0;
    std::int64_t firstLine = 0;
  };
  TextMap<Unknown> unknowns;

  // The walk of a value whose words a run drops, its room kept from line to
  // line.
  WordCursor cursor;
  NamedWords dropped;  // of one line, each with what of it a run drops
  EventParts againParts;
  std::string againValue;
};

}  // namespace velmora
