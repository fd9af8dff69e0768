// line_scan.h: the fast search behind LineReader::ReadPlainRun, which copies
// runs of lines that need no rewriting. It finds where such a run must stop.
#pragma once

#include <cstddef>
#include <vector>

// The first position k in [from, limit) of `bytes` that may end a run of
// plain lines: a CR whose next byte (before `limit`) is no LF, or a byte equal
// to `first` right after an LF and followed by `second` (a line that may begin
// with the tag prefix). Gives `limit` when there is none. A CR at limit - 1
// is no candidate, and neither is a `first` at `from`. Candidates of the
// second kind may be false (the LF need not end a line); the caller checks.
[[nodiscard]] std::size_t NextRunStop(const char* bytes, std::size_t from, std::size_t limit,
                                      char first, char second);

// The same search, one line end at a time, for builds without vector
// instructions; kept beside the vector one so that tests can compare them.
[[nodiscard]] std::size_t NextRunStopByLines(const char* bytes, std::size_t from,
                                             std::size_t limit, char first, char second);

// Every search that this build and processor offer, the line-by-line one
// first, so that tests can hold them against each other.
struct RunStopSearch {
  const char* name;
  std::size_t (*search)(const char* bytes, std::size_t from, std::size_t limit, char first,
                        char second);
};
[[nodiscard]] std::vector<RunStopSearch> RunStopSearches();
