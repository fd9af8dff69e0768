// line_scan.h: the fast loops behind CopyPlainRun, which copies runs of lines
// that need no rewriting: the search for where such a run must stop, and the
// copy that gives lines ending in a lone LF their CR LF; and the check's
// tally of such lines, which counts their ends. Each loop has a
// portable twin, which builds without vector instructions use and which the
// tests run beside the vector ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/base/bytes.h"
#include <vector>

namespace velmora {

// The first position k in [from, limit) of `bytes` that may end a run of
// plain lines: a CR whose next byte (before `limit`) is no LF, a byte equal
// to `first` right after an LF and followed by `second` (a line that may
// begin with the tag prefix), or, with `loneLfStops`, an LF whose byte before
// is no CR; also a `first` after any byte other than LF (inside a line, where
// a tag may follow a game's result in files joined without a line end).
// Gives `limit` when there is none. A CR at limit - 1 is no candidate, and
// neither is a `first` at `from`; the byte before `from` is taken to be no CR,
// so an LF at `from` is a lone one. Candidates of the second and the last
// kind may be false (the rest of the prefix may differ, no result may stand
// before it); the caller checks.
using PlainRunStopFunction = std::size_t (*)(const char* bytes, std::size_t from, std::size_t limit,
                                             char first, char second, bool loneLfStops);
[[nodiscard]] std::size_t NextPlainRunStop(const char* bytes, std::size_t from, std::size_t limit,
                                           char first, char second, bool loneLfStops);

// Every search that this build and processor offer, the portable one first,
// so that tests can hold each against the rule.
struct PlainRunStopSearch {
  const char* name;
  PlainRunStopFunction search;
};
[[nodiscard]] std::vector<PlainRunStopSearch> PlainRunStopSearches();

// The first position in [from, limit) of `bytes` that holds a CR, an LF or a
// `[`, or `limit`: where a tag line ends, unless something in it needs a
// closer look. Reads no byte at or past `limit`.
using LineEndOrBracketFunction = std::size_t (*)(const char* bytes, std::size_t from,
                                                 std::size_t limit);
[[nodiscard]] std::size_t NextLineEndOrBracket(const char* bytes, std::size_t from,
                                               std::size_t limit);

// Every such search that this build offers, the portable one first.
struct LineEndOrBracketSearch {
  const char* name;
  LineEndOrBracketFunction search;
};
[[nodiscard]] std::vector<LineEndOrBracketSearch> LineEndOrBracketSearches();

// What whole lines (each ending in an LF, as a plain run holds them) hold up
// to the first line that needs a closer look: the check counts the line ends
// of the others and passes over them.
struct LineTally {
  std::size_t stop = 0;   // the start of that line, or `limit`
  std::size_t lfs = 0;    // the LFs in [from, stop)
  std::size_t crLfs = 0;  // those of them with a CR right before
};

// The first line start k in [from, limit) of `bytes` (`from`, or right after
// an LF) whose line needs a look: it begins with '[' and then `letter` in
// either case or a byte below 33 (it may look like a tag of that letter), or
// with a byte below 33 other than CR and LF (a blank before a bracket, a
// NUL), or it holds a NUL or a byte of 128 or more anywhere; with the line
// ends before it. A line that
// does not end before `limit` is not counted.
using LineTallyFunction = LineTally (*)(const char* bytes, std::size_t from, std::size_t limit,
                                        char letter);
[[nodiscard]] LineTally TallyPlainLines(const char* bytes, std::size_t from, std::size_t limit,
                                        char letter);

// Every tally that this build and processor offer, the portable one first,
// so that tests can hold each against the rule.
struct LineTallyKind {
  const char* name;
  LineTallyFunction tally;
};
[[nodiscard]] std::vector<LineTallyKind> LineTallies();

// Copies the `size` bytes of `in` to `out`, putting a CR before every LF
// whose byte before (`before` for the first) is no CR; gives the number of
// bytes written. `out` must have room for 2 * size + 128 bytes: the bytes
// after the copy may be overwritten.
[[nodiscard]] std::size_t CopyAddingCr(const char* in, std::size_t size, char* out, char before);

// Every copy that this build and processor offer, the portable one (byte by
// byte) first, so that tests can hold each against the rule.
struct CrCopy {
  const char* name;
  std::size_t (*copy)(const char* in, std::size_t size, char* out, char before);
};
[[nodiscard]] std::vector<CrCopy> CrCopies();

}  // namespace velmora
