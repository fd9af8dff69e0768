// tag_line_fuzz.cpp: SplitTagLine, NextWord, TrimBlanks and RebuildTagLine on
// arbitrary lines, against the positional rules written out plainly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "tag_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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

  // Rebuilding: head, quote, value, quote, bracket. A line that has its first
  // quote, at least one more byte, and the closing quote and bracket at its
  // end comes back unchanged.
  std::string rebuilt = split.head;
  RebuildTagLine(rebuilt, split.value);
  FUZZ_CHECK(rebuilt == split.head + "\"" + split.value + "\"]");
  const std::size_t quote = original.find('"');
  if (quote != std::string::npos && original.size() >= quote + 3 &&
      original.compare(original.size() - 2, 2, "\"]") == 0) {
    FUZZ_CHECK(rebuilt == original);
  }
  return 0;
}
