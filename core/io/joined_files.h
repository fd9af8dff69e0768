// joined_files.h: where files joined without a line end meet. `cat a.pgn
// b.pgn` of files that end without a line end puts b.pgn's first tag right
// after a.pgn's last result (`... Rh7# *[Event "..."]`); the database reader
// ends the line after the result, so that the tag is judged as a line of its
// own.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// Whether `c` may be the last byte of a game's result (`*`, `1-0`, `0-1`,
// `1/2-1/2`): the bytes '*' to '2', a range the plain-run search tests in one
// step. More bytes than the four pass; the caller checks.
constexpr bool MayEndResult(char c) {
  return c >= '*' && c <= '2';
}

constexpr bool IsCapitalAToZ(char c) {
  return c >= 'A' && c <= 'Z';
}

// The most bytes before the blanks and the mark in front of a joined tag's
// `[` that JoinLeadBefore needs: the longest result, and the line's own mark
// before it or the blank.
inline constexpr std::size_t kJoinContext = 3 + 7 + 1;

inline constexpr std::size_t kNoJoin = static_cast<std::size_t>(-1);

// Whether `c` may stand between a game's result and a tag joined to it.
constexpr bool IsJoinBlank(char c) {
  return c == ' ' || c == '\t';
}

// The bytes of a line before a `[` that a capital A to Z follows, in two
// pieces: `earlier`, then `later`. They hold the line from its start on, as
// `fromLineStart` says, or at least the mark and the blanks (space or tab)
// right before the `[` and kJoinContext bytes before those. When they end in
// a result that stands at the line's start (after the line's own byte order
// mark, if any) or after a blank (bytes 0 to 32), then perhaps blanks, then
// perhaps a byte order mark, the line ends after the result and its blanks:
// gives how many of the bytes go to the next line (0, or 3 for the mark).
// Otherwise kNoJoin. Looks only as far back as it must.
[[nodiscard]] std::size_t JoinLeadBefore(std::string_view earlier, std::string_view later,
                                         bool fromLineStart);

}  // namespace velmora
