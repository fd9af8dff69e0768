// tag_line_fuzz.cpp: SplitTagLine, NextWord, TrimBlanks, RebuildTagLine,
// the tag line's tail and the PGN string checks on arbitrary lines, against the
// positional and string rules written out plainly. Every rebuilt value, taken
// from the rebuilt line by position, must be a valid PGN string.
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
  FUZZ_CHECK(IsPgnStringByRule(written.value));
  FUZZ_CHECK(IsPgnString(written.value));
  const std::size_t quote = original.find('"');
  if (quote != std::string::npos && original.size() >= quote + 3 &&
      original.compare(original.size() - 2, 2, "\"]") == 0 && IsPgnStringByRule(split.value)) {
    FUZZ_CHECK(rebuilt == original);
  }

  // The string checks agree with the rule on the value and on the whole
  // line; a valid value is its own PGN string, and one made valid stays so.
  FUZZ_CHECK(IsPgnString(split.value) == IsPgnStringByRule(split.value));
  FUZZ_CHECK(IsPgnString(original) == IsPgnStringByRule(original));
  if (IsPgnStringByRule(split.value)) FUZZ_CHECK(ReferencePgnString(split.value) == split.value);
  std::string twice = split.head;
  RebuildTagLine(twice, written.value);
  FUZZ_CHECK(twice == rebuilt);

  // The blanks after a tail: set aside, the line rebuilt without them and
  // written back after it, as the driver does; the line then ends in them.
  const std::string blanks = ReferenceBlanksAfterTail(original);
  // Whatever stands before the first quote is taken for the prefix.
  TagShape shape;
  if (!blanks.empty() && quote != std::string::npos && FindTagShape(original, quote, shape) &&
      shape.tailStart == original.size() - blanks.size()) {
    std::string kept = original;
    std::string tail;
    SetTailAside(kept, shape, tail);
    FUZZ_CHECK(tail == blanks);
    const ReferenceSplit bareSplit = SplitByRule(kept);
    WordCursor keptCursor;
    SplitTagLine(kept, keptCursor);
    RebuildTagLine(kept, std::string_view(keptCursor.text).substr(keptCursor.start));
    kept += tail;
    FUZZ_CHECK(kept ==
               bareSplit.head + "\"" + ReferencePgnString(bareSplit.value) + "\"]" + blanks);
  }
  return 0;
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::TestOneInput(data, size);
}
