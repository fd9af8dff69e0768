// event_rewrite.h: rewriting the value of an Event line. The abbreviated
// source becomes its full name; suffix, award and remarks follow in a fixed
// order. Unconverted sources and long lines are listed in troubles.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/io/io_status.h"
#include "core/io/line_writer.h"
#include "core/text/tag_line.h"
#include "evfix/conversion_table.h"

namespace velmora {

// The pieces of one Event value; an empty string is an absent piece.
struct EventParts {
  std::string source;   // the last plain word, or the head of the last split word
  std::string suffix;   // the tail of the last split word, from its marker on
  std::string award;    // the last award word, whole
  std::string remarks;  // every remark word, joined by one space
};

// A rebuilt Event line longer than this is reported.
inline constexpr std::size_t kLongLineLimit = 50;

// troubles.txt and the counts of the problems listed in it. A problem line
// that cannot be handed over leaves its error pending in the run's status;
// the program checks it after each Event line.
class ProblemLog {
 public:
  explicit ProblemLog(IoStatus& status) : status(status), file(status) {}

  void Create(const std::string& path) { file.Create(path); }
  // Hands over what is buffered, then closes; an error is left pending.
  void Close() { file.Close(); }

  // Counts a source that is not converted and lists it; false when the line
  // could not be handed over.
  bool Unknown(std::string_view source);
  // Counts a line that begins with the Event prefix but is no tag line, with
  // the unconverted sources, and lists it whole; false likewise.
  bool NotATag(std::string_view line);
  // Counts a rebuilt line that is too long and lists it; false likewise.
  bool TooLong(std::string_view line);

  [[nodiscard]] std::int64_t UnknownCount() const { return unknownCount; }
  [[nodiscard]] std::int64_t LongCount() const { return longCount; }

 private:
  bool WriteLine(std::string_view prefix, std::string_view text);

  IoStatus& status;
  LineWriter file;
  std::int64_t unknownCount = 0;
  std::int64_t longCount = 0;
};

// The working strings of the Event rewriting, kept for the whole run and
// refilled for every Event line.
struct EventWork {
  WordCursor cursor;
  EventParts parts;
  std::string fullName;
  std::string value;
};

// Sorts the words of the cursor's value into `parts`, draining the cursor.
void ClassifyEventWords(WordCursor& cursor, EventParts& parts);

// The full name for `source` from `table`; when it is not converted, the
// source itself, counted in the problem log and listed there as an
// "unknown: " line. False when that line could not be handed over.
bool LookupSource(const ConversionTable& table, std::string_view source, std::string& fullName,
                  ProblemLog& problems);

// Full name, suffix, then award and remarks each after one space.
void ComposeEventValue(std::string_view fullName, const EventParts& parts, std::string& value);

// Rewrites one Event line in place: its problems go to `problems`. It never
// ends the run: after a problem line that could not be handed over it writes
// no more of them and returns, the error pending.
void RewriteEventLine(std::string& line, const ConversionTable& table, ProblemLog& problems,
                      EventWork& work);

}  // namespace velmora
