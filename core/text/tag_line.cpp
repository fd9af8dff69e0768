// tag_line.cpp: the tag line's shape, splitting it into head and value, the
// word walk, and rebuilding the line.
#include "core/text/tag_line.h"

#include "core/text/pgn_string.h"

namespace velmora {

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(static_cast<unsigned char>(text[first]))) ++first;
  std::size_t last = text.size();
  while (last > first && IsBlank(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

void SplitTagLine(std::string& line, WordCursor& cursor) {
  const std::size_t quote = line.find('"');
  // With no quote the value starts at the line's first byte and the head is
  // empty; otherwise it starts after the quote and the head is before it.
  const std::size_t valueStart = quote == std::string::npos ? 0 : quote + 1;
  const std::size_t headLength = quote == std::string::npos ? 0 : quote;
  const std::size_t valueLength = line.size() >= valueStart + 2 ? line.size() - valueStart - 2 : 0;
  cursor.text.swap(line);
  cursor.text.resize(valueStart + valueLength);
  cursor.start = valueStart;
  line.assign(cursor.text, 0, headLength);
}

bool NextWord(WordCursor& cursor, std::string_view& word) {
  const char* const text = cursor.text.data();
  std::size_t end = cursor.text.size();
  std::size_t first = cursor.start;
  while (first < end && IsBlank(static_cast<unsigned char>(text[first]))) ++first;
  if (first == end) {
    cursor.start = end;
    return false;
  }
  // Dropping the trailing blanks for good keeps a long value's walk linear;
  // shrinking never moves the text, so earlier words stay valid.
  if (IsBlank(static_cast<unsigned char>(text[end - 1]))) {
    while (IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
    cursor.text.resize(end);
  }
  // Words are short: a plain loop finds the space sooner than a library call.
  std::size_t space = first + 1;
  while (space < end && text[space] != ' ') ++space;
  word = std::string_view(text + first, space - first);
  cursor.start = space < end ? space + 1 : end;
  return true;
}

void RebuildTagLine(std::string& line, std::string_view value) {
  line.reserve(line.size() + value.size() + 3);
  line += '"';
  AppendPgnString(line, value);
  line += "\"]";
}

bool FindTagShape(std::string_view line, std::size_t prefixLength, TagShape& shape) {
  const std::size_t size = line.size();
  std::size_t open = prefixLength;
  while (open < size && line[open] != '"') {
    if (!IsBlank(static_cast<unsigned char>(line[open]))) return false;
    ++open;
  }
  if (open == size) return false;
  // Escape pairs are skipped whole, so `\"` never closes the value; a quote
  // not followed by the bracket is a lone quote inside the value.
  for (std::size_t i = open + 1; i < size; ++i) {
    if (line[i] == '\\') {
      ++i;
      continue;
    }
    if (line[i] != '"') continue;
    std::size_t bracket = i + 1;
    while (bracket < size && IsBlank(static_cast<unsigned char>(line[bracket]))) ++bracket;
    if (bracket < size && line[bracket] == ']') {
      shape = {.openQuote = open, .closeQuote = i, .tailStart = bracket + 1};
      return true;
    }
  }
  return false;
}

void SetTailAside(std::string& line, const TagShape& shape, std::string& tail) {
  tail.assign(line, shape.tailStart);
  line.resize(shape.closeQuote + 1);
  line += ']';
}

}  // namespace velmora
