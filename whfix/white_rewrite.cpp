// white_rewrite.cpp: the White value rewriting. The first word is the first
// composer's surname with a comma, the second their initials; every further
// word is a co-author whose surname runs straight into capital initials.
#include "white_rewrite.h"

#include "utf8.h"

namespace {

constexpr bool IsCapital(unsigned char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::size_t InitialsStart(std::string_view word) {
  // The last character is a whole UTF-8 sequence when the word ends in one,
  // so that neither part holds half a character; otherwise the last byte.
  const std::size_t sequence = Utf8SequenceAtEnd(word);
  std::size_t k = word.size() - (sequence > 0 ? sequence - 1 : 0);
  while (k > 1 && IsCapital(static_cast<unsigned char>(word[k - 2]))) --k;
  return k;
}

void GatherWhiteParts(WordCursor& cursor, WhiteParts& parts) {
  parts.surnames.clear();
  parts.initials.clear();
  std::string_view word;
  if (!NextWord(cursor, word)) return;
  // Only the first word loses a comma, and only one.
  if (word.back() == ',') word.remove_suffix(1);
  parts.surnames = word;
  if (!NextWord(cursor, word)) return;
  parts.initials = word;
  while (NextWord(cursor, word)) {
    const std::size_t split = InitialsStart(word) - 1;
    parts.surnames += '_';
    parts.surnames += word.substr(0, split);
    parts.initials += '_';
    parts.initials += word.substr(split);
  }
}

void ComposeWhiteValue(const WhiteParts& parts, std::string& value) {
  value = parts.surnames;
  if (!parts.initials.empty()) {
    value += ", ";
    value += parts.initials;
  }
}

void RewriteWhiteLine(std::string& line, WhiteRewriter& rewriter) {
  SplitTagLine(line, rewriter.cursor);
  GatherWhiteParts(rewriter.cursor, rewriter.parts);
  ComposeWhiteValue(rewriter.parts, rewriter.value);
  RebuildTagLine(line, rewriter.value);
}
