// problem_log.h: what evfix could not convert: the counts of the problems,
// and their lines, handed to a sink: troubles.txt in a run, the findings in
// a check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/io/io_status.h"
#include "core/io/line_writer.h"

namespace velmora {

enum class Problem {
  kUnknown,  // a source that is not converted: "unknown: " and the source
  kNotATag,  // a line that begins with the Event prefix but is no tag line
  kTooLong,  // a rebuilt line that is too long: "to long: " and the line
};

// Where the problem lines go.
class ProblemSink {
 public:
  virtual ~ProblemSink() = default;
  // One problem and its text; false when its line could not be handed over.
  virtual bool Take(Problem problem, std::string_view text) = 0;
};

// troubles.txt: one line a problem, its kind's words before its text. A line
// that cannot be handed over leaves its error pending in the run's status.
class ProblemFile final : public ProblemSink {
 public:
  explicit ProblemFile(IoStatus& status) : status(status), file(status) {}

  void Create(const std::string& path) { file.Create(path); }
  // Hands over what is buffered, then closes; an error is left pending.
  void Close() { file.Close(); }
  bool Take(Problem problem, std::string_view text) override;

 private:
  IoStatus& status;
  LineWriter file;
};

// The counts of the problems, each handed on to the sink. The program checks
// the run's status after each Event line.
class ProblemLog {
 public:
  explicit ProblemLog(ProblemSink& sink) : sink(&sink) {}

  // From now on the problems go to `other` (the check's findings).
  void SendTo(ProblemSink& other) { sink = &other; }

  // Counts a source that is not converted and lists it; false when the line
  // could not be handed over.
  bool Unknown(std::string_view source) {
    ++unknownCount;
    return sink->Take(Problem::kUnknown, source);
  }
  // Counts a line that begins with the Event prefix but is no tag line, with
  // the unconverted sources, and lists it whole; false likewise.
  bool NotATag(std::string_view line) {
    ++unknownCount;
    return sink->Take(Problem::kNotATag, line);
  }
  // Counts a rebuilt line that is too long and lists it; false likewise.
  bool TooLong(std::string_view line) {
    ++longCount;
    return sink->Take(Problem::kTooLong, line);
  }

  [[nodiscard]] std::int64_t UnknownCount() const { return unknownCount; }
  [[nodiscard]] std::int64_t LongCount() const { return longCount; }

 private:
  ProblemSink* sink;
  std::int64_t unknownCount = 0;
  std::int64_t longCount = 0;
};

}  // namespace velmora
