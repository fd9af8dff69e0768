// white_rewrite.h: regrouping the composer names of a White value into one
// group of surnames and one of initials.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/tag_line.h"

namespace velmora {

struct WhiteParts {
  std::string surnames;
  std::string initials;
};

// The working strings of the White rewriting, kept for the whole run and
// refilled for every White line.
struct WhiteWork {
  WordCursor cursor;
  WhiteParts parts;
  std::string value;
};

// The 1-based position at which the initials part of `word` (not empty)
// begins: its last character (the last byte, or the well-formed UTF-8
// multi-byte sequence or the escape pair \" or \\ that ends the word) and
// the unbroken run of capitals before it: A to Z, or well-formed UTF-8
// sequences of Unicode category Lu or Lt, each taken whole (CapitalAtEnd).
[[nodiscard]] std::size_t InitialsStart(std::string_view word);

void GatherWhiteParts(WordCursor& cursor, WhiteParts& parts);

// The surnames, then ", " and the initials when there are any.
void ComposeWhiteValue(const WhiteParts& parts, std::string& value);

// The short path of the usual White line, `head"value"]` with a value of
// printable ASCII words between spaces and neither a double quote nor a
// backslash: rewrites it in place in one walk over the value and gives true.
// Gives false, changing nothing, for any other line, which
// RewriteAnyWhiteLine then rewrites; both give the same line wherever the
// short path takes one (white_rewrite_test, white_rewrite_fuzz).
[[nodiscard]] bool RewriteUsualWhiteLine(std::string& line, WhiteWork& work);
// The same short path from a view whose first quote stands at `quote`:
// writes the rewritten line into `out` (kUsualLineRoom bytes) and gives its
// length, or kUsualUnchanged for a line that it rewrites into itself, or
// kNotUsual for a line that is not its to rewrite; neither writes anything
// that counts.
[[nodiscard]] std::size_t RewriteUsualWhiteLine(std::string_view line, std::size_t quote,
                                                char* out);

// Rewrites one White line of any shape in place, step by step: split,
// gather, compose, rebuild. The one statement of the rules.
void RewriteAnyWhiteLine(std::string& line, WhiteWork& work);

// Rewrites one White line in place; it cannot fail.
inline void RewriteWhiteLine(std::string& line, WhiteWork& work) {
  if (!RewriteUsualWhiteLine(line, work)) RewriteAnyWhiteLine(line, work);
}

}  // namespace velmora
