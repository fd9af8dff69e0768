// tag_line.h: the positional view of a PGN tag line (head, value, two-byte
// tail) and the word walk over its value. Not a PGN parser: the value starts
// after the first double quote and ends two bytes before the end of the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Blanks are the bytes 0 to 32; 127 and 128 to 255 are not.
constexpr bool IsBlank(unsigned char c) {
  return c <= 32;
}

// The part of the current value not yet taken as words.
struct WordCursor {
  std::string text;       // the value from `start` on
  std::size_t start = 0;  // text before `start` is no part of the value, or taken already
};

// Values of at least this many bytes have their working strings sized
// exactly and handed back once used, so that a tag line of many megabytes
// takes a small multiple of its size in memory.
inline constexpr std::size_t kLargeValue = 1 << 20;

// Hands the memory of `text` back when it has grown past a large value.
inline void ReleaseIfLarge(std::string& text) {
  if (text.capacity() >= kLargeValue) std::string().swap(text);
}

// `text` without its leading and trailing blanks.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);

// Cuts `line` to its head (the bytes before the first double quote) and puts
// the value into the cursor, replacing whatever it held. The cursor takes over
// the line's bytes, so a value is never copied.
void SplitTagLine(std::string& line, WordCursor& cursor);

// Takes the next space-separated word, never empty and never beginning with
// a blank. `word` views the cursor's text and stays valid until the next
// SplitTagLine. False when no word is left.
[[nodiscard]] bool NextWord(WordCursor& cursor, std::string_view& word);

// Makes `line`, which holds the head, the complete tag line with `value`
// made a valid PGN string (AppendPgnString).
void RebuildTagLine(std::string& line, std::string_view value);

// How many blanks end `line` after a tail `"]`: the line is rebuilt without
// them and they are written back after it. 0 when the line does not end in
// blanks, or what stands before them does not end in `"]`.
[[nodiscard]] std::size_t BlanksAfterTail(std::string_view line);

}  // namespace velmora
