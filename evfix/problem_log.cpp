// problem_log.cpp: the problem lines of troubles.txt.
#include "evfix/problem_log.h"

namespace velmora {

bool ProblemFile::Take(Problem problem, std::string_view text) {
  switch (problem) {
    case Problem::kUnknown:
      file.Write("unknown: ");
      break;
    case Problem::kNotATag:
      file.Write("not a tag: ");
      break;
    case Problem::kTooLong:
      file.Write("to long: ");
      break;
  }
  file.Write(text);
  file.EndLine();
  // The result reads the shared status, so an error still pending from an earlier write also gives
  // false.
  return status.PendingIoError() == 0;
}

}  // namespace velmora
