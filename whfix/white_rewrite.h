// white_rewrite.h: regrouping the composer names of a White value into one
// group of surnames and one of initials.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tag_line.h"

struct WhiteParts {
  std::string surnames;
  std::string initials;
};

// The state a run keeps for its White lines, refilled for every line.
struct WhiteRewriter {
  WordCursor cursor;
  WhiteParts parts;
  std::string value;
};

// The 1-based position at which the initials part of `word` (not empty)
// begins: its last character (the last byte, or the well-formed UTF-8
// multi-byte sequence or the escape pair \" or \\ that ends the word) and
// the unbroken run of capitals A-Z before it.
[[nodiscard]] std::size_t InitialsStart(std::string_view word);

void GatherWhiteParts(WordCursor& cursor, WhiteParts& parts);

// The surnames, then ", " and the initials when there are any.
void ComposeWhiteValue(const WhiteParts& parts, std::string& value);

// The program's TagRewriter.
void RewriteWhiteLine(std::string& line, WhiteRewriter& rewriter);
