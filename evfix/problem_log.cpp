// problem_log.cpp: the problem lines of troubles.txt and their counts.
#include "evfix/problem_log.h"

namespace velmora {

bool ProblemLog::WriteLine(std::string_view prefix, std::string_view text) {
  if (keeping) {
    std::string line(prefix);
    line += text;
    kept.push_back(std::move(line));
    return true;
  }
  file.Write(prefix);
  file.Write(text);
  file.EndLine();
  return status.PendingIoError() == 0;
}

bool ProblemLog::Unknown(std::string_view source) {
  ++unknownCount;
  return WriteLine("unknown: ", source);
}

bool ProblemLog::NotATag(std::string_view line) {
  ++unknownCount;
  return WriteLine("not a tag: ", line);
}

bool ProblemLog::TooLong(std::string_view line) {
  ++longCount;
  return WriteLine("to long: ", line);
}

}  // namespace velmora
