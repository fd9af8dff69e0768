// tag_line_fuzz.cpp: SplitTagLine, NextWord, TrimBlanks, RebuildTagLine,
// FindTagShape, SetTailAside and the PGN string checks on arbitrary lines,
// against the shape, positional and string rules written out plainly. Every
// rebuilt value, taken from the rebuilt line by position, must be a valid PGN
// string; a tag line rewritten as the driver does it must keep its head and
// its tail and be a tag line again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/pgn_string.h"
#include "core/text/tag_line.h"
#include "fuzz_support.h"

namespace velmora {
namespace {

int TestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);

  // TrimBlanks: no blank at either end, and only blanks were cut away.
  const std::string_view trimmed = TrimBlanks(original);
  FUZZ_CHECK(trimmed == ReferenceTrim(original));

  std::string line = original;
  WordCursor cursor;
  cursor.text = "left over from an earlier line";
  SplitTagLine(line, cursor);
  const ReferenceSplit split = SplitByRule(original);
  FUZZ_CHECK(line == split.head);
  FUZZ_CHECK(cursor.text.substr(cursor.start) == split.value);

  // The words: never empty, never beginning with a blank, never holding a
  // space, in order, as the rule gives them; afterwards the cursor is empty.
  std::vector<std::string> words;
  std::string_view word;
  while (NextWord(cursor, word)) {
    FUZZ_CHECK(!word.empty());
    FUZZ_CHECK(static_cast<unsigned char>(word.front()) > 32);
    FUZZ_CHECK(word.find(' ') == std::string_view::npos);
    words.emplace_back(word);
  }
  FUZZ_CHECK(!NextWord(cursor, word));
  FUZZ_CHECK(words == ReferenceWords(split.value));

  // Words joined by one space split into the same words again.
  std::string joined;
  for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
  FUZZ_CHECK(ReferenceWords(joined) == words);
  WordCursor again;
  std::string joinedLine = "[X \"" + joined + "\"]";
  SplitTagLine(joinedLine, again);
  std::vector<std::string> rewalked;
  while (NextWord(again, word)) rewalked.emplace_back(word);
  FUZZ_CHECK(rewalked == words);

  // Rebuilding: head, quote, the value made a valid PGN string, quote,
  // bracket. A line that has its first quote, at least one more byte, the
  // closing quote and bracket at its end and a valid PGN string between comes
  // back unchanged.
  std::string rebuilt = split.head;
  RebuildTagLine(rebuilt, split.value);
  FUZZ_CHECK(rebuilt == split.head + "\"" + ReferencePgnString(split.value) + "\"]");
  const ReferenceSplit written = SplitByRule(rebuilt);
  FUZZ_CHECK(written.head == split.head);
  FUZZ_CHECK(IsPgnString(written.value));
  FUZZ_CHECK(IsPgnString(written.value));
  const std::size_t quote = original.find('"');
  if (quote != std::string::npos && original.size() >= quote + 3 &&
      original.compare(original.size() - 2, 2, "\"]") == 0 && IsPgnString(split.value)) {
    FUZZ_CHECK(rebuilt == original);
  }

  // The string checks agree with the rule on the value and on the whole
  // line; a valid value is its own PGN string, and one made valid stays so.
  if (IsPgnString(split.value)) FUZZ_CHECK(ReferencePgnString(split.value) == split.value);
  std::string twice = split.head;
  RebuildTagLine(twice, written.value);
  FUZZ_CHECK(twice == rebuilt);

  // The tag line's shape. Up to a tag prefix's length of what stands before
  // the first quote is taken for the prefix, so that the prefix never holds
  // a quote.
  const std::size_t prefixLength =
      std::min<std::size_t>(7, quote == std::string::npos ? original.size() : quote);
  TagShape shape;
  const bool found = FindTagShape(original, prefixLength, shape);
  const ReferenceShape want = ReferenceTagShape(original, prefixLength);
  FUZZ_CHECK(found == want.found);
  if (!found) return 0;
  FUZZ_CHECK(want.SameParts(shape));

  // As the driver does it: the tail set aside, the line cut to
  // `head"value"]`, taken apart by position, rebuilt, and the tail written
  // back after it unchanged.
  const std::string head = original.substr(0, want.openQuote);
  const std::string value =
      original.substr(want.openQuote + 1, want.closeQuote - want.openQuote - 1);
  const std::string tailByRule = original.substr(want.tailStart);
  std::string cut = original;
  std::string tail = "left over from an earlier line";
  SetTailAside(cut, shape, tail);
  FUZZ_CHECK(cut == head + "\"" + value + "\"]");
  FUZZ_CHECK(tail == tailByRule);
  WordCursor shapeCursor;
  SplitTagLine(cut, shapeCursor);
  FUZZ_CHECK(cut == head);
  FUZZ_CHECK(shapeCursor.text.substr(shapeCursor.start) == value);
  RebuildTagLine(cut, value);
  const std::string rewritten = cut + tail;
  FUZZ_CHECK(rewritten == head + "\"" + ReferencePgnString(value) + "\"]" + tailByRule);

  // What was written is a tag line again, with the same head and tail: its
  // value, a valid PGN string, ends at the quote before the new `]`.
  TagShape reread;
  FUZZ_CHECK(FindTagShape(rewritten, prefixLength, reread));
  FUZZ_CHECK(reread.openQuote == want.openQuote);
  FUZZ_CHECK(reread.closeQuote == cut.size() - 2);
  FUZZ_CHECK(reread.tailStart == cut.size());
  // A value that is a valid PGN string, its `]` right after the closing
  // quote, comes back byte for byte.
  if (IsPgnString(value) && want.tailStart == want.closeQuote + 2) {
    FUZZ_CHECK(rewritten == original);
  }
  return 0;
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::TestOneInput(data, size);
}
