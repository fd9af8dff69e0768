// tag_line.h: the positional view of a PGN tag line (head, value, two-byte
// tail) and the word walk over its value. Not a PGN parser: the value starts
// after the first double quote and ends two bytes before the end of the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Blanks are the bytes 0 to 32; 127 and 128 to 255 are not.
constexpr bool IsBlank(unsigned char c) { return c <= 32; }

// The part of the current value not yet taken as words.
struct WordCursor {
  std::string text;
  std::size_t start = 0;  // text before `start` has been taken already
};

// `text` without its leading and trailing blanks.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);

// Cuts `line` to its head (the bytes before the first double quote) and puts
// the value into the cursor, replacing whatever it held.
void SplitTagLine(std::string& line, WordCursor& cursor);

// Takes the next space-separated word, never empty and never beginning with
// a blank. `word` views the cursor's text and stays valid until the next
// SplitTagLine. False when no word is left.
[[nodiscard]] bool NextWord(WordCursor& cursor, std::string_view& word);

// Makes `line`, which holds the head, the complete tag line with `value`.
void RebuildTagLine(std::string& line, std::string_view value);
