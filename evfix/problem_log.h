// problem_log.h: troubles.txt, where evfix lists what it could not convert,
// and the counts of what it lists.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "core/io/io_status.h"
#include "core/io/line_writer.h"

namespace velmora {

// troubles.txt and the counts of the problems listed in it. A problem line
// that cannot be handed over leaves its error pending in the run's status;
// the program checks it after each Event line.
class ProblemLog {
 public:
  explicit ProblemLog(IoStatus& status) : status(status), file(status) {}

  void Create(const std::string& path) { file.Create(path); }
  // Keeps the problem lines in memory instead of writing them (the check,
  // which writes no file, reports them): TakeLines gives and forgets them.
  void KeepLines() { keeping = true; }
  [[nodiscard]] std::vector<std::string> TakeLines() { return std::exchange(kept, {}); }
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
  bool keeping = false;
  std::vector<std::string> kept;
  std::int64_t unknownCount = 0;
  std::int64_t longCount = 0;
};

}  // namespace velmora
